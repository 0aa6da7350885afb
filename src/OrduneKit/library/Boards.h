#pragma once

#include "OrduneKit/library/PartArea.h"
#include "OrduneKit/library/Replacements.h"
#include "OrduneKit/core/Result.h"
#include "OrduneKit/schematic/Schematic.h"
#include "OrduneKit/core/Trust.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace OrduneKit {

namespace Json {
class Problem;
}

// One board file of the library: a board model with its chips, RAM, connectors, ROM, known faults,
// repair tree, part areas, schematic and the provenance of its facts. Read-only once decoded;
// `model` is the board id used everywhere.
struct BoardProfile
{
    using CheckedValue = OrduneKit::CheckedValue;

    // The provenance of one fact: source ids, trust level (1 to 5 are worded; any other reads as
    // not sourced), a note on the source and whether it was checked.
    struct Fact
    {
        std::optional<QStringList> sources;
        std::optional<qint64> trust;
        std::optional<QString> sourceNote;
        std::optional<CheckedValue> checked;

        bool operator==(const Fact &) const = default;
    };

    // The kind of work the board belongs to: ids of a section and of a kind within it.
    struct Work
    {
        QString section;
        QString kind;

        bool operator==(const Work &) const = default;
    };

    struct Rom
    {
        std::optional<QString> socket; // where the ROM sits
        Fact fact;
        QList<Replacement> replace;

        bool operator==(const Rom &) const = default;
    };

    struct Ram
    {
        // One byte lane: where its chip or socket sits and a note on its data lines.
        struct Lane
        {
            QString socket;
            std::optional<QString> data;

            bool operator==(const Lane &) const = default;
        };

        QMap<QString, qint64> banks;                // bank letter -> number of byte lanes
        std::optional<QStringList> slotNames;       // "slots": names of the RAM slots
        std::optional<QMap<QString, Lane>> laneMap; // lane key ("A1", "B4") -> lane
        std::optional<qint64> laneMapTrust;         // trust level of the lane map as a whole
        Fact fact;
    };

    struct Connection
    {
        QString what;
        Fact fact;
    };

    struct Chip
    {
        // The chip's "read" block; decoding keeps only the derived `unread`.
        struct ReadBlock
        {
            std::optional<QString> markings;
        };

        QString role;
        std::optional<QString> address;
        std::optional<QString> test; // id of the hub test that exercises it
        std::optional<QString> location;
        std::optional<QString> ref; // reference designator
        std::optional<QString> part;
        Fact fact;
        bool unread = false; // its marking has not been read yet
        QList<Replacement> replace;

        const std::optional<CheckedValue> &checked() const { return fact.checked; }
    };

    struct KnownFault
    {
        QString id; // part id, and the key by which suspects name it
        QString sign;
        QStringList tests;
        std::optional<QString> where;
        Fact fact;
    };

    struct Answer
    {
        QString say;
        QString next; // id of the node it leads to

        bool operator==(const Answer &) const = default;
    };

    // One node of the repair tree: a question with answers, a test with pass and fail branches, or
    // advice with suspects and what follows.
    struct Node
    {
        QString id;
        std::optional<QString> ask;
        std::optional<QList<Answer>> answers;
        std::optional<QString> test;
        std::optional<QString> pass;
        std::optional<QString> fail;
        std::optional<QString> advise;
        std::optional<QStringList> suspects;
        std::optional<QString> then;
    };

    // A chip whose marking is still to be read: its chip key and its reference (the key when it has
    // none).
    struct Unread
    {
        QString id;
        QString ref;

        bool operator==(const Unread &) const = default;
    };

    QString model;
    QStringList names; // main name first
    QString cpu;
    QString fpu;
    qint64 clockMHz = 0;
    QMap<QString, Chip> chips; // chip key (the chip's part id) -> chip
    QList<KnownFault> knownFaults;
    QList<Node> faultTree; // a walk starts at the first node
    std::optional<Ram> ram;
    QMap<QString, Connection> connections;
    std::optional<QMap<QString, PartArea>> areas; // part id -> rectangle on a photo
    std::optional<Fact> cpuPart;
    std::optional<Rom> romFact;
    bool orduneROM = true; // the board runs the test ROM in its SIMM socket
    std::optional<SchematicRaw> schematicRaw;
    std::optional<Work> work;
    bool isLocal = false; // from the user's own boards folder; set by the loader

