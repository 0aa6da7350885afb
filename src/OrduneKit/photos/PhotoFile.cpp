#include "OrduneKit/photos/PhotoFile.h"

#include <QColorSpace>
#include <QFile>
#include <QFileInfo>
#include <QImageIOHandler>
#include <QImageReader>

#include <libheif/heif.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

using namespace Qt::StringLiterals;

namespace OrduneKit::PhotoFile {

namespace {

QString fileName(const QString &path) { return QFileInfo(path).fileName(); }

// The size that fits within side × side, keeping the proportions; never larger than the picture.
QSize fitted(QSize size, int side)
{
    if (size.width() <= side && size.height() <= side)
        return size;
    // The long side becomes `side`; the short one is rounded to the nearest pixel.
    const bool wide = size.width() >= size.height();
    const double ratio = double(side) / (wide ? size.width() : size.height());
    const int across = std::max(1, int(std::lround((wide ? size.height() : size.width()) * ratio)));
    return wide ? QSize(side, across) : QSize(across, side);
}

// The picture as red, green, blue and an unused byte a pixel, in sRGB.
QImage normalised(QImage image)
{
    const QColorSpace space = image.colorSpace();
    if (space.isValid() && space != QColorSpace(QColorSpace::SRgb))
        image.convertToColorSpace(QColorSpace(QColorSpace::SRgb));
    image.setColorSpace(QColorSpace());
    return image.convertToFormat(QImage::Format_RGBX8888);
}

// True when the file starts like a HEIF container that libheif reads.
bool isHeif(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(32);
    return heif_check_filetype(reinterpret_cast<const uint8_t *>(head.constData()), int(head.size()))
           == heif_filetype_yes_supported;
}

// libheif's objects, each released by its own function.
struct ContextFree { void operator()(heif_context *c) const { heif_context_free(c); } };
struct HandleFree { void operator()(heif_image_handle *h) const { heif_image_handle_release(h); } };
struct ImageFree { void operator()(heif_image *i) const { heif_image_release(i); } };
struct NclxFree { void operator()(heif_color_profile_nclx *n) const { heif_nclx_color_profile_free(n); } };

struct HeifFile
{
    std::unique_ptr<heif_context, ContextFree> context;
    std::unique_ptr<heif_image_handle, HandleFree> primary;
};

Result<HeifFile> openHeif(const QString &path)
{
    HeifFile heif;
    heif.context.reset(heif_context_alloc());
    const QByteArray encoded = QFile::encodeName(path);
    heif_error error = heif_context_read_from_file(heif.context.get(), encoded.constData(), nullptr);
    if (error.code != heif_error_Ok)
        return fail(fileName(path) + u" could not be read: "_s + QString::fromUtf8(error.message));
    heif_image_handle *handle = nullptr;
    error = heif_context_get_primary_image_handle(heif.context.get(), &handle);
    if (error.code != heif_error_Ok)
        return fail(fileName(path) + u" holds no picture: "_s + QString::fromUtf8(error.message));
    heif.primary.reset(handle);
    return heif;
}

// The colour space a HEIC photo declares: its ICC profile, or the primaries of its colour box.
QColorSpace heifColourSpace(const heif_image_handle *handle)
{
    switch (heif_image_handle_get_color_profile_type(handle)) {
    case heif_color_profile_type_prof:
    case heif_color_profile_type_rICC: {
        QByteArray icc(qsizetype(heif_image_handle_get_raw_color_profile_size(handle)), '\0');
        if (icc.isEmpty()
            || heif_image_handle_get_raw_color_profile(handle, icc.data()).code != heif_error_Ok)
            return {};
        return QColorSpace::fromIccProfile(icc);
    }
    case heif_color_profile_type_nclx: {
        heif_color_profile_nclx *raw = nullptr;
        if (heif_image_handle_get_nclx_color_profile(handle, &raw).code != heif_error_Ok)
            return {};
        std::unique_ptr<heif_color_profile_nclx, NclxFree> nclx(raw);
        // Phones write Display P3 with the sRGB curve; the rest is read as sRGB.
        if (nclx->color_primaries == heif_color_primaries_SMPTE_EG_432_1)
            return QColorSpace(QColorSpace::Primaries::DciP3D65, QColorSpace::TransferFunction::SRgb);
        return {};
    }
    default:
        return {};
    }
}

Result<Picture> loadHeif(const QString &path, int side)
{
    Result<HeifFile> heif = openHeif(path);
    if (!heif)
        return fail(heif.error());
    const heif_image_handle *handle = heif->primary.get();
    // libheif applies the photo's own rotation and mirroring while decoding.
    heif_image *raw = nullptr;
    const heif_error error = heif_decode_image(handle, &raw, heif_colorspace_RGB,
                                               heif_chroma_interleaved_RGB, nullptr);
    if (error.code != heif_error_Ok)
        return fail(fileName(path) + u" could not be decoded: "_s + QString::fromUtf8(error.message));
    std::unique_ptr<heif_image, ImageFree> decoded(raw);
    const int width = heif_image_get_width(raw, heif_channel_interleaved);
    const int height = heif_image_get_height(raw, heif_channel_interleaved);
    int stride = 0;
    const uint8_t *plane = heif_image_get_plane_readonly(raw, heif_channel_interleaved, &stride);
    if (!plane || width <= 0 || height <= 0)
        return fail(fileName(path) + u" could not be decoded."_s);

    QImage image(width, height, QImage::Format_RGB888);
    if (image.isNull())
        return fail(fileName(path) + u" is too large to open."_s);
    const auto rowBytes = size_t(width) * 3;
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), plane + qsizetype(y) * stride, rowBytes);
    image.setColorSpace(heifColourSpace(handle));

    const QSize target = fitted(image.size(), side);
    if (target != image.size())
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return Picture{normalised(std::move(image)), QSize(width, height)};
}

} // namespace

std::optional<QSize> uprightSize(const QString &path)
{
    if (isHeif(path)) {
        Result<HeifFile> heif = openHeif(path);
        if (!heif)
            return std::nullopt;
        // libheif gives the size after the photo's own rotation.
        return QSize(heif_image_handle_get_width(heif->primary.get()),
                     heif_image_handle_get_height(heif->primary.get()));
    }
    QImageReader reader(path);
    const QSize stored = reader.size();
    if (!stored.isValid())
        return std::nullopt;
    if (reader.transformation() & QImageIOHandler::TransformationRotate90)
        return stored.transposed();
    return stored;
}

Result<Picture> load(const QString &path, int side)
{
    if (!QFileInfo::exists(path))
        return fail(fileName(path) + u" is missing."_s);
    if (isHeif(path))
        return loadHeif(path, side);

    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (!stored.isValid())
        return fail(fileName(path) + u" is not a picture Ordune can open."_s);
    // The scaled size is given in the stored orientation; the reader turns the picture afterwards.
    const QSize target = fitted(stored, side);
    if (target != stored)
        reader.setScaledSize(target);
    QImage image = reader.read();
    if (image.isNull())
        return fail(fileName(path) + u" could not be read: "_s + reader.errorString());
    const QSize upright =
        reader.transformation() & QImageIOHandler::TransformationRotate90 ? stored.transposed() : stored;
    return Picture{normalised(std::move(image)), upright};
}

} // namespace OrduneKit::PhotoFile
