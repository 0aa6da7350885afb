#include "capture/ShareView.h"

#include "look/Card.h"
#include "look/Theme.h"
#include "model/Appearance.h"
#include "model/BoardFiles.h"
#include "model/CaptureStore.h"
#include "model/Model.h"
#include "window/Panels.h"

#include "OrduneKit/core/Text.h"
#include "OrduneKit/capture/MachineNames.h"
#include "OrduneKit/capture/ShareBoard.h"
#include "OrduneKit/schematic/SchematicLocal.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <utility>

using namespace Qt::StringLiterals;
using namespace OrduneKit;

namespace {

// The time a turn of the window gives the rows of the list: enough for a share of a few dozen items
// at once, and a long log without holding the window up. The turn also shows and measures what it
// made, which takes longer than making it.
constexpr qint64 turnNs = 4'000'000;

} // namespace

ShareView::ShareView(AppModel &model, Appearance &look, Panels &panels, QWidget *parent)
    : QScrollArea(parent),
      m_model(model),
      m_look(look),
      m_panels(panels)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QVBoxLayout *column = Theme::screenColumn(this, 900, 12);
    QWidget *columnHost = column->parentWidget();

    m_title = Theme::screenTitle(QString(), columnHost);
    column->addWidget(m_title);
    QLabel *notSent = Theme::text(Share::notSent, Theme::TextStyle::body, columnHost);
    Theme::paint(notSent, Theme::secondary());
    column->addWidget(notSent);
    QLabel *serials = Theme::text(Share::serialsNote, Theme::TextStyle::caption, columnHost);
    Theme::paint(serials, Theme::secondary());
    column->addWidget(serials);

    m_cardsHost = new QWidget(columnHost);
    m_cards = new QVBoxLayout(m_cardsHost);
    m_cards->setContentsMargins(0, 0, 0, 0);
    m_cards->setSpacing(12);
    column->addWidget(m_cardsHost);

    m_progress = new QProgressBar(columnHost);
    m_progress->setMaximumWidth(420);
    m_progress->hide();
    column->addWidget(m_progress);

    auto *buttons = new QHBoxLayout;
    m_again = Theme::button(u"Look Again"_s, columnHost);
    m_again->setFlat(true);
    m_save = Theme::button(u"Save to a Folder…"_s, columnHost);
    m_save->setDefault(true);
    m_cancel = Theme::button(u"Cancel"_s, columnHost);
    m_cancel->hide();
    buttons->addWidget(m_again);
    buttons->addWidget(m_save);
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    column->addLayout(buttons);
    column->addStretch();

    connect(m_again, &QPushButton::clicked, this, &ShareView::gather);
    connect(m_save, &QPushButton::clicked, this, &ShareView::save);
    connect(m_cancel, &QPushButton::clicked, this, &ShareView::cancelSave);
    connect(&m_model, &AppModel::boardIDChanged, this, [this] {
        if (isVisible())
            gather();
    });
    // Records kept by another screen after the list was gathered: gathered again now when on show,
    // else the next time the screen shows.
    connect(&m_model.files(), &BoardFiles::readingsChanged, this, &ShareView::recordsChanged);
    connect(&m_model.files(), &BoardFiles::connectionsChanged, this, &ShareView::recordsChanged);
    connect(&m_model.captures(), &CaptureStore::logChanged, this, [this] {
        if (m_loadedFor)
            recordsChanged(*m_loadedFor);
    });
    connect(&m_model, &AppModel::reportsChanged, this, &ShareView::reportsChanged);
    connect(&m_model, &AppModel::libraryChanged, this, &ShareView::rebuild);
    connect(&m_look, &Appearance::styleChanged, this, &ShareView::rebuild);
    rebuild();
}

// The lanes stop the jobs under way and wait for them as they go.
ShareView::~ShareView() = default;

void ShareView::showEvent(QShowEvent *event)
{
    QScrollArea::showEvent(event);
    if (m_loadedFor != m_model.boardID())
        gather();
}

void ShareView::recordsChanged(const QString &board)
{
    if (board != m_loadedFor)
        return;
    m_loadedFor.reset();
    if (isVisible())
        gather();
}

