#pragma once

#include "OrduneKit/boardlog/BoardLog.h"
#include "OrduneKit/capture/Capture.h"
#include "OrduneKit/core/Result.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace OrduneKit {

// The capture in progress for one board model: the state of every shot that was given a picture,
// and the lines read or typed with the user's verdict on each. Every change is written at once to
// "capture.json" in the capture folder, where the kept pictures also lie, so a capture goes on
// after the application was closed. Main thread only. When writing "capture.json" after a change
// fails, the state in memory stands and `saveFailed` says why; the next change writes again.
class CaptureWork : public QObject
{
    Q_OBJECT

public:
    // The state of one shot: the checks of the latest picture opened for it, and the name of its
    // copy in the capture folder when that picture passed every check and was copied.
    struct ShotState
    {
        std::optional<QString> file;
        QList<Capture::Check> checks;
        bool kept = false;

        friend bool operator==(const ShotState &, const ShotState &) = default;
    };

    // The capture of `model` kept in `folder`, restored from the folder's "capture.json" when that
    // file decodes and belongs to the same model; empty otherwise. Shots whose id or file name is
    // not one plain file-name component are left out, so no stored name ever leaves the folder.
    // An empty folder (a model that names no folder) keeps the capture in memory only: nothing is
    // read, written, copied or deleted on disk.
    CaptureWork(const QString &folder, const QString &model, QObject *parent = nullptr);

    // The statuses of a reading, in order: "new", "confirmed", "corrected", "unread".
    static const QStringList &statuses();

    QString folder() const { return m_folder; }
    QString model() const { return m_model; }
    // The id of this capture, written into its log entry; a new one after each finish.
    QString id() const { return m_id; }
    const QMap<QString, ShotState> &shots() const { return m_shots; }
    const QList<Capture::Reading> &readings() const { return m_readings; }

    // Writes "capture.json" atomically, creating the folder first; the error names the file and why.
    Result<void> save();

    // Records a picture opened for a shot with its checks. The shot's earlier copy is deleted, unless
    // an entry of the log counted it and it is not yet kept beside the log; a picture that passed
    // every check is copied into the folder as the shot id, "." and its extension in lower case ("jpg"
    // when it has none), or as the shot id, "-", the next number from 2 and the extension when an
    // entry counted a picture of that name. True when the picture was kept. The user's file is never
    // changed; a shot id that is not a plain file name is refused (false).
    bool putPicture(const QString &shot, const QString &from, const QList<Capture::Check> &checks);

    // Adds a line read off the picture of `shot` or typed for it, white space collapsed and
    // classified, with status "new". Gives the reading, the earlier one when the same line was
    // already there for the same shot, or none for an empty line.
    std::optional<Capture::Reading> addReading(const QString &line, const QString &shot);

    // Records the user's verdict on the reading at `index`. With "corrected" and a value, the value
    // (white space collapsed, case kept) replaces the reading's value and its kind is worked out
    // anew. An unknown status or a position out of range changes nothing.
    void setStatus(qsizetype index, const QString &status, const std::optional<QString> &value = std::nullopt);

    // Removes the reading at `index`; a position out of range changes nothing.
    void remove(qsizetype index);

    // The number of shots whose picture is kept.
    int keptCount() const;

    // The capture in one paragraph: pictures kept, values confirmed, lines that could not be read.
    QString summary() const;
    // The values confirmed that a summary names, in its order; none when it names none.
    static QStringList confirmedValues(const QString &summary);
    // The lines that could not be read that a summary names, in its order; none when it names none.
    static QStringList unreadLines(const QString &summary);

    // Writes a board log to its file; the error is worded for the technician.
    using LogSaver = std::function<Result<void>(const BoardLog &)>;

    // What a finish did: the entry of the capture in the log, whether it was there already (a
    // finish cut short wrote it and nothing was added since), whether the entry is a second one that
    // holds only what was added after the first was written, and the pictures that could not be
    // kept beside the log, each with the reason; those stay in the capture.
    struct Finished
    {
        BoardLog::Entry entry;
        bool alreadyLogged = false;
        bool addition = false;
        QList<std::pair<QString, QString>> notKept;
    };

    // What one entry of the log said of this capture, by the entry's hash: the names of the pictures
    // in the capture folder that it counted and that are not yet kept beside the log, and the readings
    // as they stood. Written to "capture.json" before the log, so that a finish cut short anywhere
    // knows what the log already says; a record of an entry the log does not hold is of a write that
    // did not happen, and is forgotten.
    struct Logged
    {
        QString hash;
        QStringList pictures;
        QList<Capture::Reading> readings;

        friend bool operator==(const Logged &, const Logged &) = default;
    };

    // Ends the capture: adds an "inspected" entry with the summary on `date` to the log, marked with
    // the capture's id and with what it saw of the labels (labels()), and saves the log with `saveLog`
    // (when one is given). A log that already holds the capture's entry (a finish cut short wrote it)
    // gets no second copy of it; what was added to the capture since (pictures, or readings that the
    // summary or the labels would name) goes into a second entry that says so, which never changes
    // the first. Only then, with `keepPhotos`, copies each picture the log counts into `photosFolder`
    // as the date, "-" and its name (the next free name when that is taken, never over a file already
    // there), and deletes it once its copy is whole on the disk; a copy of the same bytes already
    // there under that name, left by a finish cut short after the copy, is that copy. A picture
    // that could not be copied stays in the capture, with the readings, so a later finish keeps it
    // without a second entry; when none is left the capture folder goes with all that is in it and
    // the capture is empty, with a new id. When the log refuses the entry or cannot be saved, the
    // error comes back and the log, the capture and its folder stay as they were.
    Result<Finished> finish(BoardLog &log, const QString &date, bool keepPhotos, const QString &photosFolder,
                            const LogSaver &saveLog);

signals:
    // Writing "capture.json" after a change failed, with the reason.
    void saveFailed(const QString &why);

private:
    void restore();
    // What these readings of the capture saw of the board's labels, as its log entry keeps it: every
    // line read off the label shot and every line classed as a serial label or a barcode, each as read
    // and as corrected, and with `withPicture` the label shot's kept picture by its size and SHA-256.
    // Reads that picture.
    BoardLog::Labels labels(const QList<Capture::Reading> &readings, bool withPicture) const;
    // True when a record of an entry names the picture.
    bool counted(const QString &picture) const;
    // Saves after a change; a failure is announced through saveFailed.
    void changed();

    QString m_folder;
    QString m_model;
    QString m_id;
    QMap<QString, ShotState> m_shots;
    QList<Capture::Reading> m_readings;
    QList<Logged> m_logged;
};

QDebug operator<<(QDebug debug, const CaptureWork::ShotState &state);

} // namespace OrduneKit
