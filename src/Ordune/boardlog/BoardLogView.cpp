/*
 * Builds the board log screen once and afterwards redraws only what depends on the logs: the
 * picker, the part completions, the button states and the section with the open log. The store's
 * signals lead to one queued refresh, which puts itself off while the screen is hidden and is
 * caught up when it is shown. Adding, starting and importing hand the fields or the file to the
 * store and do not redraw by themselves. Exporting and saving a label ask the store for the open
 * log at the click instead of using what is drawn.
 */
#include "boardlog/BoardLogView.h"

#include "look/Card.h"
#include "look/Reveal.h"
#include "look/Theme.h"
#include "model/CaptureStore.h"
#include "model/Model.h"
#include "window/Panels.h"

#include "OrduneKit/boardlog/BoardLogWords.h"
#include "OrduneKit/boardlog/Cards.h"
#include "OrduneKit/core/Text.h"
#include "OrduneKit/library/BoardParts.h"

#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <cmath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using OrduneKit::BoardLog;
namespace Page = OrduneKit::BoardLogWords;

namespace {

// Completes the last of the comma-separated part ids in the log's part field. The list shows each
// part as "id (name)" and is searched by either; choosing one puts in its id.
class PartIdCompleter : public QCompleter
{
public:
    // The row model belongs to the same parent as the completer, so both go when the field goes.
    // Matching anywhere in the shown text is what lets a part be found by its name as well as by
    // its id.
    explicit PartIdCompleter(QObject *parent)
        : QCompleter(new QStandardItemModel(parent), parent)
    {
        setCaseSensitivity(Qt::CaseInsensitive);
        setFilterMode(Qt::MatchContains);
    }

    void setParts(const QList<OrduneKit::BoardPart> &parts)
    {
        // The cast holds because the constructor installs this kind of model and nothing replaces
        // it.
        auto *rows = static_cast<QStandardItemModel *>(model());
        rows->clear();
        for (const OrduneKit::BoardPart &part : parts) {
            auto *row = new QStandardItem(part.id + u" ("_s + part.name + u')');
            // The bare id travels beside the shown text, and pathFromIndex puts that id in the
            // field.
            row->setData(part.id, Qt::UserRole);
            rows->appendRow(row);
        }
    }

    QStringList splitPath(const QString &path) const override
    {
        // Only the text after the last comma is matched, so "chip-u12, chip-c" searches for
        // "chip-c". The list is flat, hence a single step in the path.
        return {OrduneKit::Text::trimSpacesAndTabs(path.section(u',', -1))};
    }

    QString pathFromIndex(const QModelIndex &index) const override
    {
        // The ids already typed are kept up to the last comma: choosing chip-cuda for "chip-u12,
        // chip-c" gives "chip-u12, chip-cuda". With no comma the id replaces the whole text.
        const QString id = index.data(Qt::UserRole).toString();
        const auto *field = qobject_cast<const QLineEdit *>(widget());
        const QString typed = field ? field->text() : QString();
        const qsizetype comma = typed.lastIndexOf(u',');
        return comma < 0 ? id : typed.left(comma + 1) + u' ' + id;
    }
};

const QString logFiles = QStringLiteral("Board logs (*.json)");

QString documents()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QLabel *caption(const QString &words, QWidget *parent)
{
    QLabel *label = Theme::text(words, Theme::TextStyle::caption, parent);
    Theme::paint(label, Theme::secondary());
    return label;
}

QLineEdit *field(const QString &placeholder, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setPlaceholderText(placeholder);
    edit->setAccessibleName(placeholder);
    return edit;
}

QPushButton *button(const QString &words, QWidget *parent, const QString &help = {})
{
    QPushButton *b = Theme::button(words, parent);
    if (!help.isEmpty())
        b->setToolTip(help);
    return b;
}

// Every entry of a log, oldest first, as one read-only text: the heading line, then the parts and
// the note in caption size and the secondary colour, and a divider line after each entry. One text
// lays out thousands of entries far faster than a widget per line, and lets the technician select
// and copy. The lines are inserted as plain text, never read as markup. As tall as its text, so the
// screen's column does the scrolling.
class EntryText : public QTextEdit
{
public:
    EntryText(const QList<Page::EntryLines> &rows, QWidget *parent)
        : QTextEdit(parent)
    {
        setObjectName(u"entries"_s);
        setAccessibleName(u"Entries"_s);
        setReadOnly(true);
        setFrameShape(QFrame::NoFrame);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        viewport()->setAutoFillBackground(false);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

        QTextDocument *doc = document();
        // The text is filled once and is read-only, so an undo history of all the insertions would
        // only cost memory.
        doc->setUndoRedoEnabled(false);
        doc->setDocumentMargin(0);
        QTextCharFormat heading;
        heading.setFont(Theme::font(Theme::TextStyle::body));
        QTextCharFormat small;
        small.setFont(Theme::font(Theme::TextStyle::caption));
        small.setForeground(Theme::secondary());
        QTextBlockFormat first;
        first.setTopMargin(8);
        QTextBlockFormat next;
        next.setTopMargin(2);
        QTextBlockFormat rule;
        rule.setTopMargin(6);
        // This property makes an otherwise empty block draw a line across its full width, which is
        // the divider.
        rule.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                         QTextLength(QTextLength::PercentageLength, 100));

