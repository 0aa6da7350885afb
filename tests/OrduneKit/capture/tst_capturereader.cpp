/*
 * Runs pictures through CaptureReader and Capture and compares what comes back with what was put
 * in. Most tests draw or fetch a label or board photo, store it as a file in a temporary folder
 * with a chosen orientation, and load it again from that path, so decoding, turning and scaling
 * are covered together. Thumbnails go on into the picture checks, while text readings are compared
 * with the printed lines. The choice between readings from several turns is also tested alone on
 * hand-made lines. Pictures and table rows are fixed, so a changed result points to the reading or
 * checking code.
 */
#include "OrduneKit/capture/Capture.h"
#include "OrduneKit/capture/CaptureReader.h"

#include "support/BoardPhotos.h"
#include "support/LabelSet.h"
#include "support/PhonePhotos.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace OrduneKit;
using namespace Qt::StringLiterals;

namespace {

// Gives the path even when the file could not be opened, so a failed write shows up later as a
// picture that does not load. The QFile is closed as it leaves scope, which puts the bytes on disk
// before the caller uses the path.
QString write(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}

// A label as a camera sees it: dark print on a light sticker on a green board, a little turned,
// softened and grainy.
QImage label(const QStringList &lines, const QString &family, int pixelSize, double angle)
{
    // The height grows by two text heights a line on top of 240 pixels for border and margins: two
    // lines at 64 pixels give 240 + 64 * 2 * 2 = 496.
    QImage image(1400, 240 + pixelSize * 2 * int(lines.size()), QImage::Format_RGB32);
    image.fill(QColor(30, 90, 50));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Moving the origin to the centre, turning, and moving it back turns the label about its
    // middle. Turning alone would swing it about the top left corner and push the far end of the
    // long image out of view.
    p.translate(image.width() / 2.0, image.height() / 2.0);
    p.rotate(angle);
    p.translate(-image.width() / 2.0, -image.height() / 2.0);
    p.fillRect(QRect(60, 60, image.width() - 120, image.height() - 120), QColor(236, 232, 220));
    QFont font(family);
    font.setPixelSize(pixelSize);
    p.setFont(font);
    p.setPen(QColor(25, 25, 30));
    // drawText takes the baseline, not the top of the letters, so the first line starts one text
    // height below 90. At 64 pixels the baselines are 154 and 282, which leaves a blank line's
    // height between the prints.
    int y = 90 + pixelSize;
    for (const QString &line : lines) {
        p.drawText(110, y, line);
        y += pixelSize * 2;
    }
    // The painter is finished before the image is read for scaling, so the softened copy holds all
    // of the drawing.
    p.end();
    // Softened by a small box blur, then grain.
    QImage soft =
        image.scaled(image.width() * 2 / 3, image.height() * 2 / 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The fixed seed gives the same grain in each run, so a reading cannot pass once and fail the
    // next time on the same label.
    QRandomGenerator random(42);
    for (int yy = 0; yy < soft.height(); ++yy) {
        // The cast treats the row as one 32-bit value a pixel, so the image has to stay in a
        // 32-bit format through the scaling above.
        auto *row = reinterpret_cast<QRgb *>(soft.scanLine(yy));
        for (int x = 0; x < soft.width(); ++x) {
            // bounded(17) gives 0 to 16, so the grain runs evenly from -8 to 8. One number serves
            // all three channels, which changes the brightness and leaves the tint alone.
            const int n = int(random.bounded(17)) - 8;
            const QRgb c = row[x];
            // qRgb keeps just the low eight bits of a channel, so without the bounds a value of
            // 258 would wrap round to 2 and leave a dark speck in a light area.
            row[x] = qRgb(qBound(0, qRed(c) + n, 255), qBound(0, qGreen(c) + n, 255), qBound(0, qBlue(c) + n, 255));
        }
    }
    return soft;
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot it is named after, which then runs once a row, so the two names and the column names have
// to change together.
class TestCaptureReader : public QObject
{
    Q_OBJECT

private slots:
    void turned_data();
    void turned();
    void thumbnailsStandUpright();
    void whiteIsAllGlare();
    void unreadableFiles_data();
    void unreadableFiles();
    void readsLabels_data();
    void readsLabels();
    void phonePhotosAreChecked_data();
    void phonePhotosAreChecked();
    void sharpCheckFollowsReading_data();
    void sharpCheckFollowsReading();
    void offersTheUprightTurn_data();
    void offersTheUprightTurn();
    void offersNoLineReadOffTheWrongTurn_data();
    void offersNoLineReadOffTheWrongTurn();
    void readsPhoneLabelsAtFullSize_data();
    void readsPhoneLabelsAtFullSize();
    void aPictureTooLargeToHoldIsReadSmaller();
    void readingCanBeCancelled();
};

// Orientations are the EXIF values 1 to 8, and a turn is a quarter turn. The plain ones go round
// 1, 6, 3, 8 and back to 1, so three turns from 6 pass 3 and 8 and end at 1. The mirrored ones
// keep to a round of their own: 2 by two gives 4, and 5 by one gives 2.
void TestCaptureReader::turned_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("turns");
    QTest::addColumn<int>("expected");
    QTest::newRow("1 by one") << 1 << 1 << 6;
    QTest::newRow("6 by three") << 6 << 3 << 1;
    QTest::newRow("8 by two") << 8 << 2 << 6;
    QTest::newRow("mirrored 2 by two") << 2 << 2 << 4;
    QTest::newRow("mirrored 5 by one") << 5 << 1 << 2;
    QTest::newRow("3 by none") << 3 << 0 << 3;
    // A value outside 1 to 8 comes back unchanged, whatever the number of turns.
    QTest::newRow("not an orientation") << 9 << 1 << 9;
}

void TestCaptureReader::turned()
{
    QFETCH(int, orientation);
    QFETCH(int, turns);
    QFETCH(int, expected);
    QCOMPARE(CaptureReader::turned(orientation, turns), expected);
}

void TestCaptureReader::thumbnailsStandUpright()
{
    QTemporaryDir dir;
    QImage stored(4000, 3000, QImage::Format_RGB32);
    stored.fill(Qt::gray);
    // Stored lying down as 4000 x 3000 with orientation 6, the picture stands upright as 3000 x
    // 4000. Loaders that ignored the orientation would give width and height the other way round
    // below.
    const QString path = write(dir, u"tall.jpg"_s, TiltedBoard::jpeg(stored, 6, 50));

    const auto grey = CaptureReader::loadGrey(path);
    QVERIFY(grey);
    // The long side comes down to 1280 and the short side follows: 3000 * 1280 / 4000 = 960.
    QCOMPARE(QSize(grey->width, grey->height), QSize(960, 1280));
    // longSide is that of the whole picture, not of the thumbnail; the picture checks are given it
    // beside the thumbnail's own size.
    QCOMPARE(grey->longSide, 4000);
    // One byte a pixel with no padding at the row ends, so a pixel is found at y * width + x.
    QCOMPARE(grey->grey.size(), 960 * 1280);

    const auto rgb = CaptureReader::loadRGB(path, 320);
    QVERIFY(rgb);
    // Here the caller names the long side: 320, and 3000 * 320 / 4000 = 240. The picture's own
    // size is given as it stands after the turn.
    QCOMPARE(QSize(rgb->width, rgb->height), QSize(240, 320));
    QCOMPARE(QSize(rgb->pictureWidth, rgb->pictureHeight), QSize(3000, 4000));
    QCOMPARE(rgb->rgb.size(), 240 * 320 * 3);
}

void TestCaptureReader::whiteIsAllGlare()
{
    QTemporaryDir dir;
    QImage white(200, 100, QImage::Format_RGB32);
    white.fill(Qt::white);
    // PNG keeps pixels exactly, so white is still 255 after loading; the rounding of a JPEG could
    // not disturb the exact comparison below.
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    white.save(&png, "PNG");
    const auto grey = CaptureReader::loadGrey(write(dir, u"white.png"_s, png.data()));
    QVERIFY(grey);
    // char may be signed, in which case a white byte is -1 and would not equal 255 without the
    // cast.
    QVERIFY(std::all_of(grey->grey.begin(), grey->grey.end(), [](char c) { return quint8(c) == 255; }));
    QCOMPARE(Capture::glare(grey->grey), 1.0);
}

void TestCaptureReader::unreadableFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("text file") << u"notes.jpg"_s << "not a picture at all"_ba;
    QTest::newRow("empty file") << u"empty.png"_s << QByteArray();
    // The empty name marks the row whose file is not written at all; the test then makes up a path
    // in the new, empty folder.
    QTest::newRow("missing file") << QString() << QByteArray();
}

void TestCaptureReader::unreadableFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = name.isEmpty() ? dir.filePath(u"missing.jpg"_s) : write(dir, name, bytes);
    QCOMPARE(CaptureReader::loadGrey(path).has_value(), false);
    QCOMPARE(CaptureReader::loadRGB(path, 320).has_value(), false);
    // A file that cannot be read gives an empty list, not nullopt, which is what a cancelled
    // reading gives. Callers can tell the two apart by this.
    QCOMPARE(CaptureReader::readText(path), QStringList());
}

