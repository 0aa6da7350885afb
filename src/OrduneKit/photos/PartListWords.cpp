#include "OrduneKit/photos/PartListWords.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace OrduneKit::PartListWords {

QList<BoardPart> suspects(const QList<BoardPart> &parts, const QMap<QString, PartState> &states)
{
    QList<BoardPart> out;
    for (const BoardPart &part : parts) {
        const auto state = states.constFind(part.id);
        if (state != states.cend() && state->status == PartState::Status::suspect)
            out.append(part);
    }
    return out;
}

QString suspectsHeading(bool anySuspect)
{
    return anySuspect ? u"Suspects"_s : u"No suspects yet"_s;
}

std::optional<BoardPart> chosen(const QList<BoardPart> &parts, const std::optional<QString> &selected)
{
    if (!selected)
        return std::nullopt;
    for (const BoardPart &part : parts) {
        if (part.id == *selected)
            return part;
    }
    return std::nullopt;
}

std::optional<QString> testsLine(const QStringList &tests, const QMap<QString, RomReport> &reports)
{
    if (tests.isEmpty())
        return std::nullopt;
    QStringList items;
    for (const QString &test : tests) {
        QString item = test;
        const auto report = reports.constFind(test);
        if (report != reports.cend()) {
            if (report->notBuilt())
                item += u" (not built)"_s;
            else if (report->result == TestResult::pass)
                item += u" \u2713"_s;
            else if (report->result == TestResult::fail)
                item += u" \u2717"_s;
            else
                item += u" (skipped)"_s;
        }
        items << item;
    }
    return u"Ordune's tests: "_s + items.join(u", "_s);
}

QString sourceTitles(const QStringList &ids, const SourceList *sources)
{
    QStringList titles;
    for (const QString &id : ids)
        titles << (sources ? sources->title(id) : id);
    return titles.join(u"; "_s);
}

std::optional<QString> sourcesLine(const QStringList &ids, const SourceList *sources)
{
    if (ids.isEmpty())
        return std::nullopt;
    return u"Sources: "_s + sourceTitles(ids, sources);
}

QString replacementTrust(const Replacement &replacement, const SourceList *sources)
{
    std::optional<QString> checked;
    if (replacement.checked && replacement.checked->isYes) {
        QString note = replacement.checked->note;
        qsizetype from = 0;
        qsizetype to = note.size();
        while (from < to && note.at(from) == u'.')
            ++from;
        while (to > from && note.at(to - 1) == u'.')
            --to;
        checked = note.mid(from, to - from);
    }
    QString line = Trust::words(replacement.trust, checked);
    if (!replacement.sources.isEmpty()) {
        // The sources follow the sentence as one more sentence, so its own full stop goes.
        if (line.endsWith(u'.'))
            line.chop(1);
        line += u". Sources: "_s + sourceTitles(replacement.sources, sources);
    }
    return line;
}

QString boxLine(const PartArea &area)
{
    return u"On "_s + area.photo + (area.checked ? u", checked "_s + *area.checked : u", not checked"_s);
}

QString historyHeading(const QString &logName)
{
    return u"In the log for "_s + logName + u":"_s;
}

double chosenHeight(double contentHeight)
{
    return std::min(std::max(contentHeight, 1.0), 340.0);
}

History history(const std::optional<BoardLog> &log, const QString &boardID)
{
    if (!log || log->model != boardID)
        return {};
    History out;
    out.name = BoardLog::keyWords().value(log->keyKind) + u' ' + log->key;
    out.lines = log->partHistory();
    return out;
}

} // namespace OrduneKit::PartListWords
