#pragma once

#include "OrduneKit/hub/Frames.h"
#include "OrduneKit/hub/HubLink.h"

#include <QColor>
#include <QString>
#include <QWidget>

class AppModel;
class Appearance;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// The left column of the window: the board picker (filtered by the kinds of work), adding and
// removing the user's own boards, the current board's processor, the hub's address, connection and
// greeting, and the tally of the test ROM's results of the current power-on. Owns no data: it shows
// the model and the settings holder and calls model operations.
class Sidebar : public QWidget
{
    Q_OBJECT

public:
    Sidebar(AppModel &model, Appearance &look, QWidget *parent = nullptr);

    // The colour of a link state's dot.
    static QColor stateColor(const OrduneKit::HubLink::State &state);

private:
    void refreshBoards();
    void refreshBoard();
    void refreshLink();
    void refreshHello();
    void refreshCounts();
    void confirmRemove();

    AppModel &m_model;
    Appearance &m_look;

    QComboBox *m_picker;
    QPushButton *m_remove;
    QWidget *m_facts;
    QLabel *m_cpu;
    QLabel *m_fpu;

    QLabel *m_stateDot;
    QLabel *m_stateWords;
    QWidget *m_greeting;
    QLabel *m_firmware;
    QLabel *m_serial;
    QLabel *m_fitted;
    QLineEdit *m_host;
    QLineEdit *m_port;
    QPushButton *m_connect;

    QWidget *m_startup;
    QLabel *m_passed;
    QLabel *m_failed;
    QLabel *m_skipped;
};
