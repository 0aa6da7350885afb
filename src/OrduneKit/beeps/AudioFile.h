#pragma once

#include "OrduneKit/beeps/Beeps.h"
#include "OrduneKit/core/Result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <limits>

namespace OrduneKit {

// A whole recording mixed down to one channel: amplitudes at full scale ±1, at `rate` samples per
// second. `channels` is how many channels the file holds: a file with none is silence (no samples),
// and a file with channels but no samples holds no sound at all.
struct MonoRecording
{
    QList<double> samples;
    double rate = 0;
    int channels = 0;
};

// The beeps heard in a recording read as it was decoded, at `rate` samples per second, its length
// in frames and its channels, as in MonoRecording: none is silence, and channels without a frame
// hold no sound at all.
struct HeardRecording
{
    QList<Beep> beeps;
    double rate = 0;
    qint64 frames = 0;
    int channels = 0;
};

// Reading recordings of beeps (WAV, AIFF, FLAC, MP3, Ogg, AAC/M4A and whatever else FFmpeg reads).
namespace AudioFile {

// The most frames a recording may have: a buffer's 32-bit frame capacity.
inline constexpr qint64 mostFrames = std::numeric_limits<qint32>::max();

using Seconds = std::chrono::seconds;

// The longest recording the Listen screen opens. A board repeats its beeps within a minute of
// switch-on; two hours leave room for a recorder left running, and take about 6 MB to hear.
inline constexpr Seconds longestRecording = std::chrono::hours(2);

// The file name filters of an open panel for recordings. Kept here, apart from the reader, so that
// asking for a file does not load FFmpeg.
inline QStringList nameFilters()
{
    return {QStringLiteral("Recordings (*.wav *.wave *.aif *.aiff *.aifc *.flac *.mp3 *.ogg *.oga *.opus *.m4a "
                           "*.aac *.mp4 *.caf)"),
            QStringLiteral("All files (*)")};
}

// Decodes the first audio stream of the file whole, at its own rate, and mixes every frame to the
// mean of its channels. A recording without channels, or without a single frame, is read as such
// (see MonoRecording). Fails, with a plain description of what is wrong (no prefix), when the file
// cannot be read, is not a recording, has no sound stream, is cut short or damaged, has more than
// `maxFrames` frames, or when `progress` returns false (the reader gave up). `progress` is called
// now and then with the part done, 0 to 1, on the calling thread. Safe to run on any thread.
Result<MonoRecording> read(const QString &path, qint64 maxFrames = mostFrames,
                           const std::function<bool(double done)> &progress = {});

// The beeps of the recording at `path`, detected as it is decoded (the same beeps as
// Beeps::detect over what read() gives), so memory stays small whatever its length. Fails as read()
// does; a recording longer than `longest` is refused, before decoding when the file gives its
// length.
Result<HeardRecording> hear(const QString &path, Seconds longest = longestRecording,
                            const std::function<bool(double done)> &progress = {});

} // namespace AudioFile

} // namespace OrduneKit
