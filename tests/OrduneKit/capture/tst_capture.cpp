#include "OrduneKit/library/Boards.h"
#include "OrduneKit/capture/Capture.h"

#include "support/LabelSet.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

using namespace OrduneKit;

namespace {

const QString soft = QStringLiteral("Too soft. Hold the camera still, or move back a little.");
const QString small = QStringLiteral("Too few pixels to read the chips. Use the camera's full size, or move closer.");
const QString glareWords = QStringLiteral("Glare on the board. Move the light to the side.");

// Grey noise, uniform from 0 to `top`, the same for every run.
QImage noise(int width, int height, int top)
{
    QImage image(width, height, QImage::Format_Grayscale8);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        uchar *row = image.scanLine(y);
        for (int x = 0; x < width; ++x)
            row[x] = uchar(random.bounded(top + 1));
    }
    return image;
}

// A smooth left-to-right ramp: no detail at all.
QImage ramp(int width, int height)
{
    QImage image(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y) {
        uchar *row = image.scanLine(y);
        for (int x = 0; x < width; ++x)
            row[x] = uchar(x * 200 / width);
    }
    return image;
}

// Every pixel 100, except the sampled pixels (both coordinates even). In each 32-pixel tile the
// first `n` samples are raised by a/4 and the next `n` lowered by a/4, so the Laplacian there is
// +a or −a and 0 elsewhere: every tile's variance is 2n·a²/256 exactly.
QImage exactTiles(int width, int height, int n, int a)
{
    QImage image(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y) {
        uchar *row = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            int value = 100;
            if (x % 2 == 0 && y % 2 == 0) {
                const int k = (y % 32) / 2 * 16 + (x % 32) / 2;
                if (k < n)
                    value += a / 4;
                else if (k < 2 * n)
                    value -= a / 4;
            }
            row[x] = uchar(value);
        }
    }
    return image;
}

// Every pixel 100, except that the neighbours of the sampled pixels (both coordinates even) along
// the rows and along the columns differ by `across` and `down`, in turn up and down, so that every
// tile's variance of that difference is across² along the rows and down² along the columns.
QImage steadyTiles(int width, int height, int across, int down)
{
    QImage image(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y) {
        uchar *row = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            int value = 100;
            if (x % 2 == 1 && y % 2 == 0)
                value += (x % 4 == 1 ? -1 : 1) * across / 2;
            else if (x % 2 == 0 && y % 2 == 1)
                value += (y % 4 == 1 ? -1 : 1) * down / 2;
            row[x] = uchar(value);
        }
    }
    return image;
}

// 100 × 100 pixels of grey 249 with the first `bright` of them at 250.
QImage glaring(int bright)
{
    QImage image(100, 100, QImage::Format_Grayscale8);
    for (int i = 0; i < 100 * 100; ++i)
        image.scanLine(i / 100)[i % 100] = uchar(i < bright ? 250 : 249);
    return image;
}

// Sharp noise with a white patch of 300 × 300 pixels, about 7 % of the picture.
QImage patched(int width, int height)
{
    QImage image = noise(width, height, 200);
    for (int y = 0; y < 300; ++y)
        std::fill_n(image.scanLine(y), 300, uchar(255));
    return image;
}

QImage colour(QRgb rgb)
{
    QImage image(80, 80, QImage::Format_RGB32);
    image.fill(rgb);
    return image;
}

Capture::Reading reading(const QString &kind, const QString &value, const QString &status)
{
    return {value, kind, value, QStringLiteral("labels"), status};
}

} // namespace

