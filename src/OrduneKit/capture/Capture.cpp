#include "OrduneKit/capture/Capture.h"

#include "OrduneKit/library/Boards.h"
#include "OrduneKit/core/Files.h"
#include "OrduneKit/core/Text.h"

#include <QRegularExpression>

#include <algorithm>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace OrduneKit::Capture {

const QMap<QString, QString> &words()
{
    static const QMap<QString, QString> table{
        {u"soft"_s, u"Too soft. Hold the camera still, or move back a little."_s},
        {u"small"_s, u"Too few pixels to read the chips. Use the camera's full size, or move closer."_s},
        {u"glare"_s, u"Glare on the board. Move the light to the side."_s},
        {u"frame"_s, u"Keep it only if the whole board is in the picture, taken straight down."_s},
    };
    return table;
}

const QStringList &tileNames()
{
    static const QStringList names{
        u"top left"_s,     u"top middle"_s,  u"top right"_s,     u"middle left"_s,  u"centre"_s,
        u"middle right"_s, u"bottom left"_s, u"bottom middle"_s, u"bottom right"_s,
    };
    return names;
}

QList<Shot> shotList(const BoardProfile *board)
{
    QList<Shot> shots{
        {u"top"_s, u"The whole top"_s, u"Straight down, edge to edge, even light, no flash."_s, true},
        {u"under"_s, u"The whole underside"_s, u"Turn the board over. Straight down, edge to edge."_s, true},
        {u"silkscreen"_s, u"The silkscreen corner"_s, u"The 820- number and the year, close enough to read."_s, false},
        {labelShot.toString(), u"Every label"_s, u"The serial number sticker and any barcode, close and sharp."_s,
         false},
    };
    const QStringList &tiles = tileNames();
    for (qsizetype i = 0; i < tiles.size(); ++i) {
        const QString n = QString::number(i + 1);
        shots.append({u"tile-"_s + n, u"Close-up "_s + n + u" of 9: "_s + tiles.at(i),
                      u"A third of the board across, overlapping its neighbours."_s, false});
    }
    if (!board)
        return shots;
    for (const BoardProfile::Unread &chip : board->unread()) {
        if (!Files::isPlainFileName(chip.id))
            continue;
        shots.append({unreadShotPrefix.toString() + chip.id, chip.ref + u": read it again"_s,
                      u"Closer, sharp, with the light from the side so the printing shows."_s, false});
    }
    return shots;
}

namespace {
Check makeCheck(const QString &name, bool ok, const QString &wordKey)
{
    if (ok)
        return {name, true, std::nullopt};
    return {name, false, words().value(wordKey)};
}

const uchar *bytes(QByteArrayView view)
{
    return reinterpret_cast<const uchar *>(view.data());
}
} // namespace

QList<Check> checkPicture(int width, int height, QByteArrayView grey, qint64 originalLongSide, bool whole)
{
    const bool bigEnough = originalLongSide >= (whole ? pixelsWhole : pixelsClose);
    // A sharpness that is not a number fails the comparison, as it should.
    const bool sharp = whole ? sharpness(width, height, grey) >= sharpWhole
                             : steadySharpness(width, height, grey, closeSharpTiles) >= sharpClose;
    const bool noGlare = grey.isEmpty() || glare(grey) <= glareMax;
    return {makeCheck(u"pixels"_s, bigEnough, u"small"_s), makeCheck(u"sharp"_s, sharp, u"soft"_s),
            makeCheck(u"glare"_s, noGlare, u"glare"_s)};
}

QList<Check> checkPicture(const QImage &thumbnail, qint64 originalLongSide, bool whole)
{
    const int w = thumbnail.width();
    const int h = thumbnail.height();
    QByteArray packed;
    packed.reserve(qsizetype(w) * h);
    if (thumbnail.format() == QImage::Format_Grayscale8) {
        // Rows of a QImage are padded to four bytes; the checks want them back to back.
        for (int y = 0; y < h; ++y)
            packed.append(reinterpret_cast<const char *>(thumbnail.constScanLine(y)), w);
    } else {
        const QImage rgb = thumbnail.convertToFormat(QImage::Format_RGB888);
        for (int y = 0; y < h; ++y) {
            const uchar *row = rgb.constScanLine(y);
            for (int x = 0; x < w; ++x)
                packed.append(char(grey(row[3 * x], row[3 * x + 1], row[3 * x + 2])));
        }
    }
    return checkPicture(w, h, packed, originalLongSide, whole);
}