void TestCaptureReader::readsLabels_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("size");
    // The orientations 1, 6, 3 and 8 are the four unmirrored ones, so print is read from each way
    // a camera may have been held.
    QTest::addColumn<int>("orientation");

    QTest::newRow("serial label, upright")
        << QStringList{u"SERIAL NO. F4201HK7ZX9"_s, u"820-0001-A"_s} << u"DejaVu Sans"_s << 64 << 1;
    QTest::newRow("chip marking, stored on its side")
        << QStringList{u"MC68030RC25B"_s, u"QFCN9112"_s} << u"DejaVu Sans Mono"_s << 72 << 6;
    QTest::newRow("board number, stored upside down")
        << QStringList{u"820-0293-A"_s, u"MADE IN USA"_s} << u"DejaVu Serif"_s << 56 << 3;
    QTest::newRow("serial in small print, turned the other way")
        << QStringList{u"S/N C8023LLD4A1"_s} << u"DejaVu Sans"_s << 44 << 8;
}

void TestCaptureReader::readsLabels()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, family);
    QFETCH(int, size);
    QFETCH(int, orientation);

    QTemporaryDir dir;
    // The 1.5 degrees come on top of the stored orientation, so the lines are slightly aslant even
    // once the picture stands upright.
    const QImage upright = label(lines, family, size, 1.5);
    const QString path = write(dir, u"label.jpg"_s, BoardPhotos::jpegWithOrientation(upright, orientation, 92));
    const auto read = CaptureReader::readText(path);
    QVERIFY(read);
    for (const QString &line : lines)
        QVERIFY2(read->contains(line), qPrintable(u"missing "_s + line + u" in "_s + read->join(u" | "_s)));
    // Each line once, though it may be found in several turns.
    QCOMPARE(QSet<QString>(read->begin(), read->end()).size(), read->size());
}

