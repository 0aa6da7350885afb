#include "OrduneKit/capture/CaptureWork.h"

#include "OrduneKit/core/Json.h"
#include "OrduneKit/core/Files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace OrduneKit {

namespace {

const QString storeName = u"capture.json"_s;

// What "capture.json" holds; decoding is strict: a missing key or one of another type (but for
// the optional "file" and "words") makes the whole file unreadable.
struct Stored
{
    QString model;
    QString id; // empty in files written before captures had one
    QMap<QString, CaptureWork::ShotState> shots;
    QList<Capture::Reading> readings;
    std::optional<QList<CaptureWork::Logged>> logged; // none in files written before captures kept it
};

QJsonObject encodeCheck(const Capture::Check &check)
{
    QJsonObject object{{u"name"_s, check.name}, {u"ok"_s, check.ok}};
    if (check.words)
        object.insert(u"words"_s, *check.words);
    return object;
}

QJsonObject encodeShot(const CaptureWork::ShotState &state)
{
    QJsonArray checks;
    for (const Capture::Check &check : state.checks)
        checks.append(encodeCheck(check));
    QJsonObject object{{u"checks"_s, checks}, {u"kept"_s, state.kept}};
    if (state.file)
        object.insert(u"file"_s, *state.file);
    return object;
}

QJsonObject encodeReading(const Capture::Reading &reading)
{
    return {{u"text"_s, reading.text},
            {u"kind"_s, reading.kind},
            {u"value"_s, reading.value},
            {u"shot"_s, reading.shot},
            {u"status"_s, reading.status}};
}

QJsonObject encodeLogged(const CaptureWork::Logged &logged)
{
    QJsonArray readings;
    for (const Capture::Reading &reading : logged.readings)
        readings.append(encodeReading(reading));
    return {{u"entry"_s, logged.hash},
            {u"pictures"_s, QJsonArray::fromStringList(logged.pictures)},
            {u"readings"_s, readings}};
}

bool decodeCheck(const QJsonValue &value, Capture::Check &check, Json::Problem &p)
{
    QJsonObject object;
    return Json::asObject(value, object, p) && Json::required(object, "name"_L1, check.name, p)
           && Json::required(object, "ok"_L1, check.ok, p) && Json::optional(object, "words"_L1, check.words, p);
}

bool decodeShot(const QJsonValue &value, CaptureWork::ShotState &state, Json::Problem &p)
{
    QJsonObject object;
    return Json::asObject(value, object, p) && Json::requiredArrayOf(object, "checks"_L1, state.checks, p, decodeCheck)
           && Json::required(object, "kept"_L1, state.kept, p) && Json::optional(object, "file"_L1, state.file, p);
}

bool decodeReading(const QJsonValue &value, Capture::Reading &reading, Json::Problem &p)
{
    QJsonObject object;
    return Json::asObject(value, object, p) && Json::required(object, "text"_L1, reading.text, p)
           && Json::required(object, "kind"_L1, reading.kind, p) && Json::required(object, "value"_L1, reading.value, p)
           && Json::required(object, "shot"_L1, reading.shot, p)
           && Json::required(object, "status"_L1, reading.status, p);
}

bool decodeLogged(const QJsonValue &value, CaptureWork::Logged &logged, Json::Problem &p)
{
    QJsonObject object;
    return Json::asObject(value, object, p) && Json::required(object, "entry"_L1, logged.hash, p)
           && Json::required(object, "pictures"_L1, logged.pictures, p)
           && Json::requiredArrayOf(object, "readings"_L1, logged.readings, p, decodeReading);
}

Result<Stored> decode(const QByteArray &bytes)
{
    return Json::decodeObject<Stored>(bytes, [](const QJsonObject &root, Stored &stored, Json::Problem &p) {
        // A file written before captures had an id reads as one without.
        stored.id = Json::textOr(root, "id"_L1);
        return Json::required(root, "model"_L1, stored.model, p)
               && Json::requiredBy(root, "shots"_L1, stored.shots, p,
                                   [](const QJsonValue &value, QMap<QString, CaptureWork::ShotState> &shots,
                                      Json::Problem &q) { return Json::objectOf(value, shots, q, decodeShot); })
               && Json::requiredArrayOf(root, "readings"_L1, stored.readings, p, decodeReading)
               && Json::optionalOf(root, "logged"_L1, stored.logged, p,
                                   [](const QJsonValue &value, QList<CaptureWork::Logged> &logged, Json::Problem &q) {
                                       return Json::arrayOf(value, logged, q, decodeLogged);
                                   });
    });
}

} // namespace

CaptureWork::CaptureWork(const QString &folder, const QString &model, QObject *parent)
    : QObject(parent),
      m_folder(folder),
      m_model(model)
{
    restore();
    if (m_id.isEmpty())
        m_id = QUuid::createUuid().toString(QUuid::WithoutBraces);
}

