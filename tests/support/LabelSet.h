#pragma once

#include "support/PhonePhotos.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <vector>

// Sets of label and board pictures made for measuring the text reader and the sharpness check:
// the print, typefaces and sizes vary from picture to picture, and each picture is made the same
// in every run. Labels for reading are taken in any of the four quarter turns, with grain, a little
// blur and JPEG's losses; pictures for the sharpness check are sharp, shaken along one direction or
// softened all round.
namespace LabelSet {

// One box-filter pass of `length` pixels along the rows (`across`) or the columns: each pixel
// becomes the mean of the `length` pixels around it, the edge pixels repeated past the edge. A hand
// that moves while the shutter is open smears the picture so, along one direction.
inline QImage boxPass(const QImage &in, int length, bool across)
{
    if (length <= 1)
        return in;
    const QImage src = in.convertToFormat(QImage::Format_RGB32);
    QImage out(src.size(), QImage::Format_RGB32);
    const int w = src.width();
    const int h = src.height();
    const int lines = across ? h : w;
    const int along = across ? w : h;
    const int before = length / 2;
    std::vector<QRgb> line(static_cast<size_t>(along));
    const auto pixel = [](const QImage &image, int x, int y) {
        return reinterpret_cast<const QRgb *>(image.constScanLine(y))[x];
    };
    for (int l = 0; l < lines; ++l) {
        for (int i = 0; i < along; ++i)
            line[size_t(i)] = across ? pixel(src, i, l) : pixel(src, l, i);
        int sums[3] = {0, 0, 0};
        const auto at = [&](int i) { return line[size_t(std::clamp(i, 0, along - 1))]; };
        for (int i = -before; i < length - before; ++i) {
            sums[0] += qRed(at(i));
            sums[1] += qGreen(at(i));
            sums[2] += qBlue(at(i));
        }
        for (int i = 0; i < along; ++i) {
            const QRgb mean = qRgb(sums[0] / length, sums[1] / length, sums[2] / length);
            if (across)
                reinterpret_cast<QRgb *>(out.scanLine(l))[i] = mean;
            else
                reinterpret_cast<QRgb *>(out.scanLine(i))[l] = mean;
            const QRgb leaving = at(i - before);
            const QRgb coming = at(i - before + length);
            sums[0] += qRed(coming) - qRed(leaving);
            sums[1] += qGreen(coming) - qGreen(leaving);
            sums[2] += qBlue(coming) - qBlue(leaving);
        }
    }
    return out;
}

// A picture shaken by `pixels` along the rows or along the columns.
inline QImage shaken(const QImage &picture, int pixels, bool across)
{
    return boxPass(picture, pixels, across);
}

// A picture smeared by `pixels` along a line at `degrees` from the rows (counter-clockwise, as the
// picture is seen): each pixel becomes the mean of `pixels` points a pixel apart along the line
// through it, read between pixels by their distance, the edge pixels repeated past the edge. A hand
// that moves on a slant while the shutter is open smears the picture so.
inline QImage smeared(const QImage &picture, int pixels, double degrees)
{
    if (pixels <= 1)
        return picture;
    const QImage src = picture.convertToFormat(QImage::Format_RGB32);
    const int w = src.width();
    const int h = src.height();
    const double radians = degrees * 3.141592653589793 / 180.0;
    std::vector<float> sums(size_t(w) * size_t(h) * 3, 0.0f);
    for (int step = 0; step < pixels; ++step) {
        const double t = step - (pixels - 1) / 2.0;
        const double dx = t * std::cos(radians);
        const double dy = -t * std::sin(radians);
        const int x0 = int(std::floor(dx));
        const int y0 = int(std::floor(dy));
        const auto fx = float(dx - x0);
        const auto fy = float(dy - y0);
        const float weights[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
        for (int y = 0; y < h; ++y) {
            const QRgb *rows[2] = {reinterpret_cast<const QRgb *>(src.constScanLine(std::clamp(y + y0, 0, h - 1))),
                                   reinterpret_cast<const QRgb *>(src.constScanLine(std::clamp(y + y0 + 1, 0, h - 1)))};
            float *out = sums.data() + size_t(y) * size_t(w) * 3;
            for (int x = 0; x < w; ++x, out += 3) {
                const int xs[2] = {std::clamp(x + x0, 0, w - 1), std::clamp(x + x0 + 1, 0, w - 1)};
                for (int k = 0; k < 4; ++k) {
                    const QRgb c = rows[k / 2][xs[k % 2]];
                    out[0] += weights[k] * float(qRed(c));
                    out[1] += weights[k] * float(qGreen(c));
                    out[2] += weights[k] * float(qBlue(c));
                }
            }
        }
    }
    QImage out(src.size(), QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<QRgb *>(out.scanLine(y));
        const float *in = sums.data() + size_t(y) * size_t(w) * 3;
        for (int x = 0; x < w; ++x, in += 3)
            row[x] = qRgb(int(in[0] / float(pixels) + 0.5f), int(in[1] / float(pixels) + 0.5f),
                          int(in[2] / float(pixels) + 0.5f));
    }
    return out;
}

// A picture out of focus: each pixel becomes the mean of the pixels within `radius` of it (a disc,
// as a lens spreads a point it does not focus), the edge pixels repeated past the edge.
inline QImage defocused(const QImage &picture, int radius)
{
    if (radius <= 0)
        return picture;
    const QImage src = picture.convertToFormat(QImage::Format_RGB32);
    const int w = src.width();
    const int h = src.height();
    // Running sums of each row, with the edge pixels repeated `radius` past either end.
    const int padded = w + 2 * radius + 1;
    std::vector<qint64> sums(size_t(padded) * size_t(h) * 3, 0);
    for (int y = 0; y < h; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        qint64 *line = sums.data() + size_t(y) * size_t(padded) * 3;
        for (int i = 1; i < padded; ++i) {
            const QRgb c = row[std::clamp(i - 1 - radius, 0, w - 1)];
            line[3 * i] = line[3 * (i - 1)] + qRed(c);
            line[3 * i + 1] = line[3 * (i - 1) + 1] + qGreen(c);
            line[3 * i + 2] = line[3 * (i - 1) + 2] + qBlue(c);
        }
    }
    std::vector<int> reach(size_t(2 * radius + 1));
    qint64 count = 0;
    for (int dy = -radius; dy <= radius; ++dy) {
        reach[size_t(dy + radius)] = int(std::sqrt(double(radius * radius - dy * dy)));
        count += 2 * reach[size_t(dy + radius)] + 1;
    }
    QImage out(src.size(), QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            qint64 total[3] = {0, 0, 0};
            for (int dy = -radius; dy <= radius; ++dy) {
                const qint64 *line = sums.data() + size_t(std::clamp(y + dy, 0, h - 1)) * size_t(padded) * 3;
                const int r = reach[size_t(dy + radius)];
                // Pixel x sits at x + radius + 1 of the running sums.
                const int last = x + radius + 1 + r;
                const int before = x + radius - r;
                for (int c = 0; c < 3; ++c)
                    total[c] += line[3 * last + c] - line[3 * before + c];
            }
            row[x] = qRgb(int((total[0] + count / 2) / count), int((total[1] + count / 2) / count),
                          int((total[2] + count / 2) / count));
        }
    }
    return out;
}

// A picture softened all round, as an out-of-focus lens does: three box passes each way, of the odd
// width whose three passes have the variance of a Gaussian of `sigma` pixels.
inline QImage softened(const QImage &picture, double sigma)
{
    const int half = int(std::lround((std::sqrt(4.0 * sigma * sigma + 1.0) - 1.0) / 2.0));
    QImage out = picture;
    for (int pass = 0; pass < 3; ++pass)
        out = boxPass(boxPass(out, 2 * half + 1, true), 2 * half + 1, false);
    return out;
}

// The picture as a JPEG file of the given quality.
inline QByteArray jpeg(const QImage &picture, int quality)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG", quality);
    return buffer.data();
}