void TestCaptureReader::phonePhotosAreChecked_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("points");
    // This one column sets both how the photo is made, with parts on the board, and which kind of
    // shot checkPicture is told to judge. No row expects more than one check to fail, so a failure
    // belongs to a single cause.
    QTest::addColumn<bool>("whole");
    QTest::addColumn<int>("paper");
    QTest::addColumn<double>("shake");
    QTest::addColumn<double>("reflection");
    QTest::addColumn<bool>("sharpOk");
    QTest::addColumn<bool>("glareOk");

    // Photos a person reads at a glance pass; a moving hand and the lamp seen in the board do not.
    QTest::newRow("label close, 1600 x 500") << QSize(1600, 500) << 30 << false << 232 << 0.0 << 0.0 << true << true;
    QTest::newRow("label close, 1600 x 900") << QSize(1600, 900) << 36 << false << 232 << 0.0 << 0.0 << true << true;
    QTest::newRow("label close, 12 MP") << QSize(4000, 3000) << 72 << false << 232 << 0.0 << 0.0 << true << true;
    // Paper of 246 instead of 232 is nearly white over a large area, and it still must not count
    // as glare.
    QTest::newRow("white label right under the lamp")
        << QSize(4000, 3000) << 72 << false << 246 << 0.0 << 0.0 << true << true;
    QTest::newRow("whole board, 12 MP") << QSize(4000, 3000) << 22 << true << 232 << 0.0 << 0.0 << true << true;
    QTest::newRow("label close, moving hand") << QSize(1600, 900) << 36 << false << 232 << 5.0 << 0.0 << false << true;
    QTest::newRow("label close, 12 MP, moving hand")
        << QSize(4000, 3000) << 72 << false << 232 << 10.0 << 0.0 << false << true;
    QTest::newRow("whole board, moving hand") << QSize(4000, 3000) << 22 << true << 232 << 8.0 << 0.0 << false << true;
    QTest::newRow("whole board, the lamp in the lacquer")
        << QSize(4000, 3000) << 22 << true << 232 << 0.0 << 0.2 << true << false;
}

