/*
 * Takes a beep pattern from the microphone, a recording or typed text and shows what it means in
 * the beep-code tables. A pattern ends in show() and a failure in clearResult(); both store the
 * code, repeats and status, and refresh() builds the result card from them. The matches are not
 * stored but looked up on each refresh, so another maker, board or library redraws the same code.
 * File reading runs on a worker through m_reading, and fileRead() takes in its outcome. The card's
 * button hands its own copy of the code and matches to keep().
 */
#include "beeps/ListenView.h"

#include "beeps/AudioModule.h"

#include "look/Card.h"
#include "look/Reveal.h"
#include "look/Reveal.h"
#include "look/Theme.h"
#include "model/BeepRecorder.h"
#include "model/BoardFiles.h"
#include "model/Model.h"
#include "window/Panels.h"

#include "OrduneKit/core/Text.h"
#include "OrduneKit/beeps/Lights.h"
#include "OrduneKit/beeps/ListenWords.h"
#include "OrduneKit/walk/Readings.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace OrduneKit;

ListenView::ListenView(AppModel &model, Panels &panels, SoundInput::Microphone &microphone, QWidget *parent)
    : QScrollArea(parent),
      m_model(model),
      m_recorder(new BeepRecorder(microphone, this)),
      m_panels(panels)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QVBoxLayout *column = Theme::screenColumn(this, 820, 12);
    QWidget *content = column->parentWidget();

    m_title = Theme::screenTitle(QString(), content);
    column->addWidget(m_title);
    QLabel *intro = Theme::text(ListenWords::intro, Theme::TextStyle::body, content);
    Theme::paint(intro, Theme::secondary());
    column->addWidget(intro);

    auto *makerRow = new QHBoxLayout;
    QLabel *makerLabel = Theme::label(ListenWords::makerLabel, Theme::TextStyle::body, content);
    m_maker = new QComboBox(content);
    m_maker->setAccessibleName(ListenWords::makerLabel);
    m_maker->setMaximumWidth(420);
    makerLabel->setBuddy(m_maker);
    makerRow->addWidget(makerLabel);
    makerRow->addWidget(m_maker, 1);
    column->addLayout(makerRow);

    auto *actions = new QHBoxLayout;
    m_listen = Theme::button(ListenWords::listenButton, content);
    m_listen->setDefault(true);
    m_open = Theme::button(ListenWords::openButton, content);
    actions->addWidget(m_listen);
    actions->addWidget(m_open);
    m_cancel = Theme::button(ListenWords::cancelButton, content);
    // refreshButtons() shows this button only while a recording is being read.
    m_cancel->hide();
    actions->addWidget(m_cancel);
    actions->addStretch();
    column->addLayout(actions);

    auto *typeRow = new QHBoxLayout;
    QLabel *typeLabel = Theme::label(ListenWords::typeLabel, Theme::TextStyle::body, content);
    m_typed = new QLineEdit(content);
    m_typed->setPlaceholderText(ListenWords::typePlaceholder);
    m_typed->setAccessibleName(ListenWords::typeLabel);
    m_typed->setMaximumWidth(260);
    typeLabel->setBuddy(m_typed);
    QPushButton *lookUpButton = Theme::button(ListenWords::lookUpButton, content);
    typeRow->addWidget(typeLabel);
    typeRow->addWidget(m_typed, 1);
    typeRow->addWidget(lookUpButton);
    typeRow->addStretch();
    column->addLayout(typeRow);

    m_statusLabel = Theme::text(QString(), Theme::TextStyle::body, content);
    m_statusLabel->hide();
    column->addWidget(m_statusLabel);
    m_progress = new QProgressBar(content);
    // The worker reports hundredths, so its figure goes into the bar unchanged.
    m_progress->setRange(0, 100);
    m_progress->setMaximumWidth(420);
    m_progress->setFormat(ListenWords::reading);
    m_progress->setAccessibleName(ListenWords::reading);
    m_progress->hide();
    column->addWidget(m_progress);

    // The holder keeps the result's place in the column while refresh() replaces the card inside
    // it.
    m_resultHolder = new QWidget(content);
    auto *holder = new QVBoxLayout(m_resultHolder);
    holder->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_resultHolder);

    QLabel *award = Theme::text(Beeps::noAward, Theme::TextStyle::caption, content);
    Theme::paint(award, Theme::secondary());
    column->addWidget(award);
    column->addStretch();

    connect(m_listen, &QPushButton::clicked, this, &ListenView::listen);
    connect(m_open, &QPushButton::clicked, this, &ListenView::open);
    // Cancel takes hold the moment it is pressed: a screen reader's press clicks a tenth of a second
    // later, when the reading may have ended and another begun.
    connect(m_cancel, &QPushButton::pressed, this, &ListenView::cancelReading);
    connect(lookUpButton, &QPushButton::clicked, this, &ListenView::lookUp);
    connect(m_typed, &QLineEdit::returnPressed, this, &ListenView::lookUp);
    // This signal also fires when code changes the picker, which is why fillMakers() has to block
    // it.
    connect(m_maker, &QComboBox::currentIndexChanged, this, &ListenView::refresh);
    connect(m_recorder, &BeepRecorder::busyChanged, this, &ListenView::refreshButtons);
    connect(m_recorder, &BeepRecorder::secondsLeftChanged, this, &ListenView::refreshButtons);
    connect(&m_model, &AppModel::boardIDChanged, this, &ListenView::refresh);
    connect(&m_model, &AppModel::libraryChanged, this, &ListenView::refresh);

    // The picker is filled first because refresh() reads the chosen maker from it. Both need the
    // widgets above to exist, so they come last.
    fillMakers();
    refresh();
}

