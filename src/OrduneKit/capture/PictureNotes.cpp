#include "OrduneKit/capture/PictureNotes.h"

#include "OrduneKit/capture/ColourProfile.h"
#include "OrduneKit/core/PictureFile.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <map>

#include <zlib.h>

namespace OrduneKit::PictureNotes {

namespace {

using Size = qsizetype;

quint8 at(const QByteArray &b, Size i)
{
    return static_cast<quint8>(b[i]);
}

bool startsWith(const QByteArray &b, Size from, Size to, QByteArrayView text)
{
    return to - from >= text.size() && QByteArrayView(b.constData() + from, text.size()) == text;
}

// What becomes of one JPEG segment: written as `bytes`, left out, or the whole picture refused as
// damaged.
struct Segment
{
    enum class What { write, leave, damaged } what = What::leave;
    QByteArray bytes;
};

// True when the data of a frame header (or of a hierarchical one) holds exactly its components.
bool frameFits(const QByteArray &b, Size data, Size length)
{
    return length >= 6 && at(b, data + 5) >= 1 && length == 6 + 3 * Size(at(b, data + 5));
}

// True when the data of a table segment is made of whole tables and nothing else: Huffman tables
// (a class and id, 16 counts and as many values as they add up to) or quantisation tables (a
// precision and id, then 64 values of one or two bytes).
bool tablesFit(const QByteArray &b, Size data, Size length, bool huffman)
{
    Size k = 0;
    while (k < length) {
        const quint8 head = at(b, data + k);
        if (huffman) {
            if ((head >> 4) > 1 || (head & 0x0F) > 3 || k + 17 > length)
                return false;
            Size values = 0;
            for (Size i = 1; i <= 16; ++i)
                values += at(b, data + k + i);
            if (values > 256)
                return false;
            k += 17 + values;
        } else {
            if ((head >> 4) > 1 || (head & 0x0F) > 3)
                return false;
            k += 1 + 64 * ((head >> 4) + 1);
        }
    }
    return length > 0 && k == length;
}

// The segment from its first 0xFF at `p` (fill bytes included) to its end `e`, with the marker code
// at `q`, as it is to be written. Frame headers, tables, restart intervals and scan headers are
// kept as they are when their length is the one their fields give, and the picture is refused as
// damaged when it is not; a line count, a hierarchical frame or an expansion of the wrong length
// is left out. Of the application segments a JFIF header without its thumbnail and whatever
// follows, the colour profile (`profile`: written in place of the first of its segments, and
// nothing for the others; none between scans) and the Adobe colour-transform fields are kept.
// Everything else (EXIF, XMP, IPTC, Photoshop records, JFXX thumbnails, comments, reserved and
// extension markers) goes.
Segment kept(const QByteArray &b, Size p, Size q, Size e, QByteArray *profile)
{
    const quint8 m = at(b, q);
    const Size data = q + 3;
    const Size length = e - data;
    const auto shortened = [&](Size keep, Size zeroFrom) {
        QByteArray s(b.constData() + p, q + 1 - p);
        const Size size = std::min(keep, length) + 2;
        s.append(char(size >> 8)).append(char(size & 0xFF));
        s.append(b.constData() + data, size - 2);
        for (Size i = zeroFrom; i < size - 2; ++i)
            s[s.size() - (size - 2) + i] = '\0';
        return Segment{Segment::What::write, s};
    };
    const auto checked = [&](bool fits, Segment::What otherwise) {
        return fits ? Segment{Segment::What::write, QByteArray(b.constData() + p, e - p)} : Segment{otherwise, {}};
    };
    constexpr auto damaged = Segment::What::damaged;
    constexpr auto leave = Segment::What::leave;
    if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC)
        return checked(frameFits(b, data, length), damaged);
    switch (m) {
    case 0xC4:
        return checked(tablesFit(b, data, length, true), damaged);
    case 0xCC: // arithmetic coding conditions: pairs of a table and its value
        return checked(length > 0 && length % 2 == 0, damaged);
    case 0xDA:
        return checked(length >= 6 && length == 4 + 2 * Size(at(b, data)) && at(b, data) >= 1 && at(b, data) <= 4,
                       damaged);
    case 0xDB:
        return checked(tablesFit(b, data, length, false), damaged);
    case 0xDC: // the number of lines
        return checked(length == 2, leave);
    case 0xDD: // the restart interval
        return checked(length == 2, damaged);
    case 0xDE:
        return checked(frameFits(b, data, length), leave);
    case 0xDF:
        return checked(length == 1, leave);
    default:
        break;
    }
    if (m == 0xE0 && startsWith(b, data, e, QByteArrayView("JFIF\0", 5)))
        return shortened(14, 12); // version, units, densities; the thumbnail's size set to none
    if (m == 0xE2 && startsWith(b, data, e, QByteArrayView("ICC_PROFILE\0", 12)) && profile) {
        Segment segment{Segment::What::write, *profile};
        profile->clear();
        return segment;
    }
    if (m == 0xEE && startsWith(b, data, e, "Adobe"))
        return shortened(12, 12); // version, two flag words, colour transform
    return Segment{leave, {}};
}

bool standsAlone(quint8 m)
{
    return m == 0x01 || (m >= 0xD0 && m <= 0xD9);
}

// The entropy-coded data of a scan, from `start`, up to the next marker that is neither a stuffed
// byte nor a restart marker. Returns the position of the first 0xFF of that marker (fill bytes
// included), or -1 when the data ends first.
Size scanEnd(const QByteArray &b, Size start)
{
    const Size n = b.size();
    Size k = start;
    while (k + 1 < n) {
        // Most of a scan is picture data without 0xFF: jump to the next one.
        const void *ff = std::memchr(b.constData() + k, 0xFF, size_t(n - 1 - k));
        if (!ff)
            return -1;
        k = static_cast<const char *>(ff) - b.constData();
        Size last = k;
        while (last + 1 < n && at(b, last + 1) == 0xFF)
            ++last;
        if (last + 1 >= n)
            return -1;
        const quint8 next = at(b, last + 1);
        if (next == 0x00 || (next >= 0xD0 && next <= 0xD7))
            k = last + 2;
        else
            return k;
    }
    return -1;
}

// Copies the scans from the picture data at `start` to the end-of-image marker. Between two scans
// (after the first one) segments are walked like those before the first scan, so notes placed
// there are left out too; every other byte is copied as it stands.
std::optional<QByteArray> appendScan(const QByteArray &b, Size start, QByteArray out)
{
    const Size n = b.size();
    Size s = start;
    for (;;) {
        Size p = scanEnd(b, s);
        if (p < 0)
            return std::nullopt;
        // Fill bytes before the marker belong to the marker, not to the scan data.
        Size q = p + 1;
        while (q < n && at(b, q) == 0xFF)
            ++q;
        if (q >= n)
            return std::nullopt;
        out.append(b.constData() + s, p - s);
        const quint8 m = at(b, q);
        if (m == 0xD9) {
            out.append(b.constData() + p, q + 1 - p);
            return out;
        }
        if (standsAlone(m)) {
            out.append(b.constData() + p, q + 1 - p);
            s = q + 1;
            continue;
        }
        if (q + 2 >= n)
            return std::nullopt;
        const Size length = at(b, q + 1) * 256 + at(b, q + 2);
        const Size e = q + 1 + length;
        if (length < 2 || e > n)
            return std::nullopt;
        const Segment segment = kept(b, p, q, e, nullptr);
        if (segment.what == Segment::What::damaged)
            return std::nullopt;
        out.append(segment.bytes);
        s = e;
    }
}

// Calls `segment` with the marker code, the start of the data and the end of each segment of a JPEG
// before its first scan, in order, until it gives false; stops where the file is damaged.
void walkHeader(const QByteArray &b, const std::function<bool(quint8, Size, Size)> &segment)
{
    const Size n = b.size();
    for (Size p = 2; p + 4 <= n && at(b, p) == 0xFF;) {
        Size q = p + 1;
        while (q < n && at(b, q) == 0xFF)
            ++q;
        if (q + 2 >= n)
            return;
        const quint8 m = at(b, q);
        if (standsAlone(m)) {
            p = q + 1;
            continue;
        }
        const Size e = q + 1 + (at(b, q + 1) * 256 + at(b, q + 2));
        if (m == 0xDA || e > n || e < q + 3 || !segment(m, q + 3, e))
            return;
        p = e;
    }
}

// The colour profile that the APP2 segments before the first scan carry, without text
// (ColourProfile::withoutText), as the segments to write in place of the first of them; empty when
// they carry none, or do not make up one whole profile (each part numbered once out of the same
// count), or it is not a profile.
QByteArray profileSegments(const QByteArray &b)
{
    static constexpr QByteArrayView icc("ICC_PROFILE\0", 12);
    std::map<int, QByteArray> parts;
    int count = 0;
    bool whole = true;
    walkHeader(b, [&](quint8 m, Size data, Size e) {
        if (m != 0xE2 || !startsWith(b, data, e, icc))
            return true;
        const Size part = data + icc.size() + 2;
        const int number = part <= e ? at(b, part - 2) : 0;
        const int of = part <= e ? at(b, part - 1) : 0;
        whole = number >= 1 && number <= of && (count == 0 || of == count) && parts.count(number) == 0;
        count = of;
        parts[number] = b.mid(part, e - part);
        return whole;
    });
    if (!whole || count == 0 || int(parts.size()) != count)
        return {};
    QByteArray profile;
    for (const auto &[number, part] : parts)
        profile += part;
    const std::optional<QByteArray> clean = ColourProfile::withoutText(profile);
    // A segment holds at most 65,535 bytes with its length, name and numbers.
    constexpr Size most = 65535 - 2 - icc.size() - 2;
    if (!clean || clean->size() > 255 * most)
        return {};
    const Size pieces = (clean->size() + most - 1) / most;
    QByteArray segments;
    for (Size i = 0; i < pieces; ++i) {
        const QByteArray piece = clean->mid(i * most, most);
        const Size length = 2 + icc.size() + 2 + piece.size();
        segments.append(char(0xFF)).append(char(0xE2)).append(char(length >> 8)).append(char(length & 0xFF));
        segments.append(icc.data(), icc.size()).append(char(i + 1)).append(char(pieces)).append(piece);
    }
    return segments;
}

// The orientation (1 to 8) that the TIFF-shaped EXIF block b[from, to) gives in its first
// directory; 1 when it gives none or cannot be read.
int exifOrientation(const QByteArray &b, Size from, Size to)
{
    if (to - from < 8)
        return 1;
    const bool big = at(b, from) == 'M' && at(b, from + 1) == 'M';
    if (!big && !(at(b, from) == 'I' && at(b, from + 1) == 'I'))
        return 1;
    const auto u16 = [&](Size i) -> quint32 {
        const quint32 first = quint32(at(b, i));
        const quint32 second = quint32(at(b, i + 1));
        return big ? (first << 8) | second : first | (second << 8);
    };
    const auto u32 = [&](Size i) -> quint64 {
        return big ? (quint64(u16(i)) << 16) | u16(i + 2) : u16(i) | (quint64(u16(i + 2)) << 16);
    };
    const quint64 ifd = u32(from + 4);
    if (ifd > quint64(to - from - 2))
        return 1;
    const Size count = Size(u16(from + Size(ifd)));
    for (Size k = 0; k < count; ++k) {
        const Size entry = from + Size(ifd) + 2 + 12 * k;
        if (entry + 12 > to)
            return 1;
        if (u16(entry) == 0x0112 && u16(entry + 2) == 3) {
            const quint32 value = u16(entry + 8);
            return value >= 1 && value <= 8 ? int(value) : 1;
        }
    }
    return 1;
}

// The orientation that a JPEG's EXIF segment or a PNG's EXIF chunk gives the picture; 1 for none.
int orientation(const QByteArray &b, bool jpeg)
{
    const Size n = b.size();
    if (jpeg) {
        int turn = 1;
        walkHeader(b, [&](quint8 m, Size data, Size e) {
            if (m != 0xE1 || !startsWith(b, data, e, QByteArrayView("Exif\0\0", 6)))
                return true;
            turn = exifOrientation(b, data + 6, e);
            return false;
        });
        return turn;
    }
    for (Size p = sizeof png; p + 12 <= n;) {
        const quint64 length = (quint64(at(b, p)) << 24) | (quint64(at(b, p + 1)) << 16) | (quint64(at(b, p + 2)) << 8)
                               | quint64(at(b, p + 3));
        if (length > quint64(n - p - 12))
            return 1;
        const QByteArrayView type(b.constData() + p + 4, 4);
        if (type == "eXIf" || type == "exIf")
            return exifOrientation(b, p + 8, p + 8 + Size(length));
        if (type == "IDAT" || type == "IEND")
            return 1;
        p += 12 + Size(length);
    }
    return 1;
}

// The picture decoded, turned as its orientation says so that it stands upright, and saved again in
// its own format (without notes, as the walks leave it); nothing when it does not decode.
std::optional<QByteArray> upright(const QByteArray &clean, int turn, bool jpeg)
{
    QByteArray source = clean;
    QBuffer in(&source);
    in.open(QIODevice::ReadOnly);
    QImageReader reader(&in, jpeg ? "jpeg" : "png");
    reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(false);
    // Qt's readers refuse a picture above their allocation limit (128 MB unless changed), below the
    // full size of a phone's largest photos. A picture within the pixel limit is given its buffer
    // here instead, which the reader fills as it stands.
    const QSize size = reader.size();
    QImage image;
    if (size.isValid() && qint64(size.width()) * size.height() <= PictureFile::pixelLimit
        && reader.imageFormat() != QImage::Format_Invalid)
        image = QImage(size, reader.imageFormat());
    if (!reader.read(&image) || image.isNull())
        return std::nullopt;
    const auto rotated = [&](int degrees) { return image.transformed(QTransform().rotate(degrees)); };
    switch (turn) {
    case 2:
        image = image.mirrored(true, false);
        break;
    case 3:
        image = image.mirrored(true, true);
        break;
    case 4:
        image = image.mirrored(false, true);
        break;
    case 5:
        image = rotated(90).mirrored(true, false);
        break;
    case 6:
        image = rotated(90);
        break;
    case 7:
        image = rotated(90).mirrored(false, true);
        break;
    case 8:
        image = rotated(270);
        break;
    default:
        break;
    }
    if (image.isNull())
        return std::nullopt;
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QImageWriter writer(&out, jpeg ? "jpeg" : "png");
    if (jpeg)
        writer.setQuality(95);
    if (!writer.write(image))
        return std::nullopt;
    return jpeg ? stripJPEG(out.data()) : stripPNG(out.data());
}

// One PNG chunk: its type, where its data starts and how long it is, and whether its check sum
// is right.
struct Chunk
{
    QByteArray type;
    Size data = 0;
    Size length = 0;
    bool whole = false;
};

quint32 be32(const QByteArray &b, Size at)
{
    return (quint32(quint8(b[at])) << 24) | (quint32(quint8(b[at + 1])) << 16) | (quint32(quint8(b[at + 2])) << 8)
           | quint32(quint8(b[at + 3]));
}

// The CRC-32 of b[from, from + length), as PNG chunks carry it.
quint32 crc(const QByteArray &b, Size from, Size length)
{
    uLong sum = crc32(0, nullptr, 0);
    for (Size done = 0; done < length;) {
        const uInt piece = uInt(std::min<Size>(length - done, 1 << 30));
        sum = crc32(sum, reinterpret_cast<const Bytef *>(b.constData() + from + done), piece);
        done += piece;
    }
    return quint32(sum);
}

// What a PNG's header says of the picture: its colour type and the number of bytes its picture
// data inflates to.
struct Header
{
    int colourType = 0;
    quint64 rawBytes = 0;
};

// The header chunk, when it is one of the right length with fields the format allows.
std::optional<Header> readHeader(const QByteArray &b, const Chunk &chunk)
{
    if (chunk.type != "IHDR" || chunk.length != 13)
        return std::nullopt;
    const quint64 width = be32(b, chunk.data);
    const quint64 height = be32(b, chunk.data + 4);
    const int depth = at(b, chunk.data + 8);
    const int type = at(b, chunk.data + 9);
    const int interlace = at(b, chunk.data + 12);
    static const std::map<int, std::pair<int, QList<int>>> allowed = {
        {0, {1, {1, 2, 4, 8, 16}}}, {2, {3, {8, 16}}}, {3, {1, {1, 2, 4, 8}}}, {4, {2, {8, 16}}}, {6, {4, {8, 16}}}};
    const auto kind = allowed.find(type);
    // A picture larger than the program opens is not inflated either: its data could take seconds.
    if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF
        || width * height > quint64(PictureFile::pixelLimit) || kind == allowed.end()
        || !kind->second.second.contains(depth) || at(b, chunk.data + 10) != 0 || at(b, chunk.data + 11) != 0
        || interlace > 1)
        return std::nullopt;
    const quint64 bits = quint64(kind->second.first) * quint64(depth);
    // Each row of each pass: a filter byte and the pixels. Interlaced pictures come in seven passes.
    static constexpr std::array<std::array<quint64, 4>, 7> passes = {
        {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}};
    quint64 raw = 0;
    for (const auto &[x, y, dx, dy] : interlace ? passes : std::array<std::array<quint64, 4>, 7>{{{0, 0, 1, 1}}}) {
        if (dx == 0 || width <= x || height <= y)
            continue;
        const quint64 columns = (width - x + dx - 1) / dx;
        const quint64 rows = (height - y + dy - 1) / dy;
        raw += rows * (1 + (columns * bits + 7) / 8);
    }
    return Header{type, raw};
}

