/*
 * Looks up POST codes typed by the user, and turns boxes drawn on a photo into a code and lit
 * lights that can be kept as a reading. The canvas turns mouse and key input into rectangles in
 * picture pixels and emits them, while the screen holds the boxes and hands the canvas a list to
 * draw. Handlers change a member first and then call the refresh method of the part that shows it.
 * A picture is decoded through m_loading, and loaded() then drops what was derived from the former
 * one. The grey picture is made at the first read and used again for later reads.
 */
#include "beeps/LightsView.h"

#include "look/Reveal.h"
#include "look/Theme.h"
#include "model/BoardFiles.h"
#include "model/Model.h"
#include "window/Panels.h"

#include "OrduneKit/core/Text.h"
#include "OrduneKit/core/PictureFile.h"
#include "OrduneKit/walk/Readings.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace OrduneKit;
using LightsWords::Line;

namespace {

// The pictures of the formats the program reads (JPEG, PNG, HEIC), and any file.
const QString pictureFiles =
    QStringLiteral("Pictures (*.jpg *.jpeg *.png *.heic *.heif *.JPG *.JPEG *.PNG *.HEIC *.HEIF);;All files (*)");

QLabel *lineLabel(const Line &line, QWidget *parent)
{
    // Body text breaks out to the return after the switch, so that return also serves a style
    // value outside the cases.
    switch (line.style) {
    case Line::Style::headline:
        return Theme::text(line.text, Theme::TextStyle::headline, parent);
    case Line::Style::caption: {
        QLabel *label = Theme::text(line.text, Theme::TextStyle::caption, parent);
        Theme::paint(label, Theme::secondary());
        return label;
    }
    case Line::Style::secondary: {
        QLabel *label = Theme::text(line.text, Theme::TextStyle::body, parent);
        Theme::paint(label, Theme::secondary());
        return label;
    }
    case Line::Style::body:
        break;
    }
    return Theme::text(line.text, Theme::TextStyle::body, parent);
}

void clearLayout(QVBoxLayout *layout)
{
    // takeAt() hands over the item and gives null on an empty layout, which ends the loop.
    // Deleting a layout item does not delete its widget, so the two are disposed of separately.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // deleteLater() waits for the event loop, so the widget is hidden now; otherwise old
            // lines could show among the new ones. Deleting at once would be wrong for a button
            // whose click is still being handled.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

} // namespace

LightsCanvas::LightsCanvas(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"picture"_s);
    setAccessibleName(u"Picture"_s);
    setAccessibleDescription(KeyboardBox::help());
    // Without a focus policy the canvas would get no key events, and boxes could be drawn with the
    // mouse only.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::CrossCursor);
}

void LightsCanvas::setPicture(const QImage &image, const QList<LightsWords::Box> &boxes, const QString &mark)
{
    m_image = image;
    m_boxes = boxes;
    m_mark = mark;
    // The height follows the picture's proportions: 1200 by 900 pixels at a width of 760 gives a
    // scale of 0.633 and a height of 570. A null picture leaves the size alone, as there is
    // nothing to measure and the screen hides the canvas.
    if (!image.isNull())
        setFixedSize(int(LightsWords::canvasWidth), int(std::lround(image.height() * scale())));
    update();
}

double LightsCanvas::scale() const
{
    // A picture narrower than the canvas is enlarged: 380 pixels across gives 2. With no picture
    // the 1.0 avoids a division by zero.
    return m_image.width() > 0 ? LightsWords::canvasWidth / m_image.width() : 1.0;
}

