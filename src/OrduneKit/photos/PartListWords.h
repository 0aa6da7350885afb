#pragma once

#include "OrduneKit/boardlog/BoardLog.h"
#include "OrduneKit/hub/Frames.h"
#include "OrduneKit/library/BoardParts.h"
#include "OrduneKit/library/PartArea.h"
#include "OrduneKit/library/Replacements.h"
#include "OrduneKit/core/Trust.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace OrduneKit {

// The texts and rows of the Board screen's part list and of the chosen part's detail. Pure; the
// list widget only draws them.
namespace PartListWords {

// The parts whose state is suspect, in the order of `parts`.
QList<BoardPart> suspects(const QList<BoardPart> &parts, const QMap<QString, PartState> &states);

// The heading of the first section: "Suspects" when any part is suspect, else "No suspects yet".
QString suspectsHeading(bool anySuspect);

// The first part of `parts` with the chosen id; none when nothing is chosen or no part has that id.
std::optional<BoardPart> chosen(const QList<BoardPart> &parts, const std::optional<QString> &selected);

// "Ordune's tests: " and the part's tests joined by ", ", each marked by its report: nothing
// without one, " (not built)" when the test is not built into the ROM, " ✓" for a pass, " ✗" for a
// failure, " (skipped)" for any other skip. None when the part names no test.
std::optional<QString> testsLine(const QStringList &tests, const QMap<QString, RomReport> &reports);

// The titles of source ids joined by "; " (the ids themselves without a source list).
QString sourceTitles(const QStringList &ids, const SourceList *sources);

// "Sources: " and the titles; none for no sources.
std::optional<QString> sourcesLine(const QStringList &ids, const SourceList *sources);

// The line under a replacement: the trust sentence for its level and checked note (the note
// without full stops at its ends; a "no" counts as no note), then, when it names sources,
// ". Sources: " and their titles in place of the sentence's own closing full stop.
QString replacementTrust(const Replacement &replacement, const SourceList *sources);

// The line of a part's box: "On " and the photo, then ", checked " and the note, or ", not checked".
QString boxLine(const PartArea &area);

// The heading of a part's log lines: "In the log for " and the log's title and ":".
QString historyHeading(const QString &logName);

// The height of the chosen part's block for content of the given height (points): as tall as the
// content, at least 1 and at most 340; taller content scrolls inside.
double chosenHeight(double contentHeight);

// The board log lines shown beside the parts: the log's title and, per part id, its lines.
struct History
{
    std::optional<QString> name; // key kind in words, a blank and the key; none without a log
    QMap<QString, QStringList> lines;

    bool operator==(const History &) const = default;
};

// The history a log gives on a board: nothing without a log or when the log belongs to another
// board model (compared exactly); else its key in words and its part history.
History history(const std::optional<BoardLog> &log, const QString &boardID);

} // namespace PartListWords

} // namespace OrduneKit