// A recording still being read is given up; its worker stops at its next step.
ListenView::~ListenView() = default;

void ListenView::showEvent(QShowEvent *event)
{
    // The tables are read again each time the screen shows, so an edited file shows at once.
    fillMakers();
    // fillMakers() keeps the picker silent, so the matches have to be refreshed explicitly.
    refresh();
    QScrollArea::showEvent(event);
}

std::optional<QString> ListenView::chosenFamily() const
{
    const QString id = m_maker->currentData().toString();
    // A picker with no current item gives an empty id, which counts as any maker just like the
    // first entry.
    if (id.isEmpty() || id == ListenWords::anyMakerID)
        return std::nullopt;
    return id;
}

void ListenView::fillMakers()
{
    // The choice is remembered by id, since a family's position may change when the tables are
    // edited.
    const QString chosen = m_maker->currentData().toString();
    // Clearing and adding items would otherwise emit currentIndexChanged and run refresh() on a
    // half-filled picker.
    const QSignalBlocker quiet(m_maker);
    m_maker->clear();
    m_maker->addItem(ListenWords::anyMaker, ListenWords::anyMakerID);
    for (const BeepFamily &family : Beeps::families())
        m_maker->addItem(family.title, family.id);
    const int index = m_maker->findData(chosen);
    // findData() gives -1 for a family no longer in the tables, and the choice then falls back to
    // the first entry, any maker.
    m_maker->setCurrentIndex(index < 0 ? 0 : index);
}

void ListenView::listen()
{
    // A second call while the recorder is busy is dropped, so it neither clears the status nor
    // starts another recording.
    if (m_recorder->busy())
        return;
    // Without a code refresh() removes the card, so an old result does not stand beside the
    // listening status.
    m_code.reset();
    m_status = ListenWords::listening;
    refresh();
    // The callbacks come later, when the screen may be gone; the guarded pointer turns null then
    // and they do nothing.
    QPointer<ListenView> self(this);
    m_recorder->record(
        ListenWords::listenSeconds,
        [self](const QList<double> &samples, double rate) {
            // An empty status lets show() choose the words: none beside a pattern, and the text
            // for nothing heard when there is no pattern.
            if (self)
                self->show(Beeps::pattern(Beeps::detect(samples, rate)), QString());
        },
        [self](const QString &text) {
            // A recording that ends without a text gets the same words as one in which no beeps
            // were heard.
            if (self)
                self->clearResult(text.isEmpty() ? Beeps::nothing : text);
        });
}