void LightsCanvas::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(0, 0, width(), height()), m_image);
    const double s = scale();
    p.setFont(Theme::font(Theme::TextStyle::caption));
    // Boxes are stored in picture pixels and scaled only here, while the pen and the caption keep
    // their size in points. At scale 2 a box at (30, 50) of 20 by 10 pixels is drawn at (60, 100)
    // as 40 by 20 points, with its caption from 86 to 100 down.
    const auto drawBox = [&](const QRectF &rect, const QString &mark) {
        p.setPen(QPen(Theme::brass(), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(rect.x() * s, rect.y() * s, rect.width() * s, rect.height() * s));
        p.drawText(QRectF(rect.x() * s, rect.y() * s - 14, 400, 14), Qt::AlignLeft | Qt::AlignTop,
                   Lights::markWords(mark));
    };
    for (const LightsWords::Box &box : std::as_const(m_boxes))
        drawBox(box.rect, box.mark);
    // The box being drawn is not in m_boxes yet, so it is drawn last, over the others, and
    // captioned with the mark chosen now.
    if (m_drag)
        drawBox(*m_drag, m_mark);
}

void LightsCanvas::keyPressEvent(QKeyEvent *event)
{
    // m_keys works in canvas points, hence the widget's size here and the conversion through
    // dragRect() below. With no picture it is not asked at all, and the key goes the way of an
    // ignored one.
    const KeyboardBox::Outcome outcome =
        m_image.isNull() ? KeyboardBox::Outcome::ignored : m_keys.key(*event, QSizeF(size()));
    switch (outcome) {
    case KeyboardBox::Outcome::ignored:
        // The base class leaves the key unaccepted, so it travels on to the parent widgets, for
        // instance to scroll the screen.
        QWidget::keyPressEvent(event);
        return;
    case KeyboardBox::Outcome::changed:
        // The box is dereferenced unchecked here and under kept, which relies on m_keys holding
        // one whenever it reports either outcome.
        m_drag = LightsWords::dragRect(m_keys.box()->topLeft(), m_keys.box()->bottomRight(), scale());
        break;
    case KeyboardBox::Outcome::kept: {
        // The rectangle is taken before drop() gives up the box it comes from. m_drag is emptied
        // before the signal because the connected slot adds the box and redraws, and the same box
        // would otherwise stand both in the list and as a drag.
        const QRectF kept = LightsWords::dragRect(m_keys.box()->topLeft(), m_keys.box()->bottomRight(), scale());
        m_keys.drop();
        m_drag.reset();
        update();
        emit dragged(kept);
        return;
    }
    case KeyboardBox::Outcome::dropped:
        m_drag.reset();
        break;
    }
    update();
}

// A press only notes where it began. m_drag stays empty until the pointer has moved far enough, so
// a plain click emits nothing on release.
void LightsCanvas::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_start = event->position();
    m_drag.reset();
}

void LightsCanvas::mouseMoveEvent(QMouseEvent *event)
{
    // A move event reports no single button of its own, so the held buttons are tested instead.
    // The start must also be set, which means the press fell on the canvas.
    if (!m_start || !(event->buttons() & Qt::LeftButton))
        return;
    const QPointF moved = event->position() - *m_start;
    // The drag starts after a movement of 2 points.
    if (!m_drag && std::hypot(moved.x(), moved.y()) < 2)
        return;
    m_drag = LightsWords::dragRect(*m_start, event->position(), scale());
    update();
}

void LightsCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Copied first, because the members are emptied before the signal goes out and the slot then
    // finds the canvas with no drag under way.
    const std::optional<QRectF> drag = m_drag;
    m_start.reset();
    m_drag.reset();
    update();
    if (drag)
        emit dragged(*drag);
}

