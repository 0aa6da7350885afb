#pragma once

#include "OrduneKit/hub/Frames.h"
#include "OrduneKit/hub/HubLink.h"
#include "OrduneKit/library/Boards.h"
#include "OrduneKit/walk/FaultTree.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// The texts of the Repair screen, worked out from the walk, the library and the hub's state, so
// that the screen only draws them. Pure functions.
namespace OrduneKit::RepairWords {

inline const QString finished = QStringLiteral("The walk is finished.");
inline const QString finishedHint =
    QStringLiteral("Start again to walk the board a second time, perhaps after a repair or once it is warm.");

// "Repair · " and the board's name.
QString title(const BoardProfile &board);

// The test's title: its description in the library's test table, else the id itself.
QString testTitle(const Library *library, const QString &test);

// "Waiting for Ordune's test " and the test id.
QString waiting(const QString &test);

// "Finds: " and what the library says the test finds; none without a library or a row for the test.
std::optional<QString> finds(const Library *library, const QString &test);

// The hint under a waiting test: with the hub connected, how to make the test run (the full tests
// for stage C and B5, B6); otherwise that the hub is not out yet and the test can be measured by hand.
QString waitingAdvice(const HubLink::State &link, const QString &test);

// The last failed report: the reports taken by the order of their first report, from the last one
// back; none when no report failed.
std::optional<RomReport> lastFailure(const QMap<QString, RomReport> &reports, const QStringList &order);

// The line shown with advice for a failed report: its test id, ": " and the words of its detail;
// none when the detail has no words.
std::optional<QString> failureLine(const RomReport &report);

// The words for each suspect of the node, in its order: described on the board when there is a
// library, else the keys themselves. Empty without suspects or without a board.
QStringList suspects(const BoardProfile::Node &node, const BoardProfile *board, const Library *library);

// The label of a move on the walk's board: the question of its node, else the title of its test,
// else the node id as the step has it.
QString stepLabel(const BoardProfile &board, const FaultWalk::Step &step, const Library *library);

} // namespace OrduneKit::RepairWords