class TestCapture : public QObject
{
    Q_OBJECT

private slots:
    void shots()
    {
        const QList<Capture::Shot> fixed = Capture::shotList(nullptr);
        QCOMPARE(fixed.size(), 13);
        QCOMPARE(fixed.at(0),
                 (Capture::Shot{QStringLiteral("top"), QStringLiteral("The whole top"),
                                QStringLiteral("Straight down, edge to edge, even light, no flash."), true}));
        QCOMPARE(fixed.at(3).id, QStringLiteral("labels"));
        QCOMPARE(fixed.at(8),
                 (Capture::Shot{QStringLiteral("tile-5"), QStringLiteral("Close-up 5 of 9: centre"),
                                QStringLiteral("A third of the board across, overlapping its neighbours."), false}));
        QCOMPARE(fixed.at(12).title, QStringLiteral("Close-up 9 of 9: bottom right"));

        BoardProfile board;
        QCOMPARE(Capture::shotList(&board), fixed);
        auto chip = [](bool unread, std::optional<QString> ref) {
            BoardProfile::Chip c;
            c.unread = unread;
            c.ref = std::move(ref);
            return c;
        };
        board.chips.insert(QStringLiteral("chip-u9"), chip(true, QStringLiteral("U9")));
        board.chips.insert(QStringLiteral("chip-u10"), chip(true, std::nullopt));
        board.chips.insert(QStringLiteral("chip-cuda"), chip(true, QStringLiteral("UI18")));
        board.chips.insert(QStringLiteral("chip-rom"), chip(false, QStringLiteral("U2")));
        board.chips.insert(QStringLiteral(".."), chip(true, QStringLiteral("U3")));
        board.chips.insert(QStringLiteral("a/b"), chip(true, QStringLiteral("U4")));

        const QList<Capture::Shot> shots = Capture::shotList(&board);
        QCOMPARE(shots.size(), 16);
        QCOMPARE(shots.first(13), fixed);
        const QString hint = QStringLiteral("Closer, sharp, with the light from the side so the printing shows.");
        const QString prefix = Capture::unreadShotPrefix.toString();
        QCOMPARE(shots.sliced(13),
                 (QList<Capture::Shot>{
                     {prefix + QStringLiteral("chip-cuda"), QStringLiteral("UI18: read it again"), hint, false},
                     {prefix + QStringLiteral("chip-u10"), QStringLiteral("chip-u10: read it again"), hint, false},
                     {prefix + QStringLiteral("chip-u9"), QStringLiteral("U9: read it again"), hint, false},
                 }));
    }

    void checks_data()
    {
        QTest::addColumn<QImage>("thumbnail");
        QTest::addColumn<qint64>("longSide");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<bool>("pixelsOk");
        QTest::addColumn<bool>("sharpOk");
        QTest::addColumn<bool>("glareOk");

        const QImage sharp = noise(1280, 960, 200);
        const QImage middling = noise(1280, 960, 22); // tile variance about 880
        QTest::newRow("sharp whole picture") << sharp << qint64(4000) << true << true << true << true;
        QTest::newRow("whole long side 3000") << sharp << qint64(3000) << true << true << true << true;
        QTest::newRow("whole long side 2999") << sharp << qint64(2999) << true << false << true << true;
        QTest::newRow("close long side 1500") << sharp << qint64(1500) << false << true << true << true;
        QTest::newRow("close long side 1499") << sharp << qint64(1499) << false << false << true << true;
        QTest::newRow("middling detail, whole") << middling << qint64(4000) << true << true << false << true;
        QTest::newRow("middling detail, close") << middling << qint64(4000) << false << true << false << true;
        QTest::newRow("blurred") << ramp(1280, 960) << qint64(4000) << false << true << false << true;
        // An odd width also checks that padded picture rows are read back to back.
        QTest::newRow("sharpness exactly 1500, whole")
            << exactTiles(1283, 961, 120, 40) << qint64(4000) << true << true << true << true;
        QTest::newRow("sharpness 1487.5, whole")
            << exactTiles(1283, 961, 119, 40) << qint64(4000) << true << true << false << true;
        // A close shot is judged on its weaker direction: 22² = 484 and 20² = 400 about 450.
        QTest::newRow("steady sharpness 484, close")
            << steadyTiles(1283, 961, 22, 22) << qint64(2000) << false << true << true << true;
        QTest::newRow("steady sharpness 400, close")
            << steadyTiles(1283, 961, 20, 60) << qint64(2000) << false << true << false << true;
        QTest::newRow("sharp down the columns only, close")
            << steadyTiles(1283, 961, 0, 120) << qint64(2000) << false << true << false << true;
        QTest::newRow("thumbnail 64 wide") << noise(64, 900, 200) << qint64(2000) << false << true << false << true;
        QTest::newRow("thumbnail 64 high") << noise(900, 64, 200) << qint64(2000) << false << true << false << true;
        QTest::newRow("thumbnail 65 square") << noise(65, 65, 200) << qint64(2000) << false << true << true << true;
        QTest::newRow("empty thumbnail") << QImage() << qint64(2000) << false << true << false << true;
        QTest::newRow("glare exactly 0.04") << glaring(400) << qint64(2000) << false << true << false << true;
        QTest::newRow("glare just above 0.04") << glaring(401) << qint64(2000) << false << true << false << false;
        QTest::newRow("sharp picture with glare")
            << patched(1280, 960) << qint64(4000) << true << true << true << false;
        QTest::newRow("colour 255 245 255 is grey 249")
            << colour(qRgb(255, 245, 255)) << qint64(2000) << false << true << false << true;
        QTest::newRow("colour 255 250 240 is grey 250")
            << colour(qRgb(255, 250, 240)) << qint64(2000) << false << true << false << false;
    }
    void checks()
    {
        QFETCH(QImage, thumbnail);
        QFETCH(qint64, longSide);
        QFETCH(bool, whole);
        QFETCH(bool, pixelsOk);
        QFETCH(bool, sharpOk);
        QFETCH(bool, glareOk);

        const QList<Capture::Check> checks = Capture::checkPicture(thumbnail, longSide, whole);
        const QList<Capture::Check> expected{
            {QStringLiteral("pixels"), pixelsOk, pixelsOk ? std::nullopt : std::optional(small)},
            {QStringLiteral("sharp"), sharpOk, sharpOk ? std::nullopt : std::optional(soft)},
            {QStringLiteral("glare"), glareOk, glareOk ? std::nullopt : std::optional(glareWords)},
        };
        QCOMPARE(checks, expected);
        QCOMPARE(Capture::passed(checks), pixelsOk && sharpOk && glareOk);
    }

