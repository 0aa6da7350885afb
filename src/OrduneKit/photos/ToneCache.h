#pragma once

#include <QImage>
#include <QObject>
#include <QSizeF>
#include <QString>

#include <optional>

namespace OrduneKit {

// The photo board's companion that keeps the photo on show ready to draw: its upright thumbnail
// (at most `thumbnailSide` pixels a side, decoded once per photo), its full upright size, and one
// toned copy for the last brightness and contrast asked for, so that moving a slider or redrawing
// never decodes the photo again. It holds one photo at a time; asking for another drops both
// pictures. A photo that cannot be read is remembered by its name: asking again for that name gives
// nothing at once, without a new attempt. It emits nothing. Main thread only.
class ToneCache : public QObject
{
    Q_OBJECT

public:
    static constexpr int thumbnailSide = 4096;

    // What to draw: the picture (QImage::Format_RGB32, or Format_ARGB32_Premultiplied for an
    // untoned picture with transparency) and the photo's full upright size in pixels (the size part
    // areas and adjustments are measured against).
    struct Shown
    {
        QImage image;
        QSizeF size;
    };

    explicit ToneCache(QObject *parent = nullptr);

    // The photo at `path`, known as `name`, toned by brightness and contrast (the PhotoAdjust
    // fields): the thumbnail itself for brightness 0 and contrast 1, else the toned copy (made once
    // per brightness and contrast). None when the photo cannot be read. When a toned copy cannot be
    // made the thumbnail is returned untoned.
    std::optional<Shown> image(const QString &path, const QString &name, double brightness, double contrast);

private:
    std::optional<QString> m_name; // the photo held, also when it failed to load
    QImage m_base;                 // its upright thumbnail; null when it failed
    QSizeF m_size;                 // its full upright size in pixels
    QString m_key;                 // "brightness,contrast" of m_toned
    QImage m_toned;
};

} // namespace OrduneKit