void TestCaptureReader::phonePhotosAreChecked()
{
    QFETCH(QSize, size);
    QFETCH(int, points);
    QFETCH(bool, whole);
    QFETCH(int, paper);
    QFETCH(double, shake);
    QFETCH(double, reflection);
    QFETCH(bool, sharpOk);
    QFETCH(bool, glareOk);

    PhonePhotos::Shot shot;
    shot.size = size;
    shot.points = points;
    shot.lines = {u"S/N C02X1Y4Z"_s, u"820-0161-A"_s, u"MADE IN JAPAN"_s};
    shot.paper = paper;
    shot.shake = shake;
    shot.parts = whole;
    shot.reflection = reflection;
    QTemporaryDir dir;
    const QString path = write(dir, u"phone.jpg"_s, BoardPhotos::jpegWithOrientation(PhonePhotos::photo(shot), 1, 90));
    // As the capture screen checks a picture: on the grey thumbnail of the picture loader.
    const auto grey = CaptureReader::loadGrey(path);
    QVERIFY(grey);
    // The checks are looked up by position: sharpness is second and glare third. The size is
    // compared first, so a shorter list ends the test before an index goes past its end.
    const QList<Capture::Check> checks =
        Capture::checkPicture(grey->width, grey->height, grey->grey, grey->longSide, whole);
    QCOMPARE(checks.size(), 3);
    // The first check passes in all rows, the 1600 x 500 picture included.
    QVERIFY(checks[0].ok);
    QVERIFY2(checks[1].ok == sharpOk,
             qPrintable(u"sharpness %1"_s.arg(Capture::sharpness(grey->width, grey->height, grey->grey))));
    QVERIFY2(checks[2].ok == glareOk, qPrintable(u"glare %1"_s.arg(Capture::glare(grey->grey))));
}

void TestCaptureReader::sharpCheckFollowsReading_data()
{
    QTest::addColumn<int>("picture");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("shake");
    QTest::addColumn<bool>("across");
    // A row is softened by shake or by sigma, never by both, so the result can be put down to one
    // of them. Size counts too: sigma 3 passes at 48 points, while sigma 4 fails at 28.
    QTest::addColumn<double>("sigma");
    QTest::addColumn<bool>("sharpOk");

    // Close shots of the sharpness set at 12 MP (numbered as there), whose serial is read exactly
    // where the check passes:
    // a hand's motion leaves the print soft along it even where edges across it stay sharp, and
    // large print softened all round by the lens is still read.
    QTest::newRow("48 pt, sharp") << 14 << 48 << 0 << true << 0.0 << true;
    QTest::newRow("48 pt, softened by sigma 3") << 24 << 48 << 0 << true << 3.0 << true;
    QTest::newRow("48 pt, shaken 16 px across") << 19 << 48 << 16 << true << 0.0 << false;
    QTest::newRow("48 pt, shaken 20 px down") << 22 << 48 << 20 << false << 0.0 << false;
    QTest::newRow("28 pt, shaken 8 px down") << 2 << 28 << 8 << false << 0.0 << true;
    QTest::newRow("28 pt, softened by sigma 4") << 11 << 28 << 0 << true << 4.0 << false;
}

void TestCaptureReader::sharpCheckFollowsReading()
{
    QFETCH(int, picture);
    QFETCH(int, points);
    QFETCH(int, shake);
    QFETCH(bool, across);
    QFETCH(double, sigma);
    QFETCH(bool, sharpOk);

    // The braces are filled by position: the length of the shake, whether it runs across, then
    // sigma.
    const LabelSet::Picture label = LabelSet::sharpnessPicture(picture, false, points, {shake, across, sigma});
    QTemporaryDir dir;
    const auto grey = CaptureReader::loadGrey(write(dir, u"label.jpg"_s, label.file));
    QVERIFY(grey);
    // The last argument is false because these are close shots, not whole boards; the failure text
    // below measures with the tiles for close shots to match.
    const QList<Capture::Check> checks =
        Capture::checkPicture(grey->width, grey->height, grey->grey, grey->longSide, false);
    QVERIFY2(checks.at(1).ok == sharpOk, qPrintable(u"steady sharpness %1"_s.arg(Capture::steadySharpness(
                                             grey->width, grey->height, grey->grey, Capture::closeSharpTiles))));
}

// Lets a list of lines be stored in the test table, which keeps its cells by meta type. The macro
// has to stand outside any namespace and before the first use of the type as a column.
Q_DECLARE_METATYPE(QList<OrduneKit::CaptureReader::Line>)

