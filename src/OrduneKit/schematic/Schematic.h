#pragma once

#include "OrduneKit/core/Result.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace OrduneKit {

namespace Json {
class Problem;
}

// The board's schematic: the block of the board file merged with the user's own links, and the
// text helpers that every list of parts, pins and nets is sorted and quoted with.
struct Schematic
{
    // One connection between two pins, each written REF.PIN (such as "UK12.25"). Used in the board
    // file's schematic block and in the user's connections file.
    struct Link
    {
        QString a;
        QString b;
        QString how; // "meter", "trace", "datasheet", "other"; a board file may hold any text
        std::optional<QString> note;
        std::optional<QString> date; // "yyyy-MM-dd" when the program writes it
        std::optional<qint64> trust;
        std::optional<QStringList> sources;

        bool operator==(const Link &) const = default;

        // "a", "b" and "how" must be strings; the optional keys may be missing or null. Any value of
        // the wrong type fails.
        static Result<Link> fromJson(const QJsonValue &value);
        static bool decode(const QJsonValue &value, Link &out, Json::Problem &p);
        // Always "a", "b" and "how"; the optional keys only when present.
        QJsonObject toJson() const;
    };

    // True when `a` sorts strictly before `b` in natural order: runs of the digits 0-9 compare by
    // value (R2 before R10), other runs by Unicode code point, a number before text at the same
    // place, and fewer runs first when one text is a prefix of the other. A strict weak order:
    // texts such as "U01" and "U1" count as equal. Use it with a stable sort.
    static bool natural(const QString &a, const QString &b);

    // The JSON string literal of the text, quotes included: control characters as \u00XX, the
    // quote and the backslash escaped, everything else (slash, DEL, non-ASCII) unchanged.
    static QString js(const QString &s);
};

// The "schematic" block of a board file as read. Every field is absent when the file does not
// give it.
struct SchematicRaw
{
    // One part: its type, its sheet and its pins (pin number -> signal name).
    struct PartRaw
    {
        std::optional<QString> part;
        std::optional<QString> sheet;
        std::optional<QMap<QString, QString>> pins;

        bool operator==(const PartRaw &) const = default;
        static bool decode(const QJsonValue &value, PartRaw &out, Json::Problem &p);
    };

    // One net: the pins on it (REF.PIN) and its own trust level and sources. Read leniently: a bare
    // array of strings is the pin list; in an object, a bad "pins", "trust" or "sources" reads as
    // empty or absent. Any other value fails.
    struct NetRaw
    {
        enum class K { pins, trust, sources };

        QStringList pins;
        std::optional<qint64> trust;
        std::optional<QStringList> sources;

        bool operator==(const NetRaw &) const = default;
        static bool decode(const QJsonValue &value, NetRaw &out, Json::Problem &p);
    };

    std::optional<QStringList> sources;
    std::optional<qint64> trust;
    std::optional<QString> source_note;
    std::optional<QMap<QString, PartRaw>> parts; // part reference -> part
    std::optional<QMap<QString, NetRaw>> nets;   // net name -> net
    std::optional<QList<Schematic::Link>> links;

    bool operator==(const SchematicRaw &) const = default;

    // Decodes the value of a board file's "schematic" key. Fails when it is not an object or when
    // any present value is of the wrong type (nets aside, which are read leniently).
    static Result<SchematicRaw> fromJson(const QJsonValue &value);
    static bool decode(const QJsonValue &value, SchematicRaw &out, Json::Problem &p);
};

} // namespace OrduneKit
