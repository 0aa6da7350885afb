#pragma once

#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>

// The result of work run off the window's thread, waited for while the window goes on painting
// and running its timers, as it does under a modal dialog. Input from the user waits until the work
// is done, so nothing the user does can start the same step again meanwhile. Window's thread.
template<typename T>
T awaited(QFuture<T> future)
{
    QEventLoop loop;
    QFutureWatcher<T> watcher;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!future.isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return future.result();
}