        QTextCursor cursor(doc);
        // Grouped as one edit, the insertions reach the layout together instead of one by one.
        cursor.beginEditBlock();
        bool atStart = true;
        for (const Page::EntryLines &row : rows) {
            // A new document already has one empty block. The first entry takes it over; inserting
            // another would leave a blank line at the top.
            if (atStart)
                cursor.setBlockFormat(first);
            else
                cursor.insertBlock(first);
            atStart = false;
            // Overwritten for each row. As the rows run oldest first, the value left after the
            // loop is where the newest heading begins.
            m_lastEntry = cursor.position();
            cursor.insertText(row.heading, heading);
            for (const QString &line : {row.parts, row.note}) {
                // An entry without parts or without a note gets no blank line in their place.
                if (line.isEmpty())
                    continue;
                cursor.insertBlock(next);
                cursor.insertText(line, small);
            }
            cursor.insertBlock(rule);
        }
        cursor.endEditBlock();
        // The widget follows its text when the layout changes. A document 100.2 high gives 101 + 2
        // = 103.
        connect(doc->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
                [this](const QSizeF &size) { setFixedHeight(static_cast<int>(std::ceil(size.height())) + 2); });
        setFixedHeight(static_cast<int>(std::ceil(doc->size().height())) + 2);
    }

    // Puts the text cursor at the start of the newest entry, the line a screen reader then says.
    void toLastEntry()
    {
        QTextCursor cursor(document());
        cursor.setPosition(m_lastEntry);
        setTextCursor(cursor);
    }

    // Where the newest entry stands, in the widget's points: from its heading to the end.
    QRect lastEntryRect() const
    {
        QTextCursor from(document());
        from.setPosition(m_lastEntry);
        QTextCursor to(document());
        to.movePosition(QTextCursor::End);
        // Both cursor rectangles are in the viewport's coordinates and only as wide as a cursor.
        // They are joined, moved into the widget's coordinates and widened: a joined width of 1 in
        // a widget 700 wide gains 699.
        const QRect lines = cursorRect(from).united(cursorRect(to));
        return QRect(viewport()->mapTo(this, lines.topLeft()), lines.size()).adjusted(0, 0, width() - lines.width(), 0);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QTextEdit::resizeEvent(event);
        // A long log is laid out to its end at once rather than in steps on a timer, so that its
        // height, and where its newest entry stands, are known as soon as its width is.
        QTextDocument *doc = document();
        doc->documentLayout()->blockBoundingRect(doc->lastBlock());
        // Setting the height can cause a second resize event. The wrapping depends on the width
        // alone, so that pass finds the same height and the chain ends.
        setFixedHeight(static_cast<int>(std::ceil(doc->size().height())) + 2);
    }

private:
    // A character position in the document. It stays right because the text does not change after
    // the constructor.
    int m_lastEntry = 0;
};

} // namespace

