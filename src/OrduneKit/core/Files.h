#pragma once

#include "OrduneKit/core/Result.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QFileDevice>
#include <QFileInfo>
#include <QString>
#include <QStringList>

// File helpers shared by every topic that keeps files of the user's.
namespace OrduneKit::Files {

// The application folder, "Ordune" under the user's data folder ($XDG_DATA_HOME/Ordune on Linux).
// Not created here.
QString appFolder();

// True when the name is one plain file-name component: not empty, not "." or "..", and without
// "/", "\\" or NUL. Names read from files reach a path only when this holds.
bool isPlainFileName(const QString &name);

// Writes every byte to the open file. A write the system cuts short is followed by one of the rest,
// so the error is the system's reason ("No space left on device"), never "Unknown error".
Result<void> writeAll(QFileDevice &file, QByteArrayView bytes);

// Writes the bytes to a new file or over an old one, not atomically; the error is the reason alone.
Result<void> writeFile(const QString &path, QByteArrayView bytes);

// Writes the bytes to the path in one atomic replace, creating the parent folder first: they go to a
// temporary file beside it (see isTemporaryName), are flushed to the disk and then renamed over the
// path, which keeps its permissions. On failure the old file stays as it was, the temporary is
// removed, and the error names the file and the reason. A kill leaves the old or the new file whole,
// and at most a temporary beside it.
// Not QSaveFile: a save killed part-way through left its "<name>.XXXXXX" temporary behind, a name no
// one can tell from a file of the user's, so nothing could clear it safely later; the temporaries
// made here carry a name of their own (isTemporaryName) that removeStaleTemporaries clears.
Result<void> writeAtomically(const QString &path, const QByteArray &bytes);

// Copies the file `from` to `to` in one atomic replace, as writeAtomically does, giving the copy the
// modification time `time` (when valid) before it takes its name. The folder of `to` must exist. On
// failure the error is the reason alone, and `to` stays as it was.
Result<void> copyAtomically(const QString &from, const QString &to, const QDateTime &time = QDateTime());

// True when both paths name one existing file or folder (after links are followed).
bool sameFile(const QString &a, const QString &b);

// Copies the file `from` into the existing `folder` as `name`, or, when that name is taken, as the
// first free one of "name (2).ext", "name (3).ext"…; never over a file already there. The copy is
// whole before it takes its name: every byte written and flushed to the disk, and its size the
// source's. Gives the copy's path; on failure the reason alone, and nothing is left in the folder.
Result<QString> copyToFreeName(const QString &from, const QString &folder, const QString &name);

// Keeps the file `from` in the existing `folder` once: when the file of `name`, or of one of the
// numbered names copyToFreeName gives, already holds the same bytes (a copy made before a kill cut
// short what came after), gives that file and copies nothing; otherwise copyToFreeName.
Result<QString> keepOnce(const QString &from, const QString &folder, const QString &name);

// True when a file name is one of the temporaries the writes above make: the target's name,
// ".ordune-tmp-" and six letters or digits.
bool isTemporaryName(const QString &fileName);

// Removes the temporaries (isTemporaryName) a killed write left in the folders and, with
// `recursive`, in their subfolders, whose metadata last changed at least `age` seconds before now
// (a temporary of a write going on now is younger). Symbolic links are neither followed nor
// removed. Returns the number removed.
int removeStaleTemporaries(const QStringList &folders, bool recursive, qint64 age = 60);

// Writes a file the user saves into a folder of their choosing (an export, a printed tag) as
// writeAtomically does, first removing from that folder the program's own temporaries that a killed
// write left there at least `age` seconds ago (removeStaleTemporaries, without subfolders).
Result<void> writeToChosenFolder(const QString &path, const QByteArray &bytes, qint64 age = 60);

// Moves a file that exists but cannot be read or decoded out of the way, so that a new save never
// overwrites it: it becomes "<name>.unreadable-<yyyy-MM-dd>", with " 2", " 3"… added when that name
// is taken. Returns the new path, or the reason it could not be moved.
Result<QString> moveAside(const QString &path, const QDate &today = QDate::currentDate());

// The whole content of the file at path; fails with "could not be read: " and the system's reason.
Result<QByteArray> readAll(const QString &path);

// Moves the file at path aside (moveAside) because of `reason`, and gives the sentence that tells the
// technician so: "The old <what> would not read, so it was moved aside as <new name>: <reason>.".
// Fails with moveAside's reason.
Result<QString> moveAsideBecause(const QString &path, const QString &what, const QString &reason);

// Before a save writes over a file of the user's: when something is at path that cannot be read, or
// whose bytes `decode` (any function of the bytes giving a Result) refuses, it is moved aside with
// the reason of the read or of the decoder (moveAsideBecause). Gives that sentence, an empty text
// when nothing is at path or it reads, or why it could not be moved.
template<typename Decode>
Result<QString> moveAsideIfUnreadable(const QString &path, const QString &what, Decode decode)
{
    if (!QFileInfo::exists(path))
        return QString();
    const Result<QByteArray> bytes = readAll(path);
    if (!bytes)
        return moveAsideBecause(path, what, bytes.error());
    const auto decoded = decode(bytes.value());
    if (!decoded)
        return moveAsideBecause(path, what, decoded.error());
    return QString();
}

} // namespace OrduneKit::Files
