/*
 * Turns the state of a capture into the sentences the user reads, and closes a capture by writing
 * it into a board's log. The small functions only map statuses, readings and keys to words. The
 * finishing step picks the log's key, opens the log already on disk or starts a new one, then
 * hands it to CaptureWork with a callback that saves it. Its result pairs a notice with the log's
 * path, and the path is there only on success, so a caller can tell a refusal from a finished
 * capture.
 */
#include "OrduneKit/capture/CaptureWords.h"

#include "OrduneKit/boardlog/BoardLog.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace OrduneKit::CaptureWords {

namespace {

// A kind without words of its own is shown as it stands, so the sentence never has a gap.
QString keyKindWords(const QString &kind)
{
    const QString words = BoardLog::keyWords().value(kind);
    return words.isEmpty() ? kind : words;
}

bool confirmed(const Capture::Reading &reading)
{
    return reading.status == u"confirmed"_s || reading.status == u"corrected"_s;
}

// The tag log in the folder that already holds the entry of the capture `id`: a tag capture whose
// finish was cut short after the entry was written goes on there rather than under a new tag.
std::optional<BoardLog> tagLogHolding(const QString &logsFolder, const QString &id)
{
    // A log that will not load is passed over, so one damaged file does not stop the search.
    for (const QFileInfo &file : QDir(logsFolder).entryInfoList({u"tag-*.json"_s}, QDir::Files)) {
        Result<BoardLog> log = BoardLog::load(file.filePath());
        if (log && log.value().captures.values().contains(id))
            return std::move(log).value();
    }
    return std::nullopt;
}

// The notice's words on the pictures after the log was written.
QString picturesWords(bool keepPhotos, const CaptureWork::Finished &done)
{
    // This comes first: with photos off, the list of pictures not kept is never looked at.
    if (!keepPhotos)
        return u"The pictures were deleted (Keep photos is off)."_s;
    if (done.notKept.isEmpty())
        return u"The pictures are kept with the log."_s;
    QStringList which;
    for (const auto &[name, reason] : done.notKept)
        which.append(name + u" ("_s + reason + u')');
    const bool one = which.size() == 1;
    return (one ? u"This picture could not be kept with the log and stays in the capture: "_s
                : u"These pictures could not be kept with the log and stay in the capture: "_s)
           + which.join(u", "_s) + (one ? u". Press Finish again to keep it"_s : u". Press Finish again to keep them"_s)
           + u"; the entry is not written twice."_s;
}

} // namespace

// Kept is tested before the checks, so a kept picture shows as kept even if a check failed.
// Otherwise the words of the failed checks are joined, and a picture with none to show reads
// "Refused".
QString status(const std::optional<CaptureWork::ShotState> &state)
{
    if (!state)
        return u"Needed"_s;
    if (state->kept)
        return u"Kept"_s;
    QStringList words;
    for (const Capture::Check &check : state->checks) {
        if (!check.ok && check.words)
            words << *check.words;
    }
    const QString joined = words.join(u' ');
    return joined.isEmpty() ? u"Refused"_s : joined;
}

QString statusLabel(const QString &status)
{
    static const QMap<QString, QString> labels = {{u"new"_s, u"Not confirmed"_s},
                                                  {u"confirmed"_s, u"Confirmed"_s},
                                                  {u"corrected"_s, u"Corrected"_s},
                                                  {u"unread"_s, u"Can't read"_s}};
    return labels.value(status, status);
}

QString readingLine(const Capture::Reading &reading)
{
    const QString kind = Capture::kindWords().value(reading.kind, u"Printing"_s);
    QString line = kind + u": "_s + reading.value;
    // The engine's text is added only where the correction changed it: value 820-00165 with text
    // 82O-00165 ends in "820-00165 (read as 82O-00165)".
    if (reading.status == u"corrected"_s && reading.value != reading.text)
        line += u" (read as "_s + reading.text + u')';
    return line;
}

QString readFor(const QString &board)
{
    return u"The lines read for the board "_s + board + u" were added to that board's capture."_s;
}

QString keyLine(const std::optional<Capture::KindValue> &key)
{
    if (!key)
        return u"No serial label or barcode confirmed yet."_s;
    return u"This board's log: "_s + keyKindWords(key->kind) + u' ' + key->value;
}

// Every condition that can refuse the capture up front is tested before work.finish() is called. A
// key read off the board wins over a chosen tag.
Finished finish(CaptureWork &work, const std::optional<Capture::KindValue> &key, bool tagChosen, bool keepPhotos,
                const QString &date, const QString &logsFolder)
{
    if (work.keptCount() == 0)
        return {u"Keep at least one picture first."_s, std::nullopt};

    QString kind;
    QString value;
    bool newTag = false;
    if (key) {
        kind = key->kind;
        value = key->value;
    } else if (tagChosen) {
        kind = u"tag"_s;
        // Looked up before a new tag is made, so that pressing Finish again returns to the same
        // log.
        const std::optional<BoardLog> started = tagLogHolding(logsFolder, work.id());
        value = started ? started->key : BoardLog::newTag();
        newTag = true;
    } else {
        return {u"Confirm the serial label or barcode, or choose an Ordune tag."_s, std::nullopt};
    }

    QString number;
    // The first confirmed or corrected board number wins; later ones are ignored.
    for (const Capture::Reading &reading : work.readings()) {
        if (reading.kind == u"board"_s && confirmed(reading)) {
            number = reading.value;
            break;
        }
    }

    const BoardLog fresh(kind, value, number, work.model());
    BoardLog log = fresh;
    // A log is only worth writing when it can be opened again.
    if (!BoardLog::readableKey(log.key))
        return {u"The key "_s + value
                    + u" cannot name a board's log: a key has 3 to 64 letters, digits and hyphens. "
                      "Correct the reading, or choose an Ordune tag."_s,
                std::nullopt};
    const QDir logs(logsFolder);
    const QString file = logs.filePath(log.fileName());
    // An existing log must load, or the finish stops here; going on with the fresh one would save
    // over the board's earlier entries.
    if (QFileInfo::exists(file)) {
        Result<BoardLog> loaded = BoardLog::load(file);
        if (!loaded)
            return {u"This board's log on this computer would not open: "_s + loaded.error(), std::nullopt};
        log = std::move(loaded).value();
        // Only a gap is filled: a number already in the log stays, even if this capture read
        // another.
        if (log.boardNumber.isEmpty())
            log.boardNumber = fresh.boardNumber;
    }

    // The folder sits beside the log and shares its stem: tag-X.json gives tag-X-photos.
    const QString photos = logs.filePath(QFileInfo(file).completeBaseName() + u"-photos"_s);
    const Result<CaptureWork::Finished> done =
        work.finish(log, date, keepPhotos, photos, [&file](const BoardLog &full) { return full.save(file); });
    if (!done)
        return {done.error(), std::nullopt};

    QString opening = u"Finished. The Inspected entry is in the log for "_s;
    if (done->alreadyLogged)
        opening = u"Finished. The Inspected entry was already in the log for "_s;
    else if (done->addition)
        opening = u"Finished. What was added after the Inspected entry was written is in a new entry of the log for "_s;
    QString notice = opening + keyKindWords(log.keyKind) + u' ' + log.key + u". "_s + picturesWords(keepPhotos, *done);
    // Also true for a tag found again from an earlier try, so the request to print it is repeated.
    if (newTag)
        notice += u" Print the tag number "_s + log.key + u" and put it on the board where it covers nothing."_s;
    return {notice, file};
}

} // namespace OrduneKit::CaptureWords
