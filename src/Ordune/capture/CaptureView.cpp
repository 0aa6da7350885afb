/*
 * Shows the capture of the board on the bench, its pictures to take and the lines read from them,
 * and turns the user's answers into changes of that capture. The store's signals and a change of
 * board or library run rebuild, which throws the rows away, makes new ones and sets the Tab order
 * again. Because rows do not last, the keyboard is handed on by row name and button words instead
 * of by pointer. Opening a picture and reading its text run as background jobs, and each remembers
 * the board it was started for, so its result reaches that capture even if another board is on
 * show by then.
 */
#include "capture/CaptureView.h"

#include "look/Card.h"
#include "look/Theme.h"
#include "model/Appearance.h"
#include "model/CaptureStore.h"
#include "model/Model.h"
#include "window/Panels.h"

#include "OrduneKit/capture/CaptureReader.h"
#include "OrduneKit/capture/CaptureWords.h"
#include "OrduneKit/capture/CaptureWork.h"
#include "OrduneKit/core/PictureFile.h"
#include "OrduneKit/core/Text.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::StringLiterals;
using namespace OrduneKit;

namespace {

// A button named by its words and, where there are many alike, by what it acts on: "Confirm (Date: 1989)".
QPushButton *button(const QString &text, QWidget *parent, const QString &on = {})
{
    QPushButton *b = Theme::button(text, parent);
    if (!on.isEmpty())
        b->setAccessibleName(text + u" ("_s + on + u')');
    return b;
}

QLabel *secondary(const QString &text, Theme::TextStyle style, QWidget *parent)
{
    QLabel *label = Theme::text(text, style, parent);
    Theme::paint(label, Theme::secondary());
    return label;
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// The picture as a small grey image for its shot's row, at most 120 by 80 pixels.
QImage refusedThumbnail(const CaptureReader::Grey &grey)
{
    // The image uses the bytes in place, one per pixel. The width is also given as the length of a
    // line, because QImage would otherwise expect each line to be padded to four bytes.
    const QImage whole(reinterpret_cast<const uchar *>(grey.grey.constData()), grey.width, grey.height, grey.width,
                       QImage::Format_Grayscale8);
    // The shape is kept, so one side may fall short of the limit: 4000 by 3000 becomes 106 by 80.
    return whole.scaled(QSize(120, 80), Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// The controls under a layout that Tab stops at, in the layout's order: down a column, and along a
// line from its start.
void tabStops(const QLayout *layout, QList<QWidget *> &stops)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (QWidget *control = item->widget()) {
            // A control counts as a stop by its focus policy alone, so a hidden one is listed too
            // and has its place when it is shown.
            if (control->focusPolicy() & Qt::TabFocus)
                stops << control;
            // Widgets are entered as well as layouts, which is how the buttons inside cards and
            // rows are found. Spacers are neither and are passed over.
            if (const QLayout *inside = control->layout())
                tabStops(inside, stops);
        } else if (const QLayout *inner = item->layout()) {
            tabStops(inner, stops);
        }
    }
}

// A reading's answer: it waits for one while its status is new.
bool waits(const Capture::Reading &reading)
{
    return reading.status == u"new"_s;
}

void clear(QVBoxLayout *layout)
{
    // A layout item does not own its widget, so both are deleted, and at once. A widget that must
    // survive has to be moved out of the rows first, as rebuildShots does with the progress row.
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

} // namespace

CaptureView::CaptureView(AppModel &model, Appearance &look, CaptureStore &store, Panels &panels, QWidget *parent)
    : QScrollArea(parent),
      m_model(model),
      m_look(look),
      m_store(store),
      m_panels(panels)
{
    QVBoxLayout *column = Theme::screenColumn(this, 760, 14);
    QWidget *host = column->parentWidget();
    column->addWidget(Theme::screenTitle(u"Capture"_s, host));
    column->addWidget(secondary(CaptureWords::intro, Theme::TextStyle::callout, host));
    column->addWidget(secondary(CaptureWords::readingBy, Theme::TextStyle::caption, host));
    m_keyLine = Theme::text(QString(), Theme::TextStyle::headline, host);
    column->addWidget(m_keyLine);
    m_tag = new QCheckBox(CaptureWords::tagSwitch, host);
    m_tag->setAccessibleName(CaptureWords::tagSwitch);
    column->addWidget(m_tag);

    auto *pictures = new ::Card(host);
    pictures->add(Theme::label(u"Pictures"_s, Theme::TextStyle::headline, pictures));
    // Where the progress row stands when it is not beside the shot being read.
    m_progressHome = new QVBoxLayout;
    m_progressHome->setContentsMargins(0, 0, 0, 0);
    pictures->add(m_progressHome);
    m_shots = new QWidget(pictures);
    m_shotRows = new QVBoxLayout(m_shots);
    m_shotRows->setContentsMargins(0, 0, 0, 0);
    pictures->add(m_shots);
    column->addWidget(pictures);

    auto *readings = new ::Card(host);
    readings->add(Theme::label(u"Readings"_s, Theme::TextStyle::headline, readings));
    auto *entry = new QHBoxLayout;
    m_typed = new QLineEdit(readings);
    m_typed->setPlaceholderText(u"Type what is printed, one line at a time"_s);
    m_typed->setAccessibleName(m_typed->placeholderText());
    QPushButton *addButton = button(u"Add"_s, readings);
    entry->addWidget(Theme::fieldLabel(u"Printed text"_s, m_typed, readings));
    entry->addWidget(m_typed, 1);
    entry->addWidget(addButton);
    readings->add(entry);
    // Made once and moved about by placeProgress, so the bar keeps its value while the rows around
    // it are remade.
    m_progressRow = new QWidget(pictures);
    auto *progressLine = new QHBoxLayout(m_progressRow);
    progressLine->setContentsMargins(0, 0, 0, 0);
    progressLine->addWidget(Theme::label(u"Reading…"_s, Theme::TextStyle::caption, m_progressRow));
    m_progress = new QProgressBar(m_progressRow);
    m_progress->setRange(0, 100);
    m_progress->setAccessibleName(u"Reading…"_s);
    progressLine->addWidget(m_progress, 1);
    QPushButton *cancel = button(u"Cancel"_s, m_progressRow);
    progressLine->addWidget(cancel);
    m_progressRow->hide();
    m_progressHome->addWidget(m_progressRow);
    m_readings = new QWidget(readings);
    m_readingRows = new QVBoxLayout(m_readings);
    m_readingRows->setContentsMargins(0, 0, 0, 0);
    readings->add(m_readings);
    column->addWidget(readings);

    QPushButton *finishButton = button(u"Finish"_s, host);
    column->addWidget(finishButton, 0, Qt::AlignLeading);
    column->addStretch();

    connect(addButton, &QPushButton::clicked, this, &CaptureView::addTyped);
    connect(m_typed, &QLineEdit::returnPressed, this, &CaptureView::addTyped);
    connect(cancel, &QPushButton::clicked, this, [this] {
        // Only this button sets the flag. A stop that comes from finish leaves it unset, so the
        // notice about a cancelled reading does not replace the one finish gave.
        if (m_reading.busy())
            m_cancelledByUser = true;
        cancelReading();
    });
    connect(finishButton, &QPushButton::clicked, this, &CaptureView::finish);
    connect(&m_store, &CaptureStore::captureChanged, this, &CaptureView::rebuild);
    connect(&m_store, &CaptureStore::readingChanged, this, &CaptureView::rebuild);
    connect(&m_model, &AppModel::libraryChanged, this, &CaptureView::rebuild);
    // A reading of the board left behind goes on; its lines go to that board's capture.
    connect(&m_model, &AppModel::boardIDChanged, this, &CaptureView::rebuild);
    rebuild();
}

void CaptureView::showReading(qsizetype position)
{
    // The name is the one rebuildReadings gives each row. If the reading has gone in the meantime
    // there is no such row, and nothing happens.
    QWidget *row =
        m_readings->findChild<QWidget *>(u"reading-"_s + QString::number(position), Qt::FindDirectChildrenOnly);
    if (!row)
        return;
    // A new row has no position until its layout has run, and scrolling to it needs that position.
    widget()->layout()->activate();
    ensureWidgetVisible(row);
    // The line of text takes the keyboard, so it is what a screen reader says first.
    if (QLabel *text = row->findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
        text->setFocus(Qt::OtherFocusReason);
}

// The reading that runs is asked to stop and waited for; none of its lines are added.
CaptureView::~CaptureView()
{
    // The store lives on after this screen, and readingDone will not run any more to turn the flag
    // off.
    if (m_reading.busy())
        m_store.setReading(false);
}

void CaptureView::readingDone(const std::optional<QStringList> &lines)
{
    // Both flags are read and cleared in one step, so they describe this reading only and cannot
    // colour the next.
    const bool stopAsked = std::exchange(m_stopAsked, false);
    const bool byUser = std::exchange(m_cancelledByUser, false);
    std::optional<qsizetype> firstNew;
    if (lines) {
        // The lines go to the capture the store holds for that board now, so edits made while
        // the picture was read are kept.
        CaptureWork &target = m_store.work(m_readingBoard);
        // The count before adding is the position of the first new line: with three readings there
        // already, it is 3. If the count does not grow, there is no new row to go to.
        const qsizetype before = target.readings().size();
        for (const QString &line : *lines)
            target.addReading(line, m_readingShot);
        // One outcome is told, the first that applies: nothing read, lines that came although a
        // stop was asked for, or lines for a board not on show. Only without any of these does the
        // screen go to the new rows.
        if (lines->isEmpty())
            m_model.setNotice(CaptureWords::nothingRead);
        else if (stopAsked)
            m_model.setNotice(CaptureWords::readingEndedFirst);
        else if (m_readingBoard != m_model.boardID())
            m_model.setNotice(CaptureWords::readFor(m_readingBoard));
        else if (target.readings().size() > before)
            firstNew = before;
    } else if (byUser) {
        // Without lines, only a stop by the Cancel button is told.
        m_model.setNotice(CaptureWords::readingCancelled);
    }
    // The flag goes down before the capture is announced, so the rebuild that follows hides the
    // progress row and enables Read It again.
    m_store.setReading(false);
    m_store.captureEdited();
    // The rows just made are shown and laid out once the events queued for them have run.
    if (firstNew)
        QTimer::singleShot(0, this, [this, at = *firstNew] { showReading(at); });
}

QString CaptureView::typed() const
{
    return m_typed->text();
}

bool CaptureView::tagChosen() const
{
    return m_tag->isChecked();
}

CaptureWork &CaptureView::work()
{
    // Looked up anew at each call, so a button acts on the capture of the board that is on the
    // bench at the click.
    return m_store.work(m_model.boardID());
}

void CaptureView::changed()
{
    m_store.captureEdited();
}

void CaptureView::rebuild()
{
    CaptureWork &capture = work();
    // The key is worked out from the readings at each rebuild and kept, and finish passes on this
    // value.
    m_key = Capture::boardKey(capture.readings());
    m_keyLine->setText(CaptureWords::keyLine(m_key));
    // The tag is offered only while the readings give no key.
    m_tag->setVisible(!m_key);
    rebuildShots(capture);
    rebuildReadings(capture);
    m_progressRow->setVisible(m_store.reading());
    // The rows were made after the controls below them.
    orderTabs();
}

void CaptureView::rebuildShots(CaptureWork &capture)
{
    // The progress goes back under the heading before the rows it may sit in are deleted.
    placeProgress(m_progressHome);
    // A button of a row that had the keyboard (the picture just added) has it again in the new row.
    QString focusRow;
    QString focusButton;
    // The button is about to be deleted, so its row's name and its words are noted instead of the
    // pointer. Every button of a row has the row itself as parent, which the name depends on.
    if (const auto *had = qobject_cast<QPushButton *>(QApplication::focusWidget()); had && m_shots->isAncestorOf(had)) {
        focusRow = had->parentWidget()->objectName();
        focusButton = had->text();
    }
    clear(m_shotRows);
    // When another board is being read, the progress stays under the heading, since none of the
    // rows shown here is the one being read.
    const bool readingHere = m_store.reading() && m_readingBoard == capture.model();
    std::optional<BoardProfile> board;
    if (const auto &library = m_model.library())
        board = library->board(m_model.boardID());
    for (const Capture::Shot &shot : Capture::shotList(board ? &*board : nullptr)) {
        // A shot without an entry has had no picture yet, and its status line is worded from the
        // missing state.
        const auto found = capture.shots().constFind(shot.id);
        const std::optional<CaptureWork::ShotState> state =
            found == capture.shots().cend() ? std::nullopt : std::optional(*found);
        auto *row = new QWidget(m_shots);
        row->setObjectName(u"shot-"_s + shot.id);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 4, 0, 4);
        line->setSpacing(10);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(Theme::text(shot.title, Theme::TextStyle::body, row));
        texts->addWidget(secondary(shot.hint, Theme::TextStyle::caption, row));
        QLabel *status = Theme::text(CaptureWords::status(state), Theme::TextStyle::caption, row);
        if (!(state && state->kept))
            Theme::paint(status, Theme::secondary());
        // Keyed by model and shot, so the same shot of two boards keeps two pictures apart. The
        // thumbnails live in this view only, and a refusal without one shows just its words.
        const auto refused = m_refused.constFind(capture.model() + u'/' + shot.id);
        if (state && !state->kept && refused != m_refused.cend()) {
            // The refused picture beside the words, so the user sees what they are about.
            auto *verdict = new QHBoxLayout;
            verdict->setSpacing(8);
            auto *thumbnail = new QLabel(row);
            thumbnail->setPixmap(QPixmap::fromImage(*refused));
            thumbnail->setAccessibleName(u"Refused picture"_s);
            verdict->addWidget(thumbnail, 0, Qt::AlignTop);
            verdict->addWidget(status, 1);
            texts->addLayout(verdict);
        } else {
            texts->addWidget(status);
        }
        line->addLayout(texts, 1);
        QPushButton *addPicture = button(u"Add a Picture…"_s, row, shot.title);
        // The shot is copied into the handler, because the list it comes from ends with this loop.
        connect(addPicture, &QPushButton::clicked, this, [this, shot] { add(shot); });
        line->addWidget(addPicture, 0, Qt::AlignTop);
        if (state && state->kept) {
            QPushButton *readIt = button(u"Read It"_s, row, shot.title);
            // One reading runs at a time, whichever board it is for.
            readIt->setEnabled(!m_store.reading());
            connect(readIt, &QPushButton::clicked, this, [this, id = shot.id] { read(id); });
            line->addWidget(readIt, 0, Qt::AlignTop);
            if (readingHere && shot.id == m_readingShot)
                placeProgress(line);
        }
        m_shotRows->addWidget(row);
        m_shotRows->addWidget(divider(m_shots));
        // Without a noted button the name is empty and matches no row, since every row's name
        // begins with "shot-".
        if (row->objectName() == focusRow) {
            for (QPushButton *again : row->findChildren<QPushButton *>(QString(), Qt::FindDirectChildrenOnly)) {
                if (again->text() == focusButton)
                    again->setFocus(Qt::OtherFocusReason);
            }
        }
    }
}

void CaptureView::placeProgress(QBoxLayout *into)
{
    // The row must leave its old layout before it joins another. It is either under the heading or
    // directly in a shot's line, and in the second case its parent widget's layout is the one
    // holding it.
    if (m_progressHome->indexOf(m_progressRow) >= 0) {
        if (into == m_progressHome)
            return;
        m_progressHome->removeWidget(m_progressRow);
    } else if (QWidget *holder = m_progressRow->parentWidget(); holder && holder->layout()) {
        holder->layout()->removeWidget(m_progressRow);
    }
    into->addWidget(m_progressRow, 0, Qt::AlignTop);
}

void CaptureView::rebuildReadings(CaptureWork &capture)
{
    clear(m_readingRows);
    const QList<Capture::Reading> &readings = capture.readings();
    for (qsizetype i = 0; i < readings.size(); ++i) {
        const Capture::Reading &reading = readings[i];
        auto *row = new QWidget(m_readings);
        // The position is the row's only identity: showReading and the keyboard methods search for
        // this name, and the handlers below keep the same number. Any change in the order of the
        // readings therefore needs the rows to be made again.
        row->setObjectName(u"reading-"_s + QString::number(i));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 2, 0, 2);
        line->setSpacing(8);
        const QString said = CaptureWords::readingLine(reading);
        QLabel *text = Theme::text(said, Theme::TextStyle::body, row);
        // Selection by keyboard also lets the label hold the keyboard, which showReading gives it.
        text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        line->addWidget(text, 1);
        line->addWidget(secondary(CaptureWords::statusLabel(reading.status), Theme::TextStyle::caption, row));
        QPushButton *confirm = button(u"Confirm"_s, row, said);
        QPushButton *correct = button(u"Correct…"_s, row, said);
        QPushButton *unread = button(u"Can't read"_s, row, said);
        QPushButton *remove = button(u"Remove"_s, row, said);
        remove->setToolTip(u"Not printing at all: a label read upside down, or a mark."_s);
        for (QPushButton *b : {confirm, correct, unread, remove})
            line->addWidget(b);
        connect(confirm, &QPushButton::clicked, this, [this, i] {
            work().setStatus(i, u"confirmed"_s);
            // The change is announced before the keyboard is placed, because the rows of the old
            // state are replaced and the button just pressed goes with them.
            changed();
            keyboardAfterAnswer(i, u"Confirm"_s);
        });
        // The value is copied, so the question can offer it as the starting text without reaching
        // back into the list.
        connect(correct, &QPushButton::clicked, this, [this, i, value = reading.value] {
            const std::optional<QString> answer =
                m_panels.askText(CaptureWords::correctTitle, CaptureWords::correctQuestion, value);
            // A dismissed question and an answer of only blanks both leave the reading as it was.
            if (!answer || Text::trimSpacesAndTabs(*answer).isEmpty())
                return;
            work().setStatus(i, u"corrected"_s, *answer);
            changed();
            keyboardAfterAnswer(i, u"Correct…"_s);
        });
        connect(unread, &QPushButton::clicked, this, [this, i] {
            work().setStatus(i, u"unread"_s);
            changed();
            keyboardAfterAnswer(i, u"Can't read"_s);
        });
        connect(remove, &QPushButton::clicked, this, [this, i] {
            work().remove(i);
            changed();
            keyboardAfterRemove(i);
        });
        m_readingRows->addWidget(row);
    }
}

void CaptureView::orderTabs()
{
    QList<QWidget *> stops;
    // The key line sits directly on the screen's content, so its parent's layout is the whole
    // column.
    tabStops(m_keyLine->parentWidget()->layout(), stops);
    // Each control is linked to the one after it, and the pairs together make the chain. With
    // fewer than two controls there is nothing to link.
    for (qsizetype i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1], stops[i]);
}