// A serial number of `length` letters and digits (no O or I, which labels avoid), from `seed`.
inline QString serialNumber(quint32 seed, int length)
{
    static const QString alphabet = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ0123456789");
    QRandomGenerator random(seed);
    QString serial;
    for (int i = 0; i < length; ++i)
        serial.append(alphabet.at(int(random.bounded(int(alphabet.size())))));
    return serial;
}

inline const QStringList &families()
{
    static const QStringList list{QStringLiteral("DejaVu Sans"),
                                  QStringLiteral("DejaVu Serif"),
                                  QStringLiteral("DejaVu Sans Mono"),
                                  QStringLiteral("Liberation Sans"),
                                  QStringLiteral("Liberation Serif"),
                                  QStringLiteral("Liberation Mono"),
                                  QStringLiteral("Nimbus Sans"),
                                  QStringLiteral("Nimbus Roman"),
                                  QStringLiteral("URW Gothic"),
                                  QStringLiteral("Nimbus Mono PS"),
                                  QStringLiteral("C059"),
                                  QStringLiteral("Liberation Sans Narrow")};
    return list;
}

// The edit distance between two texts: the fewest characters put in, left out or changed.
inline qsizetype distance(const QString &a, const QString &b)
{
    std::vector<qsizetype> row(size_t(b.size()) + 1);
    for (size_t j = 0; j < row.size(); ++j)
        row[j] = qsizetype(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        qsizetype diagonal = row[0];
        row[0] = i;
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const qsizetype above = row[size_t(j)];
            row[size_t(j)] =
                std::min({above + 1, row[size_t(j - 1)] + 1, diagonal + (a.at(i - 1) == b.at(j - 1) ? 0 : 1)});
            diagonal = above;
        }
    }
    return row.back();
}