BoardLogView::BoardLogView(AppModel &model, CaptureStore &store, Panels &panels, QWidget *parent)
    : QScrollArea(parent),
      m_model(model),
      m_store(store),
      m_panels(panels)
{
    QVBoxLayout *column = Theme::screenColumn(this, 760, 14);
    QWidget *content = column->parentWidget();

    column->addWidget(Theme::label(u"Board Log"_s, Theme::TextStyle::title2, content));

    auto *bar = new QHBoxLayout;
    bar->setSpacing(8);
    m_picker = new QComboBox(content);
    m_picker->setAccessibleName(u"Board log"_s);
    m_picker->setMaximumWidth(380);
    // The picker is sized for about 20 characters rather than for its longest title, so one long
    // title cannot push the buttons off the row.
    m_picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_picker->setMinimumContentsLength(20);
    bar->addWidget(Theme::fieldLabel(u"Board log"_s, m_picker, content));
    bar->addWidget(m_picker, 1);
    QPushButton *importButton = button(u"Import…"_s, content);
    m_importButton = importButton;
    bar->addWidget(importButton);
    m_export = button(u"Export…"_s, content);
    bar->addWidget(m_export);
    m_saveTag = button(u"Save the Tag…"_s, content,
                       u"A 30 by 12 mm label with the QR code and the number, to print and put on the board."_s);
    bar->addWidget(m_saveTag);
    m_saveCard = button(u"Save the Card…"_s, content,
                        u"An 85 by 55 mm card with the QR code and the last entries, to send with the board."_s);
    bar->addWidget(m_saveCard);
    bar->addStretch();
    column->addLayout(bar);

    // A place of its own above the two cards, so that refresh can replace the open log's section
    // without disturbing the order of the screen.
    m_logColumn = new QVBoxLayout;
    m_logColumn->setSpacing(14);
    m_noLogs = Theme::text(u"No board logs on this machine yet. Finish a capture, import a log, or start one."_s,
                           Theme::TextStyle::body, content);
    Theme::paint(m_noLogs, Theme::secondary());
    m_logColumn->addWidget(m_noLogs);
    column->addLayout(m_logColumn);

    auto *adding = new Card(content);
    adding->add(Theme::label(u"Add an entry"_s, Theme::TextStyle::headline, adding));
    auto *kindRow = new QHBoxLayout;
    kindRow->setSpacing(8);
    QLabel *kindLabel = Theme::label(u"Kind"_s, Theme::TextStyle::body, adding);
    kindRow->addWidget(kindLabel);
    m_kind = new QComboBox(adding);
    m_kind->setAccessibleName(u"Kind"_s);
    kindLabel->setBuddy(m_kind);
    m_kind->setMaximumWidth(260);
    // The title is shown and the id goes along as item data, which addEntry passes to the store.
    for (const BoardLog::Kind &k : BoardLog::kinds())
        m_kind->addItem(k.title, k.id);
    m_kind->setCurrentIndex(m_kind->findData(u"note"_s));
    kindRow->addWidget(m_kind, 1);
    kindRow->addStretch();
    adding->add(kindRow);
    m_date = field(u"Date, YYYY-MM-DD"_s, adding);
    m_date->setText(OrduneKit::Text::today());
    m_parts = field(u"Part ids from the Board screen, with commas: chip-u12, chip-cuda"_s, adding);
    // The refresh casts this field's completer back to PartIdCompleter, so no other type of
    // completer may be set here.
    m_parts->setCompleter(new PartIdCompleter(m_parts));
    m_note = field(u"What was found or done. No names."_s, adding);
    // Each field under its name, which a screen reader reads with it.
    auto *fields = new QFormLayout;
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    fields->addRow(Theme::fieldLabel(u"Date"_s, m_date, adding), m_date);
    fields->addRow(Theme::fieldLabel(u"Parts"_s, m_parts, adding), m_parts);
    fields->addRow(Theme::fieldLabel(u"Note"_s, m_note, adding), m_note);
    adding->add(fields);
    auto *addRow = new QHBoxLayout;
    addRow->setSpacing(8);
    QPushButton *addButton = button(u"Add Entry"_s, adding);
    addRow->addWidget(addButton);
    QPushButton *ownerButton =
        button(u"New Owner"_s, adding, u"A Received entry for the next hand. No name is asked for or kept."_s);
    addRow->addWidget(ownerButton);
    addRow->addStretch();
    adding->add(addRow);
    column->addWidget(adding);

    auto *starting = new Card(content);
    starting->add(Theme::label(u"Start a log"_s, Theme::TextStyle::headline, starting));
    auto *startRow = new QHBoxLayout;
    startRow->setSpacing(8);
    m_keyKind = new QComboBox(starting);
    m_keyKind->setAccessibleName(u"Key"_s);
    m_keyKind->setFixedWidth(150);
    startRow->addWidget(Theme::fieldLabel(u"Key"_s, m_keyKind, starting));
    for (const QString &kind : BoardLog::keyKinds())
        m_keyKind->addItem(BoardLog::keyWords().value(kind), kind);
    startRow->addWidget(m_keyKind);
    m_keyText = field(u"As printed on the board. An Ordune tag gets a new number."_s, starting);
    startRow->addWidget(Theme::fieldLabel(u"As printed"_s, m_keyText, starting));
    startRow->addWidget(m_keyText, 1);
    QPushButton *startButton = button(u"Start"_s, starting);
    startRow->addWidget(startButton);
    starting->add(startRow);
    column->addWidget(starting);
    column->addStretch();

    // This signal comes only from a choice by the user, not from refresh setting the index, so a
    // redraw cannot change the log in use.
    connect(m_picker, &QComboBox::activated, this,
            [this](int index) { m_store.setLogURL(m_picker->itemData(index).toString()); });
    connect(importButton, &QPushButton::clicked, this, &BoardLogView::importLog);
    connect(m_export, &QPushButton::clicked, this, &BoardLogView::exportLog);
    connect(m_saveTag, &QPushButton::clicked, this, [this] { saveLabel(false); });
    connect(m_saveCard, &QPushButton::clicked, this, [this] { saveLabel(true); });
    connect(addButton, &QPushButton::clicked, this, &BoardLogView::addEntry);
    connect(m_note, &QLineEdit::returnPressed, this, &BoardLogView::addEntry);
    connect(ownerButton, &QPushButton::clicked, this, &BoardLogView::newOwner);
    connect(startButton, &QPushButton::clicked, this, &BoardLogView::start);
    connect(m_keyText, &QLineEdit::returnPressed, this, &BoardLogView::start);
    connect(&m_store, &CaptureStore::logChanged, this, &BoardLogView::scheduleRefresh);
    connect(&m_store, &CaptureStore::logURLChanged, this, &BoardLogView::scheduleRefresh);
    // The screen is not visible yet, so this call only leaves it marked as stale. The logs are
    // first read when it is shown.
    refresh();
}

