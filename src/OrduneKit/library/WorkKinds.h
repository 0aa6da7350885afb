#pragma once

#include "OrduneKit/core/Result.h"
#include "OrduneKit/library/Boards.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace OrduneKit {

// One section of the kinds-of-work catalogue ("work.json"), with its kinds in catalogue order.
struct WorkSection
{
    struct Kind
    {
        QString id; // the value of a board file's "work" "kind"
        QString title;
        bool operator==(const Kind &) const = default;
    };

    QString id; // the key of the user's choice and the value of a board file's "work" "section"
    QString title;
    QList<Kind> kinds;
    bool custom = false; // the one section of kinds the user types in

    bool operator==(const WorkSection &) const = default;
};

// The user's choice for one section: whether it is on, the ticked kinds (normal sections) and the
// kinds typed in (the custom section).
struct WorkChoice
{
    bool on = false;
    std::optional<QStringList> kinds;
    std::optional<QStringList> names;

    bool operator==(const WorkChoice &) const = default;

    // "on" always, "kinds" and "names" only when present.
    QJsonObject toJson() const;
    // "on" must be a Boolean; "kinds" and "names" are arrays of strings, or absent or null.
    // None when the object does not decode.
    static std::optional<WorkChoice> fromJson(const QJsonValue &value);
};

// The whole choice, section id to choice, as the settings record keeps it under "work".
using WorkChoices = QMap<QString, WorkChoice>;

// The kinds of work: reading the catalogue, cleaning the user's choice against it, and filtering
// the board list by the choice. Everything here is pure apart from reading the catalogue file.
namespace WorkKinds {

// The root record of "work.json".
struct File
{
    QList<WorkSection> sections;
};

inline const QString note = QStringLiteral(
    "Ordune lists the boards for the work chosen here. With nothing on, or when no board fits yet, it lists "
    "every board. A section with nothing ticked takes all of its kinds.");
inline const QString customHint = QStringLiteral("A kind of work of your own, such as pinball or synthesizers");

// The sections of the catalogue file at `path`, or why it cannot be read: the file's name and what
// failed ("work.json: sections[1].title: expected a string"). A section must be an object with a
// string "id" and "title"; faulty kinds leave that section without kinds.
Result<QList<WorkSection>> read(const QString &path);
// The same, empty when the file cannot be read or does not decode.
QList<WorkSection> load(const QString &path);
// The catalogue: "work.json" in the first of the given data folders that yields a section; empty
// when none does.
QList<WorkSection> sections(const QStringList &dataFolders);

// The choice rebuilt over the catalogue: only its sections, ticked kinds in catalogue order,
// typed names trimmed, cut to 40 characters, without repeats, at most 20.
WorkChoices clean(const WorkChoices &choice, const QList<WorkSection> &sections);
// Whether a board of that section and kind is chosen.
bool fits(const WorkChoices &choice, const std::optional<QString> &section, const std::optional<QString> &kind);
// The boards to list: with no section on, or when no board fits, all of them; otherwise the boards
// that fit, in their order, followed by the board `keep` when it does not fit (so the board on
// show stays listed).
QList<BoardProfile> boardsFor(const WorkChoices &choice, const QList<BoardProfile> &boards,
                              const std::optional<QString> &keep);

// The whole choice from the settings record's "work" value; none when any choice fails to decode.
std::optional<WorkChoices> choicesFromJson(const QJsonValue &value);
QJsonObject choicesToJson(const WorkChoices &choices);

} // namespace WorkKinds

} // namespace OrduneKit