// Whether a line read off a picture is junk: neither a reading of one of the printed lines with at
// most a third of its characters wrong, nor a piece of one.
inline bool junk(const QString &line, const QStringList &printed)
{
    return std::none_of(printed.begin(), printed.end(), [&line](const QString &p) {
        return (line.size() >= 3 && p.contains(line)) || distance(line, p) * 3 <= p.size();
    });
}

// Whether the serial number is read exactly: a word of one of the lines.
inline bool serialRead(const QStringList &lines, const QString &serial)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&serial](const QString &line) { return line.split(u' ').contains(serial); });
}

// One picture of a set, with what is printed in it.
struct Picture
{
    QString name;
    QByteArray file;   // the picture as stored (JPEG)
    QStringList lines; // the printed lines, top to bottom
    QString serial;    // the serial number printed on the first line after "S/N "
    bool whole = false;
};

// The lines of label `i`: the serial, a board number, and where it was made.
inline QStringList labelLines(int i, QString &serial)
{
    static const QStringList origins{QStringLiteral("MADE IN USA"), QStringLiteral("MADE IN JAPAN"),
                                     QStringLiteral("ASSEMBLED IN MALAYSIA"), QStringLiteral("MADE IN TAIWAN")};
    serial = serialNumber(quint32(1000 + i), 9 + i % 4);
    return {QStringLiteral("S/N ") + serial, QStringLiteral("820-%1-%2").arg(1000 + 137 * i).arg(QChar(u'A' + i % 4)),
            origins.at(i % origins.size())};
}

// Label `i` of the labels for reading: a picture of 2400 × 1800 pixels, the print 14 to 30 points in
// one of twelve typefaces, turned by none, one, two or three quarters, a little softened, grainy,
// stored as JPEG of quality 71 to 90.
inline Picture readingLabel(int i)
{
    PhonePhotos::Shot shot;
    shot.size = QSize(2400, 1800);
    Picture picture;
    shot.lines = labelLines(i, picture.serial);
    shot.points = 14 + (i * 5) % 17;
    shot.family = families().at(i % families().size());
    shot.grain = 2.0 + (i % 3);
    shot.shake = 0.25 * (i % 3);
    shot.seed = quint32(i + 1);
    const int turn = (i + i / 4) % 4;
    const int quality = 71 + (i * 7) % 20;
    const QImage upright = PhonePhotos::photo(shot);
    picture.name = QStringLiteral("label %1: %2, %3 pt, %4 degrees, JPEG %5")
                       .arg(i)
                       .arg(shot.family)
                       .arg(shot.points)
                       .arg(turn * 90)
                       .arg(quality);
    picture.file = jpeg(turn == 0 ? upright : upright.transformed(QTransform().rotate(90.0 * turn)), quality);
    picture.lines = shot.lines;
    return picture;
}