    const QString &id() const { return model; }
    // The first of `names`, or the model when there are none.
    QString name() const;
    // The first node of the repair tree with that id, or none.
    std::optional<Node> node(const QString &id) const;
    // The chips flagged as unread, by chip key in code-point order.
    QList<Unread> unread() const;

    // Decodes one board file. Fails when the text is not a JSON object, when a required key is
    // missing or null, or when a strict value has the wrong type (integers must be whole and fit
    // 64 bits). The blocks "schematic", "work", "lane_map", a chip's "read", the "replace" lists and
    // the ROM's "socket" are lenient and read as absent or empty when malformed. Keys are read in a
    // fixed order, so the first bad one is reported; the error is "<file>: <key path>: <reason>".
    static Result<BoardProfile> fromJson(const QByteArray &bytes, const QString &fileName);
    static Result<BoardProfile> fromJson(const QJsonValue &value, const QString &fileName);
    static bool decode(const QJsonValue &value, BoardProfile &out, Json::Problem &p);
};

// One row of the test table in "TESTS.md".
struct TestInfo
{
    QString id; // a stage letter A, B or C and a number, as written: "A1", "C10"
    QString what;
    QString needs;
    QString finds;

    // The stage letter: the first character of the id, '?' for an empty id.
    QChar stage() const { return id.isEmpty() ? QChar(u'?') : id.front(); }

    bool operator==(const TestInfo &) const = default;
};

// Everything known about boards: the board files of the library folder and of the user's boards
// folder, the suspects, the test descriptions and the sources. A plain value, read in one go.
struct Library
{
    QList<BoardProfile> boards;      // the library folder's, then the user's, each by file name
    QMap<QString, QString> suspects; // suspect key -> sentence
    QMap<QString, TestInfo> tests;   // test id -> description
    QStringList testOrder;           // test ids in table order
    SourceList sources;
    // The names of the user's board files that were not read because the library was full (see
    // maxBoards): the last of them by file name.
    QStringList leftOut;
    // For each board, the thread-pool thread that decoded it (a number of its own per thread), so
    // that dispose() frees each thread's boards together, as that thread's heap keeps them.
    QList<int> builtOn;

    // Most boards a library holds, the library folder's and the user's together. The board files
    // are counted before any is read, and a library folder that would pass this is refused with
    // the reason; the user's boards fill only the room the library folder leaves. A board of the
    // bundled library takes some tens of kilobytes once read, so a library at the limit stays
    // within a few hundred megabytes and the screens take it up at once.
    static constexpr int maxBoards = 5000;

    // Calls body(i) for every i from 0 to count - 1, side by side, and returns once each call has
    // returned; false when it stopped before it made them all, and the work was called off. The
    // way a load spreads its reading over threads; the default spreads it over Qt's global pool
    // from the calling thread.
    using Spread = std::function<bool(qsizetype count, const std::function<void(qsizetype)> &body)>;

    // Loads the library folder, strictly: a folder that cannot be listed, a ".json" file that
    // cannot be read, and a board file, "suspects.json" or "sources.json" that does not decode stop
    // the load, and the error says which file and what failed (the first failing file by name).
    // A board whose model is not a plain file name is refused the same way. A library folder of
    // more board files than maxBoards stops the load, unread. Then the user's boards folder (when
    // not empty), leniently: unreadable, undecodable and unsafely named boards, and boards whose
    // model is already loaded, are skipped without a word. The user's boards are read in file-name
    // order until the library holds maxBoards; the files not read then are named in `leftOut`.
    // "TESTS.md" comes from the library folder only; missing or unreadable, it gives no tests.
    // Runs on the caller's thread, its reading spread as `spread` does; fails when that stops.
    static Result<Library> load(const QString &folder, const QString &localFolder = QString(),
                                const Spread &spread = {});

    // Frees a library with its boards freed side by side as `spread` does, and returns once all of
    // it is freed. Boards still shared with a copy elsewhere are only let go of.
    static void dispose(Library &&library, const Spread &spread = {});

    // The first board whose model equals the id exactly, or none.
    std::optional<BoardProfile> board(const QString &model) const;

    // Words for a suspect key on a board: the role of its chip with that key, else the sign of its
    // first known fault with that id, else the sentence of "suspects.json", else the key itself.
    QString describe(const QString &suspect, const BoardProfile &on) const;

    // The qualifying rows of the Markdown test table in row order: rows of at least four columns
    // whose first column is A, B or C followed by a decimal integer. Backticks, "**" and notes
    // " (MAME…)" or " (check…)" are removed from the other three columns.
    static QList<TestInfo> parseTests(const QString &text);
};

} // namespace OrduneKit
