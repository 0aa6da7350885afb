#pragma once

#include "model/SoundInput.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

class QIODevice;

// Records the beeps of a board from a sound input (SoundInput): mono samples (the mean of the
// input's channels) at the rate the input delivers. The audio arrives on the main thread in
// small buffers while the window stays live; after the requested length (and 0.2 s more) the
// recording stops and `done` gets it. Main thread only. A recorder destroyed mid-recording ends it
// silently, calling neither callback.
class BeepRecorder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(std::optional<int> secondsLeft READ secondsLeft NOTIFY secondsLeftChanged)

public:
    using Done = std::function<void(const QList<double> &samples, double rate)>;
    using Failed = std::function<void(const QString &text)>;

    // Records from `microphone`, which must outlive the recorder.
    explicit BeepRecorder(SoundInput::Microphone &microphone, QObject *parent = nullptr);
    ~BeepRecorder() override;

    // True from the start of a recording until it stops or fails.
    bool busy() const { return m_busy; }
    // Whole seconds left of the recording in progress, rounded up; none when idle.
    std::optional<int> secondsLeft() const;

    // Records for `seconds`. Exactly one of `done` or `failed` is called later, on the main thread.
    // Fails with the screen's texts when there is no input device, when the input gives no sample
    // rate, or when it does not start. A call while a recording is in progress is ignored.
    void record(double seconds, Done done, Failed failed);

signals:
    void busyChanged();
    void secondsLeftChanged();

private:
    void take();
    void stop();
    void fail(const QString &text);
    void setBusy(bool busy);
    void finishSource();

    SoundInput::Microphone &m_microphone;
    bool m_busy = false;
    QObject *m_source = nullptr;
    QIODevice *m_input = nullptr;
    // What the input delivers (its samples and source are m_input and m_source).
    SoundInput::Opened m_format;
    QList<double> m_samples;
    QByteArray m_partial; // bytes of a frame split between two buffers
    Done m_done;
    Failed m_failed;
    QTimer m_deadline;
    QTimer m_tick;
    QElapsedTimer m_clock;
    qint64 m_lengthMs = 0;
};
