#include "OrduneKit/library/Boards.h"

#include "OrduneKit/core/Files.h"
#include "OrduneKit/core/Json.h"
#include "OrduneKit/core/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <numeric>
#include <vector>

using namespace Qt::StringLiterals;

namespace OrduneKit {

namespace {

using Json::asObject;
using Json::Problem;
using Json::requiredBy;
using Fact = BoardProfile::Fact;

// The provenance keys that sit inside the object of the fact they describe.
bool decodeFact(const QJsonObject &o, Fact &f, Problem &p)
{
    if (!(Json::optional(o, "sources"_L1, f.sources, p) && Json::optional(o, "trust"_L1, f.trust, p)
          && Json::optional(o, "source_note"_L1, f.sourceNote, p)))
        return false;
    f.checked = CheckedValue::read(o.value("checked"_L1));
    return true;
}

bool decodeFactObject(const QJsonValue &value, Fact &f, Problem &p)
{
    QJsonObject o;
    return asObject(value, o, p) && decodeFact(o, f, p);
}

// A "replace" list: any failure in it reads as no suggestions.
QList<Replacement> readReplacements(const QJsonValue &value)
{
    QList<Replacement> list;
    if (!value.isArray())
        return list;
    const QJsonArray array = value.toArray();
    list.reserve(array.size());
    for (const QJsonValue &element : array) {
        std::optional<Replacement> r = Replacement::read(element);
        if (!r)
            return {};
        list.append(std::move(*r));
    }
    return list;
}

bool decodeRom(const QJsonValue &value, BoardProfile::Rom &rom, Problem &p)
{
    QJsonObject o;
    if (!asObject(value, o, p) || !decodeFact(o, rom.fact, p))
        return false;
    const QJsonValue socket = o.value("socket"_L1);
    if (socket.isString())
        rom.socket = socket.toString();
    rom.replace = readReplacements(o.value("replace"_L1));
    return true;
}

bool decodeLane(const QJsonValue &value, BoardProfile::Ram::Lane &lane, Problem &p)
{
    QJsonObject o;
    return asObject(value, o, p) && Json::required(o, "socket"_L1, lane.socket, p)
           && Json::optional(o, "data"_L1, lane.data, p);
}

bool decodeRam(const QJsonValue &value, BoardProfile::Ram &ram, Problem &p)
{
    QJsonObject o;
    if (!asObject(value, o, p))
        return false;
    const QJsonValue banks = o.value("banks"_L1);
    const auto count = [](const QJsonValue &v, qint64 &n, Problem &q) { return Json::integer(v, n, q); };
    if (Json::given(banks) && !Json::objectOf(banks, ram.banks, p, count)) {
        p.at("banks"_L1);
        return false;
    }
    if (!Json::optional(o, "slots"_L1, ram.slotNames, p))
        return false;
    // A lane map with one bad lane is dropped as a whole.
    const QJsonValue laneMap = o.value("lane_map"_L1);
    if (Json::given(laneMap)) {
        QMap<QString, BoardProfile::Ram::Lane> lanes;
        Problem ignored;
        if (Json::objectOf(laneMap, lanes, ignored, decodeLane))
            ram.laneMap = std::move(lanes);
    }
    return Json::optional(o, "lane_map_trust"_L1, ram.laneMapTrust, p) && decodeFact(o, ram.fact, p);
}

bool decodeConnection(const QJsonValue &value, BoardProfile::Connection &c, Problem &p)
{
    QJsonObject o;
    return asObject(value, o, p) && Json::required(o, "what"_L1, c.what, p) && decodeFact(o, c.fact, p);
}

// Whether the lower-cased text holds the lower-case ASCII words. Text is searched as it is, folding
// each ASCII letter on the way; a match among ASCII characters is a match in the lower-cased text
// too. Only text with other characters and no such match is lower-cased whole.
bool lowerContains(const QString &text, QLatin1StringView words)
{
    const QChar *chars = text.constData();
    const qsizetype size = text.size();
    const qsizetype length = words.size();
    bool ascii = true;
    for (qsizetype i = 0; i < size; ++i) {
        ascii = ascii && chars[i].unicode() < 0x80;
        qsizetype k = 0;
        while (k < length && i + k < size) {
            const char16_t c = chars[i + k].unicode();
            if ((c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c) != words.at(k).unicode())
                break;
            ++k;
        }
        if (k == length)
            return true;
    }
    return !ascii && text.toLower().contains(words);
}

// A marking that says unread or not legible marks the chip; otherwise a role holding "(unread)".
bool isUnread(const BoardProfile::Chip::ReadBlock &read, const QString &role)
{
    if (read.markings
        && (lowerContains(*read.markings, "unread"_L1) || lowerContains(*read.markings, "not legible"_L1)))
        return true;
    return lowerContains(role, "(unread)"_L1);
}

bool decodeChip(const QJsonValue &value, BoardProfile::Chip &chip, Problem &p)
{
    QJsonObject o;
    if (!(asObject(value, o, p) && Json::required(o, "role"_L1, chip.role, p)
          && Json::optional(o, "address"_L1, chip.address, p) && Json::optional(o, "test"_L1, chip.test, p)
          && Json::optional(o, "location"_L1, chip.location, p) && Json::optional(o, "ref"_L1, chip.ref, p)
          && Json::optional(o, "part"_L1, chip.part, p) && decodeFact(o, chip.fact, p)))
        return false;
    BoardProfile::Chip::ReadBlock read;
    const QJsonValue block = o.value("read"_L1);
    if (block.isObject()) {
        const QJsonValue markings = block.toObject().value("markings"_L1);
        if (markings.isString())
            read.markings = markings.toString();
    }
    chip.unread = isUnread(read, chip.role);
    chip.replace = readReplacements(o.value("replace"_L1));
    return true;
}

bool decodeKnownFault(const QJsonValue &value, BoardProfile::KnownFault &k, Problem &p)
{
    QJsonObject o;
    return asObject(value, o, p) && Json::required(o, "id"_L1, k.id, p) && Json::required(o, "sign"_L1, k.sign, p)
           && Json::required(o, "tests"_L1, k.tests, p) && Json::optional(o, "where"_L1, k.where, p)
           && decodeFact(o, k.fact, p);
}

bool decodeAnswer(const QJsonValue &value, BoardProfile::Answer &a, Problem &p)
{
    QJsonObject o;
    return asObject(value, o, p) && Json::required(o, "say"_L1, a.say, p) && Json::required(o, "next"_L1, a.next, p);
}

bool decodeNode(const QJsonValue &value, BoardProfile::Node &n, Problem &p)
{
    QJsonObject o;
    return asObject(value, o, p) && Json::required(o, "id"_L1, n.id, p) && Json::optional(o, "ask"_L1, n.ask, p)
           && Json::optionalOf(o, "answers"_L1, n.answers, p,
                               [](const QJsonValue &v, QList<BoardProfile::Answer> &list, Problem &q) {
                                   return Json::arrayOf(v, list, q, decodeAnswer);
                               })
           && Json::optional(o, "test"_L1, n.test, p) && Json::optional(o, "pass"_L1, n.pass, p)
           && Json::optional(o, "fail"_L1, n.fail, p) && Json::optional(o, "advise"_L1, n.advise, p)
           && Json::optional(o, "suspects"_L1, n.suspects, p) && Json::optional(o, "then"_L1, n.then, p);
}

// The "work" block never fails the file: anything but two strings reads as no work.
std::optional<BoardProfile::Work> readWork(const QJsonValue &value)
{
    const QJsonObject o = value.toObject();
    const QJsonValue section = o.value("section"_L1);
    const QJsonValue kind = o.value("kind"_L1);
    if (!section.isString() || !kind.isString())
        return std::nullopt;
    return BoardProfile::Work{section.toString(), kind.toString()};
}

} // namespace

QString BoardProfile::name() const
{
    return names.isEmpty() ? model : names.constFirst();
}

std::optional<BoardProfile::Node> BoardProfile::node(const QString &id) const
{
    for (const Node &n : faultTree) {
        if (n.id == id)
            return n;
    }
    return std::nullopt;
}

QList<BoardProfile::Unread> BoardProfile::unread() const
{
    QList<Unread> list;
    for (auto it = chips.constBegin(); it != chips.constEnd(); ++it) {
        if (it->unread)
            list.append(Unread{it.key(), it->ref.value_or(it.key())});
    }
    std::sort(list.begin(), list.end(),
              [](const Unread &a, const Unread &b) { return Text::codePointLess(a.id, b.id); });
    return list;
}

bool BoardProfile::decode(const QJsonValue &value, BoardProfile &b, Problem &p)
{
    QJsonObject o;
    if (!asObject(value, o, p))
        return false;
    const auto chipMap = [](const QJsonValue &v, QMap<QString, Chip> &m, Problem &q) {
        return Json::objectOf(v, m, q, decodeChip);
    };
    const auto faultList = [](const QJsonValue &v, QList<KnownFault> &l, Problem &q) {
        return Json::arrayOf(v, l, q, decodeKnownFault);
    };
    const auto nodeList = [](const QJsonValue &v, QList<Node> &l, Problem &q) {
        return Json::arrayOf(v, l, q, decodeNode);
    };
    const auto connectionMap = [](const QJsonValue &v, QMap<QString, Connection> &m, Problem &q) {
        return Json::objectOf(v, m, q, decodeConnection);
    };
    const auto areaMap = [](const QJsonValue &v, QMap<QString, PartArea> &m, Problem &q) {
        return Json::objectOf(v, m, q, PartArea::decode);
    };
    if (!(Json::required(o, "model"_L1, b.model, p) && Json::required(o, "names"_L1, b.names, p)
          && Json::required(o, "cpu"_L1, b.cpu, p) && Json::required(o, "fpu"_L1, b.fpu, p)
          && Json::required(o, "clock_mhz"_L1, b.clockMHz, p) && requiredBy(o, "chips"_L1, b.chips, p, chipMap)
          && requiredBy(o, "known_faults"_L1, b.knownFaults, p, faultList)
          && requiredBy(o, "fault_tree"_L1, b.faultTree, p, nodeList)
          && Json::optionalOf(o, "ram"_L1, b.ram, p, decodeRam)
          && requiredBy(o, "connections"_L1, b.connections, p, connectionMap)
          && Json::optionalOf(o, "areas"_L1, b.areas, p, areaMap)
          && Json::optionalOf(o, "cpu_part"_L1, b.cpuPart, p, decodeFactObject)
          && Json::optionalOf(o, "rom"_L1, b.romFact, p, decodeRom)))
        return false;

    const QJsonValue ordune = o.value("ordune_rom"_L1);
    if (Json::given(ordune) && !ordune.isBool()) {
        p.expected("a boolean"_L1);
        p.at("ordune_rom"_L1);
        return false;
    }
    b.orduneROM = !Json::given(ordune) || ordune.toBool();

    // A malformed schematic or work block is dropped; the board still loads.
    const QJsonValue schematic = o.value("schematic"_L1);
    b.schematicRaw.reset();
    if (Json::given(schematic)) {
        SchematicRaw raw;
        Problem ignored;
        if (SchematicRaw::decode(schematic, raw, ignored))
            b.schematicRaw = std::move(raw);
    }
    b.work = readWork(o.value("work"_L1));
    b.isLocal = false;
    return true;
}

Result<BoardProfile> BoardProfile::fromJson(const QJsonValue &value, const QString &fileName)
{
    BoardProfile board;
    Problem problem;
    if (!decode(value, board, problem))
        return fail(problem.text(fileName));
    return board;
}

namespace {
// Parses a whole file as a JSON object; the error names the file and where the text went wrong.
Result<QJsonValue> parseJson(const QByteArray &bytes, const QString &fileName)
{
    const Result<QJsonObject> object = Json::parseObject(bytes);
    if (!object)
        return fail(fileName + u": "_s + object.error());
    return QJsonValue(object.value());
}
} // namespace

Result<BoardProfile> BoardProfile::fromJson(const QByteArray &bytes, const QString &fileName)
{
    Result<QJsonValue> json = parseJson(bytes, fileName);
    if (!json)
        return fail(json.error());
    return fromJson(json.value(), fileName);
}

namespace {

struct Entry
{
    QString name;
    QString path;
};

// The ".json" entries of a folder that do not begin with a dot, sorted by code point.
std::optional<QList<Entry>> jsonEntries(const QString &folder)
{
    const QFileInfo info(folder);
    if (!info.isDir() || !info.isReadable())
        return std::nullopt;
    const QDir dir(folder);
    QList<Entry> entries;
    const QStringList names =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QString &name : names) {
        if (name.endsWith(".json"_L1) && !name.startsWith(u'.'))
            entries.append(Entry{name, dir.filePath(name)});
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry &a, const Entry &b) { return Text::codePointLess(a.name, b.name); });
    return entries;
}