// The length of the zlib stream at the start of `data` when it ends there and inflates to at most
// `most` bytes; none when it is damaged, cut short or larger. Nothing inflated is kept.
std::optional<Size> streamLength(const QByteArray &data, quint64 most)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    std::array<Bytef, 1 << 16> scratch{};
    quint64 inflated = 0;
    Size fed = 0;
    std::optional<Size> length;
    for (;;) {
        if (stream.avail_in == 0 && fed < data.size()) {
            stream.avail_in = uInt(std::min<Size>(data.size() - fed, 1 << 30));
            fed += stream.avail_in;
        }
        stream.next_out = scratch.data();
        stream.avail_out = uInt(scratch.size());
        const int result = inflate(&stream, Z_NO_FLUSH);
        inflated += scratch.size() - stream.avail_out;
        if (inflated > most)
            break;
        if (result == Z_STREAM_END) {
            length = Size(stream.total_in);
            break;
        }
        if (result != Z_OK)
            break;
    }
    inflateEnd(&stream);
    return length;
}

// The zlib stream b[from, to) inflated, when it is whole and inflates to at most `most` bytes.
std::optional<QByteArray> inflated(const QByteArray &b, Size from, Size to, Size most)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(b.constData() + from));
    stream.avail_in = uInt(std::min<Size>(to - from, 1 << 30));
    QByteArray out;
    std::array<Bytef, 1 << 16> scratch{};
    std::optional<QByteArray> whole;
    for (;;) {
        stream.next_out = scratch.data();
        stream.avail_out = uInt(scratch.size());
        const int result = inflate(&stream, Z_NO_FLUSH);
        out.append(reinterpret_cast<const char *>(scratch.data()), Size(scratch.size() - stream.avail_out));
        if (out.size() > most)
            break;
        if (result == Z_STREAM_END) {
            whole = out;
            break;
        }
        if (result != Z_OK)
            break;
    }
    inflateEnd(&stream);
    return whole;
}

