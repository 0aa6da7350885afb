#include "OrduneKit/photos/PhotoFile.h"

#include "OrduneKit/core/PictureFile.h"

#include <QDir>
#include <QFile>
#include <QImageIOHandler>
#include <QImageReader>

#include <libheif/heif.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace OrduneKit::PhotoFile {

namespace {

struct HeifFree
{
    void operator()(heif_context *c) const { heif_context_free(c); }
    void operator()(const heif_image_handle *h) const { heif_image_handle_release(h); }
};

// The size of a HEIF file's primary picture after its rotation boxes, from its header alone.
std::optional<QSize> heifSize(const QString &path)
{
    std::unique_ptr<heif_context, HeifFree> context(heif_context_alloc());
    const QByteArray local = QFile::encodeName(path);
    if (!context || heif_context_read_from_file(context.get(), local.constData(), nullptr).code != heif_error_Ok)
        return std::nullopt;
    heif_image_handle *raw = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &raw).code != heif_error_Ok || !raw)
        return std::nullopt;
    std::unique_ptr<const heif_image_handle, HeifFree> handle(raw);
    const QSize size(heif_image_handle_get_width(handle.get()), heif_image_handle_get_height(handle.get()));
    return size.isEmpty() ? std::nullopt : std::optional<QSize>(size);
}

} // namespace

std::optional<QSize> uprightSize(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray head = file.peek(12);
    if (heif_check_filetype(reinterpret_cast<const uint8_t *>(head.constData()), int(head.size()))
        == heif_filetype_yes_supported)
        return heifSize(path);
    QImageReader reader(&file);
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.isEmpty())
        return std::nullopt;
    if (reader.transformation() & QImageIOHandler::TransformationRotate90)
        return stored.transposed();
    return stored;
}

Result<Picture> load(const QString &path, int side)
{
    Result<QImage> image = PictureFile::load(path, side);
    if (!image)
        return fail(image.error());
    const std::optional<QSize> upright = uprightSize(path);
    if (!upright)
        return fail(QDir::toNativeSeparators(path) + u": the picture's size cannot be read."_s);
    return Picture{image->convertToFormat(QImage::Format_RGBX8888), *upright};
}

} // namespace OrduneKit::PhotoFile
