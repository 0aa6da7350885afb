#pragma once

#include <QByteArray>

#include <optional>

// Camera notes out of a photo before it leaves the machine. The file is walked segment by segment
// (JPEG) or chunk by chunk (PNG): the parts that carry notes (EXIF, XMP, ICC profiles, IPTC and
// Photoshop records, comments, text chunks, times) are left out and every other byte is copied
// unchanged, so the picture is never decoded or encoded again. Pure functions on bytes in memory;
// usable from any thread.
namespace OrduneKit::PictureNotes {

// The eight bytes every PNG file starts with.
inline constexpr char png[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};

// The picture without its notes, or none when the bytes are neither a JPEG nor a PNG file (chosen
// by content, not by name) or are damaged or cut short. Never reads outside the input.
std::optional<QByteArray> forSending(const QByteArray &bytes);

// The JPEG walk: markers SOI, RST0-7, TEM and EOI are kept; APP1-APP13, APP15 and COM segments
// are left out, with their fill bytes; everything else is kept. From the first start of scan up to
// the end-of-image marker that ends the picture, the scan data is copied unchanged, except that
// APP1-APP13, APP15 and COM segments standing between the scans of a progressive picture are left
// out as well. Bytes after that end-of-image marker are dropped.
std::optional<QByteArray> stripJPEG(const QByteArray &bytes);

// The PNG walk, after the signature: tEXt, zTXt, iTXt, tIME and eXIf chunks are left out, every
// other chunk is copied with its CRC as it stands; nothing after IEND is copied. CRCs are neither
// checked nor computed.
std::optional<QByteArray> stripPNG(const QByteArray &bytes);

} // namespace OrduneKit::PictureNotes
