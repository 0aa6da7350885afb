#pragma once

#include "model/Background.h"

#include "OrduneKit/boardlog/BoardLog.h"
#include "OrduneKit/boardlog/BoardLogWords.h"
#include "OrduneKit/capture/Capture.h"
#include "OrduneKit/core/Result.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace OrduneKit {
class CaptureWork;
}

// The owner of the board logs and of the capture in progress: which board log is open, the one
// rule that picks it, every write of a log (an entry, a new owner, a log started or imported, a
// capture finished, a measurement), the capture of the board in hand, and a flag while the
// capture's text reading runs. Every write of a log goes through the store's one queue of writes,
// in the order asked, so that none crosses another; an import is read and checked before its turn
// and merged in it. The store tells every screen that shows them (logChanged, captureChanged) after
// each change, so nobody re-reads on a guess. The application model makes one; a test makes its
// own. Main thread only, but for the function listingLater() gives.
class CaptureStore : public QObject
{
    Q_OBJECT
    Q_PROPERTY(std::optional<QString> logURL READ logURL WRITE setLogURL NOTIFY logURLChanged)
    Q_PROPERTY(bool reading READ reading WRITE setReading NOTIFY readingChanged)

public:
    explicit CaptureStore(QObject *parent = nullptr);

    // The board log chosen (its file), or none.
    const std::optional<QString> &logURL() const { return m_logURL; }
    void setLogURL(const std::optional<QString> &file);

    // Asks the Board Log screen to bring the log in use into view, with the keyboard on its last
    // entry, the next time it draws it: a capture was just finished into that log. The screen
    // takes the request when it does.
    void revealLog() { m_revealLog = true; }
    bool takeLogReveal() { return std::exchange(m_revealLog, false); }

    // Every readable log of the logs folder and the one open among them, by the one rule every
    // screen follows: the chosen one when it is among them, otherwise, with none chosen, the first.
    // Reads every log of the folder.
    OrduneKit::BoardLogWords::Listing listing() const;
    // The board log open by that rule; none when there are no logs or the chosen one does not read.
    std::optional<std::pair<QString, OrduneKit::BoardLog>> openLog() const;
    // What listing() gives, to be made on any thread: the chosen log is the one chosen now, and the
    // logs folder is read when it is called.
    std::function<OrduneKit::BoardLogWords::Listing()> listingLater() const;
    // The file of the open log by the same rule, without reading the chosen one; none without logs.
    std::optional<QString> openPath() const;

    // Adds an entry to the open log (see BoardLog::add), or a "received" entry for the next hand
    // (BoardLog::newOwner). The error is "Choose a board's log first, or start one." without a log
    // that loads, otherwise the log's or the save's own sentence; the file is then as it was. Like
    // every write below, it waits for the writes asked before it (an import's merge) and is made
    // before the call returns.
    OrduneKit::Result<void> addEntry(const QString &date, const QString &kind, const QString &note,
                                     const QStringList &parts);
    OrduneKit::Result<void> newOwner(const QString &date, const QString &note);
    // Starts the log of a board, or opens the one kept under that key (BoardLogWords::start), and
    // makes it the chosen log.
    OrduneKit::Result<OrduneKit::BoardLogWords::Started> start(const QString &keyKind, const QString &keyText,
                                                               const QString &model);
    // Imports a log file (BoardLogWords::importLog) without holding up the window: the file is read
    // and checked on a worker at once, then merged into the logs folder in its turn among the writes,
    // with the log kept here as it stands then. The log kept becomes the chosen one, and `told` is
    // called with the merge's sentence or why nothing was imported. A store destroyed meanwhile
    // finishes the import first, telling nobody.
    using Told = std::function<void(const OrduneKit::Result<QString> &)>;
    void importLog(const QString &file, Told told);
    // Finishes the capture of the board model into its log (CaptureWords::finish, dated today): the
    // log becomes the chosen one and is to be revealed, and the capture is let go. Gives the notice,
    // or why the capture stays as it was.
    OrduneKit::Result<QString> finishCapture(const QString &model,
                                             const std::optional<OrduneKit::Capture::KindValue> &key, bool tagChosen,
                                             bool keepPhotos);
    // Adds a "tested" entry of a measurement on the board to the chosen log when that log loads and
    // belongs to the board (Measure::addToLog): true when the entry is in the log, false when there
    // is no such log, or the log's own sentence.
    OrduneKit::Result<bool> addMeasurement(const QString &boardID, const QString &text, const QStringList &parts);

    // True while the capture's text reading of a picture runs.
    bool reading() const { return m_reading; }
    void setReading(bool reading);

    // The capture in progress for the board model: the one held when it belongs to that model,
    // otherwise a new one restored from that board's capture folder, which replaces it. Replacing
    // announces nothing. A failed write of the capture is announced through saveFailed. The store
    // owns the capture; a replaced one is deleted once control returns to the event loop.
    OrduneKit::CaptureWork &work(const QString &model);
    // To call after the capture held was changed: observers redraw from it.
    void captureEdited();

    // Lets go of the capture held, so the next work() loads the board's capture afresh from its
    // folder, and tells the observers. The capture is deleted once control returns to the event loop.
    void release();

signals:
    // The capture in progress could not be written after a change, with the reason.
    void saveFailed(const QString &why);
    void logURLChanged();
    // A board log file was written (an entry added, a log started, imported or finished), or an
    // import was refused.
    void logChanged();
    // The capture in progress changed, or was let go.
    void captureChanged();
    void readingChanged();

private:
    // Tells the observers after a log was written.
    OrduneKit::Result<void> written(const OrduneKit::Result<void> &done);
    // Takes in an import's outcome: the log kept becomes the chosen one.
    OrduneKit::Result<QString> imported(const OrduneKit::Result<OrduneKit::BoardLogWords::Imported> &outcome);

    std::optional<QString> m_logURL;
    bool m_reading = false;
    bool m_revealLog = false;
    OrduneKit::CaptureWork *m_work = nullptr;
    // Every write of a log, in the order asked. Last: it goes first, finishing the writes asked for.
    Background::Queue m_writes;
};
