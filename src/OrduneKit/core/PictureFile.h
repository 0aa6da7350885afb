#pragma once

#include "OrduneKit/core/Result.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

// Opening a picture the user chose: JPEG and PNG through Qt's readers and HEIC/HEIF through
// libheif, each recognised by its content rather than its name; nothing else is opened. A picture
// is measured from its header before any pixel is decoded, and refused when decoding it would take
// more than the bounds below, so that a file of a few hundred bytes declaring a huge picture costs
// no more than a moment. Pure functions of the file; callable from any thread (run them off the
// window's thread: a large photo still takes a good part of a second).
namespace OrduneKit::PictureFile {

// The most pixels a picture may declare (width × height): 50 megapixels, above the full-resolution
// photos of today's phones.
inline constexpr qint64 pixelLimit = 50'000'000;

// The most memory a decoder may set aside for one picture's pixels, in bytes: the decoded picture
// (Qt's own allocation limit, QImageReader::allocationLimit(), 128 MB unless changed), and for a
// JPEG stored in several scans the coefficients the JPEG library keeps for the whole picture.
qint64 memoryLimit();

// The most work a JPEG stored in several scans may ask for: its 8 × 8 blocks times its scans. Each
// scan passes over every block, so a few bytes of scans over a large picture would otherwise keep
// the decoder busy for seconds.
inline constexpr qint64 scanWorkLimit = 40'000'000;

// What a picture's header declares, read without decoding its pixels.
struct Header
{
    enum class Format { jpeg, png, heif };
    Format format = Format::jpeg;
    QSize stored;  // width and height as stored
    QSize upright; // after the orientation tag (a HEIF picture's own rotation is already in `stored`)
};

// The header of the picture at `path`, checked against the bounds. Fails, with the file and the
// reason in plain words, when the file is missing or unreadable, is not a JPEG, PNG or HEIF
// picture (the reason then says what it is, such as "it is a GIF image", and what Ordune opens),
// declares no pixels, or is over the pixel limit, the memory limit or the scan work limit (the
// reason then starts "it is too large to open").
Result<Header> header(const QString &path);

// Decodes the picture at `path` upright (its orientation tag applied once) with its longer side
// at most `longestSide` pixels, scaled while decoding where the format allows and never enlarged.
// The image comes back in QImage::Format_RGB32, or Format_ARGB32_Premultiplied when the picture
// has transparency, in sRGB: a picture that carries another colour space (a phone's Display P3)
// is converted, and the result carries no colour space of its own.
//
// Fails as header() does, and when the picture is truncated or will not decode. `longestSide`
// must be at least 1.
Result<QImage> load(const QString &path, int longestSide);

// The reason of a picture refused as too large ("it is too large to open: …"), taken from a
// failure of header() or load(); none for any other failure.
std::optional<QString> tooLargeReason(const QString &error);

// What every screen says of a file refused for its format, taken from a failure of header() or
// load(): "That picture is a GIF image; Ordune opens JPEG, PNG and HEIF pictures.", or for a
// file of no format known here "That file is not a picture Ordune knows; Ordune opens JPEG, PNG
// and HEIF pictures."; none for any other failure.
std::optional<QString> formatRefusal(const QString &error);

// What a screen says when a picture would not open: for a file refused for its format, the words
// of formatRefusal(), the same on every screen; for a picture refused as too large, `usual` (a
// sentence ending in a full stop) followed by the reason, so that the technician learns the
// picture is too large rather than damaged; otherwise `usual` as it stands. `error` is a failure
// of header() or load().
QString notice(const QString &error, const QString &usual);

} // namespace OrduneKit::PictureFile