// The number of labels the benchmark reads when not told.
inline constexpr int readingLabels = 48;

// How a picture for the sharpness check was spoilt.
struct Spoil
{
    int shake = 0;      // pixels of motion, along the rows or (`across` false) the columns
    bool across = true; //
    double sigma = 0.0; // softening
    int slant = 0;      // with `shake`: the motion's angle from the rows in degrees, other than 0 and 90
    int radius = 0;     // out of focus: the radius of the disc a point spreads to
};

// A picture for the sharpness check, 4000 × 3000 like a phone's: a close shot of a label (print of
// `points`) or a whole board with its label, spoilt as given, stored as JPEG of quality 90.
inline Picture sharpnessPicture(int i, bool whole, int points, const Spoil &spoil)
{
    PhonePhotos::Shot shot;
    shot.size = QSize(4000, 3000);
    Picture picture;
    shot.lines = labelLines(i, picture.serial);
    shot.points = points;
    shot.family = families().at(i % families().size());
    shot.parts = whole;
    shot.seed = quint32(i + 1);
    QImage image = PhonePhotos::photo(shot);
    QString how = QStringLiteral("sharp");
    if (spoil.shake > 0 && spoil.slant != 0) {
        image = smeared(image, spoil.shake, spoil.slant);
        how = QStringLiteral("shaken %1 px at %2 degrees").arg(spoil.shake).arg(spoil.slant);
    } else if (spoil.shake > 0) {
        image = shaken(image, spoil.shake, spoil.across);
        how = QStringLiteral("shaken %1 px %2").arg(spoil.shake).arg(spoil.across ? u"across" : u"down");
    } else if (spoil.radius > 0) {
        image = defocused(image, spoil.radius);
        how = QStringLiteral("out of focus, radius %1").arg(spoil.radius);
    } else if (spoil.sigma > 0) {
        image = softened(image, spoil.sigma);
        how = QStringLiteral("softened sigma %1").arg(spoil.sigma);
    }
    picture.name = QStringLiteral("%1 %2, %3 pt, %4").arg(whole ? u"board" : u"label").arg(i).arg(points).arg(how);
    picture.file = jpeg(image, 90);
    picture.lines = shot.lines;
    picture.whole = whole;
    return picture;
}

// The spoils of the sharpness set: sharp, shaken by 8 to 20 pixels each way, softened by sigma 2 to 6.
inline QList<Spoil> spoils()
{
    QList<Spoil> list{Spoil{}};
    for (const int shake : {8, 12, 16, 20}) {
        list.append(Spoil{shake, true, 0.0});
        list.append(Spoil{shake, false, 0.0});
    }
    for (const double sigma : {2.0, 3.0, 4.0, 5.0, 6.0})
        list.append(Spoil{0, true, sigma});
    return list;
}

// The spoils of the second sharpness set, held apart from choosing the check's threshold: sharp;
// shaken by 6 and 16 pixels along the rows, 12 along the columns, and 10 to 20 on slants of 30, 45,
// 120 and 135 degrees; out of focus by a radius of 3, 6 and 10 pixels.
inline QList<Spoil> slantSpoils()
{
    return {Spoil{},
            Spoil{6, true},
            Spoil{16, true},
            Spoil{12, false},
            Spoil{10, true, 0.0, 30},
            Spoil{20, true, 0.0, 45},
            Spoil{14, true, 0.0, 120},
            Spoil{20, true, 0.0, 135},
            Spoil{0, true, 0.0, 0, 3},
            Spoil{0, true, 0.0, 0, 6},
            Spoil{0, true, 0.0, 0, 10}};
}

// The print sizes of the second set's labels, one label each.
inline const QList<int> &slantLabelPoints()
{
    static const QList<int> points{26, 30, 34, 38, 44, 50, 56};
    return points;
}

// The print sizes of the third and fourth sets' labels, one label each, with the second set's
// spoils: taken in turn from label 400 or 500 on, they fall in each of the twelve typefaces in
// turn, save where a label is passed over because its serial is not read sharp.
inline const QList<int> &heldApartPoints()
{
    static const QList<int> points{24, 28, 31, 34, 37, 40, 43, 46, 50, 54, 58, 64};
    return points;
}

} // namespace LabelSet
