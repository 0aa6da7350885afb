#pragma once

#include "OrduneKit/library/BoardParts.h"
#include "OrduneKit/photos/PartMap.h"

#include <QAbstractButton>
#include <QList>
#include <QMap>
#include <QScrollArea>

class AppModel;
class QGridLayout;
class QTimer;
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

    // A part's state in words, for those who do not see its colour and symbol: "Suspect: …".
    static QString stateWords(const OrduneKit::PartState &state);

    // The height of the tile of this part (a RAM byte lane's tile has a second line).
    static int heightFor(const OrduneKit::BoardPart &part);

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

// One card of the part map: the group's heading over its parts' tiles, on a rounded panel. The
// tiles are made only when build() is called; until then the card keeps their room, so the map's
// grid is laid out the same before and after. Main thread.
class GroupCard : public QWidget
{
    Q_OBJECT

public:
    GroupCard(AppModel *model, const OrduneKit::PartMap::Group &group, QWidget *parent = nullptr);

    const OrduneKit::PartMap::Group &group() const { return m_group; }
    bool built() const { return !m_tiles.isEmpty() || m_group.parts.isEmpty(); }
    // Makes the tiles with these states; nothing when they are made already.
    void build(const QMap<QString, OrduneKit::PartState> &states);
    // The tiles in the group's order; empty until built.
    const QList<PartTile *> &tiles() const { return m_tiles; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppModel *m_model;
    OrduneKit::PartMap::Group m_group;
    QWidget *m_body;
    QList<PartTile *> m_tiles;
};

// The part map: every part of the board as a tile, in cards that group the parts by kind in a fixed
// order, in as many columns of at least 230 points as fit. Not to scale. A card's tiles are made
// when the card first comes within a short way of the visible area, so a board with hundreds of
// parts shows at once; choosing a part elsewhere, or moving the focus with the keyboard, makes its
// card first and scrolls it into view. Main thread.
class MapBoard : public QScrollArea
{
    Q_OBJECT

public:
    explicit MapBoard(AppModel *model, QWidget *parent = nullptr);

    // The board's parts in their fixed order and their states (a part without one is untested).
    // The same parts again only update the states.
    void setContent(const QList<OrduneKit::BoardPart> &parts, const QMap<QString, OrduneKit::PartState> &states);

    // The cards' headings in the order shown.
    QStringList cardNames() const;
    const QList<GroupCard *> &cards() const { return m_cards; }
    // The tiles made so far, in the map's order; a part whose card has not been built has none.
    QList<PartTile *> tiles() const;
    PartTile *tile(const QString &partID) const;
    int columns() const { return m_columns; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void arrange();
    void scheduleSettle();
    // Once the layout has settled: builds the cards within reach of the visible area and, when
    // the chosen part changed, builds its card and scrolls its tile into view.
    void settle();
    // Builds the cards within reach of the visible area.
    void buildInView();
    void build(GroupCard *card);
    void reveal(PartTile *tile);

    AppModel *m_model;
    QWidget *m_grid;
    QGridLayout *m_layout;
    QTimer *m_settleTimer;
    QList<OrduneKit::BoardPart> m_parts;
    QMap<QString, OrduneKit::PartState> m_states;
    QList<GroupCard *> m_cards;
    int m_columns = 0;
    bool m_revealChosen = false; // the chosen part changed and its tile is still to be shown
};
