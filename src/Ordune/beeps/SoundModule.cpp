// The sound input, built as a module of its own that the program loads the first time the user
// records (see model/SoundInput.h): Qt Multimedia and the sound server's libraries take longer to load
// than the window takes to open.
#include "model/SoundInput.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QMediaDevices>

using SoundInput::Opened;

namespace {

SoundInput::SampleFormat sampleFormat(QAudioFormat::SampleFormat format)
{
    switch (format) {
    case QAudioFormat::UInt8:
        return SoundInput::SampleFormat::uint8;
    case QAudioFormat::Int16:
        return SoundInput::SampleFormat::int16;
    case QAudioFormat::Int32:
        return SoundInput::SampleFormat::int32;
    case QAudioFormat::Float:
        return SoundInput::SampleFormat::float32;
    default:
        return SoundInput::SampleFormat::unknown;
    }
}

} // namespace

// Takes the QAudioSource that opening stored in opened.source. The owner is disconnected before
// the stop, so the state change that stopping causes cannot reach the stopped callback, and the
// object is deleted from the event loop rather than here.
extern "C" Q_DECL_EXPORT void ordune_close_sound_input(QObject *owner, QObject *source)
{
    auto *input = static_cast<QAudioSource *>(source);
    input->disconnect(owner);
    input->stop();
    input->deleteLater();
}

extern "C" Q_DECL_EXPORT void ordune_open_sound_input(QObject *owner, int framesPerBuffer,
                                                      const std::function<void()> &stopped, Opened &opened)
{
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) {
        opened.outcome = Opened::Outcome::noDevice;
        return;
    }
    QAudioFormat format = device.preferredFormat();
    // Float samples are asked for at the device's own rate and channel count. A device that
    // refuses them gets its preferred format back whole.
    format.setSampleFormat(QAudioFormat::Float);
    if (!device.isFormatSupported(format))
        format = device.preferredFormat();
    if (!(format.sampleRate() > 0) || format.channelCount() < 1) {
        opened.outcome = Opened::Outcome::noFormat;
        return;
    }

    auto *source = new QAudioSource(device, format, owner);
    // The buffer is set in bytes: 1024 frames of two float channels make 1024 * 2 * 4 = 8192.
    source->setBufferSize(format.bytesForFrames(framesPerBuffer));
    // An ordinary stop carries no error and is not reported. With the owner as context, the
    // connection ends when the owner is deleted.
    QObject::connect(source, &QAudioSource::stateChanged, owner, [source, stopped](QAudio::State state) {
        if (state == QAudio::StoppedState && source->error() != QAudio::NoError)
            stopped();
    });
    QIODevice *samples = source->start();
    if (!samples || source->error() != QAudio::NoError) {
        ordune_close_sound_input(owner, source);
        opened.outcome = Opened::Outcome::notStarted;
        return;
    }
    // The reader is told the format the source reports, which need not be the one asked for first.
    const QAudioFormat delivered = source->format();
    opened.outcome = Opened::Outcome::opened;
    opened.samples = samples;
    opened.source = source;
    opened.format = sampleFormat(delivered.sampleFormat());
    opened.bytesPerFrame = delivered.bytesPerFrame();
    opened.bytesPerSample = delivered.bytesPerSample();
    opened.channels = delivered.channelCount();
    opened.rate = delivered.sampleRate();
}
