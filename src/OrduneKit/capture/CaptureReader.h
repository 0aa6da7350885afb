#pragma once

#include "OrduneKit/core/Result.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>

// Opening the capture's pictures and reading the text printed in them. Thumbnails come from the
// photo reader (upright, scaled while decoding, HEIC included); text is read with Tesseract's
// English model. Keeps no state.
namespace OrduneKit::CaptureReader {

// A grey thumbnail for the picture checks: at most Capture::analysisSide pixels a side, upright,
// one byte a pixel row by row from the top, and the full picture's long side in pixels.
struct Grey
{
    int width = 0;
    int height = 0;
    QByteArray grey;
    qint64 longSide = 0;
};

// A colour thumbnail: three bytes (red, green, blue) a pixel row by row from the top, and the full
// picture's size turned upright like the thumbnail.
struct RGB
{
    int width = 0;
    int height = 0;
    QByteArray rgb;
    int pictureWidth = 0;
    int pictureHeight = 0;
};

// The grey thumbnail of a picture file, or the picture reader's worded reason when the file cannot
// be read as a picture (see PictureFile). Any thread; it decodes, so not the window's.
Result<Grey> loadGrey(const QString &path);

// The colour thumbnail with its longest side at most `side` pixels (at least 1), or none when the
// file cannot be read as a picture.
std::optional<RGB> loadRGB(const QString &path, int side);

// The EXIF orientation (1 to 8) after `turns` quarter turns clockwise: 1, 6, 3, 8 for the upright
// orientations and 2, 7, 4, 5 for the mirrored ones; any other value comes back unchanged.
int turned(int orientation, int turns);

// One line of text as the engine read it in one quarter turn: white space collapsed, with the
// engine's confidence in it (0 to 100, from its words' confidences), the turn it was read in, and
// where it lies in the upright picture.
struct Line
{
    QString text;
    double confidence = 0;
    int turn = 0;
    QRect box;
};

// The engine reads print that stands sideways or upside down in a turn as some text all the same,
// with less confidence than it reads the same print in the turn where it stands upright. So each
// line's surroundings (its box grown by twice its height on every side) are compared between the
// turns: the confidence of a turn there is that of the lines it read there with at least the least
// confidence, each weighed by its characters, and a line whose turn is this much less confident
// there than another turn is dropped.
// Surroundings are compared, not lines alone, as print of one orientation goes together and a
// serial number, which no word list helps, may be read upright with less confidence than upside
// down.
inline constexpr double turnMargin = 10;
// Least confidence of a line that is offered.
inline constexpr double leastConfidence = 30;

// The lines worth offering of those read, each text once, in the order read: those read with at
// least `least` confidence in a turn no more than `margin` less confident than another turn in the
// line's surroundings.
QStringList offered(const QList<Line> &lines, double least = leastConfidence, double margin = turnMargin);

// Reads the text of an upright picture in its four quarter turns (as it stands, then turned by one,
// two and three quarters clockwise) with one Tesseract engine: the lines of each turn in reading
// order, noise and lines already found in the same turn dropped. `progress` (may be empty) hears 0
// to 100 as the passes go on; `cancelled` (may be empty) is asked between and during passes, and a
// cancelled reading gives none. Gives an empty list when the engine cannot start. Blocks: run it off
// the window's thread.
std::optional<QList<Line>> readLines(const QImage &upright, const std::function<void(int)> &progress = {},
                                     const std::function<bool()> &cancelled = {});

// The lines offered of those that readLines() reads (see offered()).
std::optional<QStringList> readImage(const QImage &upright, const std::function<void(int)> &progress = {},
                                     const std::function<bool()> &cancelled = {});

// The same for a picture file, decoded upright at its full size, so that the small print of a label
// photographed from a hand's length keeps every stroke (a picture of more pixels than the picture
// reader holds at once, at the largest half, quarter or eighth that it holds); an empty list when
// the file cannot be read as a picture. Blocks: run it off the window's thread.
std::optional<QStringList> readText(const QString &path, const std::function<void(int)> &progress = {},
                                    const std::function<bool()> &cancelled = {});

} // namespace OrduneKit::CaptureReader
