#pragma once

#include <QFrame>

class QLayout;
class QVBoxLayout;

// The bordered container in which every screen groups its content: the children stacked top to
// bottom at the leading edge, 10 points apart, 14 points of padding on every side, on a rounded
// panel one level apart from the window background with a thin separator-coloured border. It takes
// the full width it is offered and the height of its content; it does not scroll.
class Card : public QFrame
{
    Q_OBJECT

public:
    explicit Card(QWidget *parent = nullptr);

    // Appends a child below the others; a child with an alignment keeps its own width.
    void add(QWidget *child, Qt::Alignment alignment = {});
    void add(QLayout *child);

    QVBoxLayout *column() const { return m_column; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_column;
};