// An import still under way is the store's: it finishes its write; its notice is not given.
BoardLogView::~BoardLogView() = default;

// A change of the log in use and a write of a log usually come together: draw once for both.
void BoardLogView::scheduleRefresh()
{
    // Until the queued refresh has run, further signals add nothing: a logURLChanged and a
    // logChanged in the same turn end in one drawing.
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    // Queued, so the signals of the whole turn have arrived before the drawing. Qt drops the call
    // if the screen is deleted first.
    QMetaObject::invokeMethod(this, &BoardLogView::refresh, Qt::QueuedConnection);
}

void BoardLogView::showEvent(QShowEvent *event)
{
    // A widget already counts as visible when its show event arrives, so the refresh below passes
    // its own visibility check.
    QScrollArea::showEvent(event);
    if (m_stale)
        refresh();
}

void BoardLogView::refresh()
{
    // Cleared ahead of the early return, so a refresh that finds the screen hidden still lets the
    // next change queue another.
    m_refreshPending = false;
    // Listing the logs reads and checks every log file: a screen out of sight does that when it
    // comes back into view.
    if (!isVisible()) {
        m_stale = true;
        return;
    }
    m_stale = false;
    // One listing serves the picker, the buttons and the section, so they cannot show different
    // states of the folder.
    const Page::Listing listing = m_store.listing();

    {
        // Emptying and refilling moves the current index several times; none of those moves is a
        // choice by the user.
        const QSignalBlocker quiet(m_picker);
        m_picker->clear();
        for (const auto &[path, log] : listing.logs)
            m_picker->addItem(Page::title(log), path);
        // With no open log the index is -1 and the picker shows none as chosen.
        m_picker->setCurrentIndex(listing.open ? static_cast<int>(*listing.open) : -1);
    }

    const BoardLog *log = listing.openLog();
    // The part field offers the ids of the log's board, or of the board on the bench.
    std::optional<OrduneKit::BoardProfile> board;
    if (const auto &library = m_model.library(); library && log)
        board = library->board(log->model);
    // Reached without a library, without an open log, or when the library does not know the log's
    // model.
    if (!board)
        board = m_model.board();
    // With no board at all the list is emptied, so the ids of the board before it are no longer
    // offered.
    static_cast<PartIdCompleter *>(m_parts->completer())
        ->setParts(board ? OrduneKit::BoardParts::parts(*board) : QList<OrduneKit::BoardPart>());
    m_export->setEnabled(log);
    m_saveTag->setEnabled(log);
    m_saveCard->setEnabled(log);

    // Deleting the section also takes it out of m_logColumn. The pointer is reset at once, because
    // without an open log nothing sets it again and the reveal below tests it.
    delete m_logSection;
    m_logSection = nullptr;
    m_noLogs->setVisible(!log);
    if (log) {
        m_logSection = openLogSection(*log);
        m_logColumn->addWidget(m_logSection);
        // A widget added to a visible parent's layout is otherwise shown only by a later event,
        // which would be too late for the reveal below.
        m_logSection->show();
    }
    // After a capture's Finish, its entry (the newest) comes into view with the keyboard on it.
    if (m_store.takeLogReveal() && m_logSection) {
        // Null when the log has no entries, since no text is made then. EntryText has no meta
        // object of its own, so the search goes by QTextEdit: the section must hold no other one.
        if (auto *entries = m_logSection->findChild<EntryText *>()) {
            entries->toLastEntry();
            // The place is given as a function, so it can be worked out from the layout as it is
            // at the time of the call.
            reveal(this, entries, [entries] { return entries->lastEntryRect(); });
        }
    }
}

