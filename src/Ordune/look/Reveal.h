#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QList>
#include <QRect>
#include <QScrollArea>
#include <QTimer>
#include <QWidget>

#include <functional>

// Brings a result that has just appeared into the screen's view and puts the keyboard on it, so that
// the technician (and a screen reader) meets it where it appeared rather than below the fold. Of a
// result taller than the screen, what `part` tells (in the result's own points, once it is laid out)
// is what comes into view.
inline void reveal(QScrollArea *screen, QWidget *result, const std::function<QRect()> &part = {})
{
    const auto bringIntoView = [screen, result, part] {
        const QRect shown = part ? part() : QRect();
        if (!shown.isValid() || !screen->widget()) {
            screen->ensureWidgetVisible(result, 0, 24);
            return;
        }
        const QPoint middle = result->mapTo(screen->widget(), shown.center());
        screen->ensureVisible(middle.x(), middle.y(), shown.width() / 2, shown.height() / 2 + 24);
        // Where the part is wider or taller than the screen, its start is what must show.
        const QPoint start = result->mapTo(screen->widget(), shown.topLeft());
        screen->ensureVisible(start.x(), start.y(), 0, 24);
    };
    // Widgets just added to a shown layout show, and the layouts place them, only once control is
    // back in the event loop: both are done now, from the screen's content down, so that the
    // result's place is known.
    QList<QWidget *> line;
    for (QWidget *w = result; w && w != screen->viewport(); w = w->parentWidget())
        line.prepend(w);
    for (QWidget *w : std::as_const(line)) {
        if (w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide))
            return; // hidden on purpose: nothing to reveal
        w->show();
        if (w->layout())
            w->layout()->activate();
    }
    bringIntoView();
    result->setFocus(Qt::OtherFocusReason);
    // Again once the layouts waiting have run and the scroll area has taken the content's new height.
    QTimer::singleShot(0, result, [bringIntoView] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        bringIntoView();
    });
}
