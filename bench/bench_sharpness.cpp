// Measures how well the picture check's "sharp" verdict agrees with what can be read, on four sets of
// pictures made by the tests' label set at 4000 × 3000, as a phone takes them. Each picture is read
// as "Read It" reads it and checked as the capture screen checks it; the check agrees where it
// passes a picture whose serial number is read exactly, or refuses one whose serial is not.
//
// The first set chose the close shot's threshold: close shots of labels with print of 28 and 48
// points and whole boards with a label of 36 points, each sharp, shaken along the rows or the
// columns by 8 to 20 pixels and softened all round by a sigma of 2 to 6 pixels. The second set was
// held apart from that choice: seven labels of 26 to 56 points (the first ones from label 300 on
// whose serial is read when sharp), each sharp, shaken by 6 to 20 pixels along the rows, the
// columns and slants of 30, 45, 120 and 135 degrees, and out of focus by a radius of 3, 6 and 10.
// The third and fourth sets were made after the threshold was fixed: the second set's spoils on
// twelve labels of 24 to 64 points, from label 400 and from label 500 on, one in each of the label
// set's typefaces.
//
// Beside the check now, two baselines: the check before (a close shot's sharpness in the weaker of
// the rows and the columns, on its 8 sharpest tiles, against 450), and the first rule (the 90th
// percentile of the tiles' Laplacian variance, a close shot's sharpest 16 tiles where print covers
// under a tenth of the picture, against 1500 for a whole board and 400 for a close shot). Last, the
// time a close shot's check takes on its thumbnail, now and before.
//
//   bench_sharpness [threads] [-v]     (4 threads when not given)
#include "OrduneKit/capture/Capture.h"
#include "OrduneKit/capture/CaptureReader.h"

#include "support/LabelSet.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <tuple>
#include <vector>

using namespace OrduneKit;

namespace {

// The check before: along the rows and along the columns, the level that the 8 sharpest tiles'
// variance of the difference between a sample's neighbours reaches; the lesser of the two.
double weakerOfRowsAndColumns(const CaptureReader::Grey &grey)
{
    if (grey.width < 65 || grey.height < 65)
        return 0.0;
    const auto *g = reinterpret_cast<const uchar *>(grey.grey.constData());
    const qsizetype stride = grey.width;
    const int columns = (grey.width - 1) / 32;
    const int rows = (grey.height - 1) / 32;
    std::vector<double> across;
    std::vector<double> down;
    for (int ty = 1; ty < rows; ++ty) {
        for (int tx = 1; tx < columns; ++tx) {
            qint64 sums[2][2] = {{0, 0}, {0, 0}};
            for (int dy = 0; dy < 32; dy += 2) {
                for (int dx = 0; dx < 32; dx += 2) {
                    const uchar *at = g + (32 * ty + dy) * stride + 32 * tx + dx;
                    const qint64 d[2] = {qint64(at[1]) - at[-1], qint64(at[stride]) - at[-stride]};
                    for (int k = 0; k < 2; ++k) {
                        sums[k][0] += d[k];
                        sums[k][1] += d[k] * d[k];
                    }
                }
            }
            for (int k = 0; k < 2; ++k) {
                const double mean = double(sums[k][0]) / 256.0;
                (k == 0 ? across : down).push_back(double(sums[k][1]) / 256.0 - mean * mean);
            }
        }
    }
    const auto level = [](std::vector<double> tiles) {
        if (tiles.empty())
            return 0.0;
        std::sort(tiles.begin(), tiles.end());
        auto index = size_t(0.9 * double(tiles.size()));
        if (size_t(8) < tiles.size() - index)
            index = tiles.size() - 8;
        return tiles[std::min(index, tiles.size() - 1)];
    };
    return std::min(level(across), level(down));
}

struct Made
{
    int set; // 1 to 4
    int i;
    bool whole;
    int points;
    LabelSet::Spoil spoil;
};

struct Case
{
    Made made;
    LabelSet::Picture picture;
    bool read = false; // the serial read exactly
    double first = 0;  // the Laplacian measure of the first rule
    double before = 0; // the weaker of rows and columns
    double now = 0;    // the steady sharpness now (for a close shot)
    bool passedFirst = false;
    bool passedBefore = false;
    bool passedNow = false;
    double microsNow = 0;    // a close shot's sharpness on the thumbnail, now and before, and its
    double microsBefore = 0; // three checks now
    double microsCheck = 0;
};

// The file of a picture, written where the reader opens it; empty when it cannot be written.
QString written(const QTemporaryDir &dir, const LabelSet::Picture &picture)
{
    const QString path = dir.filePath(picture.name + QStringLiteral(".jpg"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(picture.file) != picture.file.size())
        return QString();
    return path;
}

bool serialRead(const QString &path, const LabelSet::Picture &picture)
{
    return !path.isEmpty()
           && LabelSet::serialRead(CaptureReader::readText(path).value_or(QStringList()), picture.serial);
}

// The fastest of a few runs of `work`, in microseconds.
template<typename Work>
double fastest(Work work)
{
    double best = 1e300;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, double(timer.nsecsElapsed()) / 1000.0);
    }
    return best;
}