QWidget *BoardLogView::openLogSection(const BoardLog &log)
{
    // Made without a parent. The caller must put it in a layout, which gives it one, or delete it.
    auto *section = new QWidget;
    section->setObjectName(u"openLog"_s);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // The board by the name the library gives it.
    std::optional<QString> boardName;
    // The name stays unset without a library or when the library does not know the model, and the
    // headline is then made without it.
    if (const auto &library = m_model.library()) {
        if (const std::optional<OrduneKit::BoardProfile> board = library->board(log.model))
            boardName = board->name();
    }
    column->addWidget(Theme::text(Page::headline(log, boardName), Theme::TextStyle::headline, section));
    column->addWidget(caption(Page::checkLine(log), section));
    column->addSpacing(10);

    auto *entries = new Card(section);
    QList<Page::EntryLines> rows;
    rows.reserve(log.entries.size());
    for (const BoardLog::Entry &e : log.entries)
        rows.append(Page::entryLines(e));
    if (!rows.isEmpty())
        entries->add(new EntryText(rows, entries));
    column->addWidget(entries);
    return section;
}

std::optional<std::pair<QString, BoardLog>> BoardLogView::openLog() const
{
    return m_store.openLog();
}

void BoardLogView::notify(const QString &text)
{
    m_model.setNotice(text);
}

