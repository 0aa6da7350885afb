#pragma once

#include <QObject>
#include <QString>

#include <optional>
#include <utility>

namespace OrduneKit {
class CaptureWork;
}

// The one store shared by the whole application: the board log in use, a change counter that
// makes screens redraw after a log, a layout or a capture was written, a flag while the capture's
// text reading runs, and the capture in progress. Made on first use and never released. Main
// thread only.
class CaptureStore : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int tick READ tick WRITE setTick NOTIFY tickChanged)
    Q_PROPERTY(std::optional<QString> logURL READ logURL WRITE setLogURL NOTIFY logURLChanged)
    Q_PROPERTY(bool reading READ reading WRITE setReading NOTIFY readingChanged)

public:
    static CaptureStore &shared();

    // A counter that a screen raises by one after it changed a board log, a layout or the capture.
    int tick() const { return m_tick; }
    void setTick(int tick);
    void bump() { setTick(m_tick + 1); }

    // The board log in use (its file), or none.
    const std::optional<QString> &logURL() const { return m_logURL; }
    void setLogURL(const std::optional<QString> &file);

    // Asks the Board Log screen to bring the log in use into view, with the keyboard on its last
    // entry, the next time it draws it: a capture was just finished into that log. The screen
    // takes the request when it does.
    void revealLog() { m_revealLog = true; }
    bool takeLogReveal() { return std::exchange(m_revealLog, false); }

    // True while the capture's text reading of a picture runs.
    bool reading() const { return m_reading; }
    void setReading(bool reading);

    // The capture in progress for the board model: the one held when it belongs to that model,
    // otherwise a new one restored from that board's capture folder, which replaces it. Replacing
    // announces nothing; screens redraw through `tick`. A failed write of the capture is announced
    // through the store's saveFailed. The store owns the capture; a replaced one is deleted once
    // control returns to the event loop.
    OrduneKit::CaptureWork &work(const QString &model);

    // Lets go of the capture held, so the next work() loads the board's capture afresh from its
    // folder. The capture is deleted once control returns to the event loop.
    void release();

signals:
    void tickChanged();
    // The capture in progress could not be written after a change, with the reason.
    void saveFailed(const QString &why);
    void logURLChanged();
    void readingChanged();

private:
    CaptureStore() = default;

    int m_tick = 0;
    std::optional<QString> m_logURL;
    bool m_reading = false;
    bool m_revealLog = false;
    OrduneKit::CaptureWork *m_work = nullptr;
};
