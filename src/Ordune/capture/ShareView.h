#pragma once

#include "OrduneKit/capture/Share.h"
#include "OrduneKit/capture/ShareBoard.h"

#include <QFutureWatcher>
#include <QList>
#include <QMap>
#include <QScrollArea>
#include <QString>

#include <optional>

class AppModel;
class Appearance;
class Panels;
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
// long as the screen and is never stored. Gathering and saving run on worker threads, each with its
// progress shown; the ticks are put on the screen a few at a time, so a long log never holds the
// window up.
class ShareView : public QScrollArea
{
    Q_OBJECT

public:
    // The screen asks for the folder to save into through `panels`, which must outlive it.
    ShareView(AppModel &model, Appearance &look, Panels &panels, QWidget *parent = nullptr);
    // A save under way is given up (it leaves nothing behind) and waited for.
    ~ShareView() override;

    const QList<OrduneKit::Share::Item> &items() const { return m_items; }
    // True from a gathering's start until its items are on the screen.
    bool gathering() const { return m_gathering; }
    // True while a save runs.
    bool saving() const { return m_saving; }

    // Collects the current board's records anew on a worker thread; every tick goes back to its
    // default. A gathering still running is overtaken: its result is dropped.
    void gather();
    // Asks for a folder and writes a share folder of the ticked items of the kinds not set to
    // "never" on a worker thread, once the list is gathered; the notice says where and names every
    // photo left out with the reason, or says why nothing was saved. Does nothing while a save runs.
    void save();
    // Gives up the save under way: nothing of it stays in the chosen folder.
    void cancelSave();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // What a save's worker gives back.
    struct Saved
    {
        OrduneKit::Result<QString> folder;
        QList<OrduneKit::Share::Item> items;
        QList<OrduneKit::Share::LeftOut> leftOut;
    };

    void gathered(QFutureWatcher<OrduneKit::ShareBoard::Gathered> *watcher);
    void startSave();
    void saved();
    void rebuild();
    // The board's records changed in their owner: the list gathered for that board is stale.
    void recordsChanged(const QString &board);
    // The hub's reports, the list's test runs, changed: the list gathered is stale.
    void reportsChanged();
    // Puts the next few ticks of the list on the screen, and asks for the rest at the next turn.
    void addTicks(quint64 build);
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

    QFutureWatcher<OrduneKit::ShareBoard::Gathered> *m_gatherWatcher = nullptr; // the latest gathering
    bool m_gathering = false;
    QFutureWatcher<Saved> m_saveWatcher;
    bool m_saving = false;
    std::optional<QString> m_pendingSave; // the folder of a save asked for while gathering
    // The ticks still to be put on the screen, by their place in m_items, and the card of each kind.
    quint64 m_build = 0;
    qsizetype m_nextTick = 0;
    QMap<QString, QWidget *> m_kindCards;
};
