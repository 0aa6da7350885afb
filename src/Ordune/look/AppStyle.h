#pragma once

#include <QProxyStyle>

// The platform's own style, except that with Qt's built-in styles the tool bar and menu bar extension
// arrows are read from the style's images as PNG directly, when first drawn. Looking them up the usual
// way asks every image format plugin whether it reads the file, which loads them all (and their
// libraries) while the window is built.
class AppStyle : public QProxyStyle
{
public:
    explicit AppStyle(const QString &baseKey);

    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
};
