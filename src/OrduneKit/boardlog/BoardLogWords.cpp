#include "OrduneKit/boardlog/BoardLogWords.h"

#include "OrduneKit/core/Files.h"
#include "OrduneKit/core/Text.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace OrduneKit::BoardLogWords {

namespace {

QString keyLine(const BoardLog &log)
{
    return BoardLog::keyWords().value(log.keyKind) + u' ' + log.key;
}

} // namespace

Listing listing(QList<std::pair<QString, BoardLog>> logs, const std::optional<QString> &storePath)
{
    Listing out;
    out.logs = std::move(logs);
    out.openPath = storePath;
    if (!out.openPath && !out.logs.isEmpty())
        out.openPath = out.logs.first().first;
    if (out.openPath) {
        for (qsizetype i = 0; i < out.logs.size(); ++i) {
            if (out.logs[i].first == *out.openPath) {
                out.open = i;
                break;
            }
        }
    }
    return out;
}

QString title(const BoardLog &log)
{
    QString words = keyLine(log);
    if (!log.boardNumber.isEmpty())
        words += u" · "_s + log.boardNumber;
    return words;
}

QString headline(const BoardLog &log, const std::optional<QString> &boardName)
{
    QString words = keyLine(log);
    if (!log.boardNumber.isEmpty())
        words += u" · "_s + log.boardNumber;
    if (boardName && !boardName->isEmpty())
        words += u" · "_s + *boardName;
    else if (!log.model.isEmpty())
        words += u" · "_s + log.model;
    return words + u" · Hand "_s + QString::number(log.hand());
}

QString checkLine(const BoardLog &log)
{
    return log.problem().value_or(u"Every entry is whole and in order."_s);
}

EntryLines entryLines(const BoardLog::Entry &entry)
{
    EntryLines lines;
    lines.heading =
        entry.date + u" · "_s + BoardLog::kindTitle(entry.kind) + u" · Hand "_s + QString::number(entry.hand);
    if (!entry.parts.isEmpty())
        lines.parts = u"Parts: "_s + entry.parts.join(u", "_s);
    lines.note = entry.text;
    return lines;
}

QStringList partIds(const QString &typed)
{
    QStringList ids;
    for (const QString &piece : typed.split(u',', Qt::SkipEmptyParts)) {
        const QString id = Text::trimSpacesAndTabs(piece);
        if (!id.isEmpty())
            ids << id;
    }
    return ids;
}

Result<void> change(const std::optional<QString> &path, const Edit &edit)
{
    const Failure noLog{u"Choose a board's log first, or start one."_s};
    if (!path)
        return noLog;
    Result<BoardLog> log = BoardLog::load(*path);
    if (!log)
        return noLog;
    if (const Result<BoardLog::Entry> added = edit(*log); !added)
        return Failure{added.error()};
    return log->save(*path);
}

Result<Started> start(const QString &logsFolder, const QString &keyKind, const QString &keyText, const QString &model)
{
    static const QRegularExpression keyRule(QRegularExpression::anchoredPattern(u"[A-Z0-9-]{3,64}"_s));
    const bool isTag = keyKind == u"tag"_s;
    const QString key = isTag ? BoardLog::newTag() : BoardLog::cleanKey(keyText);
    if (!isTag && !keyRule.match(key).hasMatch())
        return Failure{u"Type the board's serial label or barcode as printed."_s};

    const BoardLog log(keyKind, key, QString(), model);
    const QString path = QDir(logsFolder).filePath(log.fileName());
    // A log already kept for this board stays as it is; a new one must be on disk before it is
    // opened or its tag number handed out.
    if (!QFileInfo::exists(path)) {
        if (const Result<void> saved = log.save(path); !saved)
            return Failure{saved.error()};
    }
    Started started{path, std::nullopt};
    if (isTag)
        started.notice = u"Print the tag number "_s + key
                         + u" and put it on the board where it covers nothing, with the owner's yes."_s;
    return started;
}

Result<Imported> importLog(const QString &logsFolder, const QString &file)
{
    return mergeImport(logsFolder, readImport(file));
}

Result<BoardLog> readImport(const QString &file)
{
    Result<BoardLog> incoming = BoardLog::load(file);
    if (!incoming)
        return Failure{u"Not imported. "_s + incoming.error()};
    return incoming;
}

Result<Imported> mergeImport(const QString &logsFolder, const Result<BoardLog> &incoming)
{
    if (!incoming)
        return Failure{incoming.error()};
    const QString notImported = u"Not imported. "_s;
    const QString path = QDir(logsFolder).filePath(incoming->fileName());
    std::optional<BoardLog> local;
    if (QFileInfo::exists(path)) {
        Result<BoardLog> kept = BoardLog::load(path);
        if (!kept)
            return Failure{notImported + kept.error()};
        local = std::move(kept).value();
    }
    const Result<BoardLog::Merged> merged = BoardLog::merge(local, *incoming);
    if (!merged)
        return Failure{notImported + merged.error()};
    if (const Result<void> saved = merged->log.save(path); !saved)
        return Failure{notImported + saved.error()};
    return Imported{path, merged->sentence};
}

QString exportName(const BoardLog &log)
{
    return u"Ordune log "_s + log.fileName();
}

QString tagName(const BoardLog &log)
{
    return u"Ordune tag "_s + log.key + u".svg"_s;
}

QString cardName(const BoardLog &log)
{
    return u"Ordune card "_s + log.key + u".svg"_s;
}

Result<void> saveSVG(const QString &path, const QString &svg)
{
    return Files::writeToChosenFolder(path, svg.toUtf8());
}

} // namespace OrduneKit::BoardLogWords