LightsView::LightsView(AppModel &model, Panels &panels, QWidget *parent)
    : QScrollArea(parent),
      m_model(model),
      m_panels(panels)
{
    QVBoxLayout *column = Theme::screenColumn(this, 900, 12);
    QWidget *content = column->parentWidget();

    m_title = Theme::screenTitle(QString(), content);
    column->addWidget(m_title);
    QLabel *explanation = Theme::text(LightsWords::explanation, Theme::TextStyle::body, content);
    Theme::paint(explanation, Theme::secondary());
    column->addWidget(explanation);

    // Typing a code.
    auto *codeRow = new QHBoxLayout;
    auto *codeLabel = Theme::label(u"Code"_s, Theme::TextStyle::body, content);
    m_code = new QLineEdit(content);
    m_code->setObjectName(u"code"_s);
    m_code->setAccessibleName(u"Code"_s);
    m_code->setPlaceholderText(u"5A"_s);
    m_code->setFixedWidth(70);
    codeLabel->setBuddy(m_code);
    m_families = new QComboBox(content);
    m_families->setObjectName(u"family"_s);
    m_families->setAccessibleName(u"BIOS family"_s);
    m_families->setMaximumWidth(220);
    QPushButton *lookUp = Theme::button(u"Look Up"_s, content);
    codeRow->addWidget(codeLabel);
    codeRow->addWidget(m_code);
    codeRow->addWidget(Theme::fieldLabel(u"BIOS family"_s, m_families, content));
    codeRow->addWidget(m_families);
    codeRow->addWidget(lookUp);
    codeRow->addStretch(1);
    column->addLayout(codeRow);
    // The matches follow m_looked and not the field, so they stay with the last code submitted
    // while another is being typed. Submitting an empty field hides them.
    const auto submit = [this] {
        m_looked = m_code->text();
        refreshMatches();
    };
    connect(m_code, &QLineEdit::returnPressed, this, submit);
    connect(lookUp, &QPushButton::clicked, this, submit);
    // activated comes only from the user's choice, not from refreshFamilies() clearing and
    // refilling the picker. With currentIndexChanged a refill would overwrite m_family.
    connect(m_families, &QComboBox::activated, this, [this](int index) {
        m_family = m_families->itemData(index).toString();
        refreshMatches();
        refreshResult();
    });

    m_matches = new QWidget(content);
    m_matchLines = new QVBoxLayout(m_matches);
    m_matchLines->setContentsMargins(0, 0, 0, 0);
    m_matchLines->setSpacing(4);
    column->addWidget(m_matches);

    // The picture.
    auto *pictureRow = new QHBoxLayout;
    QPushButton *openButton = Theme::button(u"Open a Picture…"_s, content);
    auto *markLabel = Theme::label(u"Mark"_s, Theme::TextStyle::body, content);
    m_marks = new QComboBox(content);
    m_marks->setObjectName(u"mark"_s);
    m_marks->setAccessibleName(u"Mark"_s);
    m_marks->setMaximumWidth(180);
    for (const Lights::Mark &mark : Lights::marks())
        m_marks->addItem(mark.words, mark.id);
    markLabel->setBuddy(m_marks);
    QPushButton *readButton = Theme::button(u"Read"_s, content);
    readButton->setDefault(true);
    QPushButton *clearButton = Theme::button(u"Clear the Boxes"_s, content);
    pictureRow->addWidget(openButton);
    pictureRow->addWidget(markLabel);
    pictureRow->addWidget(m_marks);
    pictureRow->addWidget(readButton);
    pictureRow->addWidget(clearButton);
    pictureRow->addStretch(1);
    column->addLayout(pictureRow);
    connect(openButton, &QPushButton::clicked, this, &LightsView::open);
    connect(readButton, &QPushButton::clicked, this, &LightsView::read);
    connect(clearButton, &QPushButton::clicked, this, &LightsView::clearBoxes);
    // A new mark applies to boxes drawn from now on; those already in the list carry their own.
    // The refresh passes the mark to the canvas for the caption of the next drag.
    connect(m_marks, &QComboBox::activated, this, [this](int index) {
        m_mark = m_marks->itemData(index).toString();
        refreshPicture();
    });

    m_canvas = new LightsCanvas(content);
    column->addWidget(m_canvas, 0, Qt::AlignLeft);
    // The box takes the mark chosen at the moment the drag ends. A result already on show stays
    // until the next read, since only the picture is refreshed.
    connect(m_canvas, &LightsCanvas::dragged, this, [this](const QRectF &rect) {
        m_boxes = LightsWords::addBox(m_boxes, rect, m_mark);
        refreshPicture();
    });

    m_resultBox = new QWidget(content);
    m_resultLines = new QVBoxLayout(m_resultBox);
    m_resultLines->setContentsMargins(0, 0, 0, 0);
    m_resultLines->setSpacing(6);
    column->addWidget(m_resultBox);

    QLabel *amibios = Theme::text(Lights::amibios8, Theme::TextStyle::caption, content);
    Theme::paint(amibios, Theme::secondary());
    column->addWidget(amibios);
    column->addStretch(1);

    // Only the title depends on the current board; the matches and the result come from the tables
    // and the picture.
    connect(&m_model, &AppModel::boardIDChanged, this, &LightsView::refreshTitle);
    connect(&m_model, &AppModel::libraryChanged, this, [this] {
        refreshTitle();
        refreshFamilies();
        refreshMatches();
        refreshResult();
    });

    // At this point nothing has been looked up, opened or read, so the matches, the canvas and the
    // result box all start out hidden.
    refreshTitle();
    refreshFamilies();
    refreshMatches();
    refreshPicture();
    refreshResult();
}

