#pragma once

#include "OrduneKit/boardlog/BoardLog.h"

#include <QObject>
#include <QString>

#include <optional>
#include <utility>

namespace OrduneKit {
class CaptureWork;
}

// The owner of the board logs and of the capture in progress: which board log is open, the one
// rule that picks it, the capture of the board in hand, and a flag while the capture's text reading
// runs. Every screen that changes a log or the capture tells the store, and the store tells every
// screen that shows them (logChanged, captureChanged), so nobody re-reads on a guess. The
// application model makes one; a test makes its own. Main thread only.
class CaptureStore : public QObject
{
    Q_OBJECT
    Q_PROPERTY(std::optional<QString> logURL READ logURL WRITE setLogURL NOTIFY logURLChanged)
    Q_PROPERTY(bool reading READ reading WRITE setReading NOTIFY readingChanged)

public:
    explicit CaptureStore(QObject *parent = nullptr);

    // The board log chosen (its file), or none.
    const std::optional<QString> &logURL() const { return m_logURL; }
    void setLogURL(const std::optional<QString> &file);

    // Asks the Board Log screen to bring the log in use into view, with the keyboard on its last
    // entry, the next time it draws it: a capture was just finished into that log. The screen
    // takes the request when it does.
    void revealLog() { m_revealLog = true; }
    bool takeLogReveal() { return std::exchange(m_revealLog, false); }

    // The board log open, by the one rule every screen follows: the chosen one when it is among the
    // readable logs of the logs folder, otherwise, with none chosen, the first of them. None when
    // there are no logs or the chosen one does not read. Reads every log of the folder.
    std::optional<std::pair<QString, OrduneKit::BoardLog>> openLog() const;
    // The file of the open log by the same rule, without reading the chosen one; none without logs.
    std::optional<QString> openPath() const;
    // To call after a board log file was written: observers redraw from it.
    void logWritten();

    // True while the capture's text reading of a picture runs.
    bool reading() const { return m_reading; }
    void setReading(bool reading);

    // The capture in progress for the board model: the one held when it belongs to that model,
    // otherwise a new one restored from that board's capture folder, which replaces it. Replacing
    // announces nothing. A failed write of the capture is announced through saveFailed. The store
    // owns the capture; a replaced one is deleted once control returns to the event loop.
    OrduneKit::CaptureWork &work(const QString &model);
    // To call after the capture held was changed: observers redraw from it.
    void captureEdited();

    // Lets go of the capture held, so the next work() loads the board's capture afresh from its
    // folder, and tells the observers. The capture is deleted once control returns to the event loop.
    void release();

signals:
    // The capture in progress could not be written after a change, with the reason.
    void saveFailed(const QString &why);
    void logURLChanged();
    // A board log file was written (an entry added, a log started, imported or finished).
    void logChanged();
    // The capture in progress changed, or was let go.
    void captureChanged();
    void readingChanged();

private:
    std::optional<QString> m_logURL;
    bool m_reading = false;
    bool m_revealLog = false;
    OrduneKit::CaptureWork *m_work = nullptr;
};
