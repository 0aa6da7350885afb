// Times the two photo jobs the technician waits for, each beside ImageMagick doing the nearest
// thing to the same file in the same run:
//  (a) finding the board's outline in a 12-megapixel JPEG (decode at 320 pixels, then search),
//      beside `convert PHOTO -thumbnail 320x320 out.png`;
//  (b) the tone cache's first picture of that photo (thumbnail of at most 4096 pixels plus one
//      toning), beside `convert PHOTO -resize 4096x4096 -level 10%,90% out.jpg`.
// Each figure is the median of several rounds.
#include "OrduneKit/photos/BoardLayout.h"
#include "OrduneKit/photos/PhotoFile.h"
#include "OrduneKit/photos/ToneCache.h"

#include "support/TiltedBoard.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace OrduneKit;
using namespace Qt::StringLiterals;

namespace {

double medianMs(int rounds, const std::function<bool()> &job)
{
    std::vector<double> times;
    QElapsedTimer timer;
    for (int i = 0; i < rounds; ++i) {
        timer.start();
        if (!job())
            return -1;
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit
           && process.exitCode() == 0;
}

void report(const char *what, double ours, const char *theirs, double magick)
{
    std::printf("%s: %.1f ms\n", what, ours);
    if (magick < 0) {
        std::printf("  %s: not run (ImageMagick's convert was not found or failed)\n", theirs);
        return;
    }
    std::printf("  %s: %.1f ms\n  ratio: %.2fx (goal at most 1x)\n", theirs, magick, ours / magick);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString photo = dir.filePath(u"board.jpg"_s);
    {
        const TiltedBoard::Scene scene = TiltedBoard::scene(QSize(4000, 3000), TiltedBoard::tilted());
        QFile file(photo);
        if (!file.open(QIODevice::WriteOnly) || file.write(TiltedBoard::jpeg(scene.upright, 1)) < 0) {
            std::fprintf(stderr, "bench_photos: the test photo could not be written.\n");
            return 1;
        }
    }
    const QString convert = QStandardPaths::findExecutable(u"convert"_s);
    const int rounds = 7;

    int found = 0;
    const double outline = medianMs(rounds, [&] {
        const Result<PhotoFile::Picture> picture = PhotoFile::load(photo, BoardLayout::outlineSide);
        if (!picture)
            return false;
        const QImage &image = picture->image;
        found += BoardLayout::findOutline(image.width(), image.height(), image.constBits(), 4) ? 1 : 0;
        return true;
    });
    const double thumbnail = convert.isEmpty() ? -1 : medianMs(rounds, [&] {
        return run(convert, {photo, u"-thumbnail"_s, u"320x320"_s, dir.filePath(u"out.png"_s)});
    });

    const double toned = medianMs(rounds, [&] {
        ToneCache cache;
        return cache.image(photo, u"board.jpg"_s, 0.1, 1.25).has_value();
    });
    const double level = convert.isEmpty() ? -1 : medianMs(rounds, [&] {
        return run(convert, {photo, u"-resize"_s, u"4096x4096"_s, u"-level"_s, u"10%,90%"_s,
                             dir.filePath(u"out.jpg"_s)});
    });

    std::printf("12-megapixel board photo (4000 x 3000 JPEG), median of %d rounds\n", rounds);
    report("(a) outline: decode at 320 px and find", outline, "convert -thumbnail 320x320 to PNG", thumbnail);
    std::printf("  (outline found in %d of %d rounds)\n", found, rounds);
    report("(b) tone cache: thumbnail of at most 4096 px and one toning", toned,
           "convert -resize 4096x4096 -level 10%,90% to JPEG", level);
    return found == rounds ? 0 : 1;
}
