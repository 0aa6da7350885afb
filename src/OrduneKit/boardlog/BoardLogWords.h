#pragma once

#include "OrduneKit/boardlog/BoardLog.h"
#include "OrduneKit/core/Result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

// What the Board Log screen shows and does, without widgets: the words of its picker, headline and
// entry rows, and its actions on the log files (start, change, import, export, the printed labels).
// Every action works on whole files: it loads, changes and writes a log and leaves the files as they
// were when it fails. The screen adds the panels, the shared store and the notice. Main thread.
namespace OrduneKit::BoardLogWords {

// The logs of the logs folder and the one on show: the store's log when one is set, otherwise the
// first listed. `open` is the index of the open log among `logs`, none when the open file is not
// among them (it did not load) or there are no logs.
struct Listing
{
    QList<std::pair<QString, BoardLog>> logs;
    std::optional<QString> openPath;
    std::optional<qsizetype> open;

    const BoardLog *openLog() const { return open ? &logs[*open].second : nullptr; }
};
Listing listing(QList<std::pair<QString, BoardLog>> logs, const std::optional<QString> &storePath);

// The log's name in the picker: the words of its key kind (empty for an unknown kind), a space, the
// key, and " · " and the board number when there is one.
QString title(const BoardLog &log);

// The line above the entries: key words and key, then board number, the board and " · Hand " and
// the hand, each after " · " when not empty. The board is named by `boardName` (the library's name
// for the log's model) when given, otherwise by the model.
QString headline(const BoardLog &log, const std::optional<QString> &boardName = std::nullopt);

// The chain check in words: the log's first problem, or that every entry is whole and in order.
QString checkLine(const BoardLog &log);

// One entry as the screen lists it: "date · kind title · Hand n", "Parts: " and the part ids (empty
// without parts), and the note (empty without one).
struct EntryLines
{
    QString heading;
    QString parts;
    QString note;
};
EntryLines entryLines(const BoardLog::Entry &entry);

// The part ids typed with commas: pieces trimmed of spaces and tabs, empty ones dropped, order and
// case kept.
QStringList partIds(const QString &typed);

// Loads the log at the path, applies the edit and writes it back. Without a path, or when the file
// does not load: "Choose a board's log first, or start one.". Otherwise the edit's or the save's
// own sentence.
using Edit = std::function<Result<BoardLog::Entry>(BoardLog &)>;
Result<void> change(const std::optional<QString> &path, const Edit &edit);

// A log started or found for a board: its file, and for a new tag number the sentence that says to
// print it.
struct Started
{
    QString path;
    std::optional<QString> notice;
};

// Starts the log of a board in the logs folder: by a new tag number when the key kind is "tag",
// otherwise by the typed key, cleaned, which must be 3 to 64 capital letters, digits and hyphens. A
// log already kept under that key is opened as it is. Fails with the sentence for a key not of that
// form, or with the save's reason when a new log cannot be written (then nothing is opened).
Result<Started> start(const QString &logsFolder, const QString &keyKind, const QString &keyText, const QString &model);

// The outcome of an import: the file of the log kept on this computer and the merge's sentence.
struct Imported
{
    QString path;
    QString sentence;
};

// Imports a log file into the logs folder, merged with the log kept here under the same file name:
// mergeImport(readImport()). Fails with "Not imported. " and the reason (the file is not a log,
// fails its checks, the two logs part ways, the log kept here does not load, or the write fails);
// then no file is changed.
Result<Imported> importLog(const QString &logsFolder, const QString &file);
// The first half of an import, which writes nothing: the log file read and checked, or why it is
// not imported. Any thread.
Result<BoardLog> readImport(const QString &file);
// The second half: the log read merged with the log kept in the logs folder under its file name,
// as that log stands now, and written there. Any thread; one write of a log at a time.
Result<Imported> mergeImport(const QString &logsFolder, const Result<BoardLog> &incoming);

// The proposed file names of the export, the tag and the card of a log.
QString exportName(const BoardLog &log);
QString tagName(const BoardLog &log);
QString cardName(const BoardLog &log);

// Writes a printed label's SVG text as UTF-8 in one atomic replace; the error names the file.
Result<void> saveSVG(const QString &path, const QString &svg);

} // namespace OrduneKit::BoardLogWords
