#pragma once

#include "look/Card.h"

#include "OrduneKit/library/WorkKinds.h"

#include <QList>
#include <QString>

class AppModel;
class Appearance;
class QCheckBox;
class QLineEdit;
class QVBoxLayout;

// The Settings screen's "Your Work" card: a switch per section of the kinds-of-work catalogue,
// ticks for the kinds of a normal section and kinds of the user's own for the custom section.
// The choice lives in the settings record's `work`; every change is cleaned against the catalogue,
// published and saved at once, so the sidebar's board list follows it. Main thread only.
class WorkCard : public Card
{
    Q_OBJECT

public:
    WorkCard(const AppModel &model, Appearance &look, QWidget *parent = nullptr);

    // The kinds-of-work catalogue, as the model read it with the library.
    QList<OrduneKit::WorkSection> sections() const;

    // Adds the trimmed text of the custom field to the custom section's names and turns that
    // section on, then empties the field; a field of only blanks adds nothing and keeps its text.
    void addCustom(const OrduneKit::WorkChoices &choice, const QList<OrduneKit::WorkSection> &sections);

private:
    // Rebuilds the sections from the catalogue and the stored choice.
    void refresh();
    // Cleans the changed choice, puts it into the settings record, publishes and saves it.
    void save(const OrduneKit::WorkChoices &changed, const QList<OrduneKit::WorkSection> &sections);
    void addSection(const OrduneKit::WorkSection &section, const OrduneKit::WorkChoices &choice,
                    const QList<OrduneKit::WorkSection> &sections);

    const AppModel &m_model;
    Appearance &m_look;
    QVBoxLayout *m_sectionsColumn = nullptr;
    QWidget *m_sectionsBox = nullptr;
    QLineEdit *m_customField = nullptr;
    // The text of the custom field, kept while the sections are rebuilt.
    QString m_custom;
    // What the sections on show were built from.
    QList<OrduneKit::WorkSection> m_builtSections;
    OrduneKit::WorkChoices m_builtChoice;
};
