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
#include <QPointer>
#include <QProgressBar>
#include <QPromise>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

using namespace Qt::StringLiterals;
using namespace OrduneKit;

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
    connect(&m_saveWatcher, &QFutureWatcher<Saved>::progressRangeChanged, m_progress, &QProgressBar::setRange);
    connect(&m_saveWatcher, &QFutureWatcher<Saved>::progressValueChanged, m_progress, &QProgressBar::setValue);
    connect(&m_saveWatcher, &QFutureWatcher<Saved>::finished, this, &ShareView::saved);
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

ShareView::~ShareView()
{
    // A save under way stops at its next photo and removes what it wrote.
    if (m_saving) {
        m_saveWatcher.disconnect(this);
        m_saveWatcher.cancel();
        m_saveWatcher.waitForFinished();
    }
}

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
    if (isVisible() && !m_gatherWatcher)
        gather();
}

void ShareView::gather()
{
    const QString board = m_model.boardID();
    const QMap<QString, RomReport> reports = m_model.reports();
    const QList<Reading> readings = m_model.files().readings(board);
    const QList<Schematic::Link> links = m_model.files().connections(board);
    const QStringList names = MachineNames::all();
    m_items.clear();
    m_number.clear();
    m_loadedFor = board;
    m_gathering = true;

    // The logs are listed by their owner, and read, checked and cleaned on a worker; a gathering
    // that is overtaken by a newer one runs out and is dropped. Once the logs are read, the bar
    // counts their entries.
    auto *watcher = new QFutureWatcher<ShareBoard::Gathered>(this);
    m_gatherWatcher = watcher;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] { gathered(watcher); });
    const auto counted = [this, watcher] {
        if (watcher == m_gatherWatcher)
            refreshBusy();
    };
    connect(watcher, &QFutureWatcherBase::progressRangeChanged, this, counted);
    connect(watcher, &QFutureWatcherBase::progressValueChanged, this, counted);
    watcher->setFuture(QtConcurrent::run([listing = m_model.captures().listingLater(), board, reports, readings, links,
                                          names](QPromise<ShareBoard::Gathered> &promise) {
        bool ranged = false;
        const auto progress = [&promise, &ranged](qsizetype done, qsizetype total) {
            if (!std::exchange(ranged, true))
                promise.setProgressRange(0, int(total));
            promise.setProgressValue(int(done));
        };
        promise.addResult(ShareBoard::gather(board, listing().logs, reports, readings, links, names, progress));
    }));
    rebuild();
}

void ShareView::gathered(QFutureWatcher<ShareBoard::Gathered> *watcher)
{
    watcher->deleteLater();
    if (watcher != m_gatherWatcher)
        return;
    m_gatherWatcher = nullptr;
    ShareBoard::Gathered gathered = watcher->result();
    m_items = std::move(gathered.items);
    m_number = gathered.number;
    rebuild();
    // Reports that came while it was gathered.
    if (!m_loadedFor && isVisible())
        gather();
}

void ShareView::refreshBusy()
{
    const bool busy = m_gathering || m_saving;
    m_progress->setVisible(busy);
    if (m_saving) {
        m_progress->setFormat(u"Saving… %v of %m photos"_s);
    } else if (m_gathering) {
        // How long the logs take is not known until they are read: a busy bar until then, and then
        // the count of their entries.
        const int entries = m_gatherWatcher ? m_gatherWatcher->progressMaximum() : 0;
        if (entries > 0) {
            m_progress->setRange(0, entries);
            m_progress->setValue(m_gatherWatcher->progressValue());
            m_progress->setFormat(u"Gathering… %v of %m entries"_s);
        } else {
            m_progress->setRange(0, 0);
            m_progress->setFormat(u"Gathering…"_s);
        }
    }
    m_progress->setAccessibleName(m_saving ? u"Saving"_s : u"Gathering"_s);
    m_save->setEnabled(!m_saving);
    m_cancel->setVisible(m_saving);
}