    // A close shot is judged in its weakest direction, whatever the angle of the hand's motion, and
    // softened all round it fails too. The print is sharp grey noise on a sticker of flat grey in the
    // middle of a 640 × 480 thumbnail; a shake of 6 pixels, or a lens out of focus by a radius of 3,
    // leaves too little of it, one of 2 pixels or a radius of 1 enough.
    void closeShotInEveryDirection_data()
    {
        QTest::addColumn<int>("shake");
        QTest::addColumn<int>("slant"); // degrees from the rows
        QTest::addColumn<int>("radius");
        QTest::addColumn<bool>("sharpOk");

        QTest::newRow("sharp") << 0 << 0 << 0 << true;
        QTest::newRow("shaken 2 px at 45 degrees") << 2 << 45 << 0 << true;
        QTest::newRow("out of focus, radius 1") << 0 << 0 << 1 << true;
        for (const int slant : {0, 30, 45, 90, 120, 135})
            QTest::addRow("shaken 6 px at %d degrees", slant) << 6 << slant << 0 << false;
        QTest::newRow("out of focus, radius 3") << 0 << 0 << 3 << false;
    }
    void closeShotInEveryDirection()
    {
        QFETCH(int, shake);
        QFETCH(int, slant);
        QFETCH(int, radius);
        QFETCH(bool, sharpOk);

        QImage picture(640, 480, QImage::Format_Grayscale8);
        picture.fill(180);
        const QImage print = noise(320, 192, 200);
        for (int y = 0; y < print.height(); ++y)
            std::copy_n(print.constScanLine(y), print.width(), picture.scanLine(144 + y) + 160);
        QImage spoilt = picture.convertToFormat(QImage::Format_RGB32);
        if (shake > 0)
            spoilt = slant == 0 || slant == 90 ? LabelSet::shaken(spoilt, shake, slant == 0)
                                               : LabelSet::smeared(spoilt, shake, slant);
        spoilt = LabelSet::defocused(spoilt, radius).convertToFormat(QImage::Format_Grayscale8);
        QCOMPARE(Capture::checkPicture(spoilt, 2000, false).at(1).ok, sharpOk);
    }

