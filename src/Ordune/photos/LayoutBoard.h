#pragma once

#include "OrduneKit/library/BoardParts.h"
#include "OrduneKit/photos/BoardLayout.h"

#include <QList>
#include <QMap>
#include <QWidget>

#include <optional>

class AppModel;

// The straightened board: an upright dark-green rectangle in the board's proportions, each placed
// part as a box coloured by its state (brass border for the selected part), and the board's size in
// millimetres beneath it when the long edge is known. Clicking a box selects that part in the model
// for the whole Board screen. The Board screen builds the drawn layout (BoardLayout::build) and
// hands it here with the board's parts and their states; the view keeps nothing else and takes all
// the room it is given. It redraws when its inputs or the model's selected part change. Main thread.
class LayoutBoard : public QWidget
{
    Q_OBJECT

public:
    // `model` is the application's model (for the selected part) and must outlive the view.
    explicit LayoutBoard(AppModel *model, QWidget *parent = nullptr);

    // What to draw: the drawn layout (its shape, size in millimetres and part boxes), the board's
    // parts in the order they are drawn (later ones over earlier ones; parts without a box are left
    // out), and each part's state by part id (a part without one counts as untested).
    void setContent(const OrduneKit::BoardLayout::Drawn &drawn, const QList<OrduneKit::BoardPart> &parts,
                    const QMap<QString, OrduneKit::PartState> &states);

    // The part whose box is under the point (the one drawn last where boxes overlap), or none.
    std::optional<QString> partAt(QPointF point) const;

    QSize sizeHint() const override { return QSize(600, 440); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // The drawn boxes in view coordinates, in drawing order.
    QList<std::pair<const OrduneKit::BoardPart *, QRectF>> boxes() const;

    AppModel *m_model;
    OrduneKit::BoardLayout::Drawn m_drawn;
    QList<OrduneKit::BoardPart> m_parts;
    QMap<QString, OrduneKit::PartState> m_states;
    std::optional<QString> m_pressed; // the part under the last left-button press
};
