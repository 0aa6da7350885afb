// Opening the user's pictures: turned upright once, scaled to fit, in sRGB, HEIC through libheif,
// and every kind of file that is not a whole picture refused.
#include "OrduneKit/core/PictureFile.h"

#include "support/BoardPhotos.h"
#include "support/PictureBombs.h"
#include "support/HeifFixture.h"
#include "support/FileFixtures.h"
#include "support/OtherFormats.h"

#include <QColorSpace>
#include <QColorTransform>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace OrduneKit;
using namespace Qt::StringLiterals;

namespace {

using FileFixtures::writeFile;

// An upright picture, grey, with a red block in its top-left corner and a blue one at the bottom right.
QImage marked(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(128, 128, 128));
    QPainter p(&image);
    p.fillRect(0, 0, width / 4, height / 4, QColor(220, 20, 20));
    p.fillRect(width - width / 4, height - height / 4, width / 4, height / 4, QColor(20, 20, 220));
    return image;
}

// The colour at a fraction of the picture's width and height.
QColor at(const QImage &image, double fx, double fy)
{
    return image.pixelColor(int(fx * image.width()), int(fy * image.height()));
}

void checkMarked(const QImage &image)
{
    const QColor red = at(image, 0.1, 0.1);
    const QColor blue = at(image, 0.9, 0.9);
    QVERIFY2(red.red() > 180 && red.blue() < 70, qPrintable(red.name()));
    QVERIFY2(blue.blue() > 180 && blue.red() < 70, qPrintable(blue.name()));
}

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace

class TestPictureFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void turnedUprightOnce_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::newRow("as stored") << 1;
        QTest::newRow("upside down") << 3;
        QTest::newRow("turned right") << 6;
        QTest::newRow("turned left") << 8;
    }

    void turnedUprightOnce()
    {
        QFETCH(int, orientation);
        const QString path = m_dir.filePath(u"turned.jpg"_s);
        writeFile(path, BoardPhotos::jpegWithOrientation(marked(400, 200), orientation));
        const Result<QImage> image = PictureFile::load(path, 1200);
        QVERIFY2(image, qPrintable(image ? QString() : image.error()));
        QCOMPARE(image->size(), QSize(400, 200));
        QCOMPARE(image->format(), QImage::Format_RGB32);
        checkMarked(*image);
    }

    void scaledToFit_data()
    {
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("shown");
        QTest::newRow("4000 x 3000 photo") << QSize(4000, 3000) << 1 << QSize(1200, 900);
        QTest::newRow("tall photo stored on its side") << QSize(1800, 1200) << 6 << QSize(800, 1200);
        QTest::newRow("small picture is not enlarged") << QSize(300, 200) << 1 << QSize(300, 200);
        QTest::newRow("one pixel") << QSize(1, 1) << 1 << QSize(1, 1);
    }

    void scaledToFit()
    {
        QFETCH(QSize, stored);
        QFETCH(int, orientation);
        QFETCH(QSize, shown);
        const QString path = m_dir.filePath(u"big.jpg"_s);
        const QSize upright = orientation == 6 ? stored.transposed() : stored;
        writeFile(path, BoardPhotos::jpegWithOrientation(marked(upright.width(), upright.height()), orientation));
        const Result<QImage> image = PictureFile::load(path, 1200);
        QVERIFY2(image, qPrintable(image ? QString() : image.error()));
        QCOMPARE(image->size(), shown);
        if (shown.width() > 4)
            checkMarked(*image);
    }

    void convertedToSrgb()
    {
        // A PNG that carries Display P3: its pixels must come out as sRGB sees that colour.
        QImage p3(8, 8, QImage::Format_RGB32);
        p3.fill(QColor(40, 160, 90));
        p3.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
        const QString path = m_dir.filePath(u"p3.png"_s);
        QVERIFY(p3.save(path));

        const Result<QImage> image = PictureFile::load(path, 1200);
        QVERIFY(image);
        QVERIFY(!image->colorSpace().isValid());
        const QColor expected =
            QColorSpace(QColorSpace::DisplayP3).transformationToColorSpace(QColorSpace::SRgb).map(QColor(40, 160, 90));
        const QColor got = image->pixelColor(4, 4);
        QVERIFY2(qAbs(got.red() - expected.red()) <= 2 && qAbs(got.green() - expected.green()) <= 2
                     && qAbs(got.blue() - expected.blue()) <= 2,
                 qPrintable(got.name() + u" against "_s + expected.name()));
        QVERIFY(got.red() < 40); // P3's green is outside sRGB: red drops below the stored value

        // Transparency is kept, premultiplied.
        QImage clear(4, 4, QImage::Format_ARGB32);
        clear.fill(Qt::transparent);
        QVERIFY(clear.save(m_dir.filePath(u"clear.png"_s)));
        const Result<QImage> transparent = PictureFile::load(m_dir.filePath(u"clear.png"_s), 1200);
        QVERIFY(transparent);
        QCOMPARE(transparent->format(), QImage::Format_ARGB32_Premultiplied);
    }

    void heic()
    {
        if (const QString why = HeifFixture::unavailable(); !why.isEmpty())
            QSKIP(qPrintable(why));
        // Named .jpg on purpose: the format is told by the content.
        const QString path = m_dir.filePath(u"phone.jpg"_s);
        QVERIFY(HeifFixture::write(marked(1600, 1000), path));
        const Result<QImage> image = PictureFile::load(path, 1200);
        QVERIFY2(image, qPrintable(image ? QString() : image.error()));
        QCOMPARE(image->size(), QSize(1200, 750));
        QCOMPARE(image->format(), QImage::Format_RGB32);
        checkMarked(*image);

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray whole = file.readAll();
        writeFile(m_dir.filePath(u"cut.heic"_s), whole.left(whole.size() / 2));
        QVERIFY(!PictureFile::load(m_dir.filePath(u"cut.heic"_s), 1200));
    }

    // libheif refuses a picture wider or taller than a bound of its own while it reads the file;
    // the refusal says the picture is too large, with its declared size, as for any other.
    void heicOverTheReadersBound()
    {
        if (const QString why = HeifFixture::unavailable(); !why.isEmpty())
            QSKIP(qPrintable(why));
        const QString path = m_dir.filePath(u"huge.heic"_s);
        QVERIFY(HeifFixture::write(marked(64, 64), path));
        QByteArray bytes = FileFixtures::readFile(path);
        // The image spatial extents property: its type, version and flags, then width and height.
        const qsizetype at = bytes.indexOf("ispe");
        QVERIFY(at > 0);
        bytes.replace(at + 8, 8, PictureBombs::be32(60000) + PictureBombs::be32(60000));
        writeFile(path, bytes);

        const Result<PictureFile::Header> header = PictureFile::header(path);
        QVERIFY(!header);
        QCOMPARE(header.error(), QDir::toNativeSeparators(path)
                                     + u": it is too large to open: 60000 \u00d7 60000 pixels (3600.0 megapixels), "
                                       "and Ordune opens pictures of at most 50 megapixels."_s);
        const Result<QImage> image = PictureFile::load(path, 1200);
        QVERIFY(!image);
        QCOMPARE(image.error(), header.error());
    }

    void refused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        const QByteArray jpeg = BoardPhotos::jpegWithOrientation(marked(300, 200), 1);
        const QByteArray png = encoded(marked(300, 200), "png");

        QTest::newRow("missing") << QByteArray() << u"missing.jpg"_s;
        QTest::newRow("empty file") << QByteArray("") << u"empty.jpg"_s;
        QTest::newRow("text, not a picture") << QByteArray("POST 5A\n") << u"notes.png"_s;
        QTest::newRow("JPEG cut short") << jpeg.left(jpeg.size() * 2 / 3) << u"cut.jpg"_s;
        QTest::newRow("JPEG headers only") << jpeg.left(200) << u"head.jpg"_s;
        QTest::newRow("PNG cut short") << png.left(png.size() / 2) << u"cut.png"_s;
        QTest::newRow("PNG of 0 x 0 pixels") << PictureBombs::pngClaiming(0, 0) << u"zero.png"_s;
        QTest::newRow("PNG beyond the allocation limit") << PictureBombs::pngClaiming(40000, 40000) << u"huge.png"_s;
        QTest::newRow("BMP named .png") << encoded(marked(30, 20), "bmp") << u"bitmap.png"_s;
    }

    void refused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        const QString path = m_dir.filePath(name);
        if (!bytes.isNull())
            writeFile(path, bytes);
        const Result<QImage> image = PictureFile::load(path, 1200);
        QVERIFY(!image);
        QVERIFY2(image.error().startsWith(QDir::toNativeSeparators(path) + u": "_s), qPrintable(image.error()));
    }

    // Small files declaring huge pictures, and formats Ordune does not open, are refused from
    // their headers, with a reason that says which.
    void bombsRefusedBeforeDecoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        const QString tooLarge = u": it is too large to open: "_s;
        QTest::newRow("MNG animation") << PictureBombs::mng()
                                       << u": it is an MNG animation; Ordune opens JPEG, PNG and HEIF pictures."_s;
        QTest::newRow("progressive JPEG of 46000 x 46000")
            << PictureBombs::jpegClaiming(46000, 46000) << tooLarge + u"46000 \u00d7 46000 pixels"_s;
        QTest::newRow("progressive JPEG of 65500 x 30000")
            << PictureBombs::jpegClaiming(65500, 30000) << tooLarge + u"65500 \u00d7 30000 pixels"_s;
        QTest::newRow("PNG of 50000 x 50000")
            << PictureBombs::pngClaiming(50000, 50000) << tooLarge + u"50000 \u00d7 50000 pixels"_s;
        QTest::newRow("baseline JPEG of 10000 x 6000")
            << PictureBombs::jpegClaiming(10000, 6000, false) << tooLarge + u"10000 \u00d7 6000 pixels"_s;
        // Under the pixel limit, but its coefficients alone would take some 240 MB.
        QTest::newRow("progressive JPEG of 40 megapixels, colour at full size")
            << PictureBombs::jpegClaiming(7300, 5480) << tooLarge + u"decoding its 7300 \u00d7 5480 pixels"_s;
        QTest::newRow("PNG of 40 megapixels")
            << PictureBombs::pngClaiming(8000, 5000) << tooLarge + u"decoding its 8000 \u00d7 5000 pixels"_s;
        // Qt's reader counts four bytes a pixel against its limit, grey or not.
        QTest::newRow("grey PNG of 49 megapixels")
            << PictureBombs::pngClaiming(7000, 7000, 0) << tooLarge + u"decoding its 7000 \u00d7 7000 pixels"_s;
    }

    void bombsRefusedBeforeDecoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        QVERIFY(bytes.size() <= 1024);
        const QString path = m_dir.filePath(u"bomb.jpg"_s);
        writeFile(path, bytes);
        const Result<QImage> image = PictureFile::load(path, 1200);
        QVERIFY(!image);
        QVERIFY2(image.error().startsWith(QDir::toNativeSeparators(path) + reason), qPrintable(image.error()));
        const Result<PictureFile::Header> header = PictureFile::header(path);
        QVERIFY(!header);
        QCOMPARE(header.error(), image.error());
    }

    // The largest pictures within the bounds still open, scaled as usual.
    void largestAllowedOpen_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("shown");
        QTest::newRow("baseline JPEG of 48 megapixels")
            << PictureBombs::jpegClaiming(8000, 6000, false) << QSize(1200, 900);
        QTest::newRow("progressive JPEG of 12 megapixels")
            << PictureBombs::jpegClaiming(4000, 3000) << QSize(1200, 900);
        QTest::newRow("progressive JPEG of 24 megapixels, colour at half size")
            << PictureBombs::jpegClaiming(6000, 4000, true, true) << QSize(1200, 800);
    }

    void largestAllowedOpen()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, shown);
        const QString path = m_dir.filePath(u"large.jpg"_s);
        writeFile(path, bytes);
        const Result<QImage> image = PictureFile::load(path, 1200);
        QVERIFY2(image, qPrintable(image ? QString() : image.error()));
        QCOMPARE(image->size(), shown);
    }

    void noticeSaysTooLarge()
    {
        const QString usual = u"That picture would not open."_s;
        QCOMPARE(PictureFile::notice(u"/tmp/a.png: the picture is cut short."_s, usual), usual);
        const QString path = m_dir.filePath(u"huge.png"_s);
        writeFile(path, PictureBombs::pngClaiming(50000, 50000));
        QCOMPARE(
            PictureFile::notice(PictureFile::load(path, 100).error(), usual),
            u"That picture would not open: it is too large to open: 50000 \u00d7 50000 pixels (2500.0 megapixels), "
            "and Ordune opens pictures of at most 50 megapixels."_s);
    }

    // A file of another format is refused for what it is, by its content whatever its name, and every
    // screen says so in the same words, whatever it says of a picture that would not open otherwise.
    void refusedForWhatItIs_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("words");
        for (const OtherFormats::Format &format : OtherFormats::all())
            QTest::newRow(format.name) << format.bytes << format.words;
        QTest::newRow("text") << QByteArray(
            "POST 5A\n") << u"That file is not a picture Ordune knows; Ordune opens JPEG, PNG and HEIF pictures."_s;
    }

    void refusedForWhatItIs()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, words);
        const QString path = m_dir.filePath(u"photo.jpg"_s);
        writeFile(path, bytes);
        const Result<QImage> image = PictureFile::load(path, 1200);
        QVERIFY(!image);
        const Result<PictureFile::Header> header = PictureFile::header(path);
        QVERIFY(!header);
        QCOMPARE(header.error(), image.error());
        for (const QString &usual : {u"That picture would not open."_s, u"That picture could not be opened."_s})
            QCOMPARE(PictureFile::notice(image.error(), usual), words);
    }

    void folderIsNoPicture() { QVERIFY(!PictureFile::load(m_dir.path(), 1200)); }

    void hugeChunkPastTheEnd()
    {
        // A few bytes declaring a text chunk of some 600 MB are refused from their length alone,
        // before the PNG reader would set that much memory aside.
        const QByteArray png = encoded(marked(30, 20), "png");
        QByteArray bytes = png.left(33);
        bytes += QByteArray("\x25\xF0\x00\x00tEXtComment\0x", 17);
        const QString path = m_dir.filePath(u"text.png"_s);
        writeFile(path, bytes);
        const Result<QImage> image = PictureFile::load(path, 1200);
        QVERIFY(!image);
        QVERIFY2(image.error().endsWith(u"the picture is cut short."_s), qPrintable(image.error()));
    }
};

QTEST_GUILESS_MAIN(TestPictureFile)
#include "tst_picturefile.moc"