// The colour profile chunk written afresh: the name "ICC profile" and the profile without text
// (ColourProfile::withoutText), compressed again. None when its layout is wrong or it holds no
// profile.
std::optional<QByteArray> profileChunk(const QByteArray &b, const Chunk &chunk)
{
    // A profile of lookup tables takes a few megabytes; far more is not a profile.
    constexpr Size mostProfile = 64 * 1024 * 1024;
    const Size name = b.indexOf('\0', chunk.data);
    if (name < 0 || name - chunk.data < 1 || name - chunk.data > 79 || name + 2 > chunk.data + chunk.length
        || at(b, name + 1) != 0)
        return std::nullopt;
    const std::optional<QByteArray> profile = inflated(b, name + 2, chunk.data + chunk.length, mostProfile);
    if (!profile)
        return std::nullopt;
    const std::optional<QByteArray> clean = ColourProfile::withoutText(*profile);
    if (!clean)
        return std::nullopt;
    uLongf size = compressBound(uLong(clean->size()));
    QByteArray packed(Size(size), '\0');
    if (compress2(reinterpret_cast<Bytef *>(packed.data()), &size, reinterpret_cast<const Bytef *>(clean->constData()),
                  uLong(clean->size()), Z_BEST_COMPRESSION)
        != Z_OK)
        return std::nullopt;
    packed.truncate(Size(size));
    return PictureNotes::chunk("iCCP", QByteArray("ICC profile\0\0", 13) + packed);
}

