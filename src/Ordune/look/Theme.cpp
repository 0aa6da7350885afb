#include "look/Theme.h"

#include "OrduneKit/shell/OrduneStyle.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPolygonF>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace Theme {

const QColor &brass()
{
    static const QColor colour = QColor::fromRgbF(0.85f, 0.6f, 0.17f);
    return colour;
}

const QColor &pass()
{
    static const QColor colour = QColor::fromRgbF(0.36f, 0.8f, 0.62f);
    return colour;
}

const QColor &fail()
{
    static const QColor colour = QColor::fromRgbF(0.93f, 0.3f, 0.22f);
    return colour;
}

QColor secondary()
{
    return QApplication::palette().color(QPalette::PlaceholderText);
}

QString stageName(QChar letter)
{
    if (letter == u'A')
        return u"Stage A · no RAM"_s;
    if (letter == u'B')
        return u"Stage B · RAM"_s;
    if (letter == u'C')
        return u"Stage C · leak damage"_s;
    return u"Stage "_s + letter;
}

QFont font(TextStyle style)
{
    QFont f = QApplication::font();
    const qreal base = f.pointSizeF() > 0 ? f.pointSizeF() : 10.0;
    switch (style) {
    case TextStyle::body:
        break;
    case TextStyle::headline:
        f.setBold(true);
        break;
    case TextStyle::callout:
        f.setPointSizeF(base * 0.94);
        break;
    case TextStyle::caption:
        f.setPointSizeF(base * 0.85);
        break;
    case TextStyle::caption2:
        f.setPointSizeF(base * 0.78);
        break;
    case TextStyle::title2:
        f.setPointSizeF(base * 1.6);
        f.setWeight(QFont::DemiBold);
        break;
    }
    return f;
}

QLabel *label(const QString &words, TextStyle style, QWidget *parent)
{
    auto *shown = new QLabel(parent);
    shown->setTextFormat(Qt::PlainText);
    shown->setText(words);
    shown->setFont(font(style));
    return shown;
}

QLabel *text(const QString &words, TextStyle style, QWidget *parent)
{
    QLabel *shown = label(words, style, parent);
    shown->setWordWrap(true);
    return shown;
}

void paint(QLabel *label, const QColor &colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    label->setPalette(palette);
}

QPixmap resultSymbol(OrduneKit::TestResult result, int size)
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(1, 1, size - 2, size - 2);
    const QPointF c = box.center();
    const qreal r = box.width() / 2;
    QPen mark(Qt::white, std::max(1.5, size / 8.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);

    switch (result) {
    case OrduneKit::TestResult::pass: {
        painter.setPen(Qt::NoPen);
        painter.setBrush(pass());
        painter.drawEllipse(box);
        painter.setPen(mark);
        painter.drawPolyline(QPolygonF{{c.x() - r * 0.45, c.y()},
                                       {c.x() - r * 0.1, c.y() + r * 0.35},
                                       {c.x() + r * 0.45, c.y() - r * 0.35}});
        break;
    }
    case OrduneKit::TestResult::fail: {
        QPolygonF octagon;
        for (int i = 0; i < 8; ++i) {
            const qreal angle = (22.5 + 45.0 * i) * M_PI / 180.0;
            octagon << QPointF(c.x() + r * std::cos(angle), c.y() + r * std::sin(angle));
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(fail());
        painter.drawPolygon(octagon);
        painter.setPen(mark);
        const qreal d = r * 0.35;
        painter.drawLine(QPointF(c.x() - d, c.y() - d), QPointF(c.x() + d, c.y() + d));
        painter.drawLine(QPointF(c.x() - d, c.y() + d), QPointF(c.x() + d, c.y() - d));
        break;
    }
    case OrduneKit::TestResult::skipped: {
        QPen ring(secondary(), std::max(1.2, size / 10.0));
        painter.setPen(ring);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(box.adjusted(0.5, 0.5, -0.5, -0.5));
        ring.setCapStyle(Qt::RoundCap);
        painter.setPen(ring);
        painter.drawLine(QPointF(c.x() - r * 0.45, c.y()), QPointF(c.x() + r * 0.45, c.y()));
        break;
    }
    }
    return pixmap;
}

QPixmap dot(const QColor &colour, int size)
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(0, 0, size, size));
    return pixmap;
}

