#include "settings/SettingsView.h"

#include "model/Model.h"
#include "model/Appearance.h"
#include "look/AppStyle.h"
#include "look/Card.h"
#include "settings/MakersCard.h"
#include "settings/SharingCard.h"
#include "settings/SettingsLook.h"
#include "settings/WorkCard.h"
#include "window/Panels.h"

#include "OrduneKit/shell/OrduneStyle.h"
#include "OrduneKit/shell/Release.h"
#include "OrduneKit/shell/WorkReminder.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;
using OrduneKit::OrduneStyle;

// A square of one screen's colour, with rounded corners of radius 5.
class ColourSquare : public QWidget
{
public:
    ColourSquare(int side, QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(side, side);
    }

    QString colour() const { return m_hex; }
    void setColour(const QString &hex)
    {
        m_hex = hex;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::colour(m_hex));
        painter.drawRoundedRect(QRectF(rect()), 5, 5);
    }

private:
    QString m_hex;
};

// Swatches ------------------------------------------------------------------------------------

SwatchButton::SwatchButton(const QString &hex, QWidget *parent)
    : QAbstractButton(parent),
      m_hex(hex)
{
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    // Checked while it is the chosen colour, which only the settings record says.
    Theme::oneOfSeveral(this);
}

void SwatchButton::setRinged(bool ringed)
{
    setChecked(ringed);
}

void SwatchButton::nextCheckState()
{
    // A press picks the colour; the ring follows the record.
}

QSize SwatchButton::sizeHint() const
{
    // A 20-pixel circle and a 2-pixel ring 3 pixels beyond it.
    return {30, 30};
}

void SwatchButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::colour(m_hex));
    painter.drawEllipse(centre, 10, 10);
    if (isChecked()) {
        QColor ring = palette().color(QPalette::WindowText);
        ring.setAlphaF(0.9f);
        painter.setPen(QPen(ring, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(centre, 12, 12); // the stroke reaches 13 pixels out: 3 beyond the circle
    }
}

Swatches::Swatches(const QString &hex, Pick pick, Panels &panels, QWidget *parent)
    : QWidget(parent),
      m_pick(std::move(pick)),
      m_panels(panels),
      m_well(new QToolButton(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    for (const OrduneStyle::Swatch &swatch : OrduneStyle::swatches()) {
        auto *button = new SwatchButton(swatch.hex, this);
        button->setToolTip(swatch.name);
        button->setAccessibleName(swatch.name);
        connect(button, &QAbstractButton::clicked, this, [this, colour = swatch.hex] { m_pick(colour); });
        m_buttons.append(button);
        row->addWidget(button, 0, Qt::AlignVCenter);
    }

    m_well->setToolTip(u"Any colour"_s);
    m_well->setAccessibleName(u"Any colour"_s);
    m_well->setFixedSize(30, 22);
    connect(m_well, &QToolButton::clicked, this, [this] {
        if (const std::optional<QColor> chosen = m_panels.chooseColour(Theme::colour(m_hex), u"Any colour"_s))
            chooseColour(*chosen);
    });
    row->addWidget(m_well, 0, Qt::AlignVCenter);
    row->addStretch();
    setHex(hex);
}

void Swatches::setHex(const QString &hex)
{
    m_hex = hex;
    const QString upper = hex.toUpper();
    for (SwatchButton *button : std::as_const(m_buttons))
        button->setRinged(button->colour() == upper);
    QPixmap fill(m_well->size() - QSize(10, 10));
    fill.fill(Theme::colour(hex));
    m_well->setIcon(fill);
    m_well->setIconSize(fill.size());
}

QString Swatches::hex(const QColor &colour)
{
    // redF() and its kin give sRGB components of any kind of colour; an extended colour keeps those
    // beyond 0…1, so the text then reads as no colour.
    const auto channel = [](float f) { return int(std::round(double(f) * 255.0)); };
    return QString::asprintf("#%02X%02X%02X", channel(colour.redF()), channel(colour.greenF()),
                             channel(colour.blueF()));
}

void Swatches::chooseColour(const QColor &colour)
{
    m_pick(hex(colour));
}

// The screen ------------------------------------------------------------------------------------

SettingsView::SettingsView(AppModel &model, Appearance &look, Panels &panels, QWidget *parent)
    : QScrollArea(parent),
      m_model(model),
      m_look(look),
      m_panels(panels)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QVBoxLayout *parts = Theme::screenColumn(this, 760, 14);
    QWidget *column = parts->parentWidget();

    parts->addWidget(Theme::text(u"Settings"_s, Theme::TextStyle::title2, column));
    parts->addWidget(playCard());
    parts->addWidget(new WorkCard(m_model, m_look, column));
    parts->addWidget(photosCard());
    parts->addWidget(new SharingCard(m_look, column));
    parts->addWidget(coloursCard());
    parts->addWidget(orderCard());
    if constexpr (OrduneKit::Release::showMakers)
        parts->addWidget(new MakersCard(m_model, m_panels, column));
    parts->addStretch();

    connect(&m_look, &Appearance::styleChanged, this, &SettingsView::refresh);
    refresh();
}

QWidget *SettingsView::playCard()
{
    auto *card = new Card;
    card->add(SettingsLook::headline(u"Play"_s, card));

    auto *playRow = new QWidget(card);
    auto *row = new QHBoxLayout(playRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // Whom the work is for: one of two, heard with the card's heading.
    auto *choices = new QWidget(playRow);
    choices->setAccessibleName(u"Play"_s);
    auto *choiceRow = new QHBoxLayout(choices);
    choiceRow->setContentsMargins(0, 0, 0, 0);
    choiceRow->setSpacing(10);
    m_myself = new QRadioButton(u"Myself"_s, choices);
    m_myself->setObjectName(u"play:myself"_s);
    m_others = new QRadioButton(u"Others"_s, choices);
    m_others->setObjectName(u"play"_s);
    auto *whom = new QButtonGroup(playRow);
    whom->addButton(m_myself);
    whom->addButton(m_others);
    m_playCaption = SettingsLook::caption(QString(), playRow);
    choiceRow->addWidget(m_myself);
    choiceRow->addWidget(m_others);
    row->addWidget(choices, 0, Qt::AlignTop);
    row->addWidget(m_playCaption, 1);
    connect(m_others, &QRadioButton::toggled, this,
            [this](bool on) { m_look.setPlay(on ? OrduneStyle::Play::others : OrduneStyle::Play::myself); });
    card->add(playRow);

    m_autosave = new QCheckBox(u"Autosave"_s, card);
    m_autosave->setObjectName(u"autosave"_s);
    connect(m_autosave, &QCheckBox::toggled, this, [this](bool on) {
        m_look.setAutosave(on);
        if (on)
            m_model.autosaveNow(); // writes waiting work to the chosen work folder at once
    });
    card->add(m_autosave);
    card->add(SettingsLook::caption(OrduneKit::WorkReminder::autosaveNote, card));
    return card;
}

QWidget *SettingsView::photosCard()
{
    auto *card = new Card;
    card->add(SettingsLook::headline(u"Photos"_s, card));

    m_keepPhotos = new QCheckBox(u"Keep photos with the board's log"_s, card);
    m_keepPhotos->setObjectName(u"keepPhotos"_s);
    connect(m_keepPhotos, &QCheckBox::toggled, &m_look, &Appearance::setKeepPhotos);
    card->add(m_keepPhotos);

    auto *pickerRow = new QWidget(card);
    auto *row = new QHBoxLayout(pickerRow);
    row->setContentsMargins(0, 0, 0, 0);
    m_sharePhotos = new QComboBox(pickerRow);
    m_sharePhotos->setObjectName(u"sharePhotos"_s);
    m_sharePhotos->addItem(u"Ask each time"_s, u"ask"_s);
    m_sharePhotos->addItem(u"Never"_s, u"never"_s);
    m_sharePhotos->setMaximumWidth(420);
    connect(m_sharePhotos, &QComboBox::currentIndexChanged, this,
            [this] { m_look.setSharePhotos(m_sharePhotos->currentData().toString()); });
    auto *shareLabel = new QLabel(u"Share photos with the library"_s, pickerRow);
    shareLabel->setBuddy(m_sharePhotos);
    m_sharePhotos->setAccessibleName(shareLabel->text());
    row->addWidget(shareLabel);
    row->addWidget(m_sharePhotos);
    row->addStretch();
    card->add(pickerRow);

    card->add(SettingsLook::caption(
        u"Off: Ordune keeps the readings and deletes the pictures when a capture is finished. The "
        u"shared database is not connected in this version, so nothing is sent yet."_s,
        card));
    return card;
}

QWidget *SettingsView::coloursCard()
{
    auto *card = new Card;

    auto *header = new QWidget(card);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->addWidget(SettingsLook::headline(u"Icon colours"_s, header));
    headerRow->addStretch();
    auto *modes = new QButtonGroup(header);
    // The modes are heard with the card's heading.
    auto *picker = new QWidget(header);
    picker->setAccessibleName(u"Icon colours"_s);
    auto *segments = new QHBoxLayout(picker);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    for (const OrduneStyle::Mode mode : OrduneStyle::allModes()) {
        auto *segment = Theme::button(OrduneStyle::title(mode), picker);
        segment->setObjectName(u"mode:"_s + OrduneStyle::rawValue(mode));
        Theme::oneOfSeveral(segment);
        modes->addButton(segment);
        connect(segment, &QPushButton::clicked, this, [this, mode] { m_look.setMode(mode); });
        m_modes.append(segment);
        segments->addWidget(segment);
    }
    headerRow->addWidget(picker);
    card->add(header);

    // The rows keep the standard order, whatever order the tabs are in.
    auto *rows = new QWidget(card);
    auto *rowsColumn = new QVBoxLayout(rows);
    rowsColumn->setContentsMargins(0, 0, 0, 0);
    rowsColumn->setSpacing(6);
    for (const OrduneStyle::Screen &screen : OrduneStyle::screens()) {
        auto *line = new QHBoxLayout;
        line->setSpacing(8);
        QLabel *title = SettingsLook::caption(screen.title, rows);
        title->setFixedWidth(90);
        title->setObjectName(u"colourTitle:%1"_s.arg(m_colourSquares.size()));
        auto *square = new ColourSquare(22, rows);
        auto *swatches = new Swatches(
            QString(), [this, id = screen.id](const QString &hex) { m_look.setSection(id, hex); }, m_panels, rows);
        swatches->setObjectName(u"section:"_s + screen.id);
        // Each row's colours are heard with the screen's title beside them.
        swatches->setAccessibleName(screen.title);
        line->addWidget(title);
        line->addWidget(square);
        line->addSpacing(12);
        line->addWidget(swatches, 1);
        line->addStretch();
        m_colourSquares.append(square);
        m_sectionSwatches.append(swatches);
        rowsColumn->addLayout(line);
    }
    card->add(rows);

    m_singleSwatches = new Swatches(
        QString(), [this](const QString &hex) { m_look.setSingle(hex); }, m_panels, card);
    m_singleSwatches->setObjectName(u"single"_s);
    // The one colour of every screen is heard with the card's heading too.
    m_singleSwatches->setAccessibleName(u"Icon colours"_s);
    card->add(m_singleSwatches);
    m_rainbowCaption = SettingsLook::caption(u"Every screen its own colour, evenly round the colour wheel."_s, card);
    card->add(m_rainbowCaption);
    card->add(SettingsLook::caption(
        u"Passed stays green. Failed stays red. Skipped stays grey. A colour choice cannot turn a "
        u"fault into a pass."_s,
        card));

    auto *buttons = new QWidget(card);
    auto *buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    m_matchedSet = SettingsLook::smallButton(u"Back to the Matched Set"_s, buttons);
    m_brass = SettingsLook::smallButton(u"Back to Brass"_s, buttons);
    m_matchedSet->setObjectName(u"matchedSet"_s);
    m_brass->setObjectName(u"brass"_s);
    connect(m_matchedSet, &QPushButton::clicked, &m_look, &Appearance::clearSections);
    connect(m_brass, &QPushButton::clicked, &m_look, &Appearance::reset);
    buttonRow->addWidget(m_matchedSet);
    buttonRow->addWidget(m_brass);
    buttonRow->addStretch();
    card->add(buttons);
    return card;
}

QWidget *SettingsView::orderCard()
{
    auto *card = new Card;

    auto *header = new QWidget(card);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->addWidget(SettingsLook::headline(u"Screen order"_s, header));
    headerRow->addStretch();
    m_standardOrder = SettingsLook::smallButton(u"Back to the Standard Order"_s, header);
    m_standardOrder->setObjectName(u"standardOrder"_s);
    connect(m_standardOrder, &QPushButton::clicked, &m_look, &Appearance::standardOrder);
    headerRow->addWidget(m_standardOrder);
    card->add(header);
    card->add(SettingsLook::caption(u"The order of the screens, left to right. Settings stays at the end."_s, card));

    auto *rows = new QWidget(card);
    auto *rowsColumn = new QVBoxLayout(rows);
    rowsColumn->setContentsMargins(0, 0, 0, 0);
    rowsColumn->setSpacing(4);
    const qsizetype count = OrduneStyle::screenIDs().size();
    for (qsizetype place = 0; place < count; ++place) {
        auto *frame = new QFrame(rows);
        frame->setObjectName(u"orderRow"_s);
        frame->setAutoFillBackground(false);
        frame->setStyleSheet(
            u"QFrame#orderRow { background: %1; border-radius: 6px; }"_s.arg(AppStyle::rowWash(palette()).name()));
        auto *line = new QHBoxLayout(frame);
        line->setContentsMargins(6, 3, 6, 3);
        QLabel *number = Theme::text(QString::number(place + 1), Theme::TextStyle::caption, frame);
        number->setWordWrap(false);
        Theme::paint(number, Theme::secondary());
        number->setFont(SettingsLook::monospacedCaption()); // digits of equal width
        number->setFixedWidth(16);
        number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        OrderRow row{new ColourSquare(18, frame), new QLabel(frame), Theme::button(u"Up"_s, frame),
                     Theme::button(u"Down"_s, frame)};
        row.title->setObjectName(u"orderTitle:%1"_s.arg(place));
        row.up->setObjectName(u"up:%1"_s.arg(place));
        row.down->setObjectName(u"down:%1"_s.arg(place));
        // The buttons move whatever screen stands at this place when they are pressed.
        connect(row.up, &QPushButton::clicked, this, [this, place] { moveScreen(place, -1); });
        connect(row.down, &QPushButton::clicked, this, [this, place] { moveScreen(place, 1); });
        line->addWidget(number);
        line->addWidget(row.square);
        line->addWidget(row.title);
        line->addStretch();
        line->addWidget(row.up);
        line->addWidget(row.down);
        m_orderRows.append(row);
        rowsColumn->addWidget(frame);
    }
    card->add(rows);
    return card;
}

void SettingsView::moveScreen(qsizetype place, int by)
{
    const bool keyboard = hasFocus() || isAncestorOf(QApplication::focusWidget());
    m_look.move(m_look.style().order.at(place), by);
    // The keyboard stays with the moved screen: on its new row, the same button, or the other one
    // when it has gone as far as it goes.
    const qsizetype now = place + by;
    if (!keyboard || now < 0 || now >= m_orderRows.size())
        return;
    const OrderRow &row = m_orderRows.at(now);
    QPushButton *same = by < 0 ? row.up : row.down;
    QPushButton *other = by < 0 ? row.down : row.up;
    (same->isEnabled() ? same : other)->setFocus(Qt::OtherFocusReason);
}

void SettingsView::refresh()
{
    const OrduneStyle &style = m_look.style();
    {
        const QSignalBlocker a(m_others), b(m_autosave), c(m_keepPhotos), d(m_sharePhotos), e(m_myself);
        m_others->setChecked(style.play == OrduneStyle::Play::others);
        m_myself->setChecked(style.play == OrduneStyle::Play::myself);
        m_autosave->setChecked(style.autosave);
        m_keepPhotos->setChecked(style.keepPhotos);
        m_sharePhotos->setCurrentIndex(std::max(0, m_sharePhotos->findData(style.sharePhotos)));
    }
    m_playCaption->setText(style.play == OrduneStyle::Play::others ? OrduneKit::WorkReminder::playOthers
                                                                   : OrduneKit::WorkReminder::playMyself);

    const QList<OrduneStyle::Mode> &modes = OrduneStyle::allModes();
    for (qsizetype i = 0; i < m_modes.size(); ++i)
        m_modes.at(i)->setChecked(modes.at(i) == style.mode);
    const bool bySection = style.mode == OrduneStyle::Mode::sections;
    const QStringList &ids = OrduneStyle::screenIDs();
    for (qsizetype i = 0; i < ids.size(); ++i) {
        m_colourSquares.at(i)->setColour(style.color(ids.at(i)));
        m_sectionSwatches.at(i)->setHex(style.color(ids.at(i)));
        m_sectionSwatches.at(i)->setVisible(bySection);
    }
    m_singleSwatches->setHex(style.single);
    m_singleSwatches->setVisible(style.mode == OrduneStyle::Mode::single);
    m_rainbowCaption->setVisible(style.mode == OrduneStyle::Mode::rainbow);
    m_matchedSet->setVisible(bySection && !style.sections.isEmpty());
    m_brass->setVisible(m_look.coloursChanged());

    m_standardOrder->setEnabled(style.order != OrduneStyle::standardOrder());
    for (qsizetype place = 0; place < m_orderRows.size() && place < style.order.size(); ++place) {
        const OrderRow &row = m_orderRows.at(place);
        const QString &id = style.order.at(place);
        row.square->setColour(style.color(id));
        row.title->setText(OrduneStyle::title(id));
        // The buttons are named by the screen they move.
        row.up->setAccessibleName(u"Move "_s + row.title->text() + u" up"_s);
        row.down->setAccessibleName(u"Move "_s + row.title->text() + u" down"_s);
        row.up->setEnabled(place > 0);
        row.down->setEnabled(place + 1 < style.order.size());
    }
}
