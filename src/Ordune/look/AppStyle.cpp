#include "look/AppStyle.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QStyleOption>

using namespace Qt::StringLiterals;

namespace {

// A PNG from the style's images, read by the built-in PNG reader alone.
QPixmap stylePng(const QString &name)
{
    QImageReader reader(u":/qt-project.org/styles/commonstyle/images/"_s + name + u".png"_s, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

// An icon of the style's PNGs in several sizes, read the first time it is drawn or measured: the
// menu bar asks for its extension arrow when it is made, and shows it only when the menus do not fit.
class StylePngEngine : public QIconEngine
{
public:
    StylePngEngine(QString stem, QList<int> sizes) : m_stem(std::move(stem)), m_sizes(std::move(sizes)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }
    QString key() const override { return QStringLiteral("ordune-style-png"); }
    QIconEngine *clone() const override { return new StylePngEngine(*this); }

private:
    const QIcon &icon()
    {
        if (!m_read) {
            m_read = true;
            for (const int size : m_sizes) {
                const QPixmap pixmap = stylePng(m_stem + QString::number(size));
                if (!pixmap.isNull())
                    m_icon.addPixmap(pixmap);
            }
        }
        return m_icon;
    }

    QString m_stem;
    QList<int> m_sizes;
    bool m_read = false;
    QIcon m_icon;
};

QIcon fromPngs(const QString &stem, std::initializer_list<int> sizes)
{
    return QIcon(new StylePngEngine(stem, QList<int>(sizes)));
}

} // namespace

AppStyle::AppStyle(const QString &baseKey)
    : QProxyStyle(baseKey)
{
}

QIcon AppStyle::standardIcon(StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const
{
    // Other styles may draw their own arrows; those of Qt's built-in styles come from these images.
    const QString base = baseStyle()->name().toLower();
    if (base != u"fusion"_s && base != u"windows"_s)
        return QProxyStyle::standardIcon(icon, option, widget);
    const bool rightToLeft = (option ? option->direction : QGuiApplication::layoutDirection()) == Qt::RightToLeft;
    switch (icon) {
    case SP_ToolBarHorizontalExtensionButton:
        return fromPngs(rightToLeft ? u"toolbar-ext-h-rtl-"_s : u"toolbar-ext-h-"_s, {8, 16, 32});
    case SP_ToolBarVerticalExtensionButton:
        return fromPngs(u"toolbar-ext-v-"_s, {5, 10, 20});
    default:
        return QProxyStyle::standardIcon(icon, option, widget);
    }
}