    void exactSharpness()
    {
        // 1283 × 961 gives 39 × 29 tiles in use, all of variance 2·120·1600/256.
        const QImage image = exactTiles(1283, 961, 120, 40);
        QByteArray packed;
        for (int y = 0; y < image.height(); ++y)
            packed.append(reinterpret_cast<const char *>(image.constScanLine(y)), image.width());
        QCOMPARE(Capture::sharpness(image.width(), image.height(), packed), 1500.0);
        QCOMPARE(Capture::sharpness(64, 64, QByteArray(64 * 64, 'a')), 0.0);
        QCOMPARE(Capture::sharpness(0, 0, {}), 0.0);
        // Every tile's variance is 22² along the rows and 30² along the columns: the weaker counts.
        const QImage steady = steadyTiles(1283, 961, 22, 30);
        QByteArray steadyBytes;
        for (int y = 0; y < steady.height(); ++y)
            steadyBytes.append(reinterpret_cast<const char *>(steady.constScanLine(y)), steady.width());
        QCOMPARE(Capture::steadySharpness(steady.width(), steady.height(), steadyBytes, 8), 484.0);
        QCOMPARE(Capture::steadySharpness(64, 64, QByteArray(64 * 64, 'a')), 0.0);
        QCOMPARE(Capture::glare({}), 0.0);
    }

    void passedAndGrey()
    {
        QVERIFY(Capture::passed({}));
        QVERIFY(!Capture::passed({{QStringLiteral("pixels"), true, std::nullopt},
                                  {QStringLiteral("frame"), false, Capture::words().value(QStringLiteral("frame"))}}));
        QCOMPARE(Capture::grey(255, 255, 255), quint8(255));
        QCOMPARE(Capture::grey(1, 1, 1), quint8(1));
        QCOMPARE(Capture::grey(0, 0, 3), quint8(0));
    }

    void lines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("noise");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("value");

