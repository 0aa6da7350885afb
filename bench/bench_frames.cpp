// Throughput of the frame reader on a stream of valid frames and on random bytes, each fed in
// 64 KiB chunks as the hub connection receives them, beside a plain copy of the same bytes.
#include "OrduneKit/hub/Frames.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>

using namespace OrduneKit;

namespace {
constexpr qsizetype streamSize = 16 * 1024 * 1024;
constexpr qsizetype chunkSize = 64 * 1024;
constexpr int rounds = 5;

// Frames of every kind with payloads of 0 to 64 bytes, like a busy hub's traffic.
QByteArray validStream(QRandomGenerator &random)
{
    QByteArray stream;
    stream.reserve(streamSize + 128);
    while (stream.size() < streamSize) {
        const Wire::Kind kind = Wire::allKinds[size_t(random.bounded(int(Wire::allKinds.size())))];
        QByteArray payload(random.bounded(65), '\0');
        for (char &byte : payload)
            byte = char(random.bounded(256));
        stream += Wire::encode(kind, payload);
    }
    return stream;
}

QByteArray randomStream(QRandomGenerator &random)
{
    QByteArray stream(streamSize, '\0');
    random.fillRange(reinterpret_cast<quint32 *>(stream.data()), streamSize / 4);
    return stream;
}

// Best time of several rounds, in MB/s (10^6 bytes per second).
double megabytesPerSecond(qsizetype bytes, const std::function<void()> &run)
{
    qint64 best = std::numeric_limits<qint64>::max();
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        run();
        best = std::min(best, timer.nsecsElapsed());
    }
    return double(bytes) / (double(best) / 1e9) / 1e6;
}

void measure(const char *name, const QByteArray &stream)
{
    qsizetype frames = 0;
    const double reader = megabytesPerSecond(stream.size(), [&] {
        FrameReader fresh;
        frames = 0;
        for (qsizetype at = 0; at < stream.size(); at += chunkSize)
            frames += fresh.feed(QByteArrayView(stream).sliced(at, std::min(chunkSize, stream.size() - at)))
                          .size();
    });

    QByteArray target(stream.size(), '\0');
    volatile char sink = 0;
    const double copy = megabytesPerSecond(stream.size(), [&] {
        for (qsizetype at = 0; at < stream.size(); at += chunkSize) {
            const qsizetype length = std::min(chunkSize, stream.size() - at);
            std::memcpy(target.data() + at, stream.constData() + at, size_t(length));
        }
        sink = sink + target[stream.size() - 1];
    });

    std::printf("%-13s %5.1f MiB  frame reader %7.1f MB/s (%lld frames)  plain copy %8.1f MB/s\n",
                name, double(stream.size()) / (1024.0 * 1024.0), reader,
                static_cast<long long>(frames), copy);
}
} // namespace

int main()
{
    QRandomGenerator random(6870);
    measure("valid frames", validStream(random));
    measure("random bytes", randomStream(random));
    return 0;
}