QList<PostFamily> LightsView::families()
{
    return Lights::families();
}

std::optional<LightPicture> LightsView::brightness(const QImage &image)
{
    return Lights::brightness(image);
}

void LightsView::showEvent(QShowEvent *event)
{
    // The tables are read afresh whenever the screen comes back, so an edited file shows in the
    // picker, the codes looked up and the reading alike.
    refreshFamilies();
    refreshMatches();
    // The result is only put into words again from m_result; the picture itself is not read a
    // second time.
    refreshResult();
    QScrollArea::showEvent(event);
}

void LightsView::open()
{
    if (const std::optional<QString> path = m_panels.openFile(u"Open a Picture"_s, pictureFiles))
        load(*path);
}

void LightsView::load(const QString &path)
{
    // The first function runs off the window's thread, so it captures the path by value and
    // touches no member. The second takes the outcome into the screen; an empty one changes
    // nothing.
    m_loading.start(
        [path](const Background::Job &) -> std::optional<Result<QImage>> {
            return PictureFile::load(path, LightsWords::pictureSide);
        },
        [this](std::optional<Result<QImage>> thumbnail) {
            if (thumbnail)
                loaded(std::move(*thumbnail));
        });
}

bool LightsView::loading() const
{
    return m_loading.busy();
}

void LightsView::loaded(Result<QImage> thumbnail)
{
    // A failure returns before any member changes, so the former picture, boxes and result stay
    // usable.
    if (!thumbnail) {
        m_model.setNotice(PictureFile::notice(thumbnail.error(), LightsWords::wouldNotOpen));
        return;
    }
    m_image = std::move(thumbnail.value());
    // The grey picture and the boxes belong to the pixels of the former picture. Left in place,
    // read() would measure the old photo or look in the wrong spots of the new one.
    m_picture.reset();
    m_boxes.clear();
    m_result.reset();
    refreshPicture();
    refreshResult();
}

void LightsView::read()
{
    if (m_image.isNull() || m_boxes.isEmpty()) {
        m_model.setNotice(LightsWords::nothingToRead);
        return;
    }
    // The grey picture depends on the image alone, so reading again after adding boxes uses the
    // same one. If it cannot be made, m_picture stays empty, the next read tries again and an
    // earlier result stays on show.
    if (!m_picture) {
        m_picture = brightness(m_image);
        if (!m_picture) {
            m_model.setNotice(LightsWords::wouldNotOpen);
            return;
        }
    }
    m_result = LightsWords::read(*m_picture, m_boxes);
    refreshResult();
    // refreshResult() has just built a new button and set m_keep to it, so the reveal has to come
    // after it.
    if (m_keep)
        reveal(this, m_keep);
}

