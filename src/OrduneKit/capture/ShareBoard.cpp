#include "OrduneKit/capture/ShareBoard.h"

#include "OrduneKit/hub/ReportWords.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace OrduneKit::ShareBoard {

QString setting(const OrduneStyle &style, const QString &kind)
{
    if (kind == u"logs"_s)
        return style.shareLogs;
    if (kind == u"data"_s)
        return style.shareData;
    if (kind == u"schematic"_s)
        return style.shareSchematic;
    return style.sharePhotos;
}

QString photosFolder(const QString &logFile)
{
    const QFileInfo info(logFile);
    return info.dir().filePath(info.completeBaseName() + u"-photos"_s);
}

QStringList photos(const QList<std::pair<QString, BoardLog>> &logs)
{
    QStringList all;
    for (const auto &[file, log] : logs) {
        const QDir folder(photosFolder(file));
        QStringList names =
            folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
        std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return a < b; });
        for (const QString &name : names)
            all << folder.filePath(name);
    }
    return all;
}

QList<Share::TestRun> testRuns(const QMap<QString, RomReport> &reports)
{
    // QMap keeps its keys in plain text order already.
    QList<Share::TestRun> runs;
    for (auto it = reports.cbegin(); it != reports.cend(); ++it) {
        QString result = u"pass"_s;
        if (it->result == TestResult::fail)
            result = u"fail"_s;
        else if (it->result == TestResult::skipped)
            result = u"skipped"_s;
        runs.append({it.key(), result, ReportWords::detail(*it).value_or(QString())});
    }
    return runs;
}

QString appText(const QString &version)
{
    return u"Ordune "_s + (version.isEmpty() ? u"?"_s : version);
}

Gathered gather(const QString &board, const QList<std::pair<QString, BoardLog>> &logs,
                const QMap<QString, RomReport> &reports, const QList<Reading> &readings,
                const QList<Schematic::Link> &links, const QStringList &machineNames,
                const Share::GatherProgress &progress, const Share::Workers &workers)
{
    QList<std::pair<QString, BoardLog>> boards;
    for (const auto &pair : logs) {
        if (pair.second.model == board)
            boards.append(pair);
    }
    QList<BoardLog> values;
    for (const auto &pair : boards)
        values.append(pair.second);
    // The board number is found beside the items.
    Gathered out;
    workers.forEach(2, [&](qsizetype part) {
        if (part == 0) {
            out.items = Share::gather(board, values, readings, links, testRuns(reports), photos(boards), machineNames,
                                      progress, workers);
        } else if (!workers.stopped()) {
            out.number = Share::boardNumber(values, machineNames);
        }
    });
    return out;
}

} // namespace OrduneKit::ShareBoard
