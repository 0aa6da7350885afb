#pragma once

#include <QLayout>
#include <QScrollArea>
#include <QWidget>

// Brings a result that has just appeared into the screen's view and puts the keyboard on it, so that
// the technician (and a screen reader) meets it where it appeared rather than below the fold.
inline void reveal(QScrollArea *screen, QWidget *result)
{
    // The new rows are laid out now, so that their place is known.
    if (QWidget *content = screen->widget(); content && content->layout())
        content->layout()->activate();
    screen->ensureWidgetVisible(result, 0, 24);
    result->setFocus(Qt::OtherFocusReason);
}
