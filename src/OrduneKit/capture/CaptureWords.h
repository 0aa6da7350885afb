#pragma once

#include "OrduneKit/capture/Capture.h"
#include "OrduneKit/capture/CaptureWork.h"

#include <QString>

#include <optional>

// What the capture screen says and does beyond drawing: the texts of its rows and key line, and
// finishing a capture into the board's log. Main thread.
namespace OrduneKit::CaptureWords {

inline const QString intro = QStringLiteral(
    "Take each picture in turn. Ordune checks it before keeping it, then reads what it can. You confirm every "
    "reading: nothing read is kept as fact until you do.");
inline const QString readingBy = QStringLiteral("Reading: Tesseract, on this computer.");
inline const QString tagSwitch = QStringLiteral("No label to read: give it an Ordune tag (with the owner's yes)");
inline const QString frameQuestion = QStringLiteral("Is the whole board in the picture, taken straight down?");
inline const QString frameTitle = QStringLiteral("Check the Picture");
inline const QString correctQuestion = QStringLiteral("What is printed?");
inline const QString correctTitle = QStringLiteral("Correct the Reading");
inline const QString notOpened = QStringLiteral("That picture could not be opened.");
inline const QString nothingRead =
    QStringLiteral("Nothing could be read in that picture. Take it closer, or type what is printed.");
inline const QString readingCancelled = QStringLiteral("Reading cancelled. None of its lines were added.");
inline const QString readingStopped =
    QStringLiteral(" The reading under way was stopped; none of its lines were added.");
// A reading asked to stop (by Cancel or by a finish) that had ended before it looked.
inline const QString readingEndedFirst =
    QStringLiteral("The reading had ended before it could be stopped, so its lines were added to the capture.");

// After a board switch, where the lines of a reading started for `board` went.
QString readFor(const QString &board);

// The status line of a shot row: "Needed" without a state, "Kept" for a kept picture, otherwise
// the words of the failed checks (or "Refused" when they have none).
QString status(const std::optional<CaptureWork::ShotState> &state);

// "Not confirmed", "Confirmed", "Corrected", "Can't read"; any other status as it stands.
QString statusLabel(const QString &status);

// A reading's line: the words of its kind (or "Printing"), ": " and the value, and for a corrected
// value that differs from what was read, " (read as …)".
QString readingLine(const Capture::Reading &reading);

// "This board's log: " with the key's kind in words and the key, or the line for no key yet.
QString keyLine(const std::optional<Capture::KindValue> &key);

// The outcome of a finish: the notice for the user and, when the capture went into a log, that log's file.
struct Finished
{
    QString notice;
    std::optional<QString> logFile;
};

// Turns the capture into one "inspected" entry of the board's log in `logsFolder`: under the
// confirmed key, or a new Ordune tag when there is none and `tagChosen`; an existing log of that key
// is extended, a new one started otherwise. The log is written before the pictures are moved (with
// `keepPhotos`, into the log's photos folder) or deleted and the capture emptied; any failure
// leaves the capture, its pictures and the log file as they were and says why.
Finished finish(CaptureWork &work, const std::optional<Capture::KindValue> &key, bool tagChosen, bool keepPhotos,
                const QString &date, const QString &logsFolder);

} // namespace OrduneKit::CaptureWords