const QStringList &CaptureWork::statuses()
{
    static const QStringList list{u"new"_s, u"confirmed"_s, u"corrected"_s, u"unread"_s};
    return list;
}

void CaptureWork::restore()
{
    if (m_folder.isEmpty())
        return;
    QFile file(QDir(m_folder).filePath(storeName));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const Result<Stored> stored = decode(file.readAll());
    if (!stored || stored->model != m_model)
        return;
    for (auto it = stored->shots.begin(); it != stored->shots.end(); ++it) {
        // A name that is not a plain file name would reach outside the capture folder.
        if (!Files::isPlainFileName(it.key()) || (it->file && !Files::isPlainFileName(*it->file)))
            continue;
        m_shots.insert(it.key(), it.value());
    }
    m_readings = stored->readings;
    for (CaptureWork::Logged logged : stored->logged.value_or(QList<CaptureWork::Logged>())) {
        logged.pictures.removeIf([](const QString &name) { return !Files::isPlainFileName(name); });
        m_logged.append(logged);
    }
    m_id = stored->id;
}

Result<void> CaptureWork::save()
{
    // A capture of a model that names no folder is kept in memory only.
    if (m_folder.isEmpty())
        return {};
    QJsonObject shots;
    for (auto it = m_shots.begin(); it != m_shots.end(); ++it)
        shots.insert(it.key(), encodeShot(it.value()));
    QJsonArray readings;
    for (const Capture::Reading &reading : m_readings)
        readings.append(encodeReading(reading));
    QJsonObject root{{u"model"_s, m_model}, {u"id"_s, m_id}, {u"shots"_s, shots}, {u"readings"_s, readings}};
    if (!m_logged.isEmpty()) {
        QJsonArray logged;
        for (const Logged &entry : m_logged)
            logged.append(encodeLogged(entry));
        root.insert(u"logged"_s, logged);
    }
    return Files::writeAtomically(QDir(m_folder).filePath(storeName),
                                  QJsonDocument(root).toJson(QJsonDocument::Indented));
}

void CaptureWork::changed()
{
    if (const Result<void> saved = save(); !saved)
        emit saveFailed(saved.error());
}

bool CaptureWork::putPicture(const QString &shot, const QString &from, const QList<Capture::Check> &checks)
{
    if (!Files::isPlainFileName(shot) || m_folder.isEmpty())
        return false;
    const QDir dir(m_folder);
    // The shot shows only the latest picture; but the user may have opened the old copy itself.
    QString old;
    if (const auto earlier = m_shots.constFind(shot);
        earlier != m_shots.cend() && earlier->file && !Files::sameFile(dir.filePath(*earlier->file), from))
        old = *earlier->file;

    ShotState state{std::nullopt, checks, false};
    if (Capture::passed(checks)) {
        QDir().mkpath(m_folder);
        QString extension = QFileInfo(from).suffix().toLower();
        if (extension.isEmpty())
            extension = u"jpg"_s;
        // A picture an entry counted stays until it is kept beside the log.
        QString name = shot + u'.' + extension;
        for (int n = 2; counted(name); ++n)
            name = shot + u'-' + QString::number(n) + u'.' + extension;
        const QString target = dir.filePath(name);
        // A copy replaces the old one atomically: "capture.json" never names a picture that is gone
        // or cut short.
        if (Files::sameFile(target, from) || Files::copyAtomically(from, target)) {
            state.file = name;
            state.kept = true;
        }
    }
    m_shots.insert(shot, state);
    // The old copy goes only once "capture.json" no longer names it.
    const Result<void> saved = save();
    if (!saved)
        emit saveFailed(saved.error());
    else if (!old.isEmpty() && old != state.file && !counted(old))
        QFile::remove(dir.filePath(old));
    return state.kept;
}

std::optional<Capture::Reading> CaptureWork::addReading(const QString &line, const QString &shot)
{
    const QString text = Capture::collapse(line);
    if (text.isEmpty())
        return std::nullopt;
    for (const Capture::Reading &reading : std::as_const(m_readings)) {
        if (reading.text == text && reading.shot == shot)
            return reading;
    }
    const Capture::KindValue kind = Capture::classify(text);
    const Capture::Reading reading{text, kind.kind, kind.value, shot, u"new"_s};
    m_readings.append(reading);
    changed();
    return reading;
}

void CaptureWork::setStatus(qsizetype index, const QString &status, const std::optional<QString> &value)
{
    if (!statuses().contains(status) || index < 0 || index >= m_readings.size())
        return;
    Capture::Reading &reading = m_readings[index];
    reading.status = status;
    if (status == u"corrected" && value) {
        // The user's value stands as typed; only its kind is worked out from it.
        reading.value = Capture::collapse(*value);
        reading.kind = Capture::classify(reading.value).kind;
    }
    changed();
}

