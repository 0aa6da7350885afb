#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QPointer>
#include <QProxyStyle>

class QFocusFrame;
class QTabBar;

// The platform's own style (and the proxy style a platform theme such as qt6ct may put over it,
// every style of that chain asking this one for its measures), except that with Qt's built-in
// styles the tool bar and menu bar extension arrows are read from the style's images as PNG
// directly, when first drawn. Looking them up the usual way asks every image format plugin whether
// it reads the file, which loads them all (and their libraries) while the window is built.
//
// The control that has the keyboard wears a ring just outside its edge, two points wide, in the
// palette's highlight made to stand at least 3 : 1 against every surface a control stands on. The
// ring comes when the keyboard arrives by Tab, a shortcut or a program (a result brought into view),
// and when it comes back to a window where the keyboard was used; a click with the mouse brings
// none, and a scrolling page, which is no control, wears none.
//
// Tabs hold their 12-point dots in 12 points and keep a little less space beside their titles, so
// that the screens' twelve tabs fit the window's least width without scroll arrows.
class AppStyle : public QProxyStyle
{
public:
    explicit AppStyle(const QString &baseKey);

    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;

    // The width a tab bar's row needs to show every title whole, in the bar's own font, with the
    // least room beside each title this style leaves (no scroll arrows).
    static int leastTabRow(const QTabBar &bar);

    // The width of the ring, in points.
    static constexpr int ringWidth = 2;
    // The colour as the keyboard's ring: darkened on a light palette, lightened on a dark one,
    // until it stands at least 3 : 1 against every surface of the palette (window, base, button,
    // alternate base, and the faint wash of a list's rows).
    static QColor focusSafe(const QColor &colour, const QPalette &palette);
    // The colour as text: laid over the window when it is see-through, then darkened on a light
    // palette or lightened on a dark one until it stands at least 4.5 : 1 against every surface of
    // the palette, as above.
    static QColor readable(const QColor &colour, const QPalette &palette);
    // The faint wash that sets a row of a list apart from the window: the window's text colour at
    // 4 % over the window, opaque.
    static QColor rowWash(const QPalette &palette);
    // The contrast ratio of two colours by their relative luminance, 1 to 21.
    static double contrast(const QColor &a, const QColor &b);

protected:
    bool event(QEvent *event) override;

private:
    int spareBeside(const QTabBar &bar) const;

    QPointer<QFocusFrame> m_ring;
    // The widths of the tab titles, for one font at one resolution.
    mutable QFont m_titleFont;
    mutable int m_titleDpi = 0;
    mutable QHash<QString, int> m_titleWidths;
};
