#pragma once

#include "model/Background.h"

#include "OrduneKit/core/Result.h"
#include "OrduneKit/library/Boards.h"
#include "OrduneKit/photos/LocalAreas.h"
#include "OrduneKit/photos/PhotoAdjust.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

// The user's work on the current board: their photos, part boxes and photo adjustments, the photo
// on show, the backup in the application folder, the work folder with its pointer, and autosave.
// The files' formats live in OrduneKit::WorkFolder. What the work needs of the rest of the program
// (the current board, the library's pictures, the autosave setting) it asks through its context, so
// that each of those facts keeps its one owner. It asks the user nothing: the screens ask, then hand
// it the answer. Messages for the user leave through `noticed`. Main thread only.
class BoardWork : public QObject
{
    Q_OBJECT

public:
    struct Context
    {
        std::function<QString()> boardID;                               // the current board's id
        std::function<std::optional<OrduneKit::BoardProfile>()> board;  // the current board, if any
        std::function<std::optional<QString>(const QString &)> picture; // a library picture's file
        std::function<bool()> autosave;                                 // the setting, as it is now
    };

    explicit BoardWork(Context context, QObject *parent = nullptr);
    // Waits for every work folder asked for to be written, so that each is whole on disk; the
    // backups after them are not written then, so each stays marked as behind its folder.
    ~BoardWork() override;

    // The file of the work pointer, which names the work folder and its board. Any thread.
    static QString pointerFile();

    const std::optional<QString> &photoName() const { return m_photoName; }
    const OrduneKit::LocalAreas &localAreas() const { return m_localAreas; }
    bool backupOK() const { return m_backupOK; }
    bool dirty() const { return m_dirty; }
    const std::optional<QString> &workFile() const { return m_workFile; }
    const std::optional<QString> &workBoard() const { return m_workBoard; }

    void setPhotoName(const std::optional<QString> &name);
    void setLocalAreas(const OrduneKit::LocalAreas &areas);

    // The user's photos and the board file's area photos, each once, in code-point order.
    QStringList photos() const;
    // Shows a photo (an empty name counts as none) and keeps that choice in the work.
    void showPhoto(const std::optional<QString> &name);
    // What the panel asking for a photo says: it names the current board.
    QString photoQuestion() const;
    // Copies the chosen photo `file` into the photos folder as "<board>-<name>" and shows it. A file
    // that is no picture Ordune opens, or one too large to open, is refused with a notice and not
    // copied.
    void addPhoto(const QString &file);
    // The file of a photo: the user's photos first, then the library's pictures; none when missing.
    std::optional<QString> imageURL(const QString &name) const;
    OrduneKit::PhotoAdjust adjustment(const QString &photo) const;

    bool hasWork() const;
    bool hasFile() const;
    // Loads the current board's backup, the work-folder pointer and the photo on show; brings a work
    // folder left behind up to date when autosave is on.
    void loadAreas();
    // After every change of `localAreas`: marks the work unsaved, writes the backup, autosaves.
    void saveAreas();
    // Whether the user's Save needs a work folder chosen first (saveTo): there is work, but no work
    // folder of this board, and none is being written for it.
    bool needsFolder() const { return hasWork() && !hasFile() && !writingCurrent(); }
    // The user's Save into the work folder the work has, or the one being written for it. Without
    // work the notice says there is nothing to save; without a work folder nothing happens (see
    // needsFolder). True when the write was asked for.
    bool save();
    // The user's Save into the folder they chose (an existing folder, or one to make). A file of that
    // name is refused with a notice. True when the write began (or joins the one under way).
    bool saveTo(const QString &folder);
    // Writes the work folder when the work is unsaved, there is a work folder and autosave is on.
    void autosaveNow();
    // Asks for the work to be written into the folder for the board (the current board for none):
    // its photos, "work.json" and the pointer on the background queue, in the order asked, then the
    // board's backup back on this thread. A write asked for while one of the same folder and board
    // waits to begin joins it, with the work as it is now; every other is written in turn, each to
    // its end, and each failure is told. When the write ends the board's backup takes the work
    // written, unless the board is on show and its work changed meanwhile, or it was left and a
    // newer backup of it was written since the write was asked for: a backup is never replaced by
    // older work. False when the folder belongs to another board.
    bool writeWork(const QString &folder, const std::optional<QString> &board = std::nullopt);
    // Whether a work folder is being written or waits to be; workStateChanged tells when that changes.
    bool writing() const { return m_writes.busy(); }
    // Whether the work of the board on show is among the writes under way or waiting.
    bool writingCurrent() const;
    // Before the board changes away from `old`: writes its backup (and starts writing its work
    // folder when autosave applies). False when the backup could not be written; the notice says why.
    bool keepBoard(const QString &old);

signals:
    void photoNameChanged();
    void localAreasChanged();
    void workStateChanged();
    void noticed(const QString &text);

private:
    // One write of a work folder: where, for which board, the work as it was when asked, and how many
    // backups of the board had been written then.
    struct Write
    {
        QString folder;
        QString board;
        OrduneKit::LocalAreas areas;
        quint64 backups = 0;
    };
    using Saved = OrduneKit::Result<std::optional<QString>>;
    // A write added to the queue, until its worker takes it; a later write of the same folder and
    // board replaces it meanwhile.
    struct Waiting
    {
        QMutex lock;
        std::optional<Write> write; // under lock; none once taken
    };
    // What a worker wrote, and how that went.
    struct Written
    {
        Write write;
        Saved saved;
    };

    bool writeBackup(const QString &id);
    OrduneKit::Result<std::optional<QString>> storeBackup(const QString &id, const OrduneKit::LocalAreas &areas) const;
    void tellProgress(qint64 done, qint64 total);
    void written(const Write &done, const Saved &saved);
    void loadPointer();
    QString boardID() const { return m_context.boardID(); }

    Context m_context;
    std::optional<QString> m_photoName;
    OrduneKit::LocalAreas m_localAreas;
    bool m_backupOK = true;
    bool m_dirty = false;
    std::optional<QString> m_workFile;
    std::optional<QString> m_workBoard;
    // The backups of each board written so far, to tell a newer backup from the one a write began with.
    QHash<QString, quint64> m_backups;
    // The folder and board of every write asked for whose outcome has not been taken in, in order.
    QList<std::pair<QString, QString>> m_asked;
    // The last write added, while it waits to begin.
    std::shared_ptr<Waiting> m_waiting;
    // How long the writes run; when their progress was last told, and whether it was.
    QElapsedTimer m_writeClock;
    qint64 m_lastTold = 0;
    bool m_told = false;
    // Last: it goes first, waiting for the writes, which touch nothing of the rest.
    Background::Queue m_writes;
};
