#pragma once

#include "look/Card.h"

#include <QList>

class Appearance;
class QComboBox;

// The Settings screen's "Sharing" card: what the share screen may offer of logs, measured data
// and schematic links ("Ask each time" or "Never"), with the notes on serials and on sending.
// Each choice is published and saved to "ui.json" at once. Main thread only.
class SharingCard : public Card
{
    Q_OBJECT

public:
    explicit SharingCard(Appearance &look, QWidget *parent = nullptr);

private:
    void refresh();

    Appearance &m_look;
    QComboBox *m_logs;
    QComboBox *m_data;
    QComboBox *m_schematic;
};
