#pragma once

#include "OrduneKit/library/Boards.h"
#include "OrduneKit/library/BoardParts.h"
#include "OrduneKit/walk/FaultTree.h"
#include "OrduneKit/hub/Frames.h"
#include "OrduneKit/hub/HubLink.h"
#include "OrduneKit/library/LocalAreas.h"
#include "OrduneKit/photos/PhotoAdjust.h"
#include "OrduneKit/library/WorkKinds.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// The open and save panels the model shows, behind an interface so that the model runs without
// widgets and tests can answer for the user. Each call is modal and returns the chosen path, or
// nothing when the user cancels.
class FilePanels
{
public:
    virtual ~FilePanels() = default;

    // A save panel for the work folder: its title, the button's text, the proposed name; folder
    // creation allowed.
    virtual std::optional<QString> chooseWorkFolder(const QString &title, const QString &button,
                                                    const QString &proposedName) = 0;
    // An open panel for one photo, limited to JPEG, PNG and HEIC pictures, showing the message.
    virtual std::optional<QString> choosePhoto(const QString &message) = 0;
};

// The one application model: the board library and the current board, the hub connection with the
// test ROM's results and the plug-in card's state, the repair walk of the current board, the user's
// work on the current board (photos, part areas, photo adjustments) with its backup, work folder
// and autosave, the screen on show, and `notice`, the one channel for messages to the user.
// Every published property has a change signal; screens redraw on them. Main thread only.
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
    using ReportMap = QMap<QString, OrduneKit::RomReport>;     // test id -> latest report
    using CardReadingMap = QMap<quint8, OrduneKit::CardReading>; // channel -> latest reading

    // The test ROM's results of the current power-on, counted by result.
    struct Tally
    {
        int pass = 0;
        int fail = 0;
        int skipped = 0;
    };

    // Where the model looks for things; the defaults are the application's own places.
    struct Places
    {
        // The candidate library folders in search order; each counts only when it holds "TESTS.md".
        // Library pictures and the kinds-of-work catalogue are looked for in the same folders.
        QStringList dataFolders = OrduneKit::WorkKinds::dataFolders();
    };

    // Sets every property to its default, makes the hub connection, loads the library and starts
    // the walk of the current board ("iici"), then loads its work. Does not connect to the hub.
    // `panels` may be null (every panel then counts as cancelled) and must outlive the model.
    explicit AppModel(FilePanels *panels = nullptr, QObject *parent = nullptr);
    AppModel(FilePanels *panels, Places places, QObject *parent = nullptr);
    ~AppModel() override;

    void setPanels(FilePanels *panels) { m_panels = panels; }

    // The user's own boards: "boards" in the application folder.
    static QString localBoards();
    // The backup of one board's work: "areas-" + id + ".json" in the application folder.
    static QString areasFile(const QString &id);
    // The work-folder pointer: "work-file.json" in the application folder.
    static QString pointerFile();
    // The user's photos: "photos" in the application folder.
    static QString photosFolder();

    // The kinds-of-work catalogue, read afresh from the first data folder that has one.
    QList<OrduneKit::WorkSection> workSections() const;

    // Published properties.
    const std::optional<OrduneKit::Library> &library() const { return m_library; }
    const std::optional<QString> &loadError() const { return m_loadError; }
    QString boardID() const { return m_boardID; }
    QString host() const { return m_host; }
    QString port() const { return m_port; }
    OrduneKit::HubLink::State linkState() const { return m_linkState; }
    const std::optional<OrduneKit::Hello> &hello() const { return m_hello; }
    const std::optional<QString> &notice() const { return m_notice; }
    const ReportMap &reports() const { return m_reports; }
    const QStringList &reportOrder() const { return m_reportOrder; }
    std::optional<quint8> bootSlot() const { return m_bootSlot; }
    OrduneKit::StartChoice choice() const { return m_choice; }
    const QList<OrduneKit::LogEntry> &log() const { return m_log; }
    const std::optional<OrduneKit::FaultWalk> &walk() const { return m_walk; }
    QString tab() const { return m_tab; }
    const std::optional<QString> &selectedPart() const { return m_selectedPart; }
    const std::optional<QString> &photoName() const { return m_photoName; }
    const OrduneKit::LocalAreas &localAreas() const { return m_localAreas; }
    bool backupOK() const { return m_backupOK; }
    bool dirty() const { return m_dirty; }
    const std::optional<QString> &workFile() const { return m_workFile; }
    const std::optional<QString> &workBoard() const { return m_workBoard; }
    const std::optional<OrduneKit::CardRecord> &card() const { return m_card; }
    bool cardUnknown() const { return m_cardUnknown; }
    const CardReadingMap &cardReadings() const { return m_cardReadings; }
    const QStringList &cardLines() const { return m_cardLines; }

    // Choosing another board: keeps the old board's work (backup, and the work folder when
    // autosave applies), then starts the new board's walk with the reports held and loads its
    // work. Nothing happens for the same id. When the old work's backup cannot be written the
    // board stays as it was, and the notice says why.
    void setBoardID(const QString &id);
    void setHost(const QString &host);
    void setPort(const QString &port);
    void setNotice(const std::optional<QString> &notice);
    void clearNotice() { setNotice(std::nullopt); }
    void setChoice(OrduneKit::StartChoice choice);
    // The repair screen and the measurement card change the walk through this.
    void setWalk(const std::optional<OrduneKit::FaultWalk> &walk);
    void setTab(const QString &tab);
    void setSelectedPart(const std::optional<QString> &part);
    void setPhotoName(const std::optional<QString> &name);
    // The board screen and the photo board change the work through this, then call saveAreas().
    void setLocalAreas(const OrduneKit::LocalAreas &areas);

    // The current board: the library's board of `boardID`, or none.
    std::optional<OrduneKit::BoardProfile> board() const;

    // Finds and loads the library (first candidate data folder with "TESTS.md" that loads, with
    // the user's boards). A failed load keeps the previous library and sets `loadError`.
    void loadLibrary();
    // A new walk of the current board with the reports held (none without a board).
    void restartWalk();

    // Adds a board of the user's own and chooses it; none on success, else the text for the sheet.
    std::optional<QString> addBoard(const QString &name, const QString &number, const QString &cpu,
                                    const QString &clock, const QString &section, const QString &kind);
    // Removes a board of the user's own; the library's own boards cannot be removed.
    void removeBoard(const QString &id);

    // Work with the hub. None of these waits for an answer; answers arrive as events.
    void connect();
    void disconnect();
    void clearReports();
    void simulatePowerOn();
    void sendChoice();
    void askFaultRecord();
    void sendInterrupt();
    void plugInPretendCard();

    // The test's description from "TESTS.md", or the id itself.
    QString title(const QString &test) const;
    Tally passCount() const;
    // The suspect keys of the walk's nodes (path, then the current node), each once.
    QStringList walkSuspects() const;
    // Sentences for the walk's suspects that are no part of the board.
    QStringList walkSuspectsInWords() const;
    // Every part's state from the reports and the walk's suspects; empty without a board.
    QMap<QString, OrduneKit::PartState> partStates() const;

    // The user's photos and the board file's area photos, each once, in code-point order.
    QStringList photos() const;
    // Shows a photo (an empty name counts as none) and keeps that choice in the work.
    void showPhoto(const std::optional<QString> &name);
    // Asks for a photo, copies it into the photos folder as "<board>-<name>" and shows it.
    void addPhoto();
    // The file of a photo: the user's photos first, then the library's pictures; none when missing.
    std::optional<QString> imageURL(const QString &name) const;
    // The photo's adjustment, or the default one.
    OrduneKit::PhotoAdjust adjustment(const QString &photo) const;

    // The current board's layout file: "layout-" + board id + ".json" in the application folder.
    QString layoutURL() const;
    // Finds the board's outline in the photo on show and saves the layout, keeping the long edge
    // typed before (whatever photo it belonged to); the notice tells the outcome, and a layout that
    // could not be written is never announced as found. Does nothing when no photo is on show, its
    // file is missing or it cannot be read.
    void findOutline();

    // The user's work on the current board.
    bool hasWork() const;
    bool hasFile() const;
    // Loads the current board's backup, the work-folder pointer and the photo on show.
    void loadAreas();
    // After every change of `localAreas`: marks the work unsaved, writes the backup, autosaves.
    void saveAreas();
    // The user's Save: true when the work folder and its backup were written.
    bool save();
    // Writes the work folder when the work is unsaved, there is a work folder and autosave is on.
    void autosaveNow();
    // Writes the work into the folder for the board (the current board for none): its photos,
    // "work.json" and the pointer, then the backup. False when the folder belongs to another board,
    // or when a write fails (the notice then says why).
    bool writeWork(const QString &folder, const std::optional<QString> &board = std::nullopt);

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
    void handle(const OrduneKit::HubEvent &event);
    void loadPointer();
    bool keepCurrentBoard(const QString &old);
    bool writeBackup(const QString &id);
    bool chooseWorkFolder();
    bool autosaveOn() const;
    // Sets a damaged file aside before it would be overwritten; the notice says so.
    OrduneKit::Result<void> setAsideIfUnreadable(const QString &path, const QString &what,
                                                  bool (*readable)(const QByteArray &));

    FilePanels *m_panels = nullptr;
    Places m_places;

    std::optional<OrduneKit::Library> m_library;
    std::optional<QString> m_loadError;
    QString m_boardID;
    QString m_host;
    QString m_port;
    OrduneKit::HubLink::State m_linkState;
    std::optional<OrduneKit::Hello> m_hello;
    std::optional<QString> m_notice;
    ReportMap m_reports;
    QStringList m_reportOrder;
    std::optional<quint8> m_bootSlot;
    OrduneKit::StartChoice m_choice = OrduneKit::StartChoice::fullThenOwner;
    QList<OrduneKit::LogEntry> m_log;
    std::optional<OrduneKit::FaultWalk> m_walk;
    QString m_tab;
    std::optional<QString> m_selectedPart;
    std::optional<QString> m_photoName;
    OrduneKit::LocalAreas m_localAreas;
    bool m_backupOK = true;
    bool m_dirty = false;
    std::optional<QString> m_workFile;
    std::optional<QString> m_workBoard;
    OrduneKit::HubLink *m_link = nullptr;
    std::optional<OrduneKit::CardRecord> m_card;
    bool m_cardUnknown = false;
    CardReadingMap m_cardReadings;
    QStringList m_cardLines;
};
