#include "photos/MapBoard.h"

#include "look/Symbols.h"
#include "look/Theme.h"
#include "model/Model.h"
#include "OrduneKit/photos/PartMap.h"

#include <QApplication>
#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

using namespace OrduneKit;

namespace {

constexpr int glyphSize = 16;
constexpr double minColumn = 230;
constexpr int gap = 12;

QColor tileColour(PartState::Status status)
{
    switch (status) {
    case PartState::Status::passed: return Theme::pass();
    case PartState::Status::suspect: return Theme::fail();
    case PartState::Status::untested: break;
    }
    return Theme::secondary();
}

Theme::Glyph tileGlyph(PartState::Status status)
{
    switch (status) {
    case PartState::Status::passed: return Theme::Glyph::passed;
    case PartState::Status::suspect: return Theme::Glyph::suspect;
    case PartState::Status::untested: break;
    }
    return Theme::Glyph::untested;
}

QFont nameFont()
{
    QFont f = Theme::font(Theme::TextStyle::callout);
    f.setWeight(QFont::Medium);
    return f;
}

// A card: the group's heading over its tiles, on a rounded panel.
class GroupCard : public QWidget
{
public:
    explicit GroupCard(QWidget *parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(palette().color(QPalette::AlternateBase));
        p.drawRoundedRect(QRectF(rect()), 10, 10);
    }
};

} // namespace

PartTile::PartTile(AppModel *model, const BoardPart &part, const PartState &state, QWidget *parent)
    : QAbstractButton(parent), m_model(model), m_part(part), m_state(state)
{
    setText(part.name);
    setAccessibleName(part.name);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] { m_model->setSelectedPart(m_part.id); });
    connect(m_model, &AppModel::selectedPartChanged, this, qOverload<>(&QWidget::update));
}

void PartTile::setState(const PartState &state)
{
    if (state == m_state)
        return;
    m_state = state;
    update();
}

bool PartTile::pulsing() const
{
    return m_glow && m_pulse && m_pulse->state() == QAbstractAnimation::Running;
}

double PartTile::borderOpacity() const
{
    if (m_state.status != PartState::Status::suspect)
        return 0;
    if (!pulsing())
        return 0.45;
    // Eases up from 0.45 to 1 in 0.9 s and back down in 0.9 s, again and again.
    const double phase = m_pulse->currentValue().toDouble();
    return 0.45 + 0.55 * (1 - std::cos(2 * std::numbers::pi * phase)) / 2;
}

QSize PartTile::sizeHint() const
{
    const int name = QFontMetrics(nameFont()).height();
    const int caption = PartMap::laneCaption(m_part) ? 1 + QFontMetrics(Theme::font(Theme::TextStyle::caption2)).height() : 0;
    return QSize(200, 12 + std::max(glyphSize, name + caption));
}

void PartTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = tileColour(m_state.status);
    const bool suspect = m_state.status == PartState::Status::suspect;
    QColor fill = suspect ? colour : palette().color(QPalette::WindowText);
    fill.setAlphaF(suspect ? 0.18f : 0.04f);

    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(box, 7, 7);

    const bool chosen = m_model->selectedPart() == m_part.id;
    if (chosen || suspect) {
        QColor border = chosen ? Theme::brass() : colour;
        if (!chosen)
            border.setAlphaF(float(borderOpacity()));
        p.setPen(QPen(border, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box, 7, 7);
    }
    if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        p.drawRoundedRect(box.adjusted(2, 2, -2, -2), 6, 6);
    }

    const QRect inner = rect().adjusted(8, 6, -8, -6);
    p.drawPixmap(QPoint(inner.left(), inner.center().y() - glyphSize / 2),
                 Theme::glyph(tileGlyph(m_state.status), colour, glyphSize));
    const int textLeft = inner.left() + glyphSize + 8;
    const QFont font = nameFont();
    const QFontMetrics nameMetrics(font);
    const std::optional<QString> caption = PartMap::laneCaption(m_part);
    const QFont captionFont = Theme::font(Theme::TextStyle::caption2);
    const QFontMetrics captionMetrics(captionFont);
    const int textHeight = nameMetrics.height() + (caption ? 1 + captionMetrics.height() : 0);
    int y = inner.center().y() - textHeight / 2;
    p.setFont(font);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRect(textLeft, y, inner.right() - textLeft, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
               nameMetrics.elidedText(m_part.name, Qt::ElideRight, inner.right() - textLeft));
    if (caption) {
        y += nameMetrics.height() + 1;
        p.setFont(captionFont);
        p.setPen(Theme::secondary());
        p.drawText(QRect(textLeft, y, inner.right() - textLeft, captionMetrics.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, *caption);
    }
}