Result<QByteArray> readWhole(const Entry &entry)
{
    QFile file(entry.path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(entry.name + u": could not be read: "_s + file.errorString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return fail(entry.name + u": could not be read: "_s + file.errorString());
    return bytes;
}

Result<BoardProfile> decodeBoardFile(const Entry &entry, QByteArray bytes)
{
    const Result<QJsonValue> json = parseJson(bytes, entry.name);
    // The text is not needed once parsed; it goes before the board is built beside the document.
    bytes = QByteArray();
    if (!json)
        return fail(json.error());
    Result<BoardProfile> board = BoardProfile::fromJson(json.value(), entry.name);
    // The model names the board's files, so it must stay one plain name inside its folder.
    if (board && !Files::isPlainFileName(board->model))
        return fail(entry.name + u": model: \""_s + board->model
                    + u"\" is not a plain file name, so it cannot be a board id"_s);
    return board;
}

Result<QMap<QString, QString>> decodeSuspects(const Entry &entry, const QByteArray &bytes)
{
    Result<QJsonValue> json = parseJson(bytes, entry.name);
    if (!json)
        return fail(json.error());
    QMap<QString, QString> suspects;
    Problem p;
    QJsonObject o;
    if (!(asObject(json.value(), o, p)
          && requiredBy(o, "suspects"_L1, suspects, p, [](const QJsonValue &v, auto &m, Problem &q) {
                 return Json::objectOf(v, m, q, Json::string);
             })))
        return fail(p.text(entry.name));
    return suspects;
}

Result<SourceList> decodeSources(const Entry &entry, const QByteArray &bytes)
{
    Result<QJsonValue> json = parseJson(bytes, entry.name);
    if (!json)
        return fail(json.error());
    SourceList sources;
    Problem p;
    if (!SourceList::decode(json.value(), sources, p))
        return fail(p.text(entry.name));
    return sources;
}

// "TESTS.md" as UTF-8; a missing, unreadable or badly encoded file reads as empty.
QString readTestsText(const QString &folder)
{
    QFile file(QDir(folder).filePath(u"TESTS.md"_s));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    return decoder.hasError() ? QString() : text;
}

} // namespace

namespace {
// One entry of a folder read and decoded on its own; the results are then taken in name order.
struct Decoded
{
    const Entry *entry = nullptr;
    BoardProfile *board = nullptr;                // where a board file's board goes
    std::optional<Result<QByteArray>> failedRead; // set when the file could not be read
    std::optional<Result<QMap<QString, QString>>> suspects;
    std::optional<Result<SourceList>> sources;
    bool isBoard = false; // read as a board file: into `board`, or failing with `boardError`
    std::optional<QString> boardError;
    int builtOn = 0; // the decoding thread's number
};

// A number of the calling thread's own, the same for all its life.
int threadNumber()
{
    static std::atomic<int> next = 0;
    thread_local const int number = next++;
    return number;
}

enum class Role : quint8 { board, suspects, sources, skipped };

Role roleOf(const Entry &entry, bool libraryFolder)
{
    if (!libraryFolder)
        return Role::board;
    if (entry.name == "suspects.json"_L1)
        return Role::suspects;
    if (entry.name == "sources.json"_L1)
        return Role::sources;
    // Read by the tools that use them.
    if (entry.name == "work.json"_L1 || entry.name == "beeps.json"_L1 || entry.name == "postcodes.json"_L1)
        return Role::skipped;
    return Role::board;
}

// Calls body(i) for every i below count side by side on the thread pool: how a load spreads its
// work when its caller gives no way of its own.
bool spreadOnThePool(qsizetype count, const std::function<void(qsizetype)> &body)
{
    std::vector<qsizetype> all(static_cast<std::size_t>(count));
    std::iota(all.begin(), all.end(), qsizetype(0));
    QtConcurrent::blockingMap(all, [&body](qsizetype i) { body(i); });
    return true;
}

// Reads and decodes every entry at once, spread as `spread` does: each file is independent of the
// others, and taking the results in order afterwards keeps the first failure by name. The board of
// entry i is written in place at boards[i] (the list is given one place for each entry), so no copy
// of a decoded board is made or held elsewhere. None when the spread stopped before the end.
std::optional<QList<Decoded>> decodeAll(const QList<Entry> &entries, bool libraryFolder, QList<BoardProfile> &boards,
                                        const Library::Spread &spread)
{
    QList<Decoded> decoded(entries.size());
    boards.resize(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        decoded[i].entry = &entries.at(i);
        decoded[i].board = &boards[i];
    }
    // The short texts each thread shares among the boards it decodes (so among the boards of one
    // heap, which dispose() frees together), by thread number; dropped when the load is done.
    std::map<int, Json::SharedTexts> shared;
    std::mutex sharedLock;
    Decoded *const places = decoded.data();
    const auto decodeOne = [libraryFolder, &shared, &sharedLock, places](qsizetype i) {
        Decoded &into = places[i];
        const Entry &entry = *into.entry;
        into.builtOn = threadNumber();
        Json::SharedTexts *texts = nullptr;
        {
            const std::lock_guard<std::mutex> lock(sharedLock);
            texts = &shared[into.builtOn];
        }
        const Json::ShareTexts sharing(*texts);
        Result<QByteArray> bytes = readWhole(entry);
        if (!bytes) {
            into.failedRead = std::move(bytes);
            return;
        }
        switch (roleOf(entry, libraryFolder)) {
        case Role::suspects:
            into.suspects = decodeSuspects(entry, bytes.value());
            break;
        case Role::sources:
            into.sources = decodeSources(entry, bytes.value());
            break;
        case Role::board: {
            Result<BoardProfile> board = decodeBoardFile(entry, std::move(bytes.value()));
            into.isBoard = true;
            if (board)
                *into.board = std::move(board.value());
            else
                into.boardError = board.error();
            break;
        }
        case Role::skipped:
            break;
        }
    };
    const Library::Spread run = spread ? spread : Library::Spread(spreadOnThePool);
    if (!run(decoded.size(), decodeOne))
        return std::nullopt;
    return decoded;
}

// The text of a load that was called off; never shown, since whoever calls a load off drops it.
const QString calledOff = u"The load was called off."_s;
} // namespace

Result<Library> Library::load(const QString &folder, const QString &localFolder, const Spread &spread)
{
    Library library;
    const std::optional<QList<Entry>> entries = jsonEntries(folder);
    if (!entries)
        return fail(u"The folder "_s + QDir::toNativeSeparators(folder) + u" could not be listed."_s);
    const auto isBoard = [](const Entry &entry) { return roleOf(entry, true) == Role::board; };
    const qsizetype boardFiles = std::count_if(entries->cbegin(), entries->cend(), isBoard);
    if (boardFiles > maxBoards)
        return fail(u"The folder "_s + QDir::toNativeSeparators(folder) + u" holds "_s + QString::number(boardFiles)
                    + u" board files, and Ordune loads at most "_s + QString::number(maxBoards) + u" boards."_s);
    library.builtOn.reserve(entries->size());

    // The boards are decoded into the library's list, one place for each entry; those of the other
    // entries are then closed up.
    const std::optional<QList<Decoded>> decoded = decodeAll(*entries, true, library.boards, spread);
    if (!decoded)
        return fail(calledOff);
    qsizetype kept = 0;
    for (qsizetype i = 0; i < decoded->size(); ++i) {
        const Decoded &entry = decoded->at(i);
        if (entry.failedRead)
            return fail(entry.failedRead->error());
        if (entry.suspects) {
            if (!*entry.suspects)
                return fail(entry.suspects->error());
            library.suspects = entry.suspects->value();
        } else if (entry.sources) {
            if (!*entry.sources)
                return fail(entry.sources->error());
            library.sources = entry.sources->value();
        } else if (entry.isBoard) {
            if (entry.boardError)
                return fail(*entry.boardError);
            if (kept != i)
                library.boards[kept] = std::move(library.boards[i]);
            ++kept;
            library.builtOn.append(entry.builtOn);
        }
    }
    library.boards.resize(kept);

    const std::optional<QList<Entry>> local = localFolder.isEmpty() ? std::nullopt : jsonEntries(localFolder);
    if (local) {
        QSet<QString> models;
        for (const BoardProfile &board : std::as_const(library.boards))
            models.insert(board.model);
        // The user's boards fill the room the library's leave, in file-name order: a batch of as
        // many files as there is room for at a time, so that no more are read than can be kept,
        // until the room is full or every file was tried. The files never tried are left out.
        qsizetype next = 0;
        while (next < local->size() && library.boards.size() < maxBoards) {
            const QList<Entry> batch = local->mid(next, maxBoards - library.boards.size());
            next += batch.size();
            QList<BoardProfile> boards;
            const std::optional<QList<Decoded>> mine = decodeAll(batch, false, boards, spread);
            if (!mine)
                return fail(calledOff);
            for (const Decoded &entry : *mine) {
                if (entry.failedRead || !entry.isBoard || entry.boardError || models.contains(entry.board->model))
                    continue;
                BoardProfile &board = *entry.board;
                board.isLocal = true;
                models.insert(board.model);
                library.boards.append(std::move(board));
                library.builtOn.append(entry.builtOn);
            }
        }
        for (qsizetype i = next; i < local->size(); ++i)
            library.leftOut.append(local->at(i).name);
    }

    const QList<TestInfo> rows = parseTests(readTestsText(folder));
    for (const TestInfo &row : rows) {
        // An id written twice keeps its first row.
        if (library.tests.contains(row.id))
            continue;
        library.tests.insert(row.id, row);
        library.testOrder.append(row.id);
    }
    return library;
}

void Library::dispose(Library &&library, const Spread &spread)
{
    Library gone = std::move(library);
    if (!gone.boards.isDetached())
        return;
    const Spread side = spread ? spread : Spread(spreadOnThePool);
    // A board is hundreds of small texts, lists and maps; freeing a thousand of them on one thread
    // takes about as long as reading them.
    if (gone.builtOn.size() != gone.boards.size()) {
        side(gone.boards.size(), [&gone](qsizetype i) { const BoardProfile dropped = std::move(gone.boards[i]); });
        return;
    }
    // Each heap's boards are freed together by one thread: boards of one heap freed by several
    // threads at once would make them queue for that heap's lock.
    QMap<int, QList<BoardProfile *>> byThread;
    for (qsizetype i = 0; i < gone.boards.size(); ++i)
        byThread[gone.builtOn.at(i)].append(&gone.boards[i]);
    const QList<QList<BoardProfile *>> groups = byThread.values();
    side(groups.size(), [&groups](qsizetype i) {
        for (BoardProfile *board : groups.at(i))
            const BoardProfile dropped = std::move(*board);
    });
}

std::optional<BoardProfile> Library::board(const QString &model) const
{
    for (const BoardProfile &b : boards) {
        if (b.model == model)
            return b;
    }
    return std::nullopt;
}

QString Library::describe(const QString &suspect, const BoardProfile &on) const
{
    const auto chip = on.chips.constFind(suspect);
    if (chip != on.chips.constEnd())
        return chip->role;
    for (const BoardProfile::KnownFault &fault : on.knownFaults) {
        if (fault.id == suspect)
            return fault.sign;
    }
    return suspects.value(suspect, suspect);
}

namespace {

// The rest of a test id after its stage letter: an optional sign and decimal digits within 64 bits.
bool isTestNumber(QStringView rest)
{
    const QStringView digits = rest.startsWith(u'+') || rest.startsWith(u'-') ? rest.sliced(1) : rest;
    if (digits.isEmpty())
        return false;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return false;
    }
    bool ok = false;
    (void)rest.toLongLong(&ok, 10);
    return ok;
}

bool isTestId(const QString &id)
{
    if (id.size() < 2)
        return false;
    const QChar stage = id.front();
    if (stage != u'A' && stage != u'B' && stage != u'C')
        return false;
    // A combining mark after the letter would make it another character.
    return isTestNumber(QStringView(id).sliced(1));
}

QString cleanCell(QString cell)
{
    static const QRegularExpression note(u" \\((MAME|check)[^)]*\\)"_s);
    cell.remove(u'`');
    cell.remove(u"**"_s);
    cell.remove(note);
    return cell;
}

} // namespace

QList<TestInfo> Library::parseTests(const QString &text)
{
    QList<TestInfo> tests;
    for (QStringView line : QStringView(text).split(u'\n', Qt::SkipEmptyParts)) {
        // A table saved with CR LF line ends reads like one with bare line feeds.
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QList<QStringView> cells = line.split(u'|');
        if (cells.size() < 6)
            continue;
        const QString id = Text::trimHorizontalSpace(cells[1].toString());
        if (!isTestId(id))
            continue;
        tests.append(TestInfo{id, cleanCell(Text::trimHorizontalSpace(cells[2].toString())),
                              cleanCell(Text::trimHorizontalSpace(cells[3].toString())),
                              cleanCell(Text::trimHorizontalSpace(cells[4].toString()))});
    }
    return tests;
}

} // namespace OrduneKit
