// Times "Read It" on a 12-megapixel label photo (opening the picture, the four quarter turns and
// the text recognition), beside the tesseract command-line program run on the same photo once per
// turn in the same run.
#include "OrduneKit/capture/CaptureReader.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTransform>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;

    // A 4000 x 3000 photo of a board with a serial label and a board number on it.
    QImage photo(4000, 3000, QImage::Format_RGB32);
    QRandomGenerator random(5);
    {
        QPainter p(&photo);
        for (int y = 0; y < photo.height(); y += 8) {
            for (int x = 0; x < photo.width(); x += 8) {
                const int v = 40 + int(random.bounded(80));
                p.fillRect(x, y, 8, 8, QColor(v / 3, v, v / 2));
            }
        }
        p.fillRect(900, 1100, 2200, 700, QColor(232, 229, 218));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(120);
        p.setFont(font);
        p.setPen(QColor(20, 20, 25));
        p.drawText(1000, 1330, QStringLiteral("S/N C8023LLD4A1"));
        p.drawText(1000, 1630, QStringLiteral("820-0293-A"));
    }
    const QString path = dir.filePath(QStringLiteral("label.jpg"));
    photo.save(path, "JPEG", 92);

    QElapsedTimer timer;
    timer.start();
    const auto lines = OrduneKit::CaptureReader::readText(path);
    const double oursMs = double(timer.nsecsElapsed()) / 1e6;

    const QString tesseract = QStandardPaths::findExecutable(QStringLiteral("tesseract"));
    double cliMs = 0;
    if (!tesseract.isEmpty()) {
        // The command-line program reads the picture as stored; the other turns are given to it
        // as turned copies, made before the clock starts.
        QStringList turns{path};
        for (int turn = 1; turn < 4; ++turn) {
            const QString turnedPath = dir.filePath(QStringLiteral("turn%1.png").arg(turn));
            photo.transformed(QTransform().rotate(90.0 * turn)).save(turnedPath);
            turns << turnedPath;
        }
        // As installed, and with its thread pool held to one thread as the program holds its own
        // on a busy machine.
        for (const bool oneThread : {false, true}) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            if (oneThread)
                env.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
            timer.restart();
            for (const QString &file : turns) {
                QProcess run;
                run.setProcessEnvironment(env);
                run.start(tesseract, {file, QStringLiteral("-"), QStringLiteral("-l"), QStringLiteral("eng")});
                run.waitForFinished(-1);
            }
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            std::printf("tesseract command line, once per turn%s: %.0f ms\n", oneThread ? " (one thread)" : "", ms);
            cliMs = oneThread ? ms : cliMs;
        }
    }

    std::printf("Read It (open, four turns, recognise): %.0f ms; lines: %s\n", oursMs,
                qPrintable(lines ? lines->join(QStringLiteral(" | ")) : QString()));
    if (cliMs > 0)
        std::printf("ratio to the one-thread run: %.2f (goal: at most 0.5)\n", oursMs / cliMs);
    else
        std::printf("tesseract command line not found: no baseline\n");
    return 0;
}