void ShareView::rebuild()
{
    const std::optional<BoardProfile> board = m_model.board();
    m_title->setText(u"Share · "_s + (board ? board->name() : QString()));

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
        } else if (!m_gatherWatcher) {
            QLabel *nothing = Theme::text(Share::nothing, Theme::TextStyle::body, card);
            Theme::paint(nothing, Theme::secondary());
            card->add(nothing);
        }
    }
    // The ticks follow a few at a time, in list order, each in the card of its kind.
    m_nextTick = 0;
    addTicks(++m_build);
}

void ShareView::addTicks(quint64 build)
{
    if (build != m_build)
        return;
    // Enough for a share of a few dozen items at once, and a long log without holding the window up:
    // the turn also shows and measures what it made, which takes longer than making it.
    constexpr qint64 budgetNs = 4'000'000;
    QElapsedTimer spent;
    spent.start();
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
    for (; m_nextTick < m_items.size() && spent.nsecsElapsed() < budgetNs; ++m_nextTick) {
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
        // A check box reads "&" as a shortcut mark; the label is the user's text, so double it.
        auto *tick = new QCheckBox(QString(item.label).replace(u'&', u"&&"_s), rows);
        tick->setAccessibleName(item.label);
        tick->setChecked(item.chosen);
        tick->setProperty("shareItem", item.id);
        const QUuid id = item.id;
        connect(tick, &QCheckBox::toggled, this, [this, id](bool on) {
            for (Share::Item &it : m_items) {
                if (it.id == id)
                    it.chosen = on;
            }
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
    if (m_nextTick < m_items.size()) {
        QTimer::singleShot(0, this, [this, build] { addTicks(build); });
        return;
    }
    m_gathering = m_gatherWatcher != nullptr;
    refreshBusy();
    if (!m_gathering && m_pendingSave)
        startSave();
}

void ShareView::save()
{
    if (m_saving || m_pendingSave)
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
    const QString folder = *m_pendingSave;
    m_pendingSave.reset();
    const OrduneStyle &style = m_look.style();
    QList<Share::Item> toSave;
    for (const Share::Item &item : std::as_const(m_items)) {
        if (ShareBoard::setting(style, item.kind) != u"never"_s)
            toSave.append(item);
    }
    m_saving = true;
    m_progress->setRange(0, 0);
    refreshBusy();
    // Photos are read, turned and written on a worker; Cancel stops it at the next photo.
    m_saveWatcher.setFuture(QtConcurrent::run(
        [folder, toSave, board = m_model.boardID(), number = m_number, date = Text::today(),
         app = ShareBoard::appText(QCoreApplication::applicationVersion())](QPromise<Saved> &promise) mutable {
            QList<Share::LeftOut> leftOut;
            Result<QString> saved = Share::save(folder, toSave, board, number, date, app, &leftOut,
                                                [&promise](qsizetype done, qsizetype total) {
                                                    promise.setProgressRange(0, int(total));
                                                    promise.setProgressValue(int(done));
                                                    return !promise.isCanceled();
                                                });
            promise.addResult(Saved{std::move(saved), std::move(toSave), std::move(leftOut)});
        }));
}

void ShareView::cancelSave()
{
    if (m_saving)
        m_saveWatcher.cancel();
}

void ShareView::saved()
{
    m_saving = false;
    refreshBusy();
    // A save given up removed what it wrote: the screen stays as it was.
    if (m_saveWatcher.isCanceled() || m_saveWatcher.future().resultCount() == 0)
        return;
    const Saved saved = m_saveWatcher.result();
    if (!saved.folder) {
        m_model.setNotice(u"Not saved: "_s + saved.folder.error());
        return;
    }
    for (const Share::Item &after : saved.items) {
        if (after.chosen)
            continue;
        for (Share::Item &item : m_items) {
            if (item.id == after.id)
                item.chosen = false;
        }
        for (QCheckBox *tick : findChildren<QCheckBox *>()) {
            if (tick->property("shareItem").toUuid() == after.id) {
                const QSignalBlocker quiet(tick);
                tick->setChecked(false);
            }
        }
    }
    QString notice = u"Saved to "_s + QDir::toNativeSeparators(*saved.folder) + u". Nothing was sent."_s;
    for (const Share::LeftOut &left : saved.leftOut)
        notice += u' ' + left.label + u" was left out: "_s + left.reason;
    m_model.setNotice(notice);
}
