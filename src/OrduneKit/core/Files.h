#pragma once

#include "OrduneKit/core/Result.h"

#include <QByteArray>
#include <QDate>
#include <QString>

// File helpers shared by every topic that keeps files of the user's.
namespace OrduneKit::Files {

// The application folder, "Ordune" under the user's data folder ($XDG_DATA_HOME/Ordune on Linux).
// Not created here.
QString appFolder();

// True when the name is one plain file-name component: not empty, not "." or "..", and without
// "/", "\\" or NUL. Names read from files reach a path only when this holds.
bool isPlainFileName(const QString &name);

// Writes the bytes to the path in one atomic replace, creating the parent folder first. On failure
// the old file stays as it was and the error names the file and the reason.
Result<void> writeAtomically(const QString &path, const QByteArray &bytes);

// Moves a file that exists but cannot be read or decoded out of the way, so that a new save never
// overwrites it: it becomes "<name>.unreadable-<yyyy-MM-dd>", with " 2", " 3"… added when that name
// is taken. Returns the new path, or the reason it could not be moved.
Result<QString> moveAside(const QString &path, const QDate &today = QDate::currentDate());

} // namespace OrduneKit::Files
