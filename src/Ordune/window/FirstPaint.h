#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QObject>
#include <QTimer>

#include <cstdio>

// For the start-up benchmark: installed on a window, it prints when that window was first painted
// (monotonic clock, nanoseconds) once the paint is done, and ends the program. The program and the
// bare window it is measured against both use this one class, so both are timed the same way.
class ExitOnFirstPaint : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, qApp, [] {
                std::printf("%lld\n", static_cast<long long>(QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs()));
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return false;
    }
};
