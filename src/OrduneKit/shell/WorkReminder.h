#pragma once

#include <QString>

#include <optional>

namespace OrduneKit {

// Decides from six facts about the work on the current board whether that work is at risk, and
// which sentence says so. Rebuilt whenever one of the facts changes.
struct WorkReminder
{
    bool hasWork = false;
    bool hasFile = false;
    bool backupOK = false;
    bool autosave = true;
    bool dirty = false;
    // The work is being written into its folder, or waits to be.
    bool writing = false;

    bool operator==(const WorkReminder &) const = default;

    // The reminder's sentence (one of saving, urgent, needFile, autosaveOff, fileFailed), or nothing
    // when the work is safe. While the work is written it says so, whatever the other facts: the
    // write under way is the save they ask for.
    std::optional<QString> text() const;

    static inline const QString saving = QStringLiteral("Saving the work…");
    static inline const QString urgent =
        QStringLiteral("This work has no file and no backup. Save it before you close the window.");
    static inline const QString needFile = QStringLiteral(
        "This work is not in a file yet. A backup is on this machine. Save it, and Ordune keeps saving that file.");
    static inline const QString autosaveOff = QStringLiteral("Autosave is off. Save to keep this work.");
    static inline const QString fileFailed =
        QStringLiteral("The file could not be saved. A backup is on this machine.");

    // Shown by the Settings screen beside the play and autosave choices.
    static inline const QString playMyself = QStringLiteral(
        "This machine keeps the work. Ordune does not send it, and it does not read the shared database.");
    static inline const QString playOthers = QStringLiteral(
        "Ordune may use the shared database and may contribute. A picture that is sent has the camera's notes "
        "removed first. Only the picture and the board facts go. The shared database is not connected in this "
        "version, so nothing is sent yet.");
    static inline const QString autosaveNote = QStringLiteral("After you save a file, Ordune keeps writing it.");
};

} // namespace OrduneKit