// True when an ancillary chunk is one drawing needs and has the length its type and the picture's
// colour type give it: transparency and the colour chunks. Every other chunk carries notes.
bool ancillaryFits(const Chunk &chunk, const Header &header, const QList<Chunk> &chunks)
{
    const QByteArray &t = chunk.type;
    const Size length = chunk.length;
    const int type = header.colourType;
    if (t == "tRNS") {
        if (type == 3) {
            const auto palette =
                std::find_if(chunks.cbegin(), chunks.cend(), [](const Chunk &c) { return c.type == "PLTE"; });
            return palette != chunks.cend() && length >= 1 && length <= palette->length / 3;
        }
        return (type == 0 && length == 2) || (type == 2 && length == 6);
    }
    if (t == "sBIT") {
        static const std::map<int, Size> lengths = {{0, 1}, {2, 3}, {3, 3}, {4, 2}, {6, 4}};
        return length == lengths.at(type);
    }
    static const std::map<QByteArray, Size> fixed = {{"gAMA", 4}, {"cHRM", 32}, {"sRGB", 1},
                                                     {"cICP", 4}, {"mDCv", 24}, {"cLLi", 8}};
    const auto known = fixed.find(t);
    return known != fixed.end() && known->second == length;
}

} // namespace

std::optional<QByteArray> forSending(const QByteArray &bytes)
{
    const bool jpeg = bytes.size() >= 2 && at(bytes, 0) == 0xFF && at(bytes, 1) == 0xD8;
    std::optional<QByteArray> clean;
    if (jpeg)
        clean = stripJPEG(bytes);
    else if (bytes.startsWith(QByteArray::fromRawData(png, sizeof png)))
        clean = stripPNG(bytes);
    if (!clean)
        return std::nullopt;
    // Leaving out the notes leaves out the orientation too: a picture that viewers turn is turned
    // for good instead.
    const int turn = orientation(bytes, jpeg);
    return turn == 1 ? clean : upright(*clean, turn, jpeg);
}