void ShareView::reportsChanged()
{
    if (!m_loadedFor)
        return;
    m_loadedFor.reset();
    // A power-on reports test after test, and a faulty hub floods: while a gathering runs, the
    // reports that came meanwhile are gathered once it is done, not once for each change.
    if (isVisible() && !m_gatherLane.busy())
        gather();
}

Share::Workers ShareView::workersFor(const Background::Job &job)
{
    const int threads = std::max(1, QThread::idealThreadCount() - 1);
    return {[&job, threads](qsizetype count, const std::function<void(qsizetype)> &body) {
                return Background::forEach(job, count, body, threads);
            },
            [&job] { return job.cancelled(); }};
}

void ShareView::gather()
{
    const QString board = m_model.boardID();
    const QMap<QString, RomReport> reports = m_model.reports();
    const QList<Reading> readings = m_model.files().readings(board);
    const QList<Schematic::Link> links = m_model.files().connections(board);
    const QStringList names = MachineNames::all();
    m_loadedFor = board;
    m_gathering = true;
    m_entriesDone = 0;
    m_entriesTotal = 0;

    // The logs are listed by their owner, and read, checked and cleaned in the job. The list before
    // goes with the job, which lets it go on its worker: thousands of items take a while to free, and
    // their texts were made on a worker (see addTicks).
    m_gatherLane.start(
        [listing = m_model.captures().listingLater(), board, reports, readings, links, names, turn = m_gatheringTurn,
         before = std::pair(std::exchange(m_items, {}), std::exchange(m_number, {}))](
            const Background::Job &job) mutable -> std::optional<ShareBoard::Gathered> {
            before = {};
            // One gathering reads and cleans at a time. An overtaken one still reading the logs, which
            // it cannot stop part way, holds the next back for that while, rather than every press of
            // "Look Again" holding a copy of thousands of entries at once; one overtaken while it
            // waits leaves without reading them.
            std::unique_lock<QMutex> reading(*turn, std::defer_lock);
            while (!reading.try_lock_for(std::chrono::milliseconds(5))) {
                if (job.cancelled())
                    return std::nullopt;
            }
            if (job.cancelled())
                return std::nullopt;
            ShareBoard::Gathered gathered = ShareBoard::gather(
                board, listing().logs, reports, readings, links, names,
                [&job](qsizetype done, qsizetype total) { job.progress(done, total); }, workersFor(job));
            // Stopped part way, the list may be cut short.
            if (job.cancelled())
                return std::nullopt;
            return gathered;
        },
        [this](std::optional<ShareBoard::Gathered> outcome) { gathered(std::move(outcome)); },
        [this](qint64 done, qint64 total) {
            m_entriesDone = done;
            m_entriesTotal = total;
            refreshBusy();
        });
    rebuild();
}

void ShareView::gathered(std::optional<ShareBoard::Gathered> gathered)
{
    if (gathered) {
        m_items = std::move(gathered->items);
        m_number = std::move(gathered->number);
    }
    rebuild();
    // Reports that came while it was gathered.
    if (!m_loadedFor && isVisible())
        gather();
}

void ShareView::refreshBusy()
{
    const bool busy = m_gathering || saving();
    m_progress->setVisible(busy);
    if (saving()) {
        m_progress->setFormat(u"Saving… %v of %m photos"_s);
    } else if (m_gathering) {
        // How long the logs take is not known until they are read: a busy bar until then, and then
        // the count of their entries.
        if (m_entriesTotal > 0) {
            m_progress->setRange(0, int(m_entriesTotal));
            m_progress->setValue(int(m_entriesDone));
            m_progress->setFormat(u"Gathering… %v of %m entries"_s);
        } else {
            m_progress->setRange(0, 0);
            m_progress->setFormat(u"Gathering…"_s);
        }
    }
    m_progress->setAccessibleName(saving() ? u"Saving"_s : u"Gathering"_s);
    m_save->setEnabled(!saving());
    m_cancel->setVisible(saving());
}

void ShareView::rebuild()
{
    const std::optional<BoardProfile> board = m_model.board();
    m_title->setText(u"Share · "_s + (board ? board->name() : QString()));
    m_cardsMade = false;
    m_nextTick = 0;
    rebuildSome(++m_build);
}

