#pragma once

#include "model/Background.h"

#include "OrduneKit/capture/Share.h"
#include "OrduneKit/capture/ShareBoard.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QScrollArea>
#include <QString>

#include <memory>
#include <optional>

class AppModel;
class Appearance;
class Panels;
class QElapsedTimer;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

// The Share screen: everything of the current board that could be shared from this machine, in
// four cards (logs, data, schematic, photos), one tick per item with a warning under each item
// whose text seems to hold private details, and the save into a new share folder. Nothing is sent
// anywhere. The list is gathered when the screen first shows for a board, when the board changes
// while it shows, when another screen keeps a reading, a connection or a board log entry (at once
// while it shows, else when it next shows), when the hub's reports change (once the gathering
// under way is done while it shows, else when it next shows), and on "Look Again"; it lives as
// long as the screen and is never stored. Gathering and saving run as background jobs, each with
// its progress shown: a newer gathering overtakes an older one, which stops on its worker and never
// shows. The ticks of a list are put on the screen, and taken off it, a few rows at a time, so a
// long log never holds the window up.
class ShareView : public QScrollArea
{
    Q_OBJECT

public:
    // The screen asks for the folder to save into through `panels`, which must outlive it.
    ShareView(AppModel &model, Appearance &look, Panels &panels, QWidget *parent = nullptr);
    // A gathering or a save under way is stopped and waited for: it leaves nothing behind, and
    // nothing of it is told.
    ~ShareView() override;

    const QList<OrduneKit::Share::Item> &items() const { return m_items; }
    // True from a gathering's start until its items are on the screen.
    bool gathering() const { return m_gathering; }
    // True from a save's start until its outcome is told.
    bool saving() const { return m_savingTo.has_value(); }
    // The folder chosen for the save under way; none while no save runs.
    const std::optional<QString> &savingTo() const { return m_savingTo; }

    // How a gathering's job spreads its work: the log entries over the pool's threads that are free,
    // one core left to the window, given up once the job is cancelled.
    static OrduneKit::Share::Workers workersFor(const Background::Job &job);

    // Collects the current board's records anew in a background job; every tick goes back to its
    // default. A gathering still running is overtaken: it stops, and its result never shows.
    void gather();
    // Asks for a folder and writes a share folder of the ticked items of the kinds not set to
    // "never" in a background job, once the list is gathered; the notice says where and names every
    // photo left out with the reason, or says why nothing was saved. Does nothing while a save runs.
    void save();
    // Asks the save under way to stop. A save that stops leaves nothing of it in the chosen folder
    // and is not told; one that had already ended is told like any other, the notice saying where
    // it was saved.
    void cancelSave();

signals:
    // A save's outcome was told: `kept` when a share folder was written and stays.
    void saveEnded(bool kept);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // What a save's job gives back when it ran to its end.
    struct Saved
    {
        OrduneKit::Result<QString> folder;
        QList<OrduneKit::Share::Item> items;
        QList<OrduneKit::Share::LeftOut> leftOut;
    };

    void gathered(std::optional<OrduneKit::ShareBoard::Gathered> gathered);
    void startSave();
    void saved(std::optional<Saved> saved);
    // Puts the list on the screen anew: the ticks of the list before go first, then the cards are
    // made again and the ticks of the list follow, a few rows at each turn of the window.
    void rebuild();
    // The board's records changed in their owner: the list gathered for that board is stale.
    void recordsChanged(const QString &board);
    // The hub's reports, the list's test runs, changed: the list gathered is stale.
    void reportsChanged();
    // One turn of a rebuild, and a call for the next turn while it is not done.
    void rebuildSome(quint64 build);
    // Deletes the rows of the cards on the screen, the last first, until `spent` runs out; true
    // once none is left.
    bool clearSome(const QElapsedTimer &spent);
    void makeCards();
    // Puts the next ticks of the list on the screen until `spent` runs out; true once all are on.
    bool addTicks(const QElapsedTimer &spent);
    void refreshBusy();

    AppModel &m_model;
    Appearance &m_look;
    QList<OrduneKit::Share::Item> m_items;
    QString m_number;
    std::optional<QString> m_loadedFor;
    Panels &m_panels;
    QLabel *m_title = nullptr;
    QVBoxLayout *m_cards = nullptr;
    QWidget *m_cardsHost = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_again = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_cancel = nullptr;

    bool m_gathering = false;
    // How many of the logs' entries the gathering under way has cleaned, of how many; 0 of 0 until
    // the logs are read.
    qint64 m_entriesDone = 0;
    qint64 m_entriesTotal = 0;
    std::optional<QString> m_savingTo;
    std::optional<QString> m_pendingSave; // the folder of a save asked for while gathering
    // The rebuild under way: the cards are made once the rows of the list before are gone; then the
    // ticks still to be put on the screen, by their place in m_items, go into the card of each kind.
    quint64 m_build = 0;
    bool m_cardsMade = false;
    qsizetype m_nextTick = 0;
    QMap<QString, QWidget *> m_kindCards;

    // Held by the gathering that reads and cleans, one at a time.
    std::shared_ptr<QMutex> m_gatheringTurn = std::make_shared<QMutex>();
    // Last, so that they go first: the jobs end before anything they hand their outcome to.
    Background::Lane m_gatherLane;
    Background::Lane m_saveLane;
};
