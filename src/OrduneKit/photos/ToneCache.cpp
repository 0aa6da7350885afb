#include "OrduneKit/photos/ToneCache.h"

#include "OrduneKit/core/PictureFile.h"
#include "OrduneKit/photos/PhotoAdjust.h"

#include <QtConcurrent/QtConcurrentRun>

using namespace Qt::StringLiterals;

namespace OrduneKit {

namespace {

QString toneKey(double brightness, double contrast)
{
    return QString::number(brightness, 'g', QLocale::FloatingPointShortest) + u','
           + QString::number(contrast, 'g', QLocale::FloatingPointShortest);
}

bool neutral(double brightness, double contrast) { return brightness == 0 && contrast == 1; }

} // namespace

ToneCache::ToneCache(QObject *parent) : QObject(parent) {}

void ToneCache::setPreviewSide(int side)
{
    m_previewSide = qMax(1, side);
}

QImage ToneCache::toned(const QImage &picture, double brightness, double contrast)
{
    // One pass over the red, green and blue; the copy has no alpha.
    QImage out = picture.format() == QImage::Format_RGB32 ? picture.copy() : picture.convertToFormat(QImage::Format_RGB32);
    if (out.isNull())
        return out;
    const std::array<quint8, 256> table = PhotoAdjust::toneTable(brightness, contrast);
    for (int y = 0; y < out.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb pixel = row[x];
            row[x] = qRgb(table[size_t(qRed(pixel))], table[size_t(qGreen(pixel))], table[size_t(qBlue(pixel))]);
        }
    }
    return out;
}

void ToneCache::decode(const QString &path, int side, QImage &into)
{
    auto *watcher = new QFutureWatcher<Result<QImage>>(this);
    const quint64 generation = m_generation;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation, &into] {
        watcher->deleteLater();
        if (generation != m_generation || m_failed)
            return;
        const Result<QImage> picture = watcher->result();
        if (!picture) {
            m_failed = true;
            m_preview = m_base = m_previewToned = m_toned = QImage();
        } else {
            into = picture.value();
            // A photo no larger than the preview is decoded once, as the thumbnail.
            if (m_preview.isNull() && &into == &m_base && qMax(m_size.width(), m_size.height()) <= m_previewSide)
                m_preview = m_base;
            startToning();
        }
        emit changed();
    });
    watcher->setFuture(QtConcurrent::run([path, side] { return PictureFile::load(path, side); }));
}

void ToneCache::startToning()
{
    if (m_toning || m_base.isNull() || neutral(m_brightness, m_contrast) || m_tonedKey == m_key)
        return;
    m_toning = true;
    auto *watcher = new QFutureWatcher<QImage>(this);
    const quint64 generation = m_generation;
    const QString key = m_key;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation, key] {
        watcher->deleteLater();
        if (generation != m_generation)
            return;
        m_toning = false;
        m_toned = watcher->result();
        m_tonedKey = key; // a toning that could not be made is not tried again for this tone
        // The slider may have moved on while this toning ran.
        startToning();
        emit changed();
    });
    watcher->setFuture(QtConcurrent::run(&ToneCache::toned, m_base, m_brightness, m_contrast));
}

std::optional<ToneCache::Shown> ToneCache::image(const QString &path, const QString &name, double brightness,
                                                 double contrast)
{
    if (m_name != name) {
        ++m_generation;
        m_name = name;
        m_failed = false;
        m_size = QSizeF();
        m_preview = m_base = m_previewToned = m_toned = QImage();
        m_previewKey.clear();
        m_tonedKey.clear();
        m_toning = false;
        // The size from the file's header first: it is read at once and refuses a file that is no
        // picture, or too large to open, before any decoding.
        const Result<PictureFile::Header> header = PictureFile::header(path);
        if (!header) {
            m_failed = true;
            return std::nullopt;
        }
        m_size = QSizeF(header->upright);
        if (qMax(m_size.width(), m_size.height()) > m_previewSide)
            decode(path, m_previewSide, m_preview);
        decode(path, thumbnailSide, m_base);
    }
    if (m_failed)
        return std::nullopt;

    m_key = toneKey(brightness, contrast);
    m_brightness = brightness;
    m_contrast = contrast;
    if (neutral(brightness, contrast))
        return Shown{m_base.isNull() ? m_preview : m_base, m_size};
    if (!m_toned.isNull() && m_tonedKey == m_key)
        return Shown{m_toned, m_size};
    startToning();
    // Until the thumbnail is toned, the preview toned at once.
    if (m_preview.isNull())
        return Shown{QImage(), m_size};
    if (m_previewKey != m_key) {
        m_previewToned = toned(m_preview, brightness, contrast);
        m_previewKey = m_key;
    }
    return Shown{m_previewToned.isNull() ? m_preview : m_previewToned, m_size};
}

bool ToneCache::settled() const
{
    if (m_failed)
        return true;
    if (m_base.isNull())
        return false;
    return neutral(m_brightness, m_contrast) || (m_tonedKey == m_key && !m_toning);
}

} // namespace OrduneKit