void CaptureWork::remove(qsizetype index)
{
    if (index < 0 || index >= m_readings.size())
        return;
    m_readings.removeAt(index);
    changed();
}

int CaptureWork::keptCount() const
{
    return int(std::count_if(m_shots.cbegin(), m_shots.cend(), [](const ShotState &s) { return s.kept; }));
}

namespace {

const QString confirmedWords = u"Read and confirmed: "_s;
const QString unreadWords = u"Could not be read: "_s;

// The sentences of a summary on the readings: the values confirmed, the lines that could not be read.
QStringList readingSentences(const QList<Capture::Reading> &readings)
{
    QStringList confirmed;
    QStringList unread;
    for (const Capture::Reading &reading : readings) {
        if (reading.status == u"confirmed" || reading.status == u"corrected")
            confirmed.append(reading.value);
        else if (reading.status == u"unread")
            unread.append(reading.text);
    }
    QStringList sentences;
    if (!confirmed.isEmpty())
        sentences.append(confirmedWords + confirmed.join(u"; "_s) + u'.');
    if (!unread.isEmpty())
        sentences.append(unreadWords + unread.join(u"; "_s) + u'.');
    return sentences;
}

} // namespace

QString CaptureWork::summary() const
{
    return (QStringList{u"Pictures kept: "_s + QString::number(keptCount()) + u'.'} + readingSentences(m_readings))
        .join(u' ');
}

QStringList CaptureWork::confirmedValues(const QString &summary)
{
    const qsizetype at = summary.indexOf(confirmedWords);
    if (at < 0)
        return {};
    const qsizetype start = at + confirmedWords.size();
    qsizetype end = summary.indexOf(u". "_s + unreadWords, start);
    if (end < 0)
        end = summary.endsWith(u'.') ? summary.size() - 1 : summary.size();
    if (end <= start)
        return {};
    return summary.mid(start, end - start).split(u"; "_s, Qt::SkipEmptyParts);
}

QStringList CaptureWork::unreadLines(const QString &summary)
{
    // The sentence always follows another one, at least the count of pictures.
    const qsizetype at = summary.indexOf(u". "_s + unreadWords);
    if (at < 0)
        return {};
    const qsizetype start = at + 2 + unreadWords.size();
    const qsizetype end = summary.endsWith(u'.') ? summary.size() - 1 : summary.size();
    if (end <= start)
        return {};
    return summary.mid(start, end - start).split(u"; "_s, Qt::SkipEmptyParts);
}

BoardLog::Labels CaptureWork::labels(const QList<Capture::Reading> &readings, bool withPicture) const
{
    BoardLog::Labels seen;
    for (const Capture::Reading &reading : readings) {
        if (reading.shot != Capture::labelShot && reading.kind != u"serial" && reading.kind != u"barcode")
            continue;
        for (const QString &line : {reading.text, reading.value}) {
            if (!line.isEmpty() && !seen.lines.contains(line))
                seen.lines.append(line);
        }
    }
    const auto shot = m_shots.constFind(Capture::labelShot.toString());
    if (!withPicture || m_folder.isEmpty() || shot == m_shots.cend() || !shot->kept || !shot->file)
        return seen;
    QFile picture(QDir(m_folder).filePath(*shot->file));
    QCryptographicHash sha256(QCryptographicHash::Sha256);
    if (picture.open(QIODevice::ReadOnly) && sha256.addData(&picture))
        seen.pictures.append({picture.size(), QString::fromLatin1(sha256.result().toHex())});
    return seen;
}

bool CaptureWork::counted(const QString &picture) const
{
    return std::any_of(m_logged.cbegin(), m_logged.cend(),
                       [&picture](const Logged &logged) { return logged.pictures.contains(picture); });
}