void CaptureView::giveKeyboard(QWidget *control)
{
    // With a ring where the keyboard is in use in the window, as when it came by Tab.
    const bool keyboard = window()->testAttribute(Qt::WA_KeyboardFocusChange);
    control->setFocus(keyboard ? Qt::OtherFocusReason : Qt::MouseFocusReason);
}

bool CaptureView::giveReadingKeyboard(qsizetype position, const QString &words)
{
    QWidget *row =
        m_readings->findChild<QWidget *>(u"reading-"_s + QString::number(position), Qt::FindDirectChildrenOnly);
    if (!row)
        return false;
    // A row just made is shown only once the events queued for it have run; a window that has the
    // keyboard back before then (a question just answered) would give it to another control.
    if (m_readings->isVisible())
        row->show();
    // The button is found by its visible words, so callers must pass exactly the text
    // rebuildReadings gives it.
    for (QPushButton *button : row->findChildren<QPushButton *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (button->text() == words) {
            giveKeyboard(button);
            return true;
        }
    }
    return false;
}

void CaptureView::keyboardAfterAnswer(qsizetype position, const QString &button)
{
    const QList<Capture::Reading> &readings = work().readings();
    const qsizetype count = readings.size();
    // The next reading that waits, going on from the top after the last.
    for (qsizetype step = 1; step < count; ++step) {
        // With four readings and an answer at position 2, the places looked at are 3, 0 and 1. The
        // answered reading itself is left out.
        const qsizetype at = (position + step) % count;
        if (waits(readings[at])) {
            giveReadingKeyboard(at, u"Confirm"_s);
            return;
        }
    }
    // No other reading waits, so the keyboard stays on the same button of the same row.
    giveReadingKeyboard(position, button);
}