        const QString text = QStringLiteral("text");
        QTest::newRow("empty") << QString() << true << text << QString();
        QTest::newRow("white space only") << QStringLiteral(" \t\n ") << true << text << QString();
        QTest::newRow("two characters") << QStringLiteral("ab") << true << text << QStringLiteral("ab");
        QTest::newRow("no letter or number") << QStringLiteral("----") << true << text << QStringLiteral("----");
        QTest::newRow("accented letter") << QStringLiteral("Caf\u00e9 12") << true << text
                                         << QStringLiteral("Caf\u00e9 12");
        QTest::newRow("curly quote") << QStringLiteral("U12\u2019") << true << text << QStringLiteral("U12\u2019");
        QTest::newRow("degree sign") << QStringLiteral("85\u00b0C") << true << text << QStringLiteral("85\u00b0C");
        QTest::newRow("REV B") << QStringLiteral("REV B") << false << text << QStringLiteral("REV B");
        QTest::newRow("copyright sign") << QStringLiteral("\u00a9 1991") << false << text
                                        << QStringLiteral("\u00a9 1991");
        QTest::newRow("resistor R12") << QStringLiteral("R12") << true << text << QStringLiteral("R12");
        QTest::newRow("capacitor c105") << QStringLiteral("c105") << true << text << QStringLiteral("c105");
        QTest::newRow("test point TP3a") << QStringLiteral("TP3a") << true << text << QStringLiteral("TP3a");
        QTest::newRow("LP22") << QStringLiteral("LP22") << true << text << QStringLiteral("LP22");
        QTest::newRow("FD1") << QStringLiteral("FD1") << true << text << QStringLiteral("FD1");
        QTest::newRow("R four digits and one more")
            << QStringLiteral("R12345") << true << text << QStringLiteral("R12345");
        QTest::newRow("R seven digits") << QStringLiteral("R1234567") << false << text << QStringLiteral("R1234567");
        QTest::newRow("U12") << QStringLiteral("U12") << false << QStringLiteral("ref") << QStringLiteral("U12");
        QTest::newRow("serial with colon")
            << QStringLiteral("S/N: ab12cd34") << false << QStringLiteral("serial") << QStringLiteral("AB12CD34");
        QTest::newRow("serial spaced") << QStringLiteral("s / n 123456") << false << QStringLiteral("serial")
                                       << QStringLiteral("123456");
        QTest::newRow("serial of five") << QStringLiteral("S/N 12345") << false << text << QStringLiteral("S/N 12345");
        QTest::newRow("barcode") << QStringLiteral("*ABC-1234*") << false << QStringLiteral("barcode")
                                 << QStringLiteral("ABC-1234");
        QTest::newRow("board number") << QStringLiteral("820-0330-A") << false << QStringLiteral("board")
                                      << QStringLiteral("820-0330-A");
        QTest::newRow("part number and more")
            << QStringLiteral("343S0632 (C)1990") << false << QStringLiteral("apple") << QStringLiteral("343S0632");
        QTest::newRow("345S is no part number")
            << QStringLiteral("345S0632") << false << text << QStringLiteral("345S0632");
        QTest::newRow("lower-case reference")
            << QStringLiteral("u12") << false << QStringLiteral("ref") << QStringLiteral("U12");
        QTest::newRow("reference of four digits")
            << QStringLiteral("U1234") << false << text << QStringLiteral("U1234");
        QTest::newRow("date 9012") << QStringLiteral("9012") << false << QStringLiteral("date")
                                   << QStringLiteral("9012");
        QTest::newRow("date 19912") << QStringLiteral("19912") << false << QStringLiteral("date")
                                    << QStringLiteral("19912");
        QTest::newRow("8912") << QStringLiteral("8912") << false << text << QStringLiteral("8912");
        QTest::newRow("S123") << QStringLiteral("S123") << false << QStringLiteral("ref") << QStringLiteral("S123");
        QTest::newRow("printing keeps its case")
            << QStringLiteral("  Made in\tJapan ") << false << text << QStringLiteral("Made in Japan");
        QTest::newRow("inner white space") << QStringLiteral("A   B") << false << text << QStringLiteral("A B");
    }
    void lines()
    {
        QFETCH(QString, line);
        QFETCH(bool, noise);
        QFETCH(QString, kind);
        QFETCH(QString, value);
        QCOMPARE(Capture::isNoise(line), noise);
        QCOMPARE(Capture::classify(line), (Capture::KindValue{kind, value}));
    }

    void kindWords()
    {
        const QStringList kinds{QStringLiteral("apple"), QStringLiteral("barcode"), QStringLiteral("board"),
                                QStringLiteral("date"),  QStringLiteral("ref"),     QStringLiteral("serial"),
                                QStringLiteral("text")};
        QCOMPARE(Capture::kindWords().keys(), kinds);
        QCOMPARE(Capture::kindWords().value(QStringLiteral("apple")), QStringLiteral("Apple part number"));
    }

    void boardKey_data()
    {
        using Readings = QList<Capture::Reading>;
        QTest::addColumn<Readings>("readings");
        QTest::addColumn<QString>("kind"); // empty: no key
        QTest::addColumn<QString>("value");

        const QString serial = QStringLiteral("serial");
        const QString barcode = QStringLiteral("barcode");
        QTest::newRow("nothing judged") << Readings{reading(serial, QStringLiteral("A1"), QStringLiteral("new")),
                                                    reading(barcode, QStringLiteral("B1"), QStringLiteral("unread"))}
                                        << QString() << QString();
        QTest::newRow("serial wins over an earlier barcode")
            << Readings{reading(barcode, QStringLiteral("B1"), QStringLiteral("corrected")),
                        reading(serial, QStringLiteral("A1"), QStringLiteral("confirmed"))}
            << serial << QStringLiteral("A1");
        QTest::newRow("empty serial passed over")
            << Readings{reading(serial, QString(), QStringLiteral("confirmed")),
                        reading(barcode, QStringLiteral("B1"), QStringLiteral("confirmed"))}
            << barcode << QStringLiteral("B1");
        QTest::newRow("first of two serials")
            << Readings{reading(serial, QStringLiteral("A1"), QStringLiteral("corrected")),
                        reading(serial, QStringLiteral("A2"), QStringLiteral("confirmed"))}
            << serial << QStringLiteral("A1");
    }
    void boardKey()
    {
        QFETCH(QList<Capture::Reading>, readings);
        QFETCH(QString, kind);
        QFETCH(QString, value);
        const std::optional<Capture::KindValue> key = Capture::boardKey(readings);
        if (kind.isEmpty())
            QVERIFY(!key);
        else
            QCOMPARE(key, (Capture::KindValue{kind, value}));
    }
};

QTEST_GUILESS_MAIN(TestCapture)
#include "tst_capture.moc"