void PartTile::showEvent(QShowEvent *event)
{
    QAbstractButton::showEvent(event);
    // The pulse starts when the tile comes on screen as a suspect, unless the desktop asks for no
    // animations; a tile that turns suspect while shown pulses from its next showing.
    m_glow = false;
    if (m_state.status != PartState::Status::suspect || !QApplication::isEffectEnabled(Qt::UI_General))
        return;
    if (!m_pulse) {
        m_pulse = new QVariantAnimation(this);
        m_pulse->setStartValue(0.0);
        m_pulse->setEndValue(1.0);
        m_pulse->setDuration(1800);
        m_pulse->setLoopCount(-1);
        connect(m_pulse, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    }
    m_glow = true;
    m_pulse->start();
}

void PartTile::hideEvent(QHideEvent *event)
{
    QAbstractButton::hideEvent(event);
    if (m_pulse)
        m_pulse->stop();
    m_glow = false;
}

MapBoard::MapBoard(AppModel *model, QWidget *parent)
    : QScrollArea(parent), m_model(model), m_grid(new QWidget), m_layout(new QGridLayout(m_grid))
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    m_layout->setSpacing(gap);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    setWidget(m_grid);
}

void MapBoard::setContent(const QList<BoardPart> &parts, const QMap<QString, PartState> &states)
{
    if (parts == m_parts) {
        for (PartTile *tile : tiles())
            tile->setState(states.value(tile->part().id));
        return;
    }
    m_parts = parts;
    qDeleteAll(m_cards);
    m_cards.clear();
    m_cardNames.clear();
    for (const PartMap::Group &group : PartMap::groups(parts)) {
        auto *card = new GroupCard(m_grid);
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(10, 10, 10, 10);
        column->setSpacing(6);
        QLabel *heading = Theme::label(group.name, Theme::TextStyle::headline, card);
        Theme::paint(heading, Theme::secondary());
        column->addWidget(heading);
        for (const BoardPart &part : group.parts)
            column->addWidget(new PartTile(m_model, part, states.value(part.id), card));
        m_cards.append(card);
        m_cardNames.append(group.name);
    }
    m_columns = 0;
    arrange();
}

QStringList MapBoard::cardNames() const
{
    return m_cardNames;
}

QList<PartTile *> MapBoard::tiles() const
{
    return m_grid->findChildren<PartTile *>();
}

PartTile *MapBoard::tile(const QString &partID) const
{
    for (PartTile *tile : tiles()) {
        if (tile->part().id == partID)
            return tile;
    }
    return nullptr;
}

void MapBoard::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    arrange();
}

void MapBoard::arrange()
{
    const int width = viewport()->width();
    const int columns = std::max(1, int(std::floor((width + gap) / (minColumn + gap))));
    if (columns == m_columns)
        return;
    m_columns = columns;
    for (QWidget *card : std::as_const(m_cards))
        m_layout->removeWidget(card);
    for (int c = 0; c < m_layout->columnCount(); ++c) {
        m_layout->setColumnStretch(c, 0);
        m_layout->setColumnMinimumWidth(c, 0);
    }
    for (qsizetype i = 0; i < m_cards.size(); ++i)
        m_layout->addWidget(m_cards.at(i), int(i / columns), int(i % columns), Qt::AlignTop);
    for (int c = 0; c < columns; ++c) {
        m_layout->setColumnStretch(c, 1);
        m_layout->setColumnMinimumWidth(c, int(minColumn));
    }
}
