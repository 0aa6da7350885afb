#pragma once

#include <QString>

// The map of the application folder (Files::appFolder()): where each kind of the user's own files
// lies. Every path into the folder is made here, so that a board id reaches a path in one place only,
// and only when it is one plain file-name component (Files::isPlainFileName).
namespace OrduneKit::AppFolder {

// The kinds of file the application folder holds. The first ones are one per board.
enum class Kind {
    layout,      // "layout-<board>.json": the straightened layout of the board's photo
    readings,    // "readings-<board>.json": the bench readings
    diodeSets,   // "diode-<board>.json": the diode-mode sets
    connections, // "schematic-<board>.json": the connections added to the schematic
    areasBackup, // "areas-<board>.json": the part areas while no work file holds them
    capture,     // "capture/<board>": the folder of the capture in progress
    settings,    // "ui.json"
    workPointer, // "work-file.json": which work file is open
    photos,      // "photos": the user's photos of every board
    logs,        // "logs": the board logs
    userBoards,  // "boards": the boards the user added
};

// True for the kinds that are one per board.
bool perBoard(Kind kind);

// The path of that kind of file (or folder). For the per-board kinds, the board's; empty when the
// board id is not one plain file-name component, so that no id leads out of the folder. The other
// kinds ignore the board id. Nothing is created or checked here.
QString path(Kind kind, const QString &boardID = QString());

} // namespace OrduneKit::AppFolder
