#pragma once

#include "OrduneKit/library/BoardParts.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace OrduneKit {

// What the part map shows: the board's parts as tiles in cards, one card per kind of part in a
// fixed order, each tile coloured by its part's state. Pure; the map widget only draws it.
namespace PartMap {

// One card of the map: the group's heading and its parts in the order the board lists them.
struct Group
{
    QString name;
    QList<BoardPart> parts;

    bool operator==(const Group &) const = default;
};

// The eight group headings in the order the map shows them: "Processor", "ROM", "RAM",
// "RAM, bank A", "RAM, bank B", "Chips", "Connections", "Known trouble spots".
const QStringList &groupOrder();

// The parts grouped by BoardPart::group(), in the fixed order; a group no part falls into has no
// card. A group heading outside the fixed order is left out.
QList<Group> groups(const QList<BoardPart> &parts);

// The data bits a RAM byte lane carries ("D15–D8" for ram-A3): only for a RAM part whose id begins
// with "ram-A" or "ram-B", taking the lane number from the id's last character (1 when that is no
// digit). None for every other part.
std::optional<QString> laneCaption(const BoardPart &part);

} // namespace PartMap

QDebug operator<<(QDebug debug, const PartMap::Group &group);

} // namespace OrduneKit