void ListenView::open()
{
    const QString recordings = AudioFile::nameFilters().join(u";;"_s);
    if (const std::optional<QString> path = m_panels.openFile(ListenWords::openButton, recordings))
        openFile(*path);
}

void ListenView::openFile(const QString &path)
{
    // The bar is set back first, so it does not appear with the figure of an earlier reading.
    m_progress->setValue(0);
    m_progress->show();
    // The first function runs on the worker, so it captures only the path and touches no widget;
    // its outcome and its progress reach the screen through the other two.
    m_reading.start(
        [path](const Background::Job &job) -> std::optional<Decoded> {
            // The callback reports and steers at once: 0.376 done is passed on as 37 of 100, and
            // returning false after a cancel tells the reading to stop.
            Result<HeardRecording> heard = AudioModule::hear(path, AudioFile::longestRecording, [&job](double done) {
                job.progress(qint64(done * 100), 100);
                return !job.cancelled();
            });
            // A recording read to its end is shown, however late a Cancel came.
            if (heard)
                return Decoded{std::move(heard.value()), QString()};
            // A stopped reading also comes back as an error, so the cancel is checked first;
            // otherwise the user's own Cancel would be shown as a file that would not open.
            if (job.cancelled())
                return std::nullopt;
            return Decoded{std::nullopt, heard.error()};
        },
        [this](const std::optional<Decoded> &decoded) { fileRead(decoded); },
        [this](qint64 done, qint64) { m_progress->setValue(int(done)); });
    // Called after the start, when m_reading is busy, so that Cancel appears.
    refreshButtons();
}

void ListenView::fileRead(const std::optional<Decoded> &decoded)
{
    m_progress->hide();
    refreshButtons();
    // No value means the reading was stopped. Only the bar and the buttons change, and the earlier
    // result and status stay.
    if (!decoded)
        return;
    // A file that failed does replace the earlier result: clearResult() removes the card and puts
    // the error in the status line.
    if (!decoded->recording) {
        clearResult(ListenWords::wouldNotOpen + decoded->error);
        return;
    }
    // A recording with channels but not one frame gives nothing to listen to: the screen stays as
    // it was. One without channels is silence, and says that no beeps were heard.
    if (decoded->recording->channels > 0 && decoded->recording->frames == 0)
        return;
    show(Beeps::pattern(decoded->recording->beeps), QString());
}

void ListenView::cancelReading()
{
    // The worker stops at its next step, and nothing of it is shown; one that had read the whole
    // recording shows it all the same.
    m_reading.cancel();
}

void ListenView::lookUp()
{
    // A typed pattern counts as heard once. Text that gives no pattern clears the result and shows
    // how to type one.
    if (const std::optional<QString> pattern = Beeps::typed(m_typed->text()))
        show(BeepPattern{*pattern, 1}, QString());
    else
        clearResult(ListenWords::typeHelp);
}

void ListenView::show(const std::optional<BeepPattern> &result, const QString &status)
{
    m_code = result ? std::optional<QString>(result->code) : std::nullopt;
    m_repeats = result ? result->repeats : 0;
    // A status passed in wins. Without one, a pattern needs no status line, and no pattern gives
    // the words for nothing heard.
    m_status = !status.isEmpty() ? status : result ? QString() : Beeps::nothing;
    // The tables may have been edited since the picker was filled, so it is filled again before
    // refresh() looks up the matches for its choice.
    fillMakers();
    refresh();
    // refresh() builds a card only when there is a code, so with nothing heard there is no button
    // to reveal.
    if (m_card) {
        if (auto *keepButton = m_card->findChild<QPushButton *>())
            reveal(this, keepButton);
    }
}

void ListenView::clearResult(const QString &status)
{
    m_code.reset();
    m_repeats = 0;
    m_status = status;
    refresh();
}