Result<CaptureWork::Finished> CaptureWork::finish(BoardLog &log, const QString &date, bool keepPhotos,
                                                  const QString &photosFolder, const LogSaver &saveLog)
{
    Finished done;
    // The entries of this capture that a finish cut short after the log was written (a kill, or
    // pictures that could not be kept) left in the log; the records of any other write are void.
    QList<BoardLog::Entry> written;
    for (const BoardLog::Entry &entry : std::as_const(log.entries)) {
        if (log.captures.value(entry.hash) == m_id)
            written.append(entry);
    }
    m_logged.removeIf([&written](const Logged &logged) {
        return std::none_of(written.cbegin(), written.cend(),
                            [&logged](const BoardLog::Entry &entry) { return entry.hash == logged.hash; });
    });

    QStringList pictures;
    for (const ShotState &state : std::as_const(m_shots)) {
        if (state.kept && state.file)
            pictures.append(*state.file);
    }
    // What the log does not say yet: all of the capture before its first entry; after it, the pictures
    // and the readings no entry counted. An entry written before captures kept their records counts
    // the capture as it stands.
    QStringList newPictures = pictures;
    QList<Capture::Reading> newReadings = m_readings;
    QStringList labelLinesSaid;
    if (!written.isEmpty()) {
        const bool unrecorded = m_logged.isEmpty();
        newPictures.removeIf([&](const QString &name) { return unrecorded || counted(name); });
        newReadings.removeIf([&](const Capture::Reading &reading) {
            return unrecorded || std::any_of(m_logged.cbegin(), m_logged.cend(), [&reading](const Logged &logged) {
                       return logged.readings.contains(reading);
                   });
        });
        for (const BoardLog::Entry &entry : std::as_const(written))
            labelLinesSaid += log.labels.value(entry.hash).lines;
    }
    const bool labelPicture =
        newPictures.contains(m_shots.value(Capture::labelShot.toString()).file.value_or(QString()));
    BoardLog::Labels seen = labels(newReadings, labelPicture);
    const QStringList readingWords = readingSentences(newReadings);
    const bool unsaid = written.isEmpty() || !newPictures.isEmpty() || !readingWords.isEmpty()
                        || std::any_of(seen.lines.cbegin(), seen.lines.cend(),
                                       [&](const QString &line) { return !labelLinesSaid.contains(line); });

    if (!unsaid) {
        done.entry = written.last();
        done.alreadyLogged = true;
    } else {
        // A second entry says what was added: the first is never changed, or the chain would break.
        QString text = summary();
        if (!written.isEmpty()) {
            QStringList sentences{u"Added after the inspection of "_s + written.first().date + u'.'};
            if (!newPictures.isEmpty())
                sentences.append(u"Pictures kept: "_s + QString::number(newPictures.size()) + u'.');
            text = (sentences + readingWords).join(u' ');
        }
        // The entry goes into a copy that replaces the caller's log only once it is saved, so a log
        // that refuses the entry or cannot be written leaves the log and the capture as they were.
        BoardLog extended = log;
        const Result<BoardLog::Entry> entry = extended.add(date, u"inspected"_s, text, {});
        if (!entry)
            return fail(entry.error());
        extended.captures.insert(entry->hash, m_id);
        extended.labels.insert(entry->hash, seen);
        // What the entry says is on the disk, with the capture's id, before the log holds it, so that
        // a finish cut short finds it again.
        m_logged.append({entry->hash, newPictures, m_readings});
        changed();
        if (saveLog) {
            const Result<void> saved = saveLog(extended);
            if (!saved) {
                m_logged.removeLast();
                changed();
                return fail(saved.error());
            }
        }
        log = extended;
        done.entry = log.entries.last();
        done.addition = !written.isEmpty();
    }

    if (!m_folder.isEmpty()) {
        const QDir dir(m_folder);
        if (keepPhotos) {
            // The shots' pictures, and those an entry counted that a newer picture of their shot replaced.
            for (const Logged &logged : std::as_const(m_logged)) {
                for (const QString &name : logged.pictures) {
                    if (!pictures.contains(name))
                        pictures.append(name);
                }
            }
            const bool made = QDir().mkpath(photosFolder);
            for (const QString &name : std::as_const(pictures)) {
                if (!dir.exists(name))
                    continue;
                // The picture goes only once its copy is whole beside the log; a copy a kill left
                // there before the picture went is that copy.
                const QString picture = dir.filePath(name);
                const Result<QString> copy =
                    made ? Files::keepOnce(picture, photosFolder, date + u'-' + name)
                         : Result<QString>(
                             fail(u"the folder "_s + QDir::toNativeSeparators(photosFolder) + u" could not be made"_s));
                if (!copy) {
                    done.notKept.append({name, copy.error()});
                    continue;
                }
                QFile::remove(picture);
                m_shots.removeIf(
                    [&name](const QMap<QString, ShotState>::iterator &shot) { return shot->file == name; });
                for (Logged &logged : m_logged)
                    logged.pictures.removeAll(name);
            }
        }
        if (!done.notKept.isEmpty()) {
            // What could not be kept stays, and "capture.json" names only what is left.
            changed();
            return done;
        }
        QDir(m_folder).removeRecursively();
    }
    m_shots.clear();
    m_readings.clear();
    m_logged.clear();
    m_id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return done;
}

QDebug operator<<(QDebug debug, const CaptureWork::ShotState &state)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "ShotState(" << state.file.value_or(u"no file"_s) << ", " << state.checks << ", "
                    << (state.kept ? "kept" : "not kept") << ')';
    return debug;
}

} // namespace OrduneKit
