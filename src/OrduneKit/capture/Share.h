#pragma once

#include <QString>

// Sharing: what the share folder and the Settings screen's sharing card say about it.
namespace OrduneKit::Share {

// The note on serial numbers, shown on the share screen and the Settings screen's sharing card.
inline const QString serialsNote =
    QStringLiteral("Serials stay on this machine. Sharing them may come in a later version.");

} // namespace OrduneKit::Share