void ListenView::keep(const QString &code, const QList<BeepMatch> &matches)
{
    // A reading that cannot be made ends here with its error as the notice, before anything is
    // written.
    const Result<Reading> reading = ListenWords::keepReading(code, matches, Text::today());
    if (!reading) {
        m_model.setNotice(reading.error());
        return;
    }
    // The reading goes to the board that is current at the time of the click, which need not be
    // the one shown when the beeps were heard.
    const Result<QString> saved = m_model.files().appendReading(m_model.boardID(), reading.value());
    if (!saved)
        m_model.setNotice(ListenWords::notKept + saved.error());
    else if (!saved.value().isEmpty())
        m_model.setNotice(ListenWords::kept + u' ' + saved.value());
    else
        m_model.setNotice(ListenWords::kept);
}

void ListenView::refreshButtons()
{
    const std::optional<int> left = m_recorder->secondsLeft();
    m_listen->setText(ListenWords::listenText(left));
    // The accessible name follows the button's text, so a screen reader gets the changing words
    // and not the first ones.
    m_listen->setAccessibleName(m_listen->text());
    // Open is left enabled, because a file chosen during a reading overtakes it, while listen()
    // turns down a second recording.
    m_listen->setEnabled(!m_recorder->busy());
    m_cancel->setVisible(m_reading.busy());
}

void ListenView::refresh()
{
    const std::optional<BoardProfile> board = m_model.board();
    m_title->setText(ListenWords::title(board ? std::optional<QString>(board->name()) : std::nullopt));
    m_statusLabel->setText(m_status);
    m_statusLabel->setVisible(!m_status.isEmpty());
    refreshButtons();

    // Deleted later: a redraw may come while the card's own button is still handling its click
    // (the notice of a kept reading opens an alert, and the hub may choose another board meanwhile).
    if (m_card) {
        m_card->hide();
        m_card->deleteLater();
        // The pointer is emptied at once although the card lives on until the event loop deletes
        // it, so show() cannot reveal a button on a card that is going.
        m_card = nullptr;
    }
    if (!m_code)
        return;

    // The tables are read again here, so the matches reflect the files as they are now, limited to
    // the chosen maker if there is one.
    const QList<BeepMatch> matches = Beeps::match(*m_code, Beeps::families(), chosenFamily(), Lights::families());
    const std::optional<Library> &library = m_model.library();
    m_card = new ::Card(m_resultHolder);
    m_card->add(Theme::text(ListenWords::heard(*m_code, m_repeats), Theme::TextStyle::headline, m_card));
    // A pattern without a match still gets its card and its Keep button, with a line saying that
    // nothing matched.
    if (matches.isEmpty()) {
        QLabel *none = Theme::text(Beeps::noMatch, Theme::TextStyle::body, m_card);
        Theme::paint(none, Theme::secondary());
        m_card->add(none);
    }
    for (const BeepMatch &match : matches) {
        m_card->add(Theme::text(match.title + u": "_s + match.means, Theme::TextStyle::body, m_card));
        // Without a library there are no sources to name, and the null pointer tells detail() so.
        QLabel *detail = Theme::text(ListenWords::detail(match, library ? &library->sources : nullptr),
                                     Theme::TextStyle::caption, m_card);
        Theme::paint(detail, Theme::secondary());
        m_card->add(detail);
    }
    QPushButton *keepButton = Theme::button(ListenWords::keepButton, m_card);
    const QString code = *m_code;
    keepButton->setAccessibleName(ListenWords::keepButton + u" (Beeps "_s + code + u')');
    // The button the keyboard lands on after a result tells what was heard.
    QStringList said;
    // The description is collected from the labels already in this card, so this has to run after
    // the lines above have been added. The heading comes along as well, being a label too.
    for (const QLabel *line : m_card->findChildren<QLabel *>())
        said << line->text();
    keepButton->setAccessibleDescription(said.join(u'\n'));
    // The code and matches are captured by value, so the click keeps what this card shows even if
    // m_code has changed or the card is already being replaced.
    connect(keepButton, &QPushButton::clicked, this, [this, code, matches] { keep(code, matches); });
    m_card->add(keepButton, Qt::AlignLeft);
    m_resultHolder->layout()->addWidget(m_card);
}
