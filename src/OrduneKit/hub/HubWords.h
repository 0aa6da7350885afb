#pragma once

#include "OrduneKit/hub/Card.h"

#include <QString>

// The texts of the Start-up screen and its card panel.
namespace OrduneKit::HubWords {

// The name of a boot slot: 0 "Ordune ROM", 1 "the Mac's own ROM", 2 "the ROM disk", 3 and above
// "the spare slot".
QString slotName(quint8 slot);

// A plug-in card's ID-chip record in one line without a final full stop: name (or "No name"),
// class, maker and product in four upper-case hex digits, revision, the serial when there is one,
// and the power it needs when a power bit is set, such as "Probe, generic card, maker 001A,
// product 0002, revision 1, serial 77. Power: 5 V, 120 mA; 3.3 V above 50 mA".
QString cardWords(const CardRecord &card);

} // namespace OrduneKit::HubWords
