#pragma once

#include <QByteArray>

#include <optional>

// Camera notes out of a photo before it leaves the machine. The file is walked segment by segment
// (JPEG) or chunk by chunk (PNG) and only what drawing the picture needs is kept; everything that
// can carry notes (EXIF, XMP, IPTC and Photoshop records, comments, text chunks, times, thumbnails,
// private chunks) is left out. A picture whose orientation tag turns it is decoded, turned upright
// and saved again, since its tag goes with the notes; every other picture is copied as it stands,
// never decoded. Pure functions on bytes in memory; usable from any thread.
namespace OrduneKit::PictureNotes {

// The eight bytes every PNG file starts with.
inline constexpr char png[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};

// The picture without its notes, upright, or none when the bytes are neither a JPEG nor a PNG file
// (chosen by content, not by name) or are damaged or cut short. Never reads outside the input.
std::optional<QByteArray> forSending(const QByteArray &bytes);

// The JPEG walk: markers SOI, RST0-7, TEM and EOI, frame headers (SOF0-SOF15), tables (DHT, DAC,
// DQT), DNL, DRI, DHP, EXP and scan headers are kept with their fill bytes; of the application
// segments only a JFIF header (cut to its fixed fields, without thumbnail), an ICC colour profile
// (APP2) and the Adobe colour-transform fields (APP14) are kept; every other segment goes with its
// fill bytes. From the first start of scan up to the end-of-image marker that ends the picture,
// the scan data is copied unchanged, and segments between the scans of a progressive picture are
// walked the same way. Bytes after that end-of-image marker are dropped.
std::optional<QByteArray> stripJPEG(const QByteArray &bytes);

// The PNG walk, after the signature: the critical chunks IHDR, PLTE, IDAT and IEND, transparency
// (tRNS) and the colour chunks (cHRM, cICP, gAMA, iCCP, mDCv, cLLi, sBIT, sRGB) are copied with
// their CRCs as they stand; every other chunk is left out; nothing after IEND is copied. CRCs are
// neither checked nor computed.
std::optional<QByteArray> stripPNG(const QByteArray &bytes);

} // namespace OrduneKit::PictureNotes
