#include "look/AppStyle.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFocusFrame>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QScrollArea>
#include <QStyleOption>
#include <QTabBar>

#include <algorithm>
#include <cmath>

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
    StylePngEngine(QString stem, QList<int> sizes)
        : m_stem(std::move(stem)),
          m_sizes(std::move(sizes))
    {
    }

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

// The room a tab bar's row leaves beside each title once every title and its icon (with the 4
// points between them) are placed in the width the bar is given, and a point for each tab's edge;
// never less than 2. The row asks this of every tab each time it is laid out, and is laid out for
// each tab added, so each title's width is measured once for the bar's font.
namespace {

// The room a tab takes besides the space beside its title: the title, its icon with the 4 points
// between them, and a point for its edge.
int tabNeeds(const QTabBar &bar, int index, int titleWidth)
{
    return titleWidth + 1 + (bar.tabIcon(index).isNull() ? 0 : bar.iconSize().width() + 4);
}

// The least space beside a title.
constexpr int leastSpare = 2;

} // namespace

int AppStyle::leastTabRow(const QTabBar &bar)
{
    // Two points more for each tab, for the bar's rounding of fractional title widths.
    int row = 0;
    for (int i = 0; i < bar.count(); ++i)
        row += tabNeeds(bar, i, bar.fontMetrics().size(Qt::TextShowMnemonic, bar.tabText(i)).width()) + leastSpare + 2;
    return row;
}

int AppStyle::spareBeside(const QTabBar &bar) const
{
    const QWidget *holder = bar.parentWidget();
    const int width = holder ? holder->width() : bar.width();
    if (bar.count() == 0 || width <= 0)
        return leastSpare;
    const QFont &font = bar.font();
    const int dpi = bar.logicalDpiY();
    if (font != m_titleFont || dpi != m_titleDpi) {
        m_titleFont = font;
        m_titleDpi = dpi;
        m_titleWidths.clear();
    }
    int used = 0;
    for (int i = 0; i < bar.count(); ++i) {
        const QString title = bar.tabText(i);
        auto known = m_titleWidths.constFind(title);
        if (known == m_titleWidths.cend())
            known = m_titleWidths.insert(title, bar.fontMetrics().size(Qt::TextShowMnemonic, title).width());
        used += tabNeeds(bar, i, *known);
    }
    return std::max(leastSpare, (width - used) / int(bar.count()));
}

