#pragma once

#include "OrduneKit/hub/Frames.h"
#include "OrduneKit/hub/HubLink.h"

#include <QString>

// The texts of the sidebar: the hub's state, the greeting's accessories and the board's processor.
namespace OrduneKit::SidebarWords {

// The words of a link state; a connection counts as the simulator's exactly while the Port field
// reads "6870".
QString stateWords(const HubLink::State &state, const QString &port);
// The fitted accessories of a greeting, lowest bit first, joined with ", "; "nothing" for none.
QString fitted(const Hello &hello);
// The CPU row: the cpu text or "Not in the files", and ", <clock> MHz" for a clock above 0.
QString cpuWords(const QString &cpu, qint64 clockMHz);

} // namespace OrduneKit::SidebarWords
