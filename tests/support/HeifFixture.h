#pragma once

#include <QFile>
#include <QImage>
#include <QString>

#include <libheif/heif.h>

#include <algorithm>

// Writes HEIC fixtures with libheif's own encoder, for tests of the HEIC reading path.
namespace HeifFixture {

// Why HEIC fixtures cannot be made in this run, or empty when they can.
inline QString unavailable()
{
    return heif_have_encoder_for_format(heif_compression_HEVC)
               ? QString()
               : QStringLiteral("libheif has no HEVC encoder here, so no HEIC fixture can be made");
}

// Encodes the picture as HEIC (lossy, quality 92) into the file; false on any libheif error. The
// pixels are stored as given, marked with the orientation a reader turns them by, and with the
// camera's notes when given (Exif bytes from their TIFF header on).
inline bool write(const QImage &picture, const QString &path, heif_orientation orientation = heif_orientation_normal,
                  const QByteArray &exif = {})
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    heif_context *context = heif_context_alloc();
    heif_encoder *encoder = nullptr;
    heif_image *image = nullptr;
    bool ok =
        heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code == heif_error_Ok
        && heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image).code
               == heif_error_Ok
        && heif_image_add_plane(image, heif_channel_interleaved, rgb.width(), rgb.height(), 8).code == heif_error_Ok;
    if (ok) {
        int stride = 0;
        uint8_t *plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        for (int y = 0; y < rgb.height(); ++y)
            std::copy_n(rgb.constScanLine(y), 3 * rgb.width(), plane + qsizetype(y) * stride);
        heif_encoder_set_lossy_quality(encoder, 92);
        heif_encoding_options *options = heif_encoding_options_alloc();
        options->image_orientation = orientation;
        heif_image_handle *handle = nullptr;
        ok = heif_context_encode_image(context, image, encoder, options, &handle).code == heif_error_Ok;
        heif_encoding_options_free(options);
        if (ok && !exif.isEmpty())
            ok = heif_context_add_exif_metadata(context, handle, exif.constData(), int(exif.size())).code
                 == heif_error_Ok;
        if (handle)
            heif_image_handle_release(handle);
        ok = ok && heif_context_write_to_file(context, QFile::encodeName(path).constData()).code == heif_error_Ok;
    }
    if (image)
        heif_image_release(image);
    if (encoder)
        heif_encoder_release(encoder);
    heif_context_free(context);
    return ok;
}

} // namespace HeifFixture