void LightsView::keep(const QString &code, const QStringList &lit)
{
    // The reading is made and checked before anything is written; an error here ends in a notice
    // with the readings file untouched.
    const auto made = Readings::make(LightsWords::keepReading(code, lit, Text::today()));
    if (!made) {
        m_model.setNotice(made.error());
        return;
    }
    const auto saved = m_model.files().appendReading(m_model.boardID(), made.value());
    if (!saved) {
        m_model.setNotice(u"Not kept: "_s + saved.error());
        return;
    }
    // A readings file that would not load was moved aside first; say where it went.
    m_model.setNotice(saved.value().isEmpty() ? LightsWords::kept : LightsWords::kept + u' ' + saved.value());
}

void LightsView::clearBoxes()
{
    // m_image and m_picture stay, so new boxes can be read without decoding the file or making the
    // grey picture again.
    m_boxes.clear();
    m_result.reset();
    refreshPicture();
    refreshResult();
}

void LightsView::refreshTitle()
{
    QString name;
    if (const auto &library = m_model.library()) {
        if (const std::optional<BoardProfile> board = library->board(m_model.boardID()))
            name = board->name();
    }
    m_title->setText(u"Lights · "_s + name);
}

void LightsView::refreshFamilies()
{
    m_families->clear();
    m_families->addItem(u"Any BIOS"_s, u"all"_s);
    for (const PostFamily &family : families())
        m_families->addItem(family.title, family.id);
    // Clearing the picker loses its choice, so it is found again by id; an index could point to
    // another family after the tables were edited.
    m_families->setCurrentIndex(m_families->findData(m_family));
}

std::optional<QString> LightsView::only() const
{
    // "all" is the item data of the first picker entry, and no value means that the lookup is not
    // limited to one family.
    return m_family == u"all"_s ? std::nullopt : std::optional<QString>(m_family);
}

void LightsView::fillLines(QVBoxLayout *column, const QList<Line> &lines)
{
    for (const Line &line : lines)
        column->addWidget(lineLabel(line, column->parentWidget()));
}

void LightsView::refreshMatches()
{
    // Clearing comes before the early return, so lines of an earlier code do not linger in the
    // hidden widget.
    clearLayout(m_matchLines);
    m_matches->setVisible(!m_looked.isEmpty());
    if (m_looked.isEmpty())
        return;
    const auto &library = m_model.library();
    fillLines(m_matchLines, LightsWords::found(m_looked, families(), only(),
                                               library ? std::optional(library->sources) : std::nullopt));
}

void LightsView::refreshPicture()
{
    m_canvas->setVisible(!m_image.isNull());
    // Passing the whole state each time is cheap, as QImage and QList share their data until one
    // side changes it.
    m_canvas->setPicture(m_image, m_boxes, m_mark);
}

void LightsView::refreshResult()
{
    // The old button goes with the old lines. m_keep is a QPointer, so it turns null once that
    // button is deleted and cannot dangle when there is no new result.
    clearLayout(m_resultLines);
    m_resultBox->setVisible(m_result.has_value());
    if (!m_result)
        return;
    const auto &library = m_model.library();
    const QList<Line> lines = LightsWords::resultLines(*m_result, families(), only(),
                                                       library ? std::optional(library->sources) : std::nullopt);
    fillLines(m_resultLines, lines);
    QPushButton *keepButton = Theme::button(u"Keep as a Reading"_s, m_resultBox);
    keepButton->setAccessibleName(u"Keep as a Reading (Lights and display)"_s);
    // The button the keyboard lands on after a read tells what was read.
    QStringList said;
    for (const Line &line : lines)
        said << line.text;
    keepButton->setAccessibleDescription(said.join(u'\n'));
    m_keep = keepButton;
    // The button holds its own copy, so a click keeps what these lines show whatever m_result
    // holds by then.
    const LightsWords::Result shown = *m_result;
    connect(keepButton, &QPushButton::clicked, this, [this, shown] { keep(shown.code, shown.lit); });
    m_resultLines->addWidget(keepButton, 0, Qt::AlignLeft);
}