std::optional<QByteArray> stripJPEG(const QByteArray &b)
{
    const Size n = b.size();
    QByteArray out;
    out.reserve(n);
    QByteArray profile = profileSegments(b);
    Size p = 0;
    for (;;) {
        if (p + 1 >= n || at(b, p) != 0xFF)
            return std::nullopt;
        Size q = p + 1;
        while (at(b, q) == 0xFF) {
            if (++q >= n)
                return std::nullopt;
        }
        const quint8 m = at(b, q);
        if (standsAlone(m)) {
            out.append(b.constData() + p, q + 1 - p);
            if (m == 0xD9)
                return out;
            p = q + 1;
            continue;
        }
        if (q + 2 >= n)
            return std::nullopt;
        const Size length = at(b, q + 1) * 256 + at(b, q + 2);
        const Size e = q + 1 + length;
        if (length < 2 || e > n)
            return std::nullopt;
        if (m == 0xDA) {
            const Segment header = kept(b, p, q, e, nullptr);
            if (header.what == Segment::What::damaged)
                return std::nullopt;
            out.append(header.bytes);
            return appendScan(b, e, std::move(out));
        }
        const Segment segment = kept(b, p, q, e, &profile);
        if (segment.what == Segment::What::damaged)
            return std::nullopt;
        out.append(segment.bytes);
        p = e;
    }
}

