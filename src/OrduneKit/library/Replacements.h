#pragma once

#include "OrduneKit/core/Result.h"
#include "OrduneKit/core/Trust.h"

#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace OrduneKit {

// One replacement suggestion for the ROM or a chip, as a board file gives it.
struct Replacement
{
    // The JSON keys, which are the field names.
    enum class K { kind, part, fits, needs, note, sources, trust, checked };

    QString kind;  // what sort of replacement
    QString part;  // the replacement part, a part number or name
    QString fits;  // how it fits
    QString needs; // what fitting it needs
    QString note;
    QStringList sources; // source ids
    std::optional<qint64> trust;
    std::optional<CheckedValue> checked;

    bool operator==(const Replacement &) const = default;

    // Lenient: every key is read on its own, and one that is missing or of the wrong type takes its
    // empty value (empty text, empty list, none). Fails only when the value is not an object.
    static Result<Replacement> fromJson(const QJsonValue &value);
    static std::optional<Replacement> read(const QJsonValue &value);
};

// How the board screen words a part's replacement suggestions.
namespace Replacements {

inline const QString title = QStringLiteral("Replacements");
inline const QString none = QStringLiteral("Replacements: not in the files.");

// Kind key to words: "new" "Made today", "stock" "Old stock", "donor" "From a donor board",
// "remake" "Remade", "reprogram" "Reprogrammable", "advice" "On this board".
const QMap<QString, QString> &kindWords();
// Fit key to words: "dropin" "drop-in", "changes" "fits, with changes", "notpin" "not
// pin-compatible", "check" "fit not confirmed here".
const QMap<QString, QString> &fitWords();

// One line for a suggestion: "<kind words>: <part> (<fit words>). <note>", then " Needs: <needs>"
// when it needs something; advice reads "On this board: <note>". Unknown keys show as they stand.
QString line(const Replacement &r);

} // namespace Replacements

} // namespace OrduneKit
