#pragma once

#include "look/Card.h"

#include "OrduneKit/hub/Card.h"

#include <QString>

class AppModel;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The plug-in card on the hub's port, shown on the Start-up screen: what the card says about itself,
// its latest reading per channel with a way to keep each as a bench reading of the current board,
// its last six text lines, and, with the simulator, a button that plugs in a pretend card. Holds no
// state: it redraws from the model whenever the model's card state, link state or port changes.
class CardPanel : public Card
{
    Q_OBJECT

public:
    explicit CardPanel(AppModel &model, QWidget *parent = nullptr);

    // Keeps one card reading as a bench reading of the current board, in its readings file, and
    // says in the model's notice what was kept or why not.
    void keep(const OrduneKit::CardReading &reading, const OrduneKit::CardRecord &card);

private:
    void refresh();

    AppModel &m_model;
    QWidget *m_body = nullptr;
    QPushButton *m_pretend;
};