void check(const QTemporaryDir &dir, Case &c)
{
    const QString path = written(dir, c.picture);
    c.read = serialRead(path, c.picture);
    const auto grey = CaptureReader::loadGrey(path);
    if (!grey)
        return;
    const bool whole = c.picture.whole;
    c.first = Capture::sharpness(grey->width, grey->height, grey->grey, whole ? 0 : 16);
    c.passedFirst = c.first >= (whole ? 1500.0 : 400.0);
    c.before = weakerOfRowsAndColumns(*grey);
    c.passedBefore = whole ? c.passedFirst : c.before >= 450.0;
    c.now = Capture::steadySharpness(grey->width, grey->height, grey->grey, Capture::closeSharpTiles);
    c.passedNow = Capture::checkPicture(grey->width, grey->height, grey->grey, grey->longSide, whole).at(1).ok;
    if (!whole) {
        volatile double sink = 0;
        c.microsNow = fastest(
            [&] { sink = Capture::steadySharpness(grey->width, grey->height, grey->grey, Capture::closeSharpTiles); });
        c.microsBefore = fastest([&] { sink = weakerOfRowsAndColumns(*grey); });
        c.microsCheck = fastest([&] {
            sink = double(Capture::checkPicture(grey->width, grey->height, grey->grey, grey->longSide, false).size());
        });
    }
}

struct Agreement
{
    int readPassed = 0;
    int read = 0;
    int unreadRefused = 0;
    int unread = 0;
};

Agreement agreement(const std::vector<Case> &cases, bool(Case::*passed))
{
    Agreement a;
    for (const Case &c : cases) {
        if (c.read) {
            ++a.read;
            a.readPassed += c.*passed ? 1 : 0;
        } else {
            ++a.unread;
            a.unreadRefused += c.*passed ? 0 : 1;
        }
    }
    return a;
}

void print(const char *what, const Agreement &a)
{
    const int all = a.read + a.unread;
    std::printf("  %-44s agrees on %3d of %3d (%5.1f %%): passes %2d of %2d read, refuses %2d of %2d unread\n", what,
                a.readPassed + a.unreadRefused, all, all ? 100.0 * (a.readPassed + a.unreadRefused) / all : 100.0,
                a.readPassed, a.read, a.unreadRefused, a.unread);
}

void report(const char *title, const std::vector<Case> &cases)
{
    std::printf("%s:\n", title);
    print("the check now", agreement(cases, &Case::passedNow));
    print("before: weaker of rows and columns, 450", agreement(cases, &Case::passedBefore));
    print("first rule: Laplacian variance, 400 / 1500", agreement(cases, &Case::passedFirst));
}

