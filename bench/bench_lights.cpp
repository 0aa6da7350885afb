// Times what the Lights screen does for a 12-megapixel phone photo of a board: open it as a
// 1200-pixel thumbnail (upright, in sRGB), make the grey picture, read a display box and four light
// boxes. Beside it, ImageMagick making a 1200-pixel thumbnail of the same photo, in the same run.
#include "OrduneKit/beeps/Lights.h"
#include "OrduneKit/core/PictureFile.h"

#include "../tests/support/BoardPhotos.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    using namespace OrduneKit;
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;

    // A 4000 × 3000 photo taken with the phone turned: a red display showing 5A, four lights.
    QImage upright(4000, 3000, QImage::Format_RGB32);
    upright.fill(QColor(28, 72, 44));
    {
        QPainter p(&upright);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(QRectF(1540, 940, 920, 520), QColor(12, 12, 12));
        BoardPhotos::drawDisplay(p, QRectF(1600, 1000, 800, 400), QStringLiteral("5A"), BoardPhotos::Font{},
                                 QColor(255, 40, 25), QColor(60, 14, 10));
        for (int i = 0; i < 4; ++i)
            BoardPhotos::drawLight(p, QPointF(1600 + 250 * i, 2000), 30, i % 2 == 0, QColor(80, 255, 90));
    }
    const QString photo = dir.filePath(QStringLiteral("board.jpg"));
    {
        QFile file(photo);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write(BoardPhotos::jpegWithOrientation(BoardPhotos::blurAndNoise(upright, 1, 10, 1), 6, 92));
    }
    const double s = 1200.0 / 4000.0;

    const int rounds = 7;
    std::vector<double> ours;
    QString code;
    int lit = 0;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        const Result<QImage> thumbnail = PictureFile::load(photo, 1200);
        if (!thumbnail) {
            std::fprintf(stderr, "%s\n", qPrintable(thumbnail.error()));
            return 1;
        }
        const std::optional<LightPicture> picture = Lights::brightness(*thumbnail);
        if (!picture)
            return 1;
        code = Lights::readDisplay(*picture, 1600 * s, 1000 * s, 800 * s, 400 * s, 2);
        lit = 0;
        for (int i = 0; i < 4; ++i) {
            const int x = int((1600 + 250 * i - 33) * s);
            const int y = int((2000 - 33) * s);
            lit += Lights::lightOn(*picture, x, y, int(66 * s), int(66 * s)) ? 1 : 0;
        }
        ours.push_back(double(timer.nsecsElapsed()) / 1e6);
    }

    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    std::vector<double> theirs;
    for (int round = 0; !convert.isEmpty() && round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        QProcess process;
        process.start(convert, {photo, QStringLiteral("-thumbnail"), QStringLiteral("1200x1200"),
                                dir.filePath(QStringLiteral("out.png"))});
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            std::fprintf(stderr, "convert failed: %s\n", process.readAllStandardError().constData());
            return 1;
        }
        theirs.push_back(double(timer.nsecsElapsed()) / 1e6);
    }

    const double oursMs = median(ours);
    std::printf("Lights: open a 4000 x 3000 JPEG as a 1200-pixel thumbnail, grey picture, read display and 4 lights: "
                "%.1f ms (median of %d; read \"%s\", %d lights on)\n",
                oursMs, rounds, qPrintable(code), lit);
    if (theirs.empty()) {
        std::printf("ImageMagick's convert is not installed: no baseline (scripts/install-deps.sh installs it)\n");
        return 0;
    }
    const double theirsMs = median(theirs);
    std::printf("ImageMagick: convert PHOTO -thumbnail 1200x1200 out.png: %.1f ms (median of %d)\n", theirsMs, rounds);
    std::printf("ratio: %.2f x (goal: at most 1 x)\n", oursMs / theirsMs);
    return 0;
}
