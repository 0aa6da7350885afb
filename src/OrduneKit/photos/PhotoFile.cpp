#include "OrduneKit/photos/PhotoFile.h"

#include "OrduneKit/core/HeifLibrary.h"
#include "OrduneKit/core/PictureFile.h"

#include <QDir>
#include <QFile>
#include <QImageIOHandler>
#include <QImageReader>

#include <memory>

using namespace Qt::StringLiterals;

namespace OrduneKit::PhotoFile {

namespace {

struct HeifFree
{
    const HeifLibrary::Functions *heif;
    void operator()(heif_context *c) const { heif->context_free(c); }
    void operator()(const heif_image_handle *h) const { heif->image_handle_release(h); }
};

// The size of a HEIF file's primary picture after its rotation boxes, from its header alone.
std::optional<QSize> heifSize(const HeifLibrary::Functions &heif, const QString &path)
{
    const HeifFree free{&heif};
    std::unique_ptr<heif_context, HeifFree> context(heif.context_alloc(), free);
    const QByteArray local = QFile::encodeName(path);
    if (!context || heif.context_read_from_file(context.get(), local.constData(), nullptr).code != heif_error_Ok)
        return std::nullopt;
    heif_image_handle *raw = nullptr;
    if (heif.context_get_primary_image_handle(context.get(), &raw).code != heif_error_Ok || !raw)
        return std::nullopt;
    std::unique_ptr<const heif_image_handle, HeifFree> handle(raw, free);
    const QSize size(heif.image_handle_get_width(handle.get()), heif.image_handle_get_height(handle.get()));
    return size.isEmpty() ? std::nullopt : std::optional<QSize>(size);
}

} // namespace

std::optional<QSize> uprightSize(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    switch (HeifLibrary::kind(file.peek(12))) {
    case HeifLibrary::Kind::heif:
        return heifSize(*HeifLibrary::functions(), path);
    case HeifLibrary::Kind::heifWithoutReader:
        return std::nullopt;
    case HeifLibrary::Kind::other:
        break;
    }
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