QWidget *emptyState(const QPixmap &picture, const QString &title, const QString &description, QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *column = new QVBoxLayout(page);
    column->addStretch();
    auto *symbol = new QLabel(page);
    symbol->setPixmap(picture);
    symbol->setAlignment(Qt::AlignHCenter);
    column->addWidget(symbol);
    QLabel *heading = text(title, TextStyle::title2, page);
    heading->setAlignment(Qt::AlignHCenter);
    column->addWidget(heading);
    QLabel *words = text(description, TextStyle::body, page);
    words->setAlignment(Qt::AlignHCenter);
    paint(words, secondary());
    column->addWidget(words);
    column->addStretch();
    return page;
}

LineLimitedLabel::LineLimitedLabel(const QString &text, int lines, QWidget *parent)
    : QLabel(parent)
    , m_full(text)
    , m_lines(lines)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setText(text);
}

void LineLimitedLabel::resizeEvent(QResizeEvent *event)
{
    clamp(contentsRect().width());
    QLabel::resizeEvent(event);
}

void LineLimitedLabel::clamp(int width)
{
    if (width <= 0)
        return;
    // Lay the full text out at this width; when it needs more lines than allowed, keep the lines
    // before the last allowed one whole and fit the rest into that one with an ellipsis.
    QTextLayout layout(m_full, font());
    layout.beginLayout();
    int lastStart = 0;
    bool more = false;
    for (int count = 0;; ++count) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (count == m_lines) {
            more = true;
            break;
        }
        lastStart = line.textStart();
    }
    layout.endLayout();
    QString shown = m_full;
    if (more)
        shown = m_full.left(lastStart)
                + fontMetrics().elidedText(m_full.mid(lastStart).simplified(), Qt::ElideRight, width);
    if (shown != text())
        setText(shown);
}

QColor colour(const QString &hex)
{
    const OrduneKit::OrduneStyle::Channels c = OrduneKit::OrduneStyle::channels(hex);
    return QColor::fromRgbF(float(c.r), float(c.g), float(c.b));
}

QIcon tabDot(const QString &hex)
{
    return QIcon(dot(colour(hex), 12));
}

QPixmap drawnSymbol(Symbol symbol, int size)
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QImage image(QSize(size, size) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    // Drawn a few pixel rows at a time: the raster engine hands a fill of many spans to a pool of
    // threads, and starting that pool costs more than this small picture. The pixels are the same.
    constexpr int band = 4;
    for (int top = 0; top < image.height(); top += band) {
        painter.resetTransform();
        painter.setClipRect(QRect(0, top, image.width(), band));
        painter.scale(ratio, ratio);
        painter.setPen(QPen(secondary(), s / 16, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        switch (symbol) {
        case Symbol::list:
            // A rounded sheet with three bulleted lines.
            painter.drawRoundedRect(QRectF(s * 0.1, s * 0.16, s * 0.8, s * 0.68), s * 0.1, s * 0.1);
            for (int i = 0; i < 3; ++i) {
                const qreal y = s * (0.34 + 0.16 * i);
                painter.drawPoint(QPointF(s * 0.27, y));
                painter.drawLine(QPointF(s * 0.38, y), QPointF(s * 0.74, y));
            }
            break;
        case Symbol::warning:
            // A rounded triangle with an exclamation mark.
            painter.drawPolygon(QPolygonF{{s * 0.5, s * 0.12}, {s * 0.92, s * 0.86}, {s * 0.08, s * 0.86}});
            painter.drawLine(QPointF(s * 0.5, s * 0.38), QPointF(s * 0.5, s * 0.6));
            painter.drawPoint(QPointF(s * 0.5, s * 0.73));
            break;
        case Symbol::gear: {
            // A ring with eight square teeth.
            const QPointF centre(s * 0.5, s * 0.5);
            painter.setPen(QPen(secondary(), s * 0.16, Qt::SolidLine, Qt::FlatCap));
            for (int i = 0; i < 8; ++i) {
                const qreal angle = i * std::numbers::pi / 4;
                const QPointF out(std::cos(angle), std::sin(angle));
                painter.drawLine(centre + out * s * 0.28, centre + out * s * 0.46);
            }
            painter.setPen(QPen(secondary(), s * 0.14));
            painter.drawEllipse(centre, s * 0.24, s * 0.24);
            break;
        }
        }
    }
    painter.end();
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

} // namespace Theme
