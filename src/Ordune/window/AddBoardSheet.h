#pragma once

#include "OrduneKit/library/WorkKinds.h"

#include <QDialog>
#include <QString>

class AppModel;
class Appearance;
class QComboBox;
class QLabel;
class QLineEdit;

// The sheet in which the user adds a board of their own: name, board number, processor, clock and
// kind of work. "Add" hands the form to the model, which checks it and writes the board file, and the
// sheet closes; the model makes the new board current once the library read again is published. A
// refused form (or a full library) shows the model's message in place and the sheet stays open with
// every field as typed. "Cancel" (Escape) closes it and adds nothing.
class AddBoardSheet : public QDialog
{
    Q_OBJECT

public:
    AddBoardSheet(AppModel &model, Appearance &look, QWidget *parent = nullptr);

    // The kind the sheet opens with: the first ticked kind (else the first kind) of the first
    // non-custom section that is on and has kinds, as "<section>/<kind>"; "motherboards/x86" when
    // no section gives one.
    static QString defaultKind(const OrduneKit::WorkChoices &choice, const QList<OrduneKit::WorkSection> &sections);

    // The picker's value, "<section>/<kind>".
    QString kind() const;
    // The last message of a refused Add; empty before.
    QString why() const;

    void add();

private:
    AppModel &m_model;
    QLineEdit *m_name;
    QLineEdit *m_number;
    QLineEdit *m_cpu;
    QLineEdit *m_clock;
    QComboBox *m_kind;
    QString m_kindValue;
    QLabel *m_why;
};
