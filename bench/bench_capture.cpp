// Times the picture checks on a full-size grey thumbnail, as the capture screen runs them on the
// main thread while the user waits.
#include "OrduneKit/capture/Capture.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <cstdio>
#include <cstring>

int main()
{
    using namespace OrduneKit;
    const int width = Capture::analysisSide;
    const int height = Capture::analysisSide;
    QByteArray grey(qsizetype(width) * height, Qt::Uninitialized);
    QRandomGenerator random(1);
    for (char &c : grey)
        c = char(random.bounded(256));

    const int rounds = 50;
    QElapsedTimer timer;
    timer.start();
    int passedCount = 0;
    for (int i = 0; i < rounds; ++i)
        passedCount += Capture::passed(Capture::checkPicture(width, height, grey, 4000, true)) ? 1 : 0;
    const double checkMs = double(timer.nsecsElapsed()) / 1e6 / rounds;

    QImage image(width, height, QImage::Format_Grayscale8);
    // Row by row from the grey bytes (scan lines are padded to four bytes).
    const char *rows = grey.constData();
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), rows + qsizetype(y) * width, size_t(width));
    timer.restart();
    for (int i = 0; i < rounds; ++i)
        passedCount += Capture::passed(Capture::checkPicture(image, 4000, true)) ? 1 : 0;
    const double imageMs = double(timer.nsecsElapsed()) / 1e6 / rounds;

    std::printf("checkPicture on %d x %d grey bytes: %.3f ms per picture\n", width, height, checkMs);
    std::printf("checkPicture on a %d x %d grey QImage: %.3f ms per picture\n", width, height, imageMs);
    std::printf("(%d of %d passed)\n", passedCount, 2 * rounds);
    return 0;
}
