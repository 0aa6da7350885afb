// Beep detection over 10 seconds and over 60 minutes of 44.1 kHz mono with beeps in light hiss,
// beside one pass of `sox FILE -n stat` over the same samples written as a 16-bit WAV file. Prints
// both times, their ratio, and detection's time per second of sound at each length (equal figures
// mean time grows linearly with length).
#include "OrduneKit/beeps/Beeps.h"

#include <QByteArray>
#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <numbers>
#include <vector>

using namespace OrduneKit;
using namespace Qt::StringLiterals;

namespace {

constexpr int rate = 44100;
constexpr int rounds = 3;

// L-S-S every 3 s (a board repeating its code), a 1 kHz tone in hiss at -50 dB.
std::vector<double> recording(double seconds)
{
    std::vector<double> samples(size_t(seconds * rate));
    QRandomGenerator random(15);
    for (double &s : samples)
        s = 0.003 * (random.generateDouble() * 2 - 1);
    for (double burst = 0.3; burst + 1.5 < seconds; burst += 3) {
        for (const auto &[start, length] : {std::pair{0.0, 0.5}, {0.7, 0.2}, {1.1, 0.2}}) {
            const auto first = size_t((burst + start) * rate);
            for (size_t i = 0; i < size_t(length * rate); ++i)
                samples[first + i] += 0.4 * std::sin(2 * std::numbers::pi * 1000 * double(i) / rate);
        }
    }
    return samples;
}

bool writeWav(const QString &path, const std::vector<double> &samples)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const auto dataBytes = quint32(samples.size() * 2);
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + dataBytes);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << dataBytes;
    QByteArray block;
    block.reserve(1 << 20);
    for (size_t i = 0; i < samples.size(); ++i) {
        const auto v = qint16(std::lround(std::clamp(samples[i], -1.0, 1.0) * 32767));
        block.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
        if (block.size() >= (1 << 20)) {
            out.writeRawData(block.constData(), int(block.size()));
            block.clear();
        }
    }
    out.writeRawData(block.constData(), int(block.size()));
    return out.status() == QDataStream::Ok;
}

// Best wall time of several rounds, in seconds.
double best(const std::function<void()> &run)
{
    qint64 fastest = std::numeric_limits<qint64>::max();
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        run();
        fastest = std::min(fastest, timer.nsecsElapsed());
    }
    return double(fastest) / 1e9;
}

} // namespace

int main()
{
    const QString sox = QStandardPaths::findExecutable(u"sox"_s);
    QTemporaryDir dir;
    std::printf("%-8s %12s %12s %8s %18s %8s\n", "length", "detect s", "sox stat s", "ratio", "detect ns/sample",
                "pattern");
    for (const double seconds : {10.0, 3600.0}) {
        const std::vector<double> samples = recording(seconds);
        std::optional<BeepPattern> heard;
        const double detect = best([&] { heard = Beeps::pattern(Beeps::detect(samples, rate)); });

        double soxTime = std::nan("");
        const QString wav = dir.filePath(u"beeps.wav"_s);
        if (!sox.isEmpty() && writeWav(wav, samples)) {
            soxTime = best([&] {
                QProcess process;
                process.start(sox, {wav, u"-n"_s, u"stat"_s});
                process.waitForFinished(-1);
            });
        }
        const QByteArray pattern = heard ? (heard->code + u" ×"_s + QString::number(heard->repeats)).toUtf8()
                                         : QByteArray("none");
        std::printf("%-8s %12.4f %12.4f %8.3f %18.3f %s\n", seconds < 60 ? "10 s" : "60 min", detect, soxTime,
                    detect / soxTime, detect * 1e9 / double(samples.size()), pattern.constData());
    }
    if (sox.isEmpty())
        std::printf("sox is not installed: scripts/install-deps.sh installs it.\n");
    return 0;
}