namespace {

// The variance of `stencil` (given a sample's address and the row stride) over each 32-pixel tile,
// every second row and column of it, in tile order; none when a side is below 65 pixels or the
// bytes are fewer than width × height. The first band of tiles along the top and left is left out,
// so every sample's neighbours lie inside the picture.
template<typename Stencil>
std::vector<double> tileVariances(int width, int height, QByteArrayView grey, Stencil stencil)
{
    std::vector<double> tiles;
    if (width < 65 || height < 65 || grey.size() < qsizetype(width) * height)
        return tiles;
    const uchar *g = bytes(grey);
    const qsizetype stride = width;
    const int columns = (width - 1) / 32;
    const int rows = (height - 1) / 32;
    tiles.reserve(size_t(std::max(0, rows - 1)) * size_t(std::max(0, columns - 1)));
    for (int ty = 1; ty < rows; ++ty) {
        for (int tx = 1; tx < columns; ++tx) {
            qint64 sum = 0;
            qint64 sumSquares = 0;
            for (int dy = 0; dy < 32; dy += 2) {
                const qsizetype y = 32 * ty + dy;
                for (int dx = 0; dx < 32; dx += 2) {
                    const qint64 l = stencil(g + y * stride + 32 * tx + dx, stride);
                    sum += l;
                    sumSquares += l * l;
                }
            }
            const double mean = double(sum) / 256.0;
            tiles.push_back(double(sumSquares) / 256.0 - mean * mean);
        }
    }
    return tiles;
}

// The value the sharpest tenth of the tiles reach, or the sharpest `sharpTiles` when that is fewer;
// 0.0 for no tiles.
double sharpLevel(std::vector<double> tiles, int sharpTiles)
{
    if (tiles.empty())
        return 0.0;
    std::sort(tiles.begin(), tiles.end());
    auto index = size_t(0.9 * double(tiles.size()));
    if (sharpTiles > 0 && size_t(sharpTiles) < tiles.size() - index)
        index = tiles.size() - size_t(sharpTiles);
    return tiles[std::min(index, tiles.size() - 1)];
}

} // namespace

double sharpness(int width, int height, QByteArrayView grey, int sharpTiles)
{
    return sharpLevel(tileVariances(width, height, grey,
                                    [](const uchar *at, qsizetype stride) {
                                        return 4 * qint64(*at) - at[-stride] - at[stride] - at[-1] - at[1];
                                    }),
                      sharpTiles);
}

double steadySharpness(int width, int height, QByteArrayView grey, int sharpTiles)
{
    // Each tile's spread of the neighbours' differences along the rows (x) and the columns (y) and
    // how they go together: the spread of the difference in any direction follows from the three.
    struct Spread
    {
        double xx;
        double yy;
        double xy;
    };
    if (width < 65 || height < 65 || grey.size() < qsizetype(width) * height)
        return 0.0;
    const uchar *g = bytes(grey);
    const qsizetype stride = width;
    const int columns = (width - 1) / 32;
    const int rows = (height - 1) / 32;
    std::vector<Spread> tiles;
    tiles.reserve(size_t(std::max(0, rows - 1)) * size_t(std::max(0, columns - 1)));
    for (int ty = 1; ty < rows; ++ty) {
        for (int tx = 1; tx < columns; ++tx) {
            qint64 sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
            for (int dy = 0; dy < 32; dy += 2) {
                const uchar *at = g + (32 * ty + dy) * stride + 32 * tx;
                for (int dx = 0; dx < 32; dx += 2, at += 2) {
                    const qint64 x = qint64(at[1]) - at[-1];
                    const qint64 y = qint64(at[stride]) - at[-stride];
                    sx += x;
                    sy += y;
                    sxx += x * x;
                    syy += y * y;
                    sxy += x * y;
                }
            }
            const double mx = double(sx) / 256.0;
            const double my = double(sy) / 256.0;
            tiles.push_back(
                {double(sxx) / 256.0 - mx * mx, double(syy) / 256.0 - my * my, double(sxy) / 256.0 - mx * my});
        }
    }
    if (tiles.empty())
        return 0.0;
    // The sharpest tenth of the tiles, or the sharpest `sharpTiles` when that is fewer: the print.
    auto used = tiles.size() - size_t(0.9 * double(tiles.size()));
    if (sharpTiles > 0 && size_t(sharpTiles) < used)
        used = size_t(sharpTiles);
    std::nth_element(tiles.begin(), tiles.begin() + std::ptrdiff_t(used - 1), tiles.end(),
                     [](const Spread &a, const Spread &b) { return a.xx + a.yy > b.xx + b.yy; });
    Spread mean{0, 0, 0};
    for (size_t i = 0; i < used; ++i) {
        mean.xx += tiles[i].xx / double(used);
        mean.yy += tiles[i].yy / double(used);
        mean.xy += tiles[i].xy / double(used);
    }
    // The least spread over the directions, where the print is softest: the smaller eigenvalue.
    const double half = (mean.xx - mean.yy) / 2;
    return std::max(0.0, (mean.xx + mean.yy) / 2 - std::sqrt(half * half + mean.xy * mean.xy));
}

double glare(QByteArrayView grey)
{
    if (grey.isEmpty())
        return 0.0;
    const uchar *g = bytes(grey);
    qsizetype bright = 0;
    for (qsizetype i = 0; i < grey.size(); ++i) {
        if (g[i] >= 250)
            ++bright;
    }
    return double(bright) / double(grey.size());
}

