// Times the photo jobs the technician waits for on a 12-megapixel board photo (4000 × 3000 JPEG),
// each beside its floor in the same run, the two alternating round by round:
//  (a) the Board screen's first picture: the photo decoded to 1400 pixels a side (PictureFile),
//  (b) finding the board's outline: decoded to 320 pixels a side, then searched,
//  (c) the tone cache's thumbnail: decoded to at most 4096 pixels a side, then toned once.
// The floor of each is a scaled QImageReader decode of the same file to the same size (one
// thread, as Ordune's); the second figure is ImageMagick's convert told the same size
// (`-define jpeg:size=…`, `-resize 'N×N>'`, one thread, no file written). Prints min and median.
#include "OrduneKit/core/PictureFile.h"
#include "OrduneKit/photos/BoardLayout.h"
#include "OrduneKit/photos/PhotoFile.h"
#include "OrduneKit/photos/ToneCache.h"

#include "support/TiltedBoard.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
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

struct Times
{
    std::vector<double> ms;
    double least() const { return *std::min_element(ms.begin(), ms.end()); }
    double median() const
    {
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
};

bool timed(Times &into, const std::function<bool()> &job)
{
    QElapsedTimer timer;
    timer.start();
    const bool ok = job();
    into.ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    return ok;
}

// The scaled decode the floor does: the reader told the size Ordune decodes to.
bool scaledDecode(const QString &photo, QSize size)
{
    QImageReader reader(photo);
    reader.setAutoTransform(true);
    reader.setScaledSize(size);
    return !reader.read().isNull();
}

QStringList magickArguments(const QString &photo, QSize size, int side, const QStringList &more)
{
    return QStringList{u"-define"_s, u"jpeg:size=%1x%2"_s.arg(size.width()).arg(size.height()), photo,
                       u"-resize"_s, u"%1x%1>"_s.arg(side)}
           + more + QStringList{u"null:"_s};
}

bool runMagick(const QString &convert, const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"MAGICK_THREAD_LIMIT"_s, u"1"_s);
    process.setProcessEnvironment(environment);
    process.start(convert, arguments);
    return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

void report(const char *what, const Times &ours, const QString &floorCode, const Times &floor,
            const QString &magickCommand, const Times &magick)
{
    std::printf("%s\n  Ordune: min %.1f ms, median %.1f ms\n", what, ours.least(), ours.median());
    std::printf("  floor, %s: min %.1f ms, median %.1f ms; ratio %.2f\n", qPrintable(floorCode), floor.least(),
                floor.median(), ours.median() / floor.median());
    if (magick.ms.empty())
        std::printf("  convert: not run (ImageMagick's convert was not found or failed)\n");
    else
        std::printf("  MAGICK_THREAD_LIMIT=1 %s: min %.1f ms, median %.1f ms; ratio %.2f\n", qPrintable(magickCommand),
                    magick.least(), magick.median(), ours.median() / magick.median());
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
    const int rounds = qEnvironmentVariableIntValue("ROUNDS") >= 5 ? qEnvironmentVariableIntValue("ROUNDS") : 7;
    const QSize full(4000, 3000);
    // Never enlarged, as Ordune decodes.
    const auto fitted = [&](int side) {
        return full.width() <= side && full.height() <= side ? full : full.scaled(side, side, Qt::KeepAspectRatio);
    };

    struct Job
    {
        const char *what;
        int side;
        std::function<bool()> ours;
        QStringList magickMore;
        Times oursTimes, floorTimes, magickTimes;
    };
    int found = 0;
    std::vector<Job> jobs;
    jobs.push_back({"(a) the Board screen's first picture: decoded to 1400 px", 1400,
                    [&] { return PictureFile::load(photo, 1400).has_value(); }, {}, {}, {}, {}});
    jobs.push_back({"(b) outline: decoded to 320 px and searched", BoardLayout::outlineSide, [&] {
                        const Result<PhotoFile::Picture> picture = PhotoFile::load(photo, BoardLayout::outlineSide);
                        if (!picture)
                            return false;
                        const QImage &image = picture->image;
                        found += BoardLayout::findOutline(image.width(), image.height(), image.constBits(), 4) ? 1 : 0;
                        return true;
                    }, {}, {}, {}, {}});
    jobs.push_back({"(c) tone cache: thumbnail of at most 4096 px and one toning", ToneCache::thumbnailSide, [&] {
                        const Result<QImage> thumbnail = PictureFile::load(photo, ToneCache::thumbnailSide);
                        return thumbnail && !ToneCache::toned(*thumbnail, 0.1, 1.25).isNull();
                    }, {u"-level"_s, u"10%,90%"_s}, {}, {}, {}});

    bool magickWorks = !convert.isEmpty();
    for (int round = 0; round < rounds; ++round) {
        for (Job &job : jobs) {
            const QSize size = fitted(job.side);
            if (!timed(job.oursTimes, job.ours) || !timed(job.floorTimes, [&] { return scaledDecode(photo, size); }))
                return 1;
            if (magickWorks)
                magickWorks = timed(job.magickTimes,
                                    [&] { return runMagick(convert, magickArguments(photo, size, job.side, job.magickMore)); });
        }
    }

    std::printf("12-megapixel board photo (4000 x 3000 JPEG), %d rounds, Ordune / floor / convert alternating\n", rounds);
    for (Job &job : jobs) {
        const QSize size = fitted(job.side);
        if (!magickWorks)
            job.magickTimes.ms.clear();
        report(job.what, job.oursTimes,
               u"QImageReader(PHOTO), setAutoTransform(true), setScaledSize(%1 x %2), read()"_s.arg(size.width()).arg(size.height()),
               job.floorTimes, u"convert "_s + magickArguments(u"PHOTO"_s, size, job.side, job.magickMore).join(u' '),
               job.magickTimes);
    }
    std::printf("  (outline found in %d of %d rounds)\n", found, rounds);
    return found == rounds ? 0 : 1;
}