void BoardLogView::addEntry()
{
    // The date is trimmed and the parts field is split into ids here, while the note goes to the
    // store as typed.
    written(m_store.addEntry(OrduneKit::Text::trimSpacesAndTabs(m_date->text()), m_kind->currentData().toString(),
                             m_note->text(), Page::partIds(m_parts->text())));
}

void BoardLogView::newOwner()
{
    // The kind and the parts field play no role in this entry, though written empties the parts
    // field after it too.
    written(m_store.newOwner(OrduneKit::Text::trimSpacesAndTabs(m_date->text()), m_note->text()));
}

void BoardLogView::written(const OrduneKit::Result<void> &entry)
{
    if (!entry) {
        // A refused entry leaves every field as it was, so it can be corrected and sent again.
        notify(entry.error());
        return;
    }
    // The date and the kind stay, so several entries for one day need only new parts and notes.
    m_parts->clear();
    m_note->clear();
}

void BoardLogView::start()
{
    // The key goes to the store together with the id of the board on the bench. A refusal keeps
    // the typed key.
    const OrduneKit::Result<Page::Started> started =
        m_store.start(m_keyKind->currentData().toString(), m_keyText->text(), m_model.boardID());
    if (!started) {
        notify(started.error());
        return;
    }
    m_keyText->clear();
    // A log that was started can still come with something to tell the user.
    if (started->notice)
        notify(*started->notice);
}

void BoardLogView::importLog()
{
    // The button is disabled during an import as well; this check covers a call that comes by
    // another way.
    if (m_importing)
        return;
    // The panel is asked before the import is marked as under way, so dismissing it leaves Import
    // ready for use.
    const std::optional<QString> file = m_panels.openFile(u"Import a board's log"_s, logFiles, documents());
    if (!file || file->isEmpty())
        return;
    // A log may be large: the store reads and checks it off the window's thread, then merges it in
    // its turn among the writes of the logs.
    m_importing = true;
    m_importButton->setEnabled(false);
    // The answer may come after the screen is deleted. The guarded pointer is null by then, and
    // the callback returns without touching any member.
    QPointer<BoardLogView> self(this);
    m_store.importLog(*file, [self](const OrduneKit::Result<QString> &sentence) {
        if (!self)
            return;
        // Reset on success and on failure alike, otherwise Import would stay disabled after a
        // refused file.
        self->m_importing = false;
        self->m_importButton->setEnabled(true);
        self->notify(sentence ? *sentence : sentence.error());
    });
}

void BoardLogView::exportLog()
{
    // The log is taken before the panel opens, so the file holds it as it was at the click, even
    // if an entry is added while the panel is up.
    const auto open = openLog();
    // The button shows the state of the last drawing, and the log may be gone since then.
    if (!open)
        return;
    const std::optional<QString> path =
        m_panels.saveFile(u"Export the board's log"_s, Page::exportName(open->second), logFiles);
    if (!path || path->isEmpty())
        return;
    const OrduneKit::Result<void> saved = open->second.save(*path);
    notify(saved ? u"Exported. Send the file with the board; the next owner imports it in Ordune."_s : saved.error());
}

void BoardLogView::saveLabel(bool card)
{
    // The flag picks both the suggested name and the drawing, and the two choices must agree: true
    // for the card, false for the tag.
    const auto open = openLog();
    if (!open)
        return;
    const BoardLog &log = open->second;
    const std::optional<QString> path =
        m_panels.saveFile(QString(), card ? Page::cardName(log) : Page::tagName(log), u"SVG pictures (*.svg)"_s);
    if (!path || path->isEmpty())
        return;
    const OrduneKit::Result<void> saved =
        Page::saveSVG(*path, card ? OrduneKit::Cards::cardSVG(log) : OrduneKit::Cards::tagSVG(log));
    // The tag and the card are drawn for sizes in millimetres, which only come out right when
    // printed without scaling.
    notify(saved ? u"Saved. Print it at full size (100 per cent) from any browser or picture viewer."_s
                 : saved.error());
}
