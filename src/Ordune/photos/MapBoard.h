#pragma once

#include "OrduneKit/library/BoardParts.h"

#include <QAbstractButton>
#include <QList>
#include <QMap>
#include <QScrollArea>

class AppModel;
class QGridLayout;
class QVariantAnimation;

// One part on the part map: its state's symbol and colour, its name and, for a RAM byte lane, the
// data bits it carries. A suspect tile's border pulses from the moment it comes on screen (not
// when the desktop turns animations off; never while hidden). The chosen part's tile has a brass
// border. A click, or Space while it has the focus, chooses the part in the model. Main thread.
class PartTile : public QAbstractButton
{
    Q_OBJECT

public:
    PartTile(AppModel *model, const OrduneKit::BoardPart &part, const OrduneKit::PartState &state,
             QWidget *parent = nullptr);

    const OrduneKit::BoardPart &part() const { return m_part; }
    const OrduneKit::PartState &state() const { return m_state; }
    // A new state takes its colours at once; a pulse starts only when the tile comes on screen anew.
    void setState(const OrduneKit::PartState &state);
    // The border's opacity as drawn now: 0.45 to 1 for a suspect part while it pulses.
    double borderOpacity() const;
    bool pulsing() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(120, sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    AppModel *m_model;
    OrduneKit::BoardPart m_part;
    OrduneKit::PartState m_state;
    QVariantAnimation *m_pulse = nullptr;
    bool m_glow = false; // the pulse has been started for this showing
};

// The part map: every part of the board as a tile, in cards that group the parts by kind in a fixed
// order, in as many columns of at least 230 points as fit. Not to scale. Main thread.
class MapBoard : public QScrollArea
{
    Q_OBJECT

public:
    explicit MapBoard(AppModel *model, QWidget *parent = nullptr);

    // The board's parts in their fixed order and their states (a part without one is untested).
    // The same parts again only update the tiles' states.
    void setContent(const QList<OrduneKit::BoardPart> &parts, const QMap<QString, OrduneKit::PartState> &states);

    // The cards' headings in the order shown.
    QStringList cardNames() const;
    QList<PartTile *> tiles() const;
    PartTile *tile(const QString &partID) const;
    int columns() const { return m_columns; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange();

    AppModel *m_model;
    QWidget *m_grid;
    QGridLayout *m_layout;
    QList<OrduneKit::BoardPart> m_parts;
    QList<QWidget *> m_cards;
    QStringList m_cardNames;
    int m_columns = 0;
};
