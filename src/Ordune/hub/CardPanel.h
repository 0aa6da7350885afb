#pragma once

#include "look/Card.h"

#include "OrduneKit/hub/Card.h"

#include <QList>
#include <QMap>
#include <QString>

class AppModel;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The plug-in card on the hub's port, shown on the Start-up screen: what the card says about itself,
// its latest reading per channel with a way to keep each as a bench reading of the current board,
// its last six text lines, and, with the simulator, a button that plugs in a pretend card. Holds no
// state of the card: it follows the model's card state, link state and port, changing only the
// lines that changed.
class CardPanel : public Card
{
    Q_OBJECT

public:
    explicit CardPanel(AppModel &model, QWidget *parent = nullptr);

    // Keeps one card reading as a bench reading of the current board, in its readings file, and
    // says in the model's notice what was kept or why not.
    void keep(const OrduneKit::CardReading &reading, const OrduneKit::CardRecord &card);

private:
    // One channel's line, kept while the card sends that channel.
    struct Channel
    {
        QWidget *widget = nullptr;
        QLabel *words = nullptr;
    };

    void refresh();
    void refreshReadings();
    void refreshLines();

    AppModel &m_model;
    QLabel *m_unknown;
    QLabel *m_none;
    QLabel *m_record;
    QVBoxLayout *m_readings;
    QMap<quint8, Channel> m_channels;
    QList<QLabel *> m_lines;
    QPushButton *m_pretend;
};
