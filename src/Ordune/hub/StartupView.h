#pragma once

#include <QScrollArea>
#include <QString>

class AppModel;
class CardPanel;
class QButtonGroup;
class QLabel;
class QPushButton;
class QVBoxLayout;
namespace Theme {
class ElidedLabel;
}

// The Start-up screen: what the test ROM does at the board's next power-on, the fault record the
// test SIMM keeps, the card on the hub's port and the Mac's interrupt switch. Holds no state of its
// own; it reads and writes the model and sends through the model's hub connection.
class StartupView : public QScrollArea
{
    Q_OBJECT

public:
    explicit StartupView(AppModel &model, QWidget *parent = nullptr);

private:
    void refreshChoice();
    void refreshLink();
    void refreshBootSlot();
    void refreshRecord();

    // One start-up of the fault record; the rows are kept and refilled as the record changes.
    struct RecordRow
    {
        QWidget *widget = nullptr;
        QLabel *boot = nullptr;
        QLabel *icon = nullptr;
        Theme::ElidedLabel *words = nullptr;
    };

    AppModel &m_model;
    QButtonGroup *m_choices;
    QPushButton *m_send;
    QPushButton *m_powerOn;
    QLabel *m_lastStart;
    QPushButton *m_readRecord;
    QVBoxLayout *m_recordRows;
    QLabel *m_noRecord;
    QList<RecordRow> m_record;
    QPushButton *m_interrupt;
};