void TestCaptureReader::offersTheUprightTurn_data()
{
    using Line = CaptureReader::Line;
    // A line below is its text, its confidence, the turn it was read in counted from 0, and its
    // box in the picture.
    QTest::addColumn<QList<Line>>("lines");
    QTest::addColumn<QStringList>("offered");

    // A label of two lines upright in the first turn, and read again upside down in the third.
    const QRect serial(100, 100, 400, 30);
    // Readings of the same print share a box although they come from different turns; that is how
    // they are known to compete.
    const QRect board(100, 150, 300, 30);
    // Taken alone, the serial's wrong reading wins by 60 to 36. Taken together, the lines of turn
    // 0 win with 36 + 91 = 127 against 60 + 30 = 90, so the turn has to be chosen for the label
    // and not line by line.
    const QList<Line> label{{u"S/N QAUCTEW62J"_s, 36, 0, serial},
                            {u"820-7165-B"_s, 91, 0, board},
                            {u"LZ9MALONVO N/S"_s, 60, 2, serial},
                            {u"ad-S9TL-078"_s, 30, 2, board}};
    QTest::newRow("the upright turn's lines, though one of them is less sure than its wrong reading")
        << label << QStringList{u"S/N QAUCTEW62J"_s, u"820-7165-B"_s};
    // Equal texts are merged, but the shorter serial is a different text and stays on offer beside
    // the full one.
    QTest::newRow("the same print read upright in two turns, each text once")
        << QList<Line>{{u"MADE IN JAPAN"_s, 96, 1, board},
                       {u"MADE IN JAPAN"_s, 96, 2, board},
                       {u"S/N PV908YLETE"_s, 91, 1, serial},
                       {u"S/N PV908YL"_s, 88, 2, serial}}
        << QStringList{u"MADE IN JAPAN"_s, u"S/N PV908YLETE"_s, u"S/N PV908YL"_s};
    // This box touches neither of the others, so its line is kept although it was read in turn 3
    // and the label in turn 0.
    QTest::newRow("lines elsewhere in the picture are compared on their own")
        << label + QList<Line>{{u"REV C"_s, 45, 3, QRect(1500, 900, 60, 20)}}
        << QStringList{u"S/N QAUCTEW62J"_s, u"820-7165-B"_s, u"REV C"_s};
    // 29.9 is too low to be offered while the 36 in the first row is enough, so the limit lies
    // between them.
    QTest::newRow("a line read with little confidence in every turn")
        << QList<Line>{{u"d-TeSss-o0cs"_s, 0, 1, board}, {u"820-7165-B"_s, 29.9, 0, serial}} << QStringList();
    QTest::newRow("nothing read") << QList<Line>() << QStringList();
}

void TestCaptureReader::offersTheUprightTurn()
{
    QFETCH(QList<CaptureReader::Line>, lines);
    QFETCH(QStringList, offered);
    QCOMPARE(CaptureReader::offered(lines), offered);
}

void TestCaptureReader::offersNoLineReadOffTheWrongTurn_data()
{
    // The table carries just the picture's number; the test fetches the label again by it, and the
    // label's name serves as the row's name.
    QTest::addColumn<int>("picture");
    // Labels of the label set whose upside-down or sideways print the engine reads as text: turned
    // by half a turn, by three quarters, and upright with a serial read with less confidence than
    // its own upside-down reading.
    for (const int picture : {8, 9, 45})
        QTest::newRow(qPrintable(LabelSet::readingLabel(picture).name)) << picture;
}

void TestCaptureReader::offersNoLineReadOffTheWrongTurn()
{
    QFETCH(int, picture);
    const LabelSet::Picture label = LabelSet::readingLabel(picture);
    QTemporaryDir dir;
    const auto read = CaptureReader::readText(write(dir, u"label.jpg"_s, label.file));
    QVERIFY(read);
    // The serial has to be found as well, since a reader that gave no lines at all would pass the
    // junk check below.
    QVERIFY2(LabelSet::serialRead(*read, label.serial), qPrintable(read->join(u" | "_s)));
    for (const QString &line : *read)
        QVERIFY2(!LabelSet::junk(line, label.lines), qPrintable(u"junk: "_s + line));
}

