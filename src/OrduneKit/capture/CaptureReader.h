#pragma once

#include "OrduneKit/core/Result.h"

#include <QByteArray>
#include <QFuture>
#include <QImage>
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

// Reads the text of an upright picture in its four quarter turns (as it stands, then turned by one,
// two and three quarters clockwise) with one Tesseract engine: the lines of each turn in reading
// order, white space collapsed, noise and lines already found dropped, the first turn's lines first.
// `progress` (may be empty) hears 0 to 100 as the passes go on; `cancelled` (may be empty) is asked
// between and during passes, and a cancelled reading gives none. Gives an empty list when the
// engine cannot start. Blocks: run it off the window's thread.
std::optional<QStringList> readImage(const QImage &upright, const std::function<void(int)> &progress = {},
                                     const std::function<bool()> &cancelled = {});

// The same for a picture file, decoded upright at its full size, so that the small print of a label
// photographed from a hand's length keeps every stroke (a picture of more pixels than the picture
// reader holds at once, at the largest half, quarter or eighth that it holds); an empty list when
// the file cannot be read as a picture. Blocks: run it off the window's thread.
std::optional<QStringList> readText(const QString &path, const std::function<void(int)> &progress = {},
                                    const std::function<bool()> &cancelled = {});

// readText() on a worker thread of the global pool: the future reports progress (0 to 100) and
// can be cancelled; a cancelled or failed reading finishes without a result.
QFuture<QStringList> readTextLater(const QString &path);

} // namespace OrduneKit::CaptureReader