bool passed(const QList<Check> &checks)
{
    return std::all_of(checks.begin(), checks.end(), [](const Check &c) { return c.ok; });
}

quint8 grey(quint8 r, quint8 g, quint8 b)
{
    return quint8((299 * int(r) + 587 * int(g) + 114 * int(b)) / 1000);
}

QString collapse(const QString &text)
{
    // simplified() splits at exactly the Unicode white space (separators, tabs, line breaks).
    return text.simplified();
}

bool isNoise(const QString &line)
{
    static const QRegularExpression passive(
        QRegularExpression::anchoredPattern(uR"(^(?:R|C|L|FD|RP|ZH|TP|CP|LP)\d{1,4}\S{0,2}$)"_s),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);

    const QString text = collapse(line);
    if (Text::characterCount(text) < 3)
        return true;
    const QList<uint> scalars = text.toUcs4();
    if (std::none_of(scalars.begin(), scalars.end(), [](uint c) { return QChar::isLetterOrNumber(char32_t(c)); }))
        return true;
    if (std::any_of(scalars.begin(), scalars.end(), [](uint c) { return c >= 127 && c != 169; }))
        return true;
    return passive.match(text).hasMatch();
}

namespace {
struct Pattern
{
    QString kind;
    QRegularExpression expression;
};

const QList<Pattern> &patterns()
{
    static const QList<Pattern> list = [] {
        const std::pair<QString, QString> sources[] = {
            {u"serial"_s, uR"(^S\s*/\s*N\s*[:.]?\s*([A-Z0-9]{6,})$)"_s},
            {u"barcode"_s, uR"(^\*([A-Z0-9-]{6,})\*$)"_s},
            {u"board"_s, uR"(^((?:820|630|661|922)-\d{4}(?:-[A-Z0-9]{1,2})?)$)"_s},
            // No end anchor: the part number may be followed by anything, such as a copyright.
            {u"apple"_s, uR"(^(3[44][1-4]S\d{4}(?:-[A-Z0-9]{1,3})?))"_s},
            {u"ref"_s, uR"(^((?:U|J|Q|Y|VR|BT|S|F|G|L|D|RP)\d{1,3})$)"_s},
            {u"date"_s, uR"(^((?:19|9)\d{3}[A-Z]?)$)"_s},
        };
        QList<Pattern> compiled;
        for (const auto &[kind, source] : sources) {
            compiled.append({kind, QRegularExpression(source, QRegularExpression::CaseInsensitiveOption
                                                                  | QRegularExpression::UseUnicodePropertiesOption)});
        }
        return compiled;
    }();
    return list;
}
} // namespace

KindValue classify(const QString &line)
{
    const QString text = collapse(line);
    for (const Pattern &pattern : patterns()) {
        if (!pattern.expression.isValid())
            continue;
        const QRegularExpressionMatch match = pattern.expression.match(text);
        if (match.hasMatch() && match.capturedStart(1) >= 0)
            return {pattern.kind, match.captured(1).toUpper()};
    }
    return {u"text"_s, text};
}

const QMap<QString, QString> &kindWords()
{
    static const QMap<QString, QString> table{
        {u"serial"_s, u"Serial label"_s},     {u"barcode"_s, u"Barcode label"_s}, {u"board"_s, u"Board number"_s},
        {u"apple"_s, u"Apple part number"_s}, {u"ref"_s, u"Reference"_s},         {u"date"_s, u"Date code"_s},
        {u"text"_s, u"Printing"_s},
    };
    return table;
}

std::optional<KindValue> boardKey(const QList<Reading> &readings)
{
    for (const QString &kind : {u"serial"_s, u"barcode"_s}) {
        for (const Reading &reading : readings) {
            const bool judged = reading.status == u"confirmed" || reading.status == u"corrected";
            if (judged && reading.kind == kind && !reading.value.isEmpty())
                return KindValue{kind, reading.value};
        }
    }
    return std::nullopt;
}

QDebug operator<<(QDebug debug, const Shot &shot)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "Shot(" << shot.id << ", " << shot.title << ", " << shot.hint << ", "
                    << (shot.whole ? "whole" : "close") << ')';
    return debug;
}

QDebug operator<<(QDebug debug, const Check &check)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "Check(" << check.name << ", " << check.ok;
    if (check.words)
        debug << ", " << *check.words;
    debug << ')';
    return debug;
}

QDebug operator<<(QDebug debug, const Reading &reading)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "Reading(" << reading.text << ", " << reading.kind << ", " << reading.value << ", "
                    << reading.shot << ", " << reading.status << ')';
    return debug;
}

QDebug operator<<(QDebug debug, const KindValue &kindValue)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << '(' << kindValue.kind << ", " << kindValue.value << ')';
    return debug;
}

} // namespace OrduneKit::Capture
