#pragma once

#include "OrduneKit/walk/Measure.h"

#include <QWidget>

class AppModel;
class QComboBox;
class QLineEdit;

// The card under a waiting test of the repair walk, on which the technician enters one hand
// measurement of that test: tool, where, value and unit or what was seen, the verdict and a note.
// "Save the Reading" keeps it (readings file, the open board log, the walk) and says so in the
// model's notice. One card belongs to one board and one test; its fields live as long as it does.
class MeasureCard : public QWidget
{
    Q_OBJECT

public:
    MeasureCard(AppModel &model, const QString &test, QWidget *parent = nullptr);

    const QString &test() const { return m_test; }
    // The fields as they stand.
    OrduneKit::Measure::Fields fields() const;
    // The action of "Save the Reading"; nothing happens without a current board.
    void saveReading();

private:
    AppModel &m_model;
    QString m_test;
    QComboBox *m_tool;
    QLineEdit *m_place;
    QLineEdit *m_value;
    QComboBox *m_unit;
    QComboBox *m_state;
    QComboBox *m_result;
    QLineEdit *m_note;
};