void TestCaptureReader::readsPhoneLabelsAtFullSize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("points");
    // The rows pair both picture sizes with the four unmirrored orientations, so keeping full size
    // is tried together with turning.
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QStringList>("lines");

    // Print of 18 to 24 points on a label as a phone takes it from a hand's length: a few pixels
    // tall next to the whole picture, so it is read only where the picture keeps its full size.
    QTest::newRow("12 MP, 18 pt, upright")
        << QSize(4000, 3000) << 18 << 1 << QStringList{u"S/N CO2X1Y4Z"_s, u"820-0161-A"_s};
    QTest::newRow("12 MP, 22 pt, stored on its side")
        << QSize(4000, 3000) << 22 << 6 << QStringList{u"S/N W8926HKQ2F7"_s, u"*YM0412ABCD*"_s};
    QTest::newRow("24 MP, 20 pt, stored upside down")
        << QSize(6000, 4000) << 20 << 3 << QStringList{u"S/N F4201HK7ZX9"_s, u"630-5928-B"_s};
    QTest::newRow("24 MP, 24 pt, turned the other way")
        << QSize(6000, 4000) << 24 << 8 << QStringList{u"S/N CK13550RHQ8"_s, u"341S0781"_s};
}

void TestCaptureReader::readsPhoneLabelsAtFullSize()
{
    QFETCH(QSize, size);
    QFETCH(int, points);
    QFETCH(int, orientation);
    QFETCH(QStringList, lines);

    PhonePhotos::Shot shot;
    shot.size = size;
    shot.points = points;
    shot.lines = lines;
    // The seed follows the print size, so the rows differ from one another while a row gives the
    // same photo in each run.
    shot.seed = quint32(points);
    QTemporaryDir dir;
    const QString path =
        write(dir, u"phone.jpg"_s, BoardPhotos::jpegWithOrientation(PhonePhotos::photo(shot), orientation, 92));
    const auto read = CaptureReader::readText(path);
    QVERIFY(read);
    for (const QString &line : lines) {
        // Every serial and number exactly as printed, sorted into its kind.
        QVERIFY2(read->contains(line), qPrintable(u"missing "_s + line + u" in "_s + read->join(u" | "_s)));
        // The kind "text" is what remains for a line that fits no other kind, so a serial or part
        // number must not end up there.
        QVERIFY(Capture::classify(line).kind != u"text"_s);
    }
}

void TestCaptureReader::aPictureTooLargeToHoldIsReadSmaller()
{
    // A picture of more pixels than the picture reader holds at once (here, with its limit set to
    // two megabytes, anything over 524,288 pixels) is read at a smaller size that it holds.
    const int limit = QImageReader::allocationLimit();
    // The limit holds for the whole process, not for one reader, so it is put back afterwards.
    QImageReader::setAllocationLimit(2);
    QTemporaryDir dir;
    // One line at 72 pixels makes the label 1400 x 384, which is 537,600 pixels and just over the
    // limit. A smaller print size here could bring the picture under it, and the test would no
    // longer try the smaller reading.
    const QString path =
        write(dir, u"label.jpg"_s,
              BoardPhotos::jpegWithOrientation(label({u"SERIAL NO. F4201HK7ZX9"_s}, u"DejaVu Sans"_s, 72, 0), 6));
    const auto read = CaptureReader::readText(path);
    // Put back before the checks, because a failing QVERIFY leaves the function at once and the
    // later tests would run under the low limit.
    QImageReader::setAllocationLimit(limit);
    QVERIFY(read);
    QVERIFY2(read->contains(u"SERIAL NO. F4201HK7ZX9"_s), qPrintable(read->join(u" | "_s)));
}

void TestCaptureReader::readingCanBeCancelled()
{
    QTemporaryDir dir;
    const QString path =
        write(dir, u"label.jpg"_s,
              BoardPhotos::jpegWithOrientation(label({u"SERIAL NO. F4201HK7ZX9"_s}, u"DejaVu Sans"_s, 64, 0), 1));
    // Asked to stop: no lines, however far it had come.
    int asked = 0;
    // The first question is answered no and the second yes, so the reading is stopped after it has
    // begun. The empty braces stand for no progress callback.
    QCOMPARE(CaptureReader::readText(path, {}, [&asked] { return ++asked > 1; }), std::nullopt);

    // Not asked: the line, and the progress to its end.
    QList<int> progress;
    const auto read = CaptureReader::readText(path, [&progress](int percent) { progress << percent; });
    QVERIFY(read);
    QVERIFY(read->contains(u"SERIAL NO. F4201HK7ZX9"_s));
    // Just the last report is compared; the steps before it may change freely.
    QCOMPARE(progress.constLast(), 100);
}

// Drawing the labels needs fonts, so the test runs a GUI application (offscreen).
QTEST_MAIN(TestCaptureReader)
#include "tst_capturereader.moc"
