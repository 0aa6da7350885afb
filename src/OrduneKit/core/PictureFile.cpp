#include "OrduneKit/core/PictureFile.h"

#include "OrduneKit/core/HeifLibrary.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageIOHandler>
#include <QImageReader>

#include <limits>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace OrduneKit::PictureFile {

namespace {

QString named(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

Failure cannot(const QString &path, const QString &why)
{
    return fail(named(path) + u": "_s + why);
}

// The size that fits `size` within a square of `side`, keeping its proportions; never larger.
QSize fitted(QSize size, int side)
{
    if (size.width() <= side && size.height() <= side)
        return size;
    return size.scaled(side, side, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

// The words of every refusal for size; notice() finds them again.
const QString tooLarge = u": it is too large to open"_s;

QString megapixels(qint64 pixels)
{
    return QString::number(double(pixels) / 1e6, 'f', 1);
}

QString sized(QSize size)
{
    return QString::number(size.width()) + u" \u00d7 "_s + QString::number(size.height()) + u" pixels"_s;
}

Failure overPixels(const QString &path, QSize size)
{
    return fail(named(path) + tooLarge + u": "_s + sized(size) + u" ("_s
                + megapixels(qint64(size.width()) * size.height())
                + u" megapixels), and Ordune opens pictures of at most "_s + QString::number(pixelLimit / 1'000'000)
                + u" megapixels."_s);
}

Failure overMemory(const QString &path, QSize size)
{
    return fail(named(path) + tooLarge + u": decoding its "_s + sized(size) + u" would take more than "_s
                + QString::number(memoryLimit() / (1024 * 1024)) + u" MB of memory."_s);
}

Failure overWork(const QString &path, QSize size, qint64 scans)
{
    return fail(named(path) + tooLarge + u": its "_s + sized(size) + u" are stored in "_s + QString::number(scans)
                + u" passes, more than Ordune decodes at that size."_s);
}

// What a JPEG's frame header and scans declare, read by walking its markers.
struct JpegFacts
{
    QSize size;
    qint64 blocks = 0; // 8 × 8 blocks of all components, as the decoder lays them out
    qint64 scans = 0;
};

std::optional<JpegFacts> jpegFacts(const QByteArray &bytes)
{
    const auto byte = [&](qsizetype i) { return quint8(bytes.at(i)); };
    const qsizetype n = bytes.size();
    qsizetype i = 2;
    std::optional<JpegFacts> facts;
    while (i + 4 <= n) {
        if (byte(i) != 0xff) { // stray bytes between segments, skipped as the JPEG library does
            ++i;
            continue;
        }
        const quint8 marker = byte(i + 1);
        if (marker == 0xff || marker == 0x00 || (marker >= 0xd0 && marker <= 0xd8) || marker == 0x01) {
            ++i;
            continue;
        }
        if (marker == 0xd9)
            break;
        const qsizetype length = (qsizetype(byte(i + 2)) << 8) | byte(i + 3);
        const bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (frame && !facts && i + 10 <= n) {
            JpegFacts f;
            const int height = (int(byte(i + 5)) << 8) | byte(i + 6);
            const int width = (int(byte(i + 7)) << 8) | byte(i + 8);
            const int components = byte(i + 9);
            f.size = QSize(width, height);
            int hMax = 1, vMax = 1;
            for (int c = 0; c < components && i + 12 + 3 * c <= n; ++c) {
                hMax = qMax(hMax, byte(i + 11 + 3 * c) >> 4);
                vMax = qMax(vMax, byte(i + 11 + 3 * c) & 15);
            }
            for (int c = 0; c < components && i + 12 + 3 * c <= n; ++c) {
                const int h = qMax(1, byte(i + 11 + 3 * c) >> 4);
                const int v = qMax(1, byte(i + 11 + 3 * c) & 15);
                // Each component's blocks, its rows and columns rounded up to whole MCUs.
                const qint64 across = (qint64(width) * h / hMax + 7) / 8;
                const qint64 down = (qint64(height) * v / vMax + 7) / 8;
                f.blocks += ((across + h - 1) / h * h) * ((down + v - 1) / v * v);
            }
            facts = f;
        }
        if (marker == 0xda) {
            if (!facts)
                return std::nullopt;
            // Entropy-coded data escapes every 0xFF, so each start of scan is a marker of its own.
            facts->scans = bytes.count("\xff\xda");
            return facts;
        }
        i += 2 + length;
    }
    return facts;
}

// Bytes a pixel counts for in the picture Qt's PNG reader makes, from the header's bit depth: eight
// for 16 bits a sample, four otherwise. Qt's allocation limit counts every picture at four bytes a
// pixel at least, whatever it decodes into, so a grey or paletted picture counts as much as a
// colour one.
int pngPixelBytes(quint8 depth)
{
    return depth == 16 ? 8 : 4;
}

// Which of the three formats the bytes start like.
enum class Sniffed { jpeg, png, other };

// What Ordune opens, as every refusal of another format ends.
const QString opensOnly = u"; Ordune opens JPEG, PNG and HEIF pictures."_s;
// The start of the reason of a refusal for the format, after the file's name.
const QString itIs = u": it is "_s;
// What a file is that no table below knows.
const QString unknownKind = u"not a picture Ordune knows"_s;

// What a file of a format Ordune does not open is, by its first bytes (12 are enough): "a GIF
// image"; unknownKind for a file of no format known here.
QString kindOf(const QByteArray &head)
{
    const auto at = [&head](qsizetype from, QByteArrayView bytes) { return head.mid(from, bytes.size()) == bytes; };
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a"))
        return u"a GIF image"_s;
    if (at(0, "RIFF") && at(8, "WEBP"))
        return u"a WebP image"_s;
    if (at(0, QByteArrayView("II*\0", 4)) || at(0, QByteArrayView("MM\0*", 4)) || at(0, QByteArrayView("II+\0", 4))
        || at(0, QByteArrayView("MM\0+", 4)))
        return u"a TIFF image"_s;
    if (head.startsWith("\x8aMNG\r\n\x1a\n"))
        return u"an MNG animation"_s;
    if (head.startsWith("\x8bJNG\r\n\x1a\n"))
        return u"a JNG image"_s;
    // "BM", the file's size, then four reserved bytes that are zero.
    if (head.startsWith("BM") && at(6, QByteArrayView("\0\0\0\0", 4)))
        return u"a BMP image"_s;
    if (at(0, QByteArrayView("\0\0\0\x0cjP  \r\n\x87\n", 12)) || head.startsWith("\xff\x4f\xff\x51"))
        return u"a JPEG 2000 image"_s;
    if (at(0, QByteArrayView("\0\0\0\x0cJXL \r\n\x87\n", 12)) || head.startsWith("\xff\x0a"))
        return u"a JPEG XL image"_s;
    if (at(4, "ftypavif") || at(4, "ftypavis"))
        return u"an AVIF image"_s;
    return unknownKind;
}

Sniffed sniff(const QByteArray &head)
{
    if (head.startsWith("\xff\xd8\xff"))
        return Sniffed::jpeg;
    if (head.startsWith("\x89PNG\r\n\x1a\n"))
        return Sniffed::png;
    return Sniffed::other;
}

// The checked header of a JPEG or PNG picture held in memory.
Result<Header> examine(const QString &path, const QByteArray &bytes, Sniffed kind)
{
    Header header;
    header.format = kind == Sniffed::jpeg ? Header::Format::jpeg : Header::Format::png;
    if (kind == Sniffed::jpeg) {
        const std::optional<JpegFacts> facts = jpegFacts(bytes);
        if (!facts)
            return cannot(path, u"the picture is cut short."_s);
        header.stored = facts->size;
        if (header.stored.isEmpty())
            return cannot(path, u"the picture has no pixels."_s);
        if (qint64(header.stored.width()) * header.stored.height() > pixelLimit)
            return overPixels(path, header.stored);
        // A picture in several scans keeps two bytes of every coefficient until the last scan.
        if (facts->scans > 1) {
            if (facts->blocks * 128 > memoryLimit())
                return overMemory(path, header.stored);
            if (facts->blocks * facts->scans > scanWorkLimit)
                return overWork(path, header.stored, facts->scans);
        }
    } else {
        // The signature, then the IHDR chunk: length, type, width, height, depth, colour type.
        if (bytes.size() < 8 + 8 + 13 || bytes.mid(12, 4) != "IHDR")
            return cannot(path, u"the picture is cut short."_s);
        const auto be32 = [&](qsizetype i) {
            return (quint32(quint8(bytes[i])) << 24) | (quint32(quint8(bytes[i + 1])) << 16)
                   | (quint32(quint8(bytes[i + 2])) << 8) | quint32(quint8(bytes[i + 3]));
        };
        const quint32 width = be32(16);
        const quint32 height = be32(20);
        if (width == 0 || height == 0)
            return cannot(path, u"the picture has no pixels."_s);
        if (width > 0x7fffffffu || height > 0x7fffffffu || qint64(width) * qint64(height) > pixelLimit)
            return overPixels(path, QSize(int(qMin(width, 0x7fffffffu)), int(qMin(height, 0x7fffffffu))));
        header.stored = QSize(int(width), int(height));
        // The PNG reader decodes the whole picture before it is scaled.
        const qint64 pictureBytes = qint64(width) * height * pngPixelBytes(quint8(bytes[24]));
        if (pictureBytes > memoryLimit())
            return overMemory(path, header.stored);
    }
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, kind == Sniffed::jpeg ? "jpeg" : "png");
    reader.setAutoDetectImageFormat(false);
    header.upright =
        reader.transformation() & QImageIOHandler::TransformationRotate90 ? header.stored.transposed() : header.stored;
    return header;
}

// The image in one of the two formats of the contract, in sRGB, without a colour space of its own.
QImage normalised(QImage image)
{
    const QImage::Format format = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (image.format() != format)
        image.convertTo(format);
    const QColorSpace space = image.colorSpace();
    if (space.isValid() && space != QColorSpace(QColorSpace::SRgb))
        image.convertToColorSpace(QColorSpace(QColorSpace::SRgb));
    image.setColorSpace(QColorSpace());
    return image;
}

// Whether a JPEG stream reaches its end marker. libjpeg pads a stream that stops early with grey
// and only warns, so a cut-off photo would otherwise open as half a picture. The segments before
// the first scan are skipped by their lengths (an Exif thumbnail holds an end marker of its own);
// after that, 0xFF 0xD9 cannot occur inside the compressed data, which escapes every 0xFF.
bool jpegComplete(const QByteArray &bytes)
{
    const auto byte = [&](qsizetype i) { return quint8(bytes.at(i)); };
    qsizetype i = 2;
    while (i + 4 <= bytes.size()) {
        if (byte(i) != 0xff)
            return false;
        const quint8 marker = byte(i + 1);
        if (marker == 0xff) { // fill byte
            ++i;
            continue;
        }
        if (marker == 0xd9)
            return true;
        const qsizetype length = (qsizetype(byte(i + 2)) << 8) | byte(i + 3);
        i += 2 + length;
        if (marker == 0xda)
            return i <= bytes.size() && bytes.indexOf("\xff\xd9", i) >= 0;
    }
    return false;
}

// Whether a PNG stream's chunks all lie inside it, up to its end chunk. The PNG reader allocates a
// chunk's declared length before reading it, so a few bytes declaring a huge text chunk would cost
// hundreds of megabytes before the cut was noticed.
bool pngComplete(const QByteArray &bytes)
{
    const qsizetype n = bytes.size();
    qsizetype p = 8;
    while (p + 12 <= n) {
        const auto at = [&bytes](qsizetype i) { return quint64(quint8(bytes[i])); };
        const quint64 length = (at(p) << 24) | (at(p + 1) << 16) | (at(p + 2) << 8) | at(p + 3);
        if (length > quint64(n - p - 12))
            return false;
        if (bytes.mid(p + 4, 4) == "IEND")
            return true;
        p += 12 + qsizetype(length);
    }
    return false;
}

struct HeifFree
{
    const HeifLibrary::Functions *heif;
    void operator()(heif_context *c) const { heif->context_free(c); }
    void operator()(const heif_image_handle *h) const { heif->image_handle_release(h); }
    void operator()(const heif_image *i) const { heif->image_release(i); }
};

// The colour space a HEIF picture declares: its ICC profile, or the primaries of its nclx box
// when they are not sRGB's; invalid when it declares none Qt can use.
QColorSpace heifColorSpace(const HeifLibrary::Functions &heif, const heif_image_handle *handle)
{
    const heif_color_profile_type type = heif.image_handle_get_color_profile_type(handle);
    if (type == heif_color_profile_type_prof || type == heif_color_profile_type_rICC) {
        QByteArray icc(qsizetype(heif.image_handle_get_raw_color_profile_size(handle)), '\0');
        if (!icc.isEmpty() && heif.image_handle_get_raw_color_profile(handle, icc.data()).code == heif_error_Ok)
            return QColorSpace::fromIccProfile(icc);
        return {};
    }
    heif_color_profile_nclx *nclx = nullptr;
    if (heif.image_handle_get_nclx_color_profile(handle, &nclx).code != heif_error_Ok || !nclx)
        return {};
    QColorSpace space;
    // Phones write Display P3 as SMPTE EG 432-1 primaries with the sRGB curve.
    if (nclx->color_primaries == heif_color_primaries_SMPTE_EG_432_1)
        space = QColorSpace(QColorSpace::Primaries::DciP3D65, QColorSpace::TransferFunction::SRgb);
    heif.nclx_color_profile_free(nclx);
    return space;
}

// The size of the primary picture a HEIF file declares, read with libheif's own bound on width
// and height lifted; nothing is decoded. None when the file does not read even so.
std::optional<QSize> heifDeclaredSize(const HeifLibrary::Functions &heif, const QString &path)
{
    const HeifFree free{&heif};
    std::unique_ptr<heif_context, HeifFree> context(heif.context_alloc(), free);
    if (!context)
        return std::nullopt;
    heif.context_set_maximum_image_size_limit(context.get(), std::numeric_limits<int>::max());
    const QByteArray local = QFile::encodeName(path);
    if (heif.context_read_from_file(context.get(), local.constData(), nullptr).code != heif_error_Ok)
        return std::nullopt;
    heif_image_handle *raw = nullptr;
    if (heif.context_get_primary_image_handle(context.get(), &raw).code != heif_error_Ok || !raw)
        return std::nullopt;
    const std::unique_ptr<const heif_image_handle, HeifFree> handle(raw, free);
    return QSize(heif.image_handle_get_width(handle.get()), heif.image_handle_get_height(handle.get()));
}

// A HEIF file read, and its primary picture, whose size (after the picture's own rotation) is
// within the bounds.
struct HeifPicture
{
    std::unique_ptr<heif_context, HeifFree> context;
    std::unique_ptr<const heif_image_handle, HeifFree> handle;
    QSize size;
};

Result<HeifPicture> openHeif(const HeifLibrary::Functions &heif, const QString &path)
{
    const HeifFree free{&heif};
    HeifPicture picture{{heif.context_alloc(), free}, {nullptr, free}, {}};
    if (!picture.context)
        return cannot(path, u"there is not enough memory to open it."_s);
    const QByteArray local = QFile::encodeName(path);
    const heif_error error = heif.context_read_from_file(picture.context.get(), local.constData(), nullptr);
    if (error.code != heif_error_Ok) {
        // libheif refuses, while reading the file, a picture wider or taller than a bound of its
        // own; measured again without that bound, it is refused for its size like any other.
        if (error.subcode == heif_suberror_Security_limit_exceeded) {
            if (const std::optional<QSize> declared = heifDeclaredSize(heif, path); declared && !declared->isEmpty()) {
                if (qint64(declared->width()) * declared->height() > pixelLimit)
                    return overPixels(path, *declared);
                return fail(named(path) + tooLarge + u": its "_s + sized(*declared)
                            + u" are more across or down than the HEIF reader opens."_s);
            }
        }
        return cannot(path, u"the HEIF picture is damaged ("_s + QString::fromUtf8(error.message) + u")."_s);
    }
    heif_image_handle *raw = nullptr;
    if (heif.context_get_primary_image_handle(picture.context.get(), &raw).code != heif_error_Ok || !raw)
        return cannot(path, u"the HEIF file holds no picture."_s);
    picture.handle.reset(raw);
    picture.size = QSize(heif.image_handle_get_width(raw), heif.image_handle_get_height(raw));
    if (picture.size.isEmpty())
        return cannot(path, u"the picture has no pixels."_s);
    if (qint64(picture.size.width()) * picture.size.height() > pixelLimit)
        return overPixels(path, picture.size);
    if (qint64(picture.size.width()) * picture.size.height() * 4 > memoryLimit())
        return overMemory(path, picture.size);
    return picture;
}

// libheif decodes at full size and turns the picture itself (rotation and mirroring boxes), so
// the result is scaled here and never turned again.
Result<QImage> loadHeif(const HeifLibrary::Functions &heif, const QString &path, int side)
{
    const HeifFree free{&heif};
    Result<HeifPicture> opened = openHeif(heif, path);
    if (!opened)
        return fail(opened.error());
    const heif_image_handle *const handle = opened->handle.get();
    const bool alpha = heif.image_handle_has_alpha_channel(handle) != 0;
    heif_image *rawImage = nullptr;
    const heif_error error =
        heif.decode_image(handle, &rawImage, heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, nullptr);
    std::unique_ptr<const heif_image, HeifFree> decoded(rawImage, free);
    if (error.code != heif_error_Ok || !decoded)
        return cannot(path, u"the HEIF picture would not decode ("_s + QString::fromUtf8(error.message) + u")."_s);
    int stride = 0;
    const uint8_t *pixels = heif.image_get_plane_readonly(decoded.get(), heif_channel_interleaved, &stride);
    const int w = heif.image_get_width(decoded.get(), heif_channel_interleaved);
    const int h = heif.image_get_height(decoded.get(), heif_channel_interleaved);
    if (!pixels || w <= 0 || h <= 0)
        return cannot(path, u"the HEIF picture would not decode."_s);

    // A view of libheif's buffer, copied by the scaling or the explicit copy below.
    const QImage view(pixels, w, h, stride, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    const QSize target = fitted(view.size(), side);
    QImage image =
        target == view.size() ? view.copy() : view.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (image.isNull())
        return cannot(path, u"there is not enough memory to open it."_s);
    image.setColorSpace(heifColorSpace(heif, handle));
    return normalised(std::move(image));
}

// The checked header of a HEIF picture: the size of its primary picture after its own rotation.
Result<Header> heifHeader(const HeifLibrary::Functions &heif, const QString &path)
{
    const Result<HeifPicture> opened = openHeif(heif, path);
    if (!opened)
        return fail(opened.error());
    return Header{Header::Format::heif, opened->size, opened->size};
}

// The file opened, and what its first bytes say it is; fails for a file that is no picture.
struct Opened
{
    QByteArray bytes;            // the whole file, for a JPEG or PNG picture
    std::optional<Sniffed> kind; // none for a HEIF picture
};

Result<Opened> open(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return cannot(path, u"there is no such file."_s);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return cannot(path, file.errorString() + u'.');
    const QByteArray head = file.peek(12);
    switch (HeifLibrary::kind(head)) {
    case HeifLibrary::Kind::heif:
        return Opened{{}, std::nullopt};
    case HeifLibrary::Kind::heifWithoutReader:
        return cannot(path, u"it may be a HEIF picture, and the HEIF reader would not open ("_s + HeifLibrary::problem()
                                + u")."_s);
    case HeifLibrary::Kind::other:
        break;
    }
    const Sniffed kind = sniff(head);
    if (kind == Sniffed::other)
        return fail(named(path) + itIs + kindOf(head) + opensOnly);
    return Opened{file.readAll(), kind};
}

} // namespace

qint64 memoryLimit()
{
    return qint64(qMax(0, QImageReader::allocationLimit())) * 1024 * 1024;
}

Result<Header> header(const QString &path)
{
    Result<Opened> opened = open(path);
    if (!opened)
        return fail(opened.error());
    if (!opened->kind)
        return heifHeader(*HeifLibrary::functions(), path);
    return examine(path, opened->bytes, *opened->kind);
}

std::optional<QString> tooLargeReason(const QString &error)
{
    const qsizetype at = error.lastIndexOf(tooLarge);
    if (at < 0)
        return std::nullopt;
    return error.mid(at + 2);
}

std::optional<QString> formatRefusal(const QString &error)
{
    if (!error.endsWith(opensOnly))
        return std::nullopt;
    const qsizetype at = error.lastIndexOf(itIs);
    if (at < 0)
        return std::nullopt;
    const QString kind = error.mid(at + itIs.size(), error.size() - opensOnly.size() - at - itIs.size());
    return (kind == unknownKind ? u"That file is "_s : u"That picture is "_s) + kind + opensOnly;
}

QString notice(const QString &error, const QString &usual)
{
    if (std::optional<QString> refused = formatRefusal(error))
        return *std::move(refused);
    const std::optional<QString> reason = tooLargeReason(error);
    if (!reason || !usual.endsWith(u'.'))
        return usual;
    return usual.chopped(1) + u": "_s + *reason;
}

Result<QImage> load(const QString &path, int longestSide)
{
    Q_ASSERT(longestSide >= 1);
    Result<Opened> opened = open(path);
    if (!opened)
        return fail(opened.error());
    if (!opened->kind)
        return loadHeif(*HeifLibrary::functions(), path, longestSide);

    QByteArray &bytes = opened->bytes;
    const Sniffed kind = *opened->kind;
    if (kind == Sniffed::png && !pngComplete(bytes))
        return cannot(path, u"the picture is cut short."_s);
    if (kind == Sniffed::jpeg && !jpegComplete(bytes))
        return cannot(path, u"the picture is cut short."_s);
    const Result<Header> checked = examine(path, bytes, kind);
    if (!checked)
        return fail(checked.error());

    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // Only the reader of the format the content names, never one guessed by another plugin.
    QImageReader reader(&buffer, kind == Sniffed::jpeg ? "jpeg" : "png");
    reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return cannot(path, u"it is not a picture Ordune can read."_s);
    // The stored size is before the orientation is applied; a square bound does not care.
    const QSize stored = checked->stored;
    const QSize target = fitted(stored, longestSide);
    if (target != stored)
        reader.setScaledSize(target);
    QImage image = reader.read();
    if (image.isNull())
        return cannot(path, reader.errorString() + u'.');
    // A reader that cannot scale while decoding gave more.
    const QSize shown = fitted(image.size(), longestSide);
    if (shown != image.size())
        image = image.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return normalised(std::move(image));
}

} // namespace OrduneKit::PictureFile