std::optional<QByteArray> stripPNG(const QByteArray &b)
{
    // Every chunk up to IEND, found before anything is written.
    QList<Chunk> chunks;
    const Size n = b.size();
    for (Size p = sizeof png;;) {
        if (p + 12 > n)
            return std::nullopt;
        const quint64 length = be32(b, p);
        if (length > quint64(n - p - 12))
            return std::nullopt;
        Chunk chunk{b.mid(p + 4, 4), p + 8, Size(length)};
        chunk.whole = crc(b, p + 4, 4 + chunk.length) == be32(b, chunk.data + chunk.length);
        chunks.append(chunk);
        if (chunk.type == "IEND")
            break;
        p += 12 + Size(length);
    }

    const std::optional<Header> header = readHeader(b, chunks.first());
    if (!header)
        return std::nullopt;
    // The picture data ends where its compressed stream ends; what follows it in the data chunks
    // is not picture.
    QByteArray compressed;
    for (const Chunk &chunk : chunks) {
        if (chunk.type == "IDAT")
            compressed.append(b.constData() + chunk.data, chunk.length);
    }
    const std::optional<Size> pictureBytes = streamLength(compressed, header->rawBytes);
    if (!pictureBytes)
        return std::nullopt;

    QByteArray out(png, sizeof png);
    out.reserve(n);
    Size pictureLeft = *pictureBytes;
    bool profileSeen = false;
    const auto copy = [&](const Chunk &chunk) { out.append(b.constData() + chunk.data - 8, chunk.length + 12); };
    for (const Chunk &chunk : chunks) {
        // A chunk whose check sum is wrong is damaged: a decoder stops at a critical one and passes
        // over any other.
        const bool critical = (quint8(chunk.type[0]) & 0x20) == 0;
        if (!chunk.whole) {
            if (critical)
                return std::nullopt;
            continue;
        }
        if (chunk.type == "IHDR") {
            if (&chunk == &chunks.first())
                copy(chunk);
        } else if (chunk.type == "PLTE") {
            const bool fits = chunk.length % 3 == 0 && chunk.length >= 3 && chunk.length <= 768;
            if (!fits && header->colourType == 3)
                return std::nullopt;
            if (fits && header->colourType != 0 && header->colourType != 4)
                copy(chunk);
        } else if (chunk.type == "IDAT") {
            const Size take = std::min(pictureLeft, chunk.length);
            if (take == chunk.length)
                copy(chunk);
            else if (take > 0)
                out += PictureNotes::chunk("IDAT", b.mid(chunk.data, take));
            pictureLeft -= take;
        } else if (chunk.type == "IEND") {
            out += PictureNotes::chunk("IEND", {});
            return out;
        } else if (chunk.type == "iCCP") {
            // One profile at most, with a name that says nothing and without text of its own.
            const std::optional<QByteArray> profile = profileChunk(b, chunk);
            if (profile && !profileSeen)
                out += *profile;
            profileSeen = true;
        } else if (ancillaryFits(chunk, *header, chunks)) {
            copy(chunk);
        }
    }
    return std::nullopt;
}