void CaptureView::keyboardAfterRemove(qsizetype position)
{
    const QList<Capture::Reading> &readings = work().readings();
    const qsizetype count = readings.size();
    // With no reading left there is no row to go to, so the field for typed text takes the
    // keyboard.
    if (count == 0) {
        giveKeyboard(m_typed);
        return;
    }
    // The readings below moved up one place: the first of them that waits, going on from the top.
    for (qsizetype step = 0; step < count; ++step) {
        // The search starts at the removed place itself, where the next reading now stands. After
        // removing the last of four, position 3 wraps to 3 % 3 = 0 and the search starts from the
        // top.
        const qsizetype at = (position + step) % count;
        if (waits(readings[at])) {
            giveReadingKeyboard(at, u"Confirm"_s);
            return;
        }
    }
    // Limited to the last row: when position 3 of four was removed and none waits, this is row 2.
    giveReadingKeyboard(std::min(position, count - 1), u"Remove"_s);
}

void CaptureView::add(const Capture::Shot &shot)
{
    if (addingPicture())
        return;
    // The suffixes stand in small letters and capitals because a file filter may tell them apart.
    const std::optional<QString> file =
        m_panels.openFile(shot.title + u". "_s + shot.hint,
                          u"Pictures (*.jpg *.jpeg *.png *.heic *.heif *.JPG *.JPEG *.PNG *.HEIC *.HEIF)"_s);
    if (!file || file->isEmpty())
        return;
    // Loading happens off the window's thread. The board is noted at the click, since another may
    // be on the bench when the picture is ready, and a job that ends without a result changes
    // nothing.
    m_opening.start(
        [file = *file](const Background::Job &) -> std::optional<Result<CaptureReader::Grey>> {
            return CaptureReader::loadGrey(file);
        },
        [this, shot, file = *file, board = m_model.boardID()](const std::optional<Result<CaptureReader::Grey>> &grey) {
            if (grey)
                opened(shot, file, board, *grey);
        });
}

