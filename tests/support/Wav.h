#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QList>

#include <cmath>
#include <numbers>
#include <utility>

// Synthetic beeps and the WAV files that carry them, for the tests of recordings and listening.
namespace TestWav {

// Mono samples of `seconds` at `rate`: a 1 kHz tone of amplitude 0.4 during each span (start and
// length in seconds), silence elsewhere.
inline QList<double> tones(int rate, double seconds, const QList<std::pair<double, double>> &spans)
{
    QList<double> mono(qsizetype(seconds * rate), 0.0);
    for (const auto &[start, length] : spans) {
        const auto first = qsizetype(start * rate);
        for (qsizetype i = 0; i < qsizetype(length * rate) && first + i < mono.size(); ++i)
            mono[first + i] = 0.4 * std::sin(2 * std::numbers::pi * 1000 * double(i) / rate);
    }
    return mono;
}

// Three bursts of L-S-S (0.5 s, then two of 0.2 s, 0.2 s apart), 3 s from burst to burst, starting
// at `at`, in a recording of `seconds`.
inline QList<double> longShortShort(int rate, double seconds = 10, double at = 0.3)
{
    QList<std::pair<double, double>> spans;
    for (const double burst : {at, at + 3, at + 6})
        for (const auto &[start, length] : {std::pair{0.0, 0.5}, {0.7, 0.2}, {1.1, 0.2}})
            spans.append({burst + start, length});
    return tones(rate, seconds, spans);
}

// A 16-bit PCM WAV file of the channels (each the same length); `declaredFrames` overrides the
// length its header gives.
inline QByteArray wav(int rate, const QList<QList<double>> &channels, qint64 declaredFrames = -1)
{
    const auto count = quint16(channels.size());
    const qsizetype frames = channels.isEmpty() ? 0 : channels.first().size();
    const quint32 dataBytes = quint32((declaredFrames < 0 ? frames : declaredFrames) * count * 2);
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + dataBytes);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << count << quint32(rate) << quint32(quint32(rate) * count * 2)
        << quint16(count * 2) << quint16(16);
    out.writeRawData("data", 4);
    out << dataBytes;
    for (qsizetype i = 0; i < frames; ++i) {
        for (const QList<double> &channel : channels)
            out << qint16(std::lround(channel.at(i) * 32767));
    }
    return bytes;
}

} // namespace TestWav
