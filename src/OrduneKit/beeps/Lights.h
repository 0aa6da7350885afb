#pragma once

#include "OrduneKit/core/Result.h"

#include <QByteArray>
#include <QDebug>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace OrduneKit {

// One POST-code list of a BIOS family, as the library file "postcodes.json" holds it.
struct PostFamily
{
    // One entry: a single code, or an inclusive range when `to` is given. Codes stay text as
    // written in the file and are read as hexadecimal only when a lookup compares them.
    struct Code
    {
        QString code;
        std::optional<QString> to;
        std::optional<QString> stage; // a label shown in brackets after the code
        std::optional<QString> kind;  // a second label, after the stage
        std::optional<QString> beeps; // the beeps listed with the code
        QString means;                // the sentence shown to the technician
        std::optional<QStringList> sources; // ids into the library's "sources.json"
        std::optional<qint64> trust;        // 1 to 5; absent or another number reads as not sourced

        bool operator==(const Code &) const = default;
    };

    QString id;    // key of the family filter, such as "phoenix4"
    QString title; // shown in pickers and in every match line
    QList<Code> codes; // in file order

    bool operator==(const PostFamily &) const = default;
};

// One hit of a lookup: what the entry says, with its family.
struct PostMatch
{
    QString family; // the family's id
    QString title;  // the family's title
    QString means;
    QString stage; // empty when the entry has none
    QString kind;
    QString beeps;
    std::optional<qint64> trust;
    QStringList sources;

    bool operator==(const PostMatch &) const = default;
};

QDebug operator<<(QDebug debug, const PostMatch &match);

// POST codes of PC boards: the code tables, cleaning a typed code and looking it up. Everything
// here is pure apart from reading the tables' file; nothing is cached.
namespace Lights {

// The root record of "postcodes.json".
struct File
{
    QList<PostFamily> families;
};

inline const QString notFound = QStringLiteral("Not in Ordune's lists for that code.");
inline const QString manual =
    QStringLiteral("Board makers change these lists for their own boards: the board's manual has the last word.");
inline const QString amibios8 = QStringLiteral(
    "AMI AMIBIOS8 and older: see American Megatrends' AMIBIOS8 Check Point and Beep Code List (version 1.2, 2002).");

// Decodes the content of a "postcodes.json": an object whose "families" is an array of families
// ("id", "title", "codes" required), each code with a required "code" and "means" (strings) and
// optional "to", "stage", "kind", "beeps" (strings), "sources" (strings) and "trust" (a whole
// number); null counts as absent for the optional keys, other keys are ignored. Any bad value
// fails the whole file; the error names `fileName` and the key path.
Result<File> decode(const QByteArray &bytes, const QString &fileName);

// The families of the file at `path`, in file order; empty when it cannot be read or decoded.
QList<PostFamily> load(const QString &path);

// The families of "postcodes.json" in the first of the data folders, in order, that gives a
// non-empty list; empty when none does. Read afresh on every call.
QList<PostFamily> families(const QStringList &dataFolders);
// The same over the library's data folders (the resource folder's "Data", then "Data" under the
// current directory).
QList<PostFamily> families();

// The typed code as exactly two upper-case hexadecimal digits ("5a", " 0x5A ", "5Ah" give "5A";
// "7" gives "07"), or none when it is not a code. Only spaces and tabs are trimmed.
std::optional<QString> cleanCode(const QString &code);

// A bound of a table entry as a number: an optional sign and hexadecimal digits that fit 64 bits;
// any other text (empty, "0x10", "10h", " 10") reads as -1.
qint64 bound(const QString &text);

// The entries of `families` that cover the code (cleaned here, so it may be passed as typed), in
// family order and then file order, one match per entry; only the family whose id is exactly
// `only` when it is given. Empty when the code does not clean.
QList<PostMatch> lookup(const QString &code, const QList<PostFamily> &families,
                        const std::optional<QString> &only = std::nullopt);

} // namespace Lights

} // namespace OrduneKit