void CaptureView::opened(const Capture::Shot &shot, const QString &file, const QString &board,
                         const Result<CaptureReader::Grey> &grey)
{
    if (!grey) {
        // A picture that could not be opened leaves the capture, the thumbnails and the last shot
        // as they were.
        m_model.setNotice(PictureFile::notice(grey.error(), CaptureWords::notOpened));
        return;
    }
    QList<Capture::Check> checks =
        Capture::checkPicture(grey->width, grey->height, grey->grey, grey->longSide, shot.whole);
    // The user is asked only about a shot of the whole board, and only once the measured checks
    // have passed. The answer no is recorded as one more failed check, so it goes to the capture
    // in the same list as the others.
    if (shot.whole && Capture::passed(checks) && !m_panels.ask(CaptureWords::frameTitle, CaptureWords::frameQuestion)) {
        const QString words = Capture::words().value(u"frame"_s);
        checks.append({u"frame"_s, false, words.isEmpty() ? std::nullopt : std::optional(words)});
    }
    // The picture belongs to the capture of the board it was asked for, whatever board is on show.
    CaptureWork &capture = m_store.work(board);
    const QString key = capture.model() + u'/' + shot.id;
    // A picture that is kept clears the thumbnail of an earlier refusal, and a refused one
    // replaces it.
    if (capture.putPicture(shot.id, file, checks))
        m_refused.remove(key);
    else
        m_refused.insert(key, refusedThumbnail(*grey));
    // Set whether or not the picture was kept; addTyped files typed lines under this shot.
    m_lastShot = shot.id;
    changed();
}

