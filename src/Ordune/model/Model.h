#pragma once

#include "model/Background.h"
#include "model/BoardLibrary.h"
#include "model/BoardWork.h"
#include "model/HubSession.h"
#include "model/RepairWalk.h"

#include "OrduneKit/hub/Frames.h"
#include "OrduneKit/hub/HubLink.h"
#include "OrduneKit/library/BoardParts.h"
#include "OrduneKit/library/Boards.h"
#include "OrduneKit/library/DataFolders.h"
#include "OrduneKit/photos/LocalAreas.h"
#include "OrduneKit/photos/BoardLayout.h"
#include "OrduneKit/photos/PartListWords.h"
#include "OrduneKit/library/WorkKinds.h"
#include "OrduneKit/photos/PhotoAdjust.h"
#include "OrduneKit/walk/FaultTree.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class Appearance;
class BoardFiles;
class CaptureStore;

// The one application model the screens observe: the current board, the screen on show and
// `notice`, the one channel for messages to the user. Everything else it holds through parts of
// one concern each, and publishes under its own property names: the board library (BoardLibrary),
// the session with the hub (HubSession), the repair walk (RepairWalk) and the user's work on the
// current board (BoardWork). A later subsystem adds a part of its own. Settings such as autosave
// are read from the settings holder it is given. Every published property has a change signal;
// screens redraw on them. Main thread only.
class AppModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(std::optional<OrduneKit::Library> library READ library NOTIFY libraryChanged)
    Q_PROPERTY(std::optional<QString> loadError READ loadError NOTIFY libraryChanged)
    Q_PROPERTY(QString boardID READ boardID WRITE setBoardID NOTIFY boardIDChanged)
    Q_PROPERTY(QString host READ host WRITE setHost NOTIFY hostChanged)
    Q_PROPERTY(QString port READ port WRITE setPort NOTIFY portChanged)
    Q_PROPERTY(OrduneKit::HubLink::State linkState READ linkState NOTIFY linkStateChanged)
    Q_PROPERTY(std::optional<OrduneKit::Hello> hello READ hello NOTIFY helloChanged)
    Q_PROPERTY(std::optional<QString> notice READ notice WRITE setNotice NOTIFY noticeChanged)
    Q_PROPERTY(ReportMap reports READ reports NOTIFY reportsChanged)
    Q_PROPERTY(QStringList reportOrder READ reportOrder NOTIFY reportsChanged)
    Q_PROPERTY(std::optional<quint8> bootSlot READ bootSlot NOTIFY reportsChanged)
    Q_PROPERTY(OrduneKit::StartChoice choice READ choice WRITE setChoice NOTIFY choiceChanged)
    Q_PROPERTY(QList<OrduneKit::LogEntry> log READ log NOTIFY logChanged)
    Q_PROPERTY(std::optional<OrduneKit::FaultWalk> walk READ walk WRITE setWalk NOTIFY walkChanged)
    Q_PROPERTY(QString tab READ tab WRITE setTab NOTIFY tabChanged)
    Q_PROPERTY(std::optional<QString> selectedPart READ selectedPart WRITE setSelectedPart NOTIFY selectedPartChanged)
    Q_PROPERTY(std::optional<QString> photoName READ photoName WRITE setPhotoName NOTIFY photoNameChanged)
    Q_PROPERTY(OrduneKit::LocalAreas localAreas READ localAreas WRITE setLocalAreas NOTIFY localAreasChanged)
    Q_PROPERTY(bool backupOK READ backupOK NOTIFY workStateChanged)
    Q_PROPERTY(bool dirty READ dirty NOTIFY workStateChanged)
    Q_PROPERTY(std::optional<QString> workFile READ workFile NOTIFY workStateChanged)
    Q_PROPERTY(std::optional<QString> workBoard READ workBoard NOTIFY workStateChanged)
    Q_PROPERTY(std::optional<OrduneKit::CardRecord> card READ card NOTIFY cardChanged)
    Q_PROPERTY(bool cardUnknown READ cardUnknown NOTIFY cardChanged)
    Q_PROPERTY(CardReadingMap cardReadings READ cardReadings NOTIFY cardChanged)
    Q_PROPERTY(QStringList cardLines READ cardLines NOTIFY cardChanged)