void ShareView::rebuildSome(quint64 build)
{
    if (build != m_build)
        return;
    QElapsedTimer spent;
    spent.start();
    bool done = clearSome(spent);
    if (done) {
        if (!m_cardsMade)
            makeCards();
        done = addTicks(spent);
    }
    if (!done) {
        QTimer::singleShot(0, this, [this, build] { rebuildSome(build); });
        return;
    }
    m_gathering = m_gatherLane.busy();
    refreshBusy();
    if (!m_gathering && m_pendingSave)
        startSave();
}

bool ShareView::clearSome(const QElapsedTimer &spent)
{
    if (m_cardsMade)
        return true;
    // The rows of a long list hold thousands of ticks, and each takes a while to go: a card and its
    // two lines of heading go once the rows under them are gone.
    for (qsizetype c = m_cards->count() - 1; c >= 0; --c) {
        auto *card = qobject_cast<::Card *>(m_cards->itemAt(int(c))->widget());
        if (!card)
            continue;
        while (card->column()->count() > 2) {
            if (spent.nsecsElapsed() >= turnNs)
                return false;
            QLayoutItem *row = card->column()->takeAt(card->column()->count() - 1);
            delete row->widget();
            delete row;
        }
    }
    return true;
}

void ShareView::makeCards()
{
    m_cardsMade = true;
    while (QLayoutItem *item = m_cards->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_kindCards.clear();
    const OrduneStyle &style = m_look.style();
    for (const Share::Kind &kind : Share::kinds()) {
        auto *card = new ::Card(m_cardsHost);
        card->setObjectName(u"share-"_s + kind.id);
        card->add(Theme::label(kind.title, Theme::TextStyle::headline, card));
        QLabel *words = Theme::text(kind.words, Theme::TextStyle::caption, card);
        Theme::paint(words, Theme::secondary());
        card->add(words);
        m_cards->addWidget(card);
        card->show();

        if (ShareBoard::setting(style, kind.id) == u"never"_s) {
            QLabel *never = Theme::text(Share::never, Theme::TextStyle::body, card);
            Theme::paint(never, Theme::secondary());
            card->add(never);
            continue;
        }
        const bool any = std::any_of(m_items.cbegin(), m_items.cend(),
                                     [&kind](const Share::Item &item) { return item.kind == kind.id; });
        if (any) {
            m_kindCards.insert(kind.id, card);
        } else if (!m_gatherLane.busy()) {
            QLabel *nothing = Theme::text(Share::nothing, Theme::TextStyle::body, card);
            Theme::paint(nothing, Theme::secondary());
            card->add(nothing);
        }
    }
}

bool ShareView::addTicks(const QElapsedTimer &spent)
{
    // The ticks of one turn are made in a row of their own that is put in its card whole: a widget
    // shown on a shown card lays out the whole card again, which for thousands of ticks would hold
    // the window up for seconds. Each row is shown and its ticks measured within the turn that made
    // it, so nothing of it is left over for the window's next turn.
    ::Card *card = nullptr;
    QWidget *rows = nullptr;
    const auto place = [&] {
        if (rows) {
            card->add(rows);
            rows->show();
        }
        rows = nullptr;
    };
    for (; m_nextTick < m_items.size() && spent.nsecsElapsed() < turnNs; ++m_nextTick) {
        const Share::Item &item = m_items[m_nextTick];
        auto *itemCard = qobject_cast<::Card *>(m_kindCards.value(item.kind));
        if (!itemCard)
            continue;
        if (itemCard != card) {
            place();
            card = itemCard;
        }
        if (!rows) {
            rows = new QWidget(card);
            auto *column = new QVBoxLayout(rows);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(card->column()->spacing());
        }
        // The tick's texts are copies made here. The item's own were made by the gathering's worker,
        // and freeing them here, thousands at a time when the list goes, would wait on the memory of
        // that worker's thread, which the next gathering keeps busy.
        const QString label(item.label.constData(), item.label.size());
        // A check box reads "&" as a shortcut mark; the label is the user's text, so double it.
        auto *tick = new QCheckBox(QString(label).replace(u'&', u"&&"_s), rows);
        tick->setAccessibleName(label);
        tick->setChecked(item.chosen);
        tick->setProperty("shareItem", item.id);
        // The tick keeps its item's place in the list; a tick of a list since replaced finds another
        // item there, or none, and changes nothing.
        connect(tick, &QCheckBox::toggled, this, [this, at = m_nextTick, id = item.id](bool on) {
            if (at < m_items.size() && m_items[at].id == id)
                m_items[at].chosen = on;
        });
        rows->layout()->addWidget(tick);
        // Measured now, within the turn's time: the layout that places the row asks every tick.
        (void)tick->sizeHint();
        const QString words = item.warning();
        if (!words.isEmpty()) {
            tick->setAccessibleDescription(words);
            QLabel *warning = Theme::text(words, Theme::TextStyle::callout, rows);
            Theme::paint(warning, Theme::fail());
            rows->layout()->addWidget(warning);
        }
    }
    place();
    return m_nextTick >= m_items.size();
}

void ShareView::save()
{
    if (saving() || m_pendingSave)
        return;
    const std::optional<QString> folder =
        m_panels.chooseFolder(u"Choose where to save what would be sent. Nothing is sent."_s, u"Save Here"_s);
    if (!folder || folder->isEmpty())
        return;
    // A save asked for while the list is being gathered starts once it is on the screen.
    m_pendingSave = *folder;
    if (!m_gathering)
        startSave();
}

void ShareView::startSave()
{
    const QString folder = *std::exchange(m_pendingSave, std::nullopt);
    const OrduneStyle &style = m_look.style();
    QList<Share::Item> toSave;
    for (const Share::Item &item : std::as_const(m_items)) {
        if (ShareBoard::setting(style, item.kind) != u"never"_s)
            toSave.append(item);
    }
    m_savingTo = folder;
    m_progress->setRange(0, 0);
    refreshBusy();
    // Photos are read, turned and written in the job; Cancel stops it at the next photo, and a save
    // so stopped removes what it wrote.
    m_saveLane.start(
        [folder, toSave, board = m_model.boardID(), number = m_number, date = Text::today(),
         app = ShareBoard::appText(QCoreApplication::applicationVersion())](
            const Background::Job &job) mutable -> std::optional<Saved> {
            QList<Share::LeftOut> leftOut;
            Result<QString> saved = Share::save(folder, toSave, board, number, date, app, &leftOut,
                                                [&job](qsizetype done, qsizetype total) {
                                                    job.progress(done, total);
                                                    return !job.cancelled();
                                                });
            if (!saved && saved.error() == Share::saveGivenUp)
                return std::nullopt;
            return Saved{std::move(saved), std::move(toSave), std::move(leftOut)};
        },
        [this](std::optional<Saved> outcome) { saved(std::move(outcome)); },
        [this](qint64 done, qint64 total) {
            m_progress->setRange(0, int(total));
            m_progress->setValue(int(done));
        });
}

void ShareView::cancelSave()
{
    if (saving())
        m_saveLane.cancel();
}

void ShareView::saved(std::optional<Saved> saved)
{
    m_savingTo.reset();
    refreshBusy();
    // A save stopped by Cancel removed what it wrote: the screen stays as it was.
    if (!saved) {
        emit saveEnded(false);
        return;
    }
    if (!saved->folder) {
        m_model.setNotice(u"Not saved: "_s + saved->folder.error());
        emit saveEnded(false);
        return;
    }
    // The photos the save left out, and the items the user had unticked, are unticked here too.
    QSet<QUuid> unticked;
    for (const Share::Item &after : std::as_const(saved->items)) {
        if (!after.chosen)
            unticked.insert(after.id);
    }
    for (Share::Item &item : m_items) {
        if (unticked.contains(item.id))
            item.chosen = false;
    }
    for (QCheckBox *tick : findChildren<QCheckBox *>()) {
        if (unticked.contains(tick->property("shareItem").toUuid())) {
            const QSignalBlocker quiet(tick);
            tick->setChecked(false);
        }
    }
    QString notice = u"Saved to "_s + QDir::toNativeSeparators(*saved->folder) + u". Nothing was sent."_s;
    for (const Share::LeftOut &left : std::as_const(saved->leftOut))
        notice += u' ' + left.label + u" was left out: "_s + left.reason;
    m_model.setNotice(notice);
    emit saveEnded(true);
}
