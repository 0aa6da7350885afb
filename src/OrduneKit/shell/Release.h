#pragma once

#include <QString>

// The build switches of this release and the two texts about the hub not being out yet.
namespace OrduneKit::Release {

// The Settings screen shows the Makers card only when this is on.
inline constexpr bool showMakers = false;
// Declared with the others; nothing reads it.
inline constexpr bool showShopTools = false;

// Caption of the sidebar's hub section.
inline const QString hubHint = QStringLiteral(
    "The Ordune hub is still being built. Until it ships, Repair, Diode, Lights, Listen and your own tools work "
    "without it.");
// The repair screen, at a step that waits for a hub result.
inline const QString waitHint = QStringLiteral(
    "The Ordune hub is not out yet. Measure it yourself below, or come back to this step when the hub ships.");

} // namespace OrduneKit::Release
