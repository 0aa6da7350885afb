#include "OrduneKit/photos/ToneCache.h"

#include "OrduneKit/photos/PhotoAdjust.h"
#include "OrduneKit/core/PictureFile.h"
#include "OrduneKit/photos/PhotoFile.h"

using namespace Qt::StringLiterals;

namespace OrduneKit {

ToneCache::ToneCache(QObject *parent) : QObject(parent) {}

std::optional<ToneCache::Shown> ToneCache::image(const QString &path, const QString &name,
                                                 double brightness, double contrast)
{
    if (m_name != name) {
        m_name = name;
        m_base = QImage();
        m_toned = QImage();
        m_key.clear();
        m_size = QSizeF();
        // The size from the file's header first: a file without one is no photo.
        const std::optional<QSize> upright = PhotoFile::uprightSize(path);
        if (!upright)
            return std::nullopt;
        const Result<QImage> picture = PictureFile::load(path, thumbnailSide);
        if (picture)
            m_base = picture.value();
        m_size = QSizeF(*upright);
    }
    if (m_base.isNull())
        return std::nullopt;

    const QString key = QString::number(brightness, 'g', QLocale::FloatingPointShortest) + u','
                        + QString::number(contrast, 'g', QLocale::FloatingPointShortest);
    if (brightness == 0 && contrast == 1)
        return Shown{m_base, m_size};
    if (key == m_key && !m_toned.isNull())
        return Shown{m_toned, m_size};

    // One pass over the thumbnail's red, green and blue; the copy has no alpha.
    QImage toned = m_base.format() == QImage::Format_RGB32 ? m_base.copy()
                                                           : m_base.convertToFormat(QImage::Format_RGB32);
    if (toned.isNull())
        return Shown{m_base, m_size};
    const std::array<quint8, 256> table = PhotoAdjust::toneTable(brightness, contrast);
    for (int y = 0; y < toned.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(toned.scanLine(y));
        for (int x = 0; x < toned.width(); ++x) {
            const QRgb pixel = row[x];
            row[x] = qRgb(table[size_t(qRed(pixel))], table[size_t(qGreen(pixel))], table[size_t(qBlue(pixel))]);
        }
    }
    m_key = key;
    m_toned = toned;
    return Shown{m_toned, m_size};
}

} // namespace OrduneKit
