#pragma once

#include "OrduneKit/boardlog/BoardLog.h"

#include <QList>
#include <QString>

#include <utility>

// The per-user folders of board logs and captures, and the list of the user's logs.
namespace OrduneKit::CaptureFolders {

// The folder of the board logs: "logs" in the application folder. Not created here.
QString logs();

// The capture folder of one board model: "capture/" plus the board id in the application folder.
// Empty when the board id is not one plain file-name component. Not created here.
QString capture(const QString &model);

// Every board log of the logs folder with its file: the files whose extension is exactly "json"
// (hidden ones included), by file name in code-point order, each that loads. A missing or unreadable
// folder gives an empty list; a log that does not load is left out without a word.
QList<std::pair<QString, BoardLog>> listLogs();

} // namespace OrduneKit::CaptureFolders