public:
    using ReportMap = HubSession::ReportMap;
    using CardReadingMap = HubSession::CardReadingMap;
    using Tally = HubSession::Tally;

    // Where the model looks for things; the defaults are the application's own places.
    struct Places
    {
        // The candidate library folders in search order; each counts only when it holds "TESTS.md".
        // Library pictures, the kinds-of-work catalogue and the makers' reference are looked for in
        // the same folders.
        QStringList dataFolders = OrduneKit::DataFolders::standard();
        // Whether the model starts without its library, for a window that opens before the library
        // is read: loadLibraryLater() then reads it. Until it is published the model has neither a
        // library nor a reason for its absence.
        bool libraryLater = false;
    };

    // Sets every property to its default, makes the hub session, loads the library (unless Places
    // says later) and starts the walk of the current board ("iici"), then loads its work. Does not
    // connect to the hub.
    // `look`, the settings holder, must outlive the model (without one the settings record's
    // defaults apply). The model asks the user nothing: the screens ask, then hand it the answer.
    explicit AppModel(QObject *parent = nullptr);
    AppModel(Places places, QObject *parent = nullptr);
    AppModel(Places places, const Appearance *look, QObject *parent = nullptr);
    ~AppModel() override;

    // The settings holder whose record the model reads (autosave); null for the defaults.
    void setLook(const Appearance *look) { m_look = look; }

    // The kinds-of-work catalogue, as read when the library last loaded.
    QList<OrduneKit::WorkSection> workSections() const { return m_library->workSections(); }
    // The makers' reference ("MAKERS.md"), as read when the library last loaded.
    const std::optional<QString> &makersReference() const { return m_library->makers(); }

    // The parts, for screens and tests that work with one concern.
    const BoardLibrary &boardLibrary() const { return *m_library; }
    HubSession &hub() const { return *m_hub; }
    RepairWalk &repairWalk() const { return *m_walk; }
    BoardWork &work() const { return *m_work; }
    // The owners of the application folder's files: the per-board files screens share, and the
    // board logs with the capture in progress. Each model has its own.
    BoardFiles &files() const { return *m_files; }
    CaptureStore &captures() const { return *m_captures; }

    // Published properties.
    const std::optional<OrduneKit::Library> &library() const { return m_library->library(); }
    const std::optional<QString> &loadError() const { return m_library->loadError(); }
    QString boardID() const { return m_boardID; }
    QString host() const { return m_hub->host(); }
    QString port() const { return m_hub->port(); }
    OrduneKit::HubLink::State linkState() const { return m_hub->linkState(); }
    const std::optional<OrduneKit::Hello> &hello() const { return m_hub->hello(); }
    const std::optional<QString> &notice() const { return m_notice; }
    const ReportMap &reports() const { return m_hub->reports(); }
    const QStringList &reportOrder() const { return m_hub->reportOrder(); }
    quint64 reportClearings() const { return m_hub->reportClearings(); }
    std::optional<quint8> bootSlot() const { return m_hub->bootSlot(); }
    OrduneKit::StartChoice choice() const { return m_hub->choice(); }
    const QList<OrduneKit::LogEntry> &log() const { return m_hub->log(); }
    const std::optional<OrduneKit::FaultWalk> &walk() const { return m_walk->walk(); }
    QString tab() const { return m_tab; }
    const std::optional<QString> &selectedPart() const { return m_selectedPart; }
    const std::optional<QString> &photoName() const { return m_work->photoName(); }
    const OrduneKit::LocalAreas &localAreas() const { return m_work->localAreas(); }
    bool backupOK() const { return m_work->backupOK(); }
    bool dirty() const { return m_work->dirty(); }
    const std::optional<QString> &workFile() const { return m_work->workFile(); }
    const std::optional<QString> &workBoard() const { return m_work->workBoard(); }
    const std::optional<OrduneKit::CardRecord> &card() const { return m_hub->card(); }
    bool cardUnknown() const { return m_hub->cardUnknown(); }
    const CardReadingMap &cardReadings() const { return m_hub->cardReadings(); }
    const QStringList &cardLines() const { return m_hub->cardLines(); }

    // Choosing another board: keeps the old board's work (backup, and the work folder when
    // autosave applies), then starts the new board's walk with the reports held and loads its
    // work. Nothing happens for the same id. When the old work's backup cannot be written the
    // board stays as it was, and the notice says why.
    void setBoardID(const QString &id);
    void setHost(const QString &host) { m_hub->setHost(host); }
    void setPort(const QString &port) { m_hub->setPort(port); }
    void setNotice(const std::optional<QString> &notice);
    void clearNotice() { setNotice(std::nullopt); }
    void setChoice(OrduneKit::StartChoice choice) { m_hub->setChoice(choice); }
    // The repair screen and the measurement card change the walk through this.
    void setWalk(const std::optional<OrduneKit::FaultWalk> &walk) { m_walk->setWalk(walk); }
    void setTab(const QString &tab);
    void setSelectedPart(const std::optional<QString> &part);
    void setPhotoName(const std::optional<QString> &name) { m_work->setPhotoName(name); }
    // The board screen and the photo board change the work through this, then call saveAreas().
    void setLocalAreas(const OrduneKit::LocalAreas &areas) { m_work->setLocalAreas(areas); }

    // The current board: the library's board of `boardID`, or none.
    std::optional<OrduneKit::BoardProfile> board() const { return m_library->board(m_boardID); }

    // Finds and loads the library (first candidate data folder with "TESTS.md" that loads, with
    // the user's boards). A failed load keeps the previous library and sets `loadError`.
    void loadLibrary();
    // The same load read in the background; the library, the walk of the current board and any
    // reason are published when it has been read. A load begun after it supersedes it.
    void loadLibraryLater();
    // True while a library read in the background is still to be published (the window shows the
    // library it has meanwhile).
    bool libraryLoading() const { return m_library->loading(); }
    // A new walk of the current board with the reports held (none without a board).
    void restartWalk() { m_walk->restart(board(), reports()); }

    // Adds a board of the user's own: none once its file is written, else the text for the sheet.
    // A library that holds Library::maxBoards already is refused before anything is written. The
    // library is then read again in the background (libraryLoading()); when it is published, the
    // new board is chosen and the notice says it was added. A board added meanwhile counts as
    // taken, and towards the limit.
    std::optional<QString> addBoard(const QString &name, const QString &number, const QString &cpu,
                                    const QString &clock, const QString &section, const QString &kind);
    // Removes a board of the user's own (the library's own boards cannot be removed), and reads the
    // library again in the background; when the current board is gone from the library published,
    // the library's first board is chosen.
    void removeBoard(const QString &id);

    // Work with the hub. None of these waits for an answer; answers arrive as events.
    void connectToHub() { m_hub->connectToHub(); }
    void disconnectFromHub() { m_hub->disconnectFromHub(); }
    void clearReports() { m_hub->clearReports(); }
    void simulatePowerOn() { m_hub->simulatePowerOn(); }
    void sendChoice() { m_hub->sendChoice(); }
    void askFaultRecord() { m_hub->askFaultRecord(); }
    void sendInterrupt() { m_hub->sendInterrupt(); }
    void plugInPretendCard() { m_hub->plugInPretendCard(); }

    // The test's description from "TESTS.md", or the id itself.
    QString title(const QString &test) const { return m_library->title(test); }
    Tally passCount() const { return m_hub->passCount(); }
    // The suspect keys of the walk's nodes (path, then the current node), each once.
    QStringList walkSuspects() const { return m_walk->suspects(); }
    // Sentences for the walk's suspects that are no part of the board.
    QStringList walkSuspectsInWords() const;
    // Every part's state from the reports and the walk's suspects; empty without a board.
    QMap<QString, OrduneKit::PartState> partStates() const;

    // The user's photos and the board file's area photos, each once, in code-point order.
    QStringList photos() const { return m_work->photos(); }
    // Shows a photo (an empty name counts as none) and keeps that choice in the work.
    void showPhoto(const std::optional<QString> &name) { m_work->showPhoto(name); }
    // Copies the photo the user chose into the photos folder as "<board>-<name>" and shows it.
    void addPhoto(const QString &file) { m_work->addPhoto(file); }
    // The file of a photo: the user's photos first, then the library's pictures; none when missing.
    std::optional<QString> imageURL(const QString &name) const { return m_work->imageURL(name); }
    // The photo's adjustment, or the default one.
    OrduneKit::PhotoAdjust adjustment(const QString &photo) const { return m_work->adjustment(photo); }

    // Finds the board's outline in the photo on show and saves the layout, keeping the long edge
    // typed before (whatever photo it belonged to); the notice tells the outcome, and a layout that
    // could not be written is never announced as found. Does nothing when no photo is on show, its
    // file is missing or it cannot be read; a photo too large to open says so in the notice. The
    // photo is decoded and searched on a worker, a newer search overtaking it; the layout is saved
    // back on this thread, unless the board or the photo on show changed meanwhile.
    void findOutline();
    // Whether a search started by findOutline() is still under way.
    bool findingOutline() const { return m_outline.busy(); }

    // The board log whose lines the Board screen shows beside the parts: the open log of the
    // capture store (CaptureStore::openLog); no history without one or when it belongs to another
    // board model. Reads the logs each time; never fails.
    OrduneKit::PartListWords::History history() const;

    // The user's work on the current board.
    bool hasWork() const { return m_work->hasWork(); }
    bool hasFile() const { return m_work->hasFile(); }
    // Loads the current board's backup, the work-folder pointer and the photo on show.
    void loadAreas() { m_work->loadAreas(); }
    // After every change of `localAreas`: marks the work unsaved, writes the backup, autosaves.
    void saveAreas() { m_work->saveAreas(); }
    // The user's Save (BoardWork::save, saveTo): into the work's own folder, or when needsFolder()
    // into the one the user chose. True when the write began; writing() tells when it is done.
    bool needsFolder() const { return m_work->needsFolder(); }
    bool save() { return m_work->save(); }
    bool saveTo(const QString &folder) { return m_work->saveTo(folder); }
    bool writing() const { return m_work->writing(); }
    // Whether the work of the current board is being written, or waits to be.
    bool writingCurrent() const { return m_work->writingCurrent(); }
    // Writes the work folder when the work is unsaved, there is a work folder and autosave is on.
    void autosaveNow() { m_work->autosaveNow(); }
    // Asks for the work to be written into the folder for the board (the current board for none):
    // its photos, "work.json" and the pointer, then the backup, in the order asked
    // (BoardWork::writeWork). False when the folder belongs to another board; a write that fails
    // says why in the notice.
    bool writeWork(const QString &folder, const std::optional<QString> &board = std::nullopt)
    {
        return m_work->writeWork(folder, board);
    }