AppStyle::AppStyle(const QString &baseKey)
    : QProxyStyle(baseKey)
{
    // A platform theme may give a proxy style of its own over the style that draws (qt6ct does).
    // A style asks its proxy for the measures it draws by, and each style of such a chain knows only
    // the proxy just above it: the drawing style would ask the theme's proxy, never this one, and
    // lay out a tab's title with a space beside it other than the one its tab was measured with.
    // Every style under this one is made to ask this one, which passes on what it does not decide
    // itself through the theme's proxy as before. A proxy style makes the style it is given ask it;
    // each is given to this one for a moment, and handed back to its owner.
    auto *theme = qobject_cast<QProxyStyle *>(baseStyle());
    if (!theme)
        return;
    QList<QStyle *> under;
    for (auto *above = theme; above; above = qobject_cast<QProxyStyle *>(above->baseStyle()))
        under << above->baseStyle();
    // While this one does not own the theme's proxy, a new base does not delete it.
    theme->setParent(nullptr);
    for (QStyle *style : std::as_const(under)) {
        QObject *owner = style->parent();
        setBaseStyle(style);
        style->setParent(owner);
    }
    setBaseStyle(theme);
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

double AppStyle::contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

namespace {

// `over` laid over `under` by its opacity.
QColor laidOver(const QColor &over, const QColor &under)
{
    const float a = over.alphaF();
    const auto mix = [a](float top, float bottom) { return top * a + bottom * (1.0f - a); };
    return QColor::fromRgbF(mix(over.redF(), under.redF()), mix(over.greenF(), under.greenF()),
                            mix(over.blueF(), under.blueF()));
}

// The colour darkened on a light palette, lightened on a dark one, until it stands `ratio` : 1
// against every surface of the palette; as far as black or white go.
QColor standingOut(const QColor &colour, const QPalette &palette, double ratio)
{
    const QList<QColor> surfaces{palette.color(QPalette::Window), palette.color(QPalette::Base),
                                 palette.color(QPalette::Button), palette.color(QPalette::AlternateBase),
                                 AppStyle::rowWash(palette)};
    const bool dark = palette.color(QPalette::Window).lightness() < 128;
    QColor safe = laidOver(colour.toRgb(), palette.color(QPalette::Window));
    const auto enough = [&surfaces, ratio](const QColor &c) {
        return std::all_of(surfaces.cbegin(), surfaces.cend(),
                           [&c, ratio](const QColor &s) { return AppStyle::contrast(c, s) >= ratio; });
    };
    // Toward white or black in small steps, keeping as much of the hue as the ratio allows.
    const QColor end = dark ? QColor(Qt::white) : QColor(Qt::black);
    const QColor start = safe;
    for (int step = 1; step <= 40 && !enough(safe); ++step) {
        QColor toward = end;
        toward.setAlphaF(float(step) / 40.0f);
        safe = laidOver(toward, start);
    }
    return safe;
}

} // namespace

QColor AppStyle::rowWash(const QPalette &palette)
{
    QColor wash = palette.color(QPalette::WindowText);
    wash.setAlphaF(0.04f);
    return laidOver(wash, palette.color(QPalette::Window));
}

QColor AppStyle::focusSafe(const QColor &colour, const QPalette &palette)
{
    return standingOut(colour, palette, 3.0);
}

QColor AppStyle::readable(const QColor &colour, const QPalette &palette)
{
    return standingOut(colour, palette, 4.5);
}

void AppStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                           const QWidget *widget) const
{
    // The frame is shaped to the ring; it is filled whole.
    if (element == CE_FocusFrame) {
        painter->fillRect(option->rect, focusSafe(option->palette.color(QPalette::Highlight), option->palette));
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void AppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                             const QWidget *widget) const
{
    // A default button is marked by an edge in the button's text colour rather than in the
    // highlight, which is the ring's colour: only the control with the keyboard wears that.
    if (element == PE_PanelButtonCommand) {
        const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
        if (button && (button->features & QStyleOptionButton::DefaultButton)) {
            QStyleOptionButton plain(*button);
            plain.palette.setColor(QPalette::Highlight, plain.palette.color(QPalette::ButtonText));
            QProxyStyle::drawPrimitive(element, &plain, painter, widget);
            return;
        }
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

int AppStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    // Asked by the ring's frame (or for it, naming nothing); item views ask for their text's margin.
    if (metric == PM_FocusFrameHMargin || metric == PM_FocusFrameVMargin) {
        const QObject *asking = widget ? widget : option ? option->styleObject : nullptr;
        if (!asking || qobject_cast<const QFocusFrame *>(asking))
            return ringWidth;
    }
    // All twelve titles of the screens' tab row fit at the window's least width: the tab dots (12 by
    // 12) take no more room than they fill, and each title has a little less space beside it, less
    // still when a large font leaves the row short of room.
    if (metric == PM_TabBarIconSize)
        return 12;
    if (metric == PM_TabBarTabHSpace) {
        const int space = std::min(QProxyStyle::pixelMetric(metric, option, widget), 12);
        const auto *bar = qobject_cast<const QTabBar *>(widget);
        return bar ? std::min(space, spareBeside(*bar)) : space;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

int AppStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                        QStyleHintReturn *returnData) const
{
    // Above the control's neighbours and outside the boxes round it, so that no edge clips it.
    if (hint == SH_FocusFrame_AboveWidget)
        return 1;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

bool AppStyle::event(QEvent *event)
{
    // The application tells the style of every widget that takes the keyboard.
    if (event->type() == QEvent::FocusIn) {
        QWidget *taker = QApplication::focusWidget();
        // A field inside a spin box or a picker stands for the whole control.
        while (taker && !taker->isWindow() && taker->parentWidget() && taker->parentWidget()->focusProxy() == taker)
            taker = taker->parentWidget();
        bool ringed = false;
        switch (static_cast<QFocusEvent *>(event)->reason()) {
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
        case Qt::OtherFocusReason:
            ringed = true;
            break;
        case Qt::MouseFocusReason:
            break;
        default:
            // Back in a window, or out of a menu: as the keyboard was last used there.
            ringed = taker && taker->window()->testAttribute(Qt::WA_KeyboardFocusChange);
            break;
        }
        // A screen's or the sidebar's scrolling page is no control: it only scrolls.
        if (!taker || taker->isWindow() || qobject_cast<QScrollArea *>(taker) || !ringed) {
            if (m_ring)
                m_ring->setWidget(nullptr);
        } else {
            if (!m_ring)
                m_ring = new QFocusFrame(taker);
            m_ring->setWidget(taker);
            // A frame set on a control outside its page's view stays hidden when the page then
            // scrolls the control in (as Tab does): set it again once the page has scrolled.
            QMetaObject::invokeMethod(
                m_ring,
                [ring = m_ring, control = QPointer<QWidget>(taker)] {
                    if (ring && control && ring->widget() == control && !ring->isVisible()) {
                        ring->setWidget(nullptr);
                        ring->setWidget(control);
                    }
                },
                Qt::QueuedConnection);
        }
    }
    return QProxyStyle::event(event);
}
