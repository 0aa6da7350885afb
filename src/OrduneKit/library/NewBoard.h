#pragma once

#include "OrduneKit/core/Result.h"
#include "OrduneKit/library/WorkKinds.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// Boards the user adds: checking the add-a-board form, making the board's id and minimal board file,
// and keeping that file in the user's boards folder.
namespace OrduneKit::NewBoard {

// Shown by the repair walk for a board without a question tree.
inline const QString noWalk = QStringLiteral(
    "This board has no repair walk yet. Diode, Lights, Listen and your own tools all work on it, and its "
    "walk can be written as the board is learned.");

// What make() gives: the file and its id on success; the message alone for a refused form.
struct Made
{
    std::optional<QByteArray> data;
    std::optional<QString> id;
    std::optional<QString> message;
};

// Checks the form and makes the new board file (pretty-printed JSON). `sections` is the kinds-of-work
// catalogue, `taken` the board ids already loaded, `date` the day to record ("yyyy-MM-dd").
// Writes nothing.
Made make(const QString &name, const QString &number, const QString &cpu, const QString &clock, const QString &section,
          const QString &kind, const QList<WorkSection> &sections, const QSet<QString> &taken, const QString &date);

// The id for a board name: lower-case ASCII letters and digits, runs of anything else as one "-",
// at most 32 characters, never starting or ending with "-". Empty for a name without them.
QString modelID(const QString &name);

// True when the text is a user board id (and so a safe file-name stem).
bool isBoardID(const QString &id);

// Writes the board file `<id>.json` into `folder` atomically, making the folder first. Refuses an
// id that is not a board id. The error names the file and the reason.
Result<void> save(const QString &folder, const QString &id, const QByteArray &data);

// Deletes `<id>.json` from `folder`; true only when a file was deleted. A bad id touches nothing.
bool remove(const QString &folder, const QString &id);

// Why no board can be added to a library that holds `boards` boards, the library's and the user's
// together (those added but not yet loaded counted): it is full (Library::maxBoards). None while
// there is room.
std::optional<QString> noRoom(qsizetype boards);

// What the user is told of the board files of theirs that a load left out because the library was
// full (Library::leftOut), kept in `folder`: how many, the first ten of them by name, and where
// they stay.
QString leftOutWords(const QStringList &files, const QString &folder);

} // namespace OrduneKit::NewBoard