signals:
    void libraryChanged();
    void boardIDChanged();
    void hostChanged();
    void portChanged();
    void linkStateChanged();
    void helloChanged();
    void noticeChanged();
    void reportsChanged();
    void choiceChanged();
    void logChanged();
    void walkChanged();
    void tabChanged();
    void selectedPartChanged();
    void photoNameChanged();
    void localAreasChanged();
    void workStateChanged();
    void cardChanged();

private:
    void libraryLoaded(bool loaded);
    void greeted(const QString &board);
    bool autosaveOn() const;
    void outlineFound(const std::optional<OrduneKit::BoardLayout::Outline> &outline, QSize upright);

    const Appearance *m_look = nullptr;

    QString m_boardID;
    std::optional<QString> m_notice;
    QString m_tab;
    std::optional<QString> m_selectedPart;
    // What the library read again after an add or a remove is to do once published: the board
    // added to choose, with its name as typed; whether a board was removed; the boards added whose
    // files it is to hold.
    struct Added
    {
        QString id;
        QString name;
    };
    std::optional<Added> m_choose;
    bool m_removed = false;
    QSet<QString> m_added;
    // The user's board files the library last left out, as the notice told them.
    QStringList m_leftOutTold;

    BoardLibrary *m_library;
    HubSession *m_hub;
    RepairWalk *m_walk;
    BoardWork *m_work;
    BoardFiles *m_files;
    CaptureStore *m_captures;
    // The search for the board's outline; last, so that it goes first, stopping its worker.
    Background::Lane m_outline;
};
