#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

// Camera notes out of a photo before it leaves the machine. The file is walked segment by segment
// (JPEG) or chunk by chunk (PNG) and only what drawing the picture needs is kept; everything that
// can carry notes (EXIF, XMP, IPTC and Photoshop records, comments, text chunks, times, thumbnails,
// private chunks, the text of colour profiles, segments and chunks longer than their fields say)
// is left out. A picture whose orientation tag turns it is decoded, turned upright
// and saved again, since its tag goes with the notes; every other picture is copied as it stands,
// never decoded. A turned picture of up to PictureFile::pixelLimit pixels is decoded whatever Qt's
// allocation limit, which takes two copies of it at four bytes a pixel (400 MB at the limit) and,
// for a JPEG in several scans, as long as its scans take: measure the file with
// PictureFile::header() first. Pure functions on bytes in memory; usable from any thread.
namespace OrduneKit::PictureNotes {

// The eight bytes every PNG file starts with.
inline constexpr char png[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};

// The picture without its notes, upright, or none when the bytes are neither a JPEG nor a PNG file
// (chosen by content, not by name) or are damaged or cut short. Never reads outside the input.
std::optional<QByteArray> forSending(const QByteArray &bytes);

// A picture already decoded and upright (a HEIF picture, whose notes and turn are kept in boxes
// apart from its coded picture, so that it cannot be walked like a JPEG or a PNG), saved as a JPEG
// for sending: quality 95, its pixels as given with transparency laid over white, no colour space
// of its own, and only what the JPEG walk keeps. None when the picture is empty or does not encode.
std::optional<QByteArray> jpegForSending(const QImage &upright);

// The JPEG walk: markers SOI, RST0-7, TEM and EOI, frame headers (SOF0-SOF15), tables (DHT, DAC,
// DQT), DNL, DRI, DHP, EXP and scan headers are kept with their fill bytes when their length is the
// one their fields give; a frame header, table, restart interval or scan header of another length
// makes the picture refused as damaged, and a DNL, DHP or EXP of another length is left out. Of
// the application segments only a JFIF header (cut to its fixed fields, without thumbnail), the
// ICC colour profile (APP2; its parts before the first scan put together, kept only when they make
// one profile, and written again without text) and the Adobe colour-transform fields (APP14) are
// kept; every other segment goes with its fill bytes. From the first start of scan up to the
// end-of-image marker that ends the picture, the scan data is copied unchanged, and segments
// between the scans of a progressive picture are walked the same way (a colour profile there
// goes). Bytes after that end-of-image marker are dropped.
std::optional<QByteArray> stripJPEG(const QByteArray &bytes);

// The PNG walk, after the signature: the critical chunks IHDR, PLTE, IDAT and IEND, transparency
// (tRNS) and the colour chunks (cHRM, cICP, gAMA, mDCv, cLLi, sBIT, sRGB) are copied with their
// CRCs as they stand when they have the length their type gives them; every other chunk is left
// out, and so is an ancillary chunk whose CRC is wrong. The picture data ends where its compressed
// stream ends: bytes after it, in its chunk or in further data chunks, are left out. The first
// colour profile (iCCP) is written afresh, named "ICC profile" and without text. Refused (none): a
// file cut short or without IEND, a header of the wrong length or with fields the format does not
// allow, a picture of more pixels than the program opens (PictureFile::pixelLimit), a critical
// chunk whose CRC is wrong, a palette of the wrong length in a picture that needs one, and picture
// data that does not end or inflates to more than the header gives. Nothing after IEND is copied.
std::optional<QByteArray> stripPNG(const QByteArray &bytes);

// A PNG chunk: the length of the data, the type, the data and the CRC of type and data.
QByteArray chunk(const QByteArray &type, const QByteArray &data);

} // namespace OrduneKit::PictureNotes