std::vector<Case> only(const std::vector<Case> &cases, int set, bool whole)
{
    std::vector<Case> out;
    std::copy_if(cases.begin(), cases.end(), std::back_inserter(out),
                 [&](const Case &c) { return c.made.set == set && c.made.whole == whole; });
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    bool verbose = false;
    int threads = 4;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-v") == 0)
            verbose = true;
        else
            threads = qMax(1, QString::fromLocal8Bit(argv[i]).toInt());
    }
    QThreadPool::globalInstance()->setMaxThreadCount(threads);
    QTemporaryDir dir;
    QElapsedTimer timer;
    timer.start();

    std::vector<Made> made;
    int i = 0;
    for (const auto &[whole, points] : std::vector<std::pair<bool, int>>{{false, 28}, {false, 48}, {true, 36}}) {
        for (const LabelSet::Spoil &spoil : LabelSet::spoils())
            made.push_back(Made{1, i++, whole, points, spoil});
    }
    // The other sets' labels: for each size, the next label whose serial is read when it is sharp
    // (a label the reader cannot read sharp says nothing of sharpness).
    int tried = 0;
    for (const auto &[set, first, sizes] :
         {std::tuple(2, 300, LabelSet::slantLabelPoints()), std::tuple(3, 400, LabelSet::heldApartPoints()),
          std::tuple(4, 500, LabelSet::heldApartPoints())}) {
        int next = first;
        for (const int points : sizes) {
            for (;; ++next) {
                ++tried;
                const LabelSet::Picture sharp = LabelSet::sharpnessPicture(next, false, points, {});
                if (serialRead(written(dir, sharp), sharp))
                    break;
            }
            for (const LabelSet::Spoil &spoil : LabelSet::slantSpoils())
                made.push_back(Made{set, next, false, points, spoil});
            ++next;
        }
    }

    std::vector<Case> cases(made.size());
    std::vector<size_t> order(made.size());
    std::iota(order.begin(), order.end(), size_t(0));
    QtConcurrent::blockingMap(order, [&](size_t n) {
        Case &c = cases[n];
        c.made = made[n];
        c.picture = LabelSet::sharpnessPicture(c.made.i, c.made.whole, c.made.points, c.made.spoil);
        check(dir, c);
    });
    std::printf("%zu pictures made, read and checked in %.1f s (%d labels tried for the other sets)\n", cases.size(),
                double(timer.elapsed()) / 1000.0, tried);

    if (verbose) {
        for (const Case &c : cases)
            std::printf("set %d  %-50s read %-3s  first %8.1f %-4s  before %8.1f %-4s  now %8.1f %s\n", c.made.set,
                        qPrintable(c.picture.name), c.read ? "yes" : "no", c.first, c.passedFirst ? "pass" : "fail",
                        c.before, c.passedBefore ? "pass" : "fail", c.now, c.passedNow ? "pass" : "fail");
    }
    report("first set, close shots (chose the threshold)", only(cases, 1, false));
    report("first set, whole boards (judged by the Laplacian, as before)", only(cases, 1, true));
    report("second set, close shots (held apart)", only(cases, 2, false));
    report("third set, close shots (made after the threshold was fixed)", only(cases, 3, false));
    report("fourth set, close shots (made after the threshold was fixed)", only(cases, 4, false));
    std::printf("goal: agrees on at least 90 %% of a held-apart set, and passes every picture read\n");

    std::vector<double> now;
    std::vector<double> before;
    std::vector<double> checks;
    for (const Case &c : cases) {
        if (!c.made.whole && c.microsNow > 0) {
            now.push_back(c.microsNow);
            before.push_back(c.microsBefore);
            checks.push_back(c.microsCheck);
        }
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    std::printf("a close shot on its 1280 x 960 thumbnail (median of %zu pictures, the fastest of 5 runs each): "
                "sharpness %.0f us now, %.0f us before; its three checks %.0f us now\n",
                now.size(), median(now), median(before), median(checks));
    return 0;
}
