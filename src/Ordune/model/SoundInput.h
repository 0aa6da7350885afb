#pragma once

#include <QString>

#include <functional>

class QIODevice;
class QObject;

// The computer's default sound input, opened through the sound module: Qt Multimedia and the sound
// server's libraries it brings take longer to load than the window takes to open, so they are loaded
// the first time the user records. Main thread only.
namespace SoundInput {

enum class SampleFormat { unknown, uint8, int16, int32, float32 };

struct Opened
{
    enum class Outcome {
        opened,     // the input delivers samples
        noDevice,   // there is no input device
        noFormat,   // the input gives no sample rate or no channel
        notStarted, // the input would not start
        noModule,   // the sound module cannot be loaded (`problem` says why)
    };
    Outcome outcome = Outcome::noModule;
    // While opened: the samples arrive here (readyRead), and `source` (a child of the owner) holds
    // the input until close().
    QIODevice *samples = nullptr;
    QObject *source = nullptr;
    // The format of the audio actually delivered.
    SampleFormat format = SampleFormat::unknown;
    int bytesPerFrame = 0;
    int bytesPerSample = 0;
    int channels = 0;
    int rate = 0;
    QString problem;
};

// A sound input to record from: the computer's default one, or a stand-in.
class Microphone
{
public:
    virtual ~Microphone() = default;

    // Opens the input, asking for float samples (else taking the input's own format) in buffers of
    // about `framesPerBuffer` frames. `stopped` is called on the owner's thread when the input stops
    // with an error, until close().
    virtual Opened open(QObject *owner, int framesPerBuffer, std::function<void()> stopped) = 0;
    // Stops the input and lets its source go.
    virtual void close(QObject *owner, QObject *source) = 0;
};

// The computer's default input, through the sound module; it lives as long as the program.
Microphone &computer();

} // namespace SoundInput
