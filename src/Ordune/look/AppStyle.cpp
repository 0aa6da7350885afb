#include "look/AppStyle.h"

#include <QGuiApplication>
#include <QImageReader>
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

QIcon fromPngs(const QString &stem, std::initializer_list<int> sizes)
{
    QIcon icon;
    for (const int size : sizes) {
        const QPixmap pixmap = stylePng(stem + QString::number(size));
        if (!pixmap.isNull())
            icon.addPixmap(pixmap);
    }
    return icon;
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
