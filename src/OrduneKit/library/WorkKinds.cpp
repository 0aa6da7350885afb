#include "OrduneKit/library/WorkKinds.h"

#include "OrduneKit/core/Json.h"
#include "OrduneKit/core/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace OrduneKit {

namespace {

constexpr qsizetype maxNameCharacters = 40;
constexpr qsizetype maxNames = 20;

// An array of strings; none when the value is anything else.
std::optional<QStringList> strings(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList list;
    for (const QJsonValue &element : value.toArray()) {
        if (!element.isString())
            return std::nullopt;
        list.append(element.toString());
    }
    return list;
}

std::optional<WorkSection::Kind> readKind(const QJsonValue &value)
{
    const QJsonObject o = value.toObject();
    const QJsonValue id = o.value("id"_L1);
    const QJsonValue title = o.value("title"_L1);
    if (!value.isObject() || !id.isString() || !title.isString())
        return std::nullopt;
    return WorkSection::Kind{id.toString(), title.toString()};
}

bool readSection(const QJsonValue &value, WorkSection &section, Json::Problem &p)
{
    if (!value.isObject())
        return p.expected("an object"_L1);
    const QJsonObject o = value.toObject();
    if (!Json::required(o, "id"_L1, section.id, p) || !Json::required(o, "title"_L1, section.title, p))
        return false;
    section.kinds.clear();
    // Kinds are lenient: any fault in them leaves the section without kinds.
    if (const QJsonValue kinds = o.value("kinds"_L1); kinds.isArray()) {
        for (const QJsonValue &element : kinds.toArray()) {
            const std::optional<WorkSection::Kind> kind = readKind(element);
            if (!kind) {
                section.kinds.clear();
                break;
            }
            section.kinds.append(*kind);
        }
    }
    section.custom = o.value("custom"_L1).toBool(false);
    return true;
}

} // namespace

QJsonObject WorkChoice::toJson() const
{
    QJsonObject o{{u"on"_s, on}};
    if (kinds)
        o.insert(u"kinds"_s, QJsonArray::fromStringList(*kinds));
    if (names)
        o.insert(u"names"_s, QJsonArray::fromStringList(*names));
    return o;
}

std::optional<WorkChoice> WorkChoice::fromJson(const QJsonValue &value)
{
    const QJsonObject o = value.toObject();
    const QJsonValue on = o.value("on"_L1);
    if (!value.isObject() || !on.isBool())
        return std::nullopt;
    WorkChoice choice;
    choice.on = on.toBool();
    for (auto [key, field] : {std::pair{"kinds"_L1, &choice.kinds}, std::pair{"names"_L1, &choice.names}}) {
        const QJsonValue list = o.value(key);
        if (list.isUndefined() || list.isNull())
            continue;
        *field = strings(list);
        if (!*field)
            return std::nullopt;
    }
    return choice;
}

namespace WorkKinds {

Result<QList<WorkSection>> read(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(name + u": "_s + file.errorString());
    const Result<QJsonObject> root = Json::parseObject(file.readAll());
    if (!root)
        return fail(name + u": "_s + root.error());
    File catalogue;
    Json::Problem problem;
    QJsonValue sections;
    if (!Json::present(root.value(), "sections"_L1, sections, problem))
        return fail(problem.text(name));
    if (!Json::arrayOf(sections, catalogue.sections, problem, readSection))
        return fail(problem.at("sections"_L1).text(name));
    return catalogue.sections;
}

QList<WorkSection> load(const QString &path)
{
    Result<QList<WorkSection>> found = read(path);
    return found ? std::move(found).value() : QList<WorkSection>();
}

QList<WorkSection> sections(const QStringList &folders)
{
    for (const QString &folder : folders) {
        QList<WorkSection> found = load(QDir(folder).filePath(u"work.json"_s));
        if (!found.isEmpty())
            return found;
    }
    return {};
}

WorkChoices clean(const WorkChoices &choice, const QList<WorkSection> &sections)
{
    WorkChoices result;
    for (const WorkSection &section : sections) {
        const WorkChoice old = choice.value(section.id);
        if (section.custom) {
            QStringList kept;
            for (const QString &name : old.names.value_or(QStringList())) {
                const QString cut = Text::leftCharacters(name.trimmed(), maxNameCharacters);
                if (cut.isEmpty() || kept.contains(cut))
                    continue;
                kept.append(cut);
                if (kept.size() == maxNames)
                    break;
            }
            result.insert(section.id, WorkChoice{old.on, std::nullopt, kept});
        } else {
            const QStringList ticked = old.kinds.value_or(QStringList());
            QStringList kinds;
            for (const WorkSection::Kind &kind : section.kinds) {
                if (ticked.contains(kind.id))
                    kinds.append(kind.id);
            }
            result.insert(section.id, WorkChoice{old.on, kinds, std::nullopt});
        }
    }
    return result;
}

bool fits(const WorkChoices &choice, const std::optional<QString> &section, const std::optional<QString> &kind)
{
    if (!section || !kind || choice.isEmpty())
        return false;
    const auto entry = choice.constFind(*section);
    if (entry == choice.cend() || !entry->on)
        return false;
    const QStringList ticked = entry->kinds.value_or(QStringList());
    return ticked.isEmpty() || ticked.contains(*kind);
}

QList<BoardProfile> boardsFor(const WorkChoices &choice, const QList<BoardProfile> &boards,
                              const std::optional<QString> &keep)
{
    if (std::none_of(choice.cbegin(), choice.cend(), [](const WorkChoice &c) { return c.on; }))
        return boards;
    QList<BoardProfile> listed;
    for (const BoardProfile &board : boards) {
        if (board.work && fits(choice, board.work->section, board.work->kind))
            listed.append(board);
    }
    if (listed.isEmpty())
        return boards;
    const auto isKept = [&](const BoardProfile &board) { return board.model == *keep; };
    if (!keep || std::any_of(listed.cbegin(), listed.cend(), isKept))
        return listed;
    for (const BoardProfile &board : boards) {
        if (isKept(board))
            listed.append(board);
    }
    return listed;
}

std::optional<WorkChoices> choicesFromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    WorkChoices choices;
    for (auto it = o.constBegin(); it != o.constEnd(); ++it) {
        const std::optional<WorkChoice> choice = WorkChoice::fromJson(it.value());
        if (!choice)
            return std::nullopt;
        choices.insert(it.key(), *choice);
    }
    return choices;
}

QJsonObject choicesToJson(const WorkChoices &choices)
{
    QJsonObject o;
    for (auto it = choices.constBegin(); it != choices.constEnd(); ++it)
        o.insert(it.key(), it->toJson());
    return o;
}

} // namespace WorkKinds

} // namespace OrduneKit
