#pragma once

#include "OrduneKit/boardlog/BoardLog.h"
#include "OrduneKit/capture/Share.h"
#include "OrduneKit/hub/Frames.h"
#include "OrduneKit/shell/OrduneStyle.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <utility>

// What the share screen gathers of one board from this machine: its logs and the photos kept
// beside them, the hub's test runs, the readings and the added connections. Reads files on the
// calling thread (a worker's); a file that is missing or does not load counts as empty.
namespace OrduneKit::ShareBoard {

// The share choice of a kind ("ask" or "never"): logs, data and schematic have their own; any
// other kind is the photos' choice.
QString setting(const OrduneStyle &style, const QString &kind);

// The folder where a finished capture keeps its pictures: the log file's path without its
// extension, with "-photos" added.
QString photosFolder(const QString &logFile);

// Every entry of each log's photos folder (hidden ones too, no subfolders entered), log after log,
// each folder's entries by name in plain text order.
QStringList photos(const QList<std::pair<QString, BoardLog>> &logs);

// The hub's reports as test runs, by test id in plain text order ("A10" before "A2"), each with its
// worded detail.
QList<Share::TestRun> testRuns(const QMap<QString, RomReport> &reports);

// "Ordune " and the program's version, or "Ordune ?" without one.
QString appText(const QString &version);

struct Gathered
{
    QList<Share::Item> items;
    QString number; // the board number for "submission.json", cleaned like free text
};

// The share items of a board from the given logs with their files (only logs whose model is the
// board) and the photos kept beside them, and the given readings, connections and reports,
// scrubbed with the names (Share::gather). The board number is found beside the items, through
// `workers` too. `progress` is told how many of the board's log entries are done. Once `workers`
// says the work is no longer wanted, it stops soon and gives back what it has, for the caller to
// drop.
Gathered gather(const QString &board, const QList<std::pair<QString, BoardLog>> &logs,
                const QMap<QString, RomReport> &reports, const QList<Reading> &readings,
                const QList<Schematic::Link> &links, const QStringList &machineNames,
                const Share::GatherProgress &progress = {}, const Share::Workers &workers = {});

} // namespace OrduneKit::ShareBoard
