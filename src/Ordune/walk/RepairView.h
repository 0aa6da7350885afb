#pragma once

#include <QPointer>
#include <QWidget>

class AppModel;
class MeasureCard;
class QScrollArea;

// The Repair screen: where the repair walk of the current board stands, what the technician can do
// there (answer a question, measure a waiting test by hand, carry on past advice), and the moves
// made so far. It keeps no state of its own: it draws the model's walk afresh whenever the walk,
// the reports, the hub's state, the board or the library change, and changes the walk only through
// its buttons and the measurement card. The card of a waiting test is kept across redraws while the
// board and the test stay the same.
class RepairView : public QWidget
{
    Q_OBJECT

public:
    explicit RepairView(AppModel &model, QWidget *parent = nullptr);

private:
    void refresh();
    QWidget *header(QWidget *parent);
    QWidget *step(QWidget *parent);
    QWidget *trail(QWidget *parent);
    static QWidget *firstControl(QWidget *step, QWidget *page);
    // Runs an operation on the model's walk in place.
    template<typename Change>
    void change(Change how);

    AppModel &m_model;
    QScrollArea *m_scroll;
    QPointer<MeasureCard> m_card;
    QString m_cardFor; // board id, "-" and test id of m_card
};
