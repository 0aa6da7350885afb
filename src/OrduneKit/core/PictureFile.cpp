#include "OrduneKit/core/PictureFile.h"

#include "OrduneKit/core/HeifLibrary.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <memory>

using namespace Qt::StringLiterals;

namespace OrduneKit::PictureFile {

namespace {

QString named(const QString &path) { return QDir::toNativeSeparators(path); }

Failure cannot(const QString &path, const QString &why) { return fail(named(path) + u": "_s + why); }

// The size that fits `size` within a square of `side`, keeping its proportions; never larger.
QSize fitted(QSize size, int side)
{
    if (size.width() <= side && size.height() <= side)
        return size;
    return size.scaled(side, side, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

bool overLimit(qint64 width, qint64 height)
{
    const int limitMB = QImageReader::allocationLimit();
    return limitMB > 0 && width * height * 4 > qint64(limitMB) * 1024 * 1024;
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

// libheif decodes at full size and turns the picture itself (rotation and mirroring boxes), so
// the result is scaled here and never turned again.
Result<QImage> loadHeif(const HeifLibrary::Functions &heif, const QString &path, int side)
{
    const HeifFree free{&heif};
    const QByteArray local = QFile::encodeName(path);
    std::unique_ptr<heif_context, HeifFree> context(heif.context_alloc(), free);
    if (!context)
        return cannot(path, u"there is not enough memory to open it."_s);
    heif_error error = heif.context_read_from_file(context.get(), local.constData(), nullptr);
    if (error.code != heif_error_Ok)
        return cannot(path, u"the HEIF picture is damaged ("_s + QString::fromUtf8(error.message) + u")."_s);
    heif_image_handle *rawHandle = nullptr;
    error = heif.context_get_primary_image_handle(context.get(), &rawHandle);
    std::unique_ptr<const heif_image_handle, HeifFree> handle(rawHandle, free);
    if (error.code != heif_error_Ok || !handle)
        return cannot(path, u"the HEIF file holds no picture."_s);
    const int width = heif.image_handle_get_width(handle.get());
    const int height = heif.image_handle_get_height(handle.get());
    if (width <= 0 || height <= 0)
        return cannot(path, u"the picture has no pixels."_s);
    if (overLimit(width, height))
        return cannot(path, u"the picture is too large to open."_s);

    const bool alpha = heif.image_handle_has_alpha_channel(handle.get()) != 0;
    heif_image *rawImage = nullptr;
    error = heif.decode_image(handle.get(), &rawImage, heif_colorspace_RGB,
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
    QImage image = target == view.size() ? view.copy()
                                         : view.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (image.isNull())
        return cannot(path, u"there is not enough memory to open it."_s);
    image.setColorSpace(heifColorSpace(heif, handle.get()));
    return normalised(std::move(image));
}

} // namespace

Result<QImage> load(const QString &path, int longestSide)
{
    Q_ASSERT(longestSide >= 1);
    if (!QFileInfo(path).isFile())
        return cannot(path, u"there is no such file."_s);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return cannot(path, file.errorString() + u'.');
    switch (HeifLibrary::kind(file.peek(12))) {
    case HeifLibrary::Kind::heif:
        file.close();
        return loadHeif(*HeifLibrary::functions(), path, longestSide);
    case HeifLibrary::Kind::heifWithoutReader:
        return cannot(path, u"it may be a HEIF picture, and the HEIF reader would not open ("_s
                                + HeifLibrary::problem() + u")."_s);
    case HeifLibrary::Kind::other:
        break;
    }

    QByteArray bytes = file.readAll();
    file.close();
    if (bytes.startsWith("\x89PNG\r\n\x1a\n") && !pngComplete(bytes))
        return cannot(path, u"the picture is cut short."_s);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // The stored size is before the orientation is applied; a square bound does not care.
    const QSize stored = reader.size();
    if (!reader.canRead())
        return cannot(path, u"it is not a picture Ordune can read."_s);
    if (reader.format() == "jpeg" && !jpegComplete(bytes))
        return cannot(path, u"the picture is cut short."_s);
    if (stored.isValid()) {
        if (stored.isEmpty())
            return cannot(path, u"the picture has no pixels."_s);
        const QSize target = fitted(stored, longestSide);
        if (target != stored)
            reader.setScaledSize(target);
    }
    QImage image = reader.read();
    if (image.isNull())
        return cannot(path, reader.errorString() + u'.');
    // A reader that cannot scale while decoding (or did not know the size beforehand) gave more.
    const QSize target = fitted(image.size(), longestSide);
    if (target != image.size())
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return normalised(std::move(image));
}

} // namespace OrduneKit::PictureFile