std::optional<QByteArray> jpegForSending(const QImage &upright)
{
    if (upright.isNull())
        return std::nullopt;
    QImage opaque = upright;
    if (opaque.hasAlphaChannel()) {
        // Premultiplied, each channel over white is the channel and what the alpha leaves uncovered.
        opaque.convertTo(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < opaque.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(opaque.scanLine(y));
            for (int x = 0; x < opaque.width(); ++x) {
                const int uncovered = 255 - qAlpha(line[x]);
                line[x] = qRgb(qRed(line[x]) + uncovered, qGreen(line[x]) + uncovered, qBlue(line[x]) + uncovered);
            }
        }
        opaque.reinterpretAsFormat(QImage::Format_RGB32);
    }
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QImageWriter writer(&out, "jpeg");
    writer.setQuality(95);
    if (!writer.write(opaque))
        return std::nullopt;
    return stripJPEG(out.data());
}

QByteArray chunk(const QByteArray &type, const QByteArray &data)
{
    QByteArray out;
    const auto put = [&out](quint32 value) {
        out.append(char(value >> 24)).append(char((value >> 16) & 0xFF));
        out.append(char((value >> 8) & 0xFF)).append(char(value & 0xFF));
    };
    put(quint32(data.size()));
    out += type + data;
    put(crc(out, 4, out.size() - 4));
    return out;
}

} // namespace OrduneKit::PictureNotes