void CaptureView::read(const QString &shot)
{
    CaptureWork &capture = work();
    const auto state = capture.shots().constFind(shot);
    // Needs a shot that has a picture file, and no other reading under way.
    if (state == capture.shots().cend() || !state->file || m_reading.busy())
        return;
    // These must be set before the store is told that a reading runs: the rebuild that signal
    // starts uses them to put the progress in the right row.
    m_readingBoard = capture.model();
    m_readingShot = shot;
    m_stopAsked = false;
    m_cancelledByUser = false;
    m_progress->setValue(0);
    m_store.setReading(true);
    // The path is put together here, so the job itself uses nothing of this view. Progress is
    // counted out of 100, which matches the range of the bar, and the reader asks through the last
    // function whether it should stop.
    m_reading.start(
        [path = capture.folder() + u'/' + *state->file](const Background::Job &job) {
            return CaptureReader::readText(
                path, [&job](int percent) { job.progress(percent, 100); }, [&job] { return job.cancelled(); });
        },
        [this](const std::optional<QStringList> &lines) { readingDone(lines); },
        [this](qint64 done, qint64) { m_progress->setValue(int(done)); });
}

void CaptureView::cancelReading()
{
    if (!m_reading.busy())
        return;
    // This only asks for the stop. The reading may still complete before it notices, and the flag
    // lets readingDone say so.
    m_stopAsked = true;
    m_reading.cancel();
}

void CaptureView::addTyped()
{
    const QString text = m_typed->text();
    if (Text::trimSpacesAndTabs(text).isEmpty())
        return;
    // The line is filed under the shot whose picture was opened last, or under "typed" if there
    // was none. The text goes in as typed; the trimming above only tests for blanks.
    work().addReading(text, m_lastShot.value_or(u"typed"_s));
    m_typed->clear();
    changed();
}

void CaptureView::finish()
{
    const QString board = work().model();
    const Result<QString> finished = m_store.finishCapture(board, m_key, m_tag->isChecked(), m_look.style().keepPhotos);
    // After a refusal the tag choice, the tab and a running reading stay as they are.
    if (!finished) {
        m_model.setNotice(finished.error());
        return;
    }
    // A refused finish leaves a reading running; a finished capture has no place for its lines.
    const bool stops = m_reading.busy() && m_readingBoard == board;
    m_model.setNotice(stops ? *finished + CaptureWords::readingStopped : *finished);
    if (stops)
        cancelReading();
    // Unticked so that the choice does not carry over to the next capture.
    m_tag->setChecked(false);
    m_model.setTab(u"log"_s);
}
