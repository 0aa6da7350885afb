// Times loading a library of realistic board files (1,000 by default; other counts as arguments)
// against the bare floor: reading and parsing the same files with QJsonDocument alone, on the same
// thread pool and so the same number of threads as the loader (QtConcurrent::blockingMap over the
// files on QThreadPool::globalInstance()). Runs alternate, and the median and least of several are
// printed with the ratio, and the peak memory of one load against the files' size on disk; then both
// again with the whole process pinned to one CPU.
//
// "bench_library add" instead times what adding a board costs the window's thread with the bundled
// library and the user's own boards at 4,999 boards: the longest turn of the model's event loop
// from the add until the new board is chosen, against the add done as it was before, with the
// library read again on the window's thread.
#include "model/Model.h"

#include "OrduneKit/core/AppFolder.h"
#include "OrduneKit/core/Text.h"
#include "OrduneKit/library/Boards.h"
#include "OrduneKit/library/NewBoard.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <vector>

#include <sched.h>

using namespace Qt::StringLiterals;

namespace {

QJsonObject fact(int i)
{
    QJsonObject o;
    o.insert(u"sources"_s, QJsonArray{u"schematic-redraw"_s, u"forum-%1"_s.arg(i % 7)});
    o.insert(u"trust"_s, 1 + i % 5);
    if (i % 3 == 0)
        o.insert(u"checked"_s, u"Measured on the bench, board %1"_s.arg(i));
    if (i % 4 == 0)
        o.insert(u"source_note"_s, u"Read off the silkscreen and the service manual page %1"_s.arg(i));
    return o;
}

QJsonObject boardFile(int n)
{
    QJsonObject board;
    board.insert(u"model"_s, u"board%1"_s.arg(n, 4, 10, QChar(u'0')));
    board.insert(u"names"_s, QJsonArray{u"Bench Board %1"_s.arg(n), u"BB-%1"_s.arg(n)});
    board.insert(u"cpu"_s, u"68030 at 25 MHz"_s);
    board.insert(u"fpu"_s, u"68882"_s);
    board.insert(u"clock_mhz"_s, 25);
    board.insert(u"cpu_part"_s, fact(n));

    QJsonObject chips;
    for (int i = 0; i < 14; ++i) {
        QJsonObject chip = fact(i);
        chip.insert(u"role"_s, i % 9 == 0 ? u"Glue logic (unread)"_s : u"Peripheral controller number %1"_s.arg(i));
        chip.insert(u"address"_s, u"$50F%1000-$50F%1FFF"_s.arg(i % 10));
        chip.insert(u"test"_s, u"B%1"_s.arg(i % 12));
        chip.insert(u"location"_s, u"near the SCSI connector, row %1"_s.arg(i));
        chip.insert(u"ref"_s, u"U%1"_s.arg(i + 1));
        chip.insert(u"part"_s, u"344S%1"_s.arg(1000 + i));
        chip.insert(u"read"_s,
                    QJsonObject{{u"markings"_s, i % 5 == 0 ? u"not legible under flux"_s : u"344S0061-A"_s}});
        if (i % 6 == 0)
            chip.insert(u"replace"_s, QJsonArray{QJsonObject{{u"kind"_s, u"same"_s},
                                                             {u"part"_s, u"344S0061"_s},
                                                             {u"fits"_s, u"drop-in"_s},
                                                             {u"needs"_s, u""_s},
                                                             {u"note"_s, u"From a donor board"_s},
                                                             {u"sources"_s, QJsonArray{u"forum-1"_s}},
                                                             {u"trust"_s, 2}}});
        chips.insert(u"chip-%1"_s.arg(i), chip);
    }
    board.insert(u"chips"_s, chips);

    QJsonObject lanes;
    for (const QChar bank : {u'A', u'B'})
        for (int lane = 1; lane <= 4; ++lane)
            lanes.insert(QString(bank) + QString::number(lane),
                         QJsonObject{{u"socket"_s, u"SIMM %1%2"_s.arg(bank).arg(lane)},
                                     {u"data"_s, u"D%1-D%2"_s.arg(31 - 8 * (lane - 1)).arg(24 - 8 * (lane - 1))}});
    QJsonObject ram = fact(n + 1);
    ram.insert(u"banks"_s, QJsonObject{{u"A"_s, 4}, {u"B"_s, 4}});
    ram.insert(u"lane_map"_s, lanes);
    ram.insert(u"lane_map_trust"_s, 3);
    board.insert(u"ram"_s, ram);

    QJsonObject connections;
    for (int i = 0; i < 6; ++i) {
        QJsonObject c = fact(i);
        c.insert(u"what"_s, u"Expansion connector %1, 96 pins"_s.arg(i));
        connections.insert(u"slot%1"_s.arg(i), c);
    }
    board.insert(u"connections"_s, connections);

    QJsonObject rom = fact(n + 2);
    rom.insert(u"socket"_s, u"SIMM socket"_s);
    board.insert(u"rom"_s, rom);

    QJsonArray faults;
    for (int i = 0; i < 8; ++i) {
        QJsonObject f = fact(i);
        f.insert(u"id"_s, u"fault-%1"_s.arg(i));
        f.insert(u"sign"_s, u"Leaking capacitor %1 eats the traces under the sound chip"_s.arg(i));
        f.insert(u"tests"_s, QJsonArray{u"A%1"_s.arg(i % 4), u"B%1"_s.arg(i % 6)});
        f.insert(u"where"_s, u"Around C%1"_s.arg(i + 10));
        faults.append(f);
    }
    board.insert(u"known_faults"_s, faults);

    QJsonArray tree;
    for (int i = 0; i < 18; ++i) {
        QJsonObject node{{u"id"_s, u"n%1"_s.arg(i)}};
        switch (i % 3) {
        case 0:
            node.insert(u"ask"_s, u"Does the board chime at power-on? (step %1)"_s.arg(i));
            node.insert(u"answers"_s, QJsonArray{QJsonObject{{u"say"_s, u"Yes"_s}, {u"next"_s, u"n%1"_s.arg(i + 1)}},
                                                 QJsonObject{{u"say"_s, u"No"_s}, {u"next"_s, u"n%1"_s.arg(i + 2)}}});
            break;
        case 1:
            node.insert(u"test"_s, u"A%1"_s.arg(i % 9));
            node.insert(u"pass"_s, u"n%1"_s.arg(i + 1));
            node.insert(u"fail"_s, u"n%1"_s.arg(i + 2));
            break;
        default:
            node.insert(u"advise"_s, u"Clean the board and reflow the joints around the chip."_s);
            node.insert(u"suspects"_s, QJsonArray{u"chip-%1"_s.arg(i % 14), u"fault-%1"_s.arg(i % 8)});
            node.insert(u"then"_s, u"n%1"_s.arg(i + 1));
        }
        tree.append(node);
    }
    board.insert(u"fault_tree"_s, tree);

    QJsonObject areas;
    for (int i = 0; i < 12; ++i)
        areas.insert(u"chip-%1"_s.arg(i), QJsonObject{{u"photo"_s, u"board-top.jpg"_s},
                                                      {u"x"_s, 0.01 * i},
                                                      {u"y"_s, 0.2},
                                                      {u"w"_s, 0.05},
                                                      {u"h"_s, 0.04},
                                                      {u"checked"_s, u"yes"_s}});
    board.insert(u"areas"_s, areas);

    QJsonObject parts;
    for (int i = 0; i < 3; ++i) {
        QJsonObject pins;
        for (int p = 1; p <= 14; ++p)
            pins.insert(QString::number(p), u"SIG%1"_s.arg(p));
        parts.insert(u"U%1"_s.arg(i + 1),
                     QJsonObject{{u"part"_s, u"74F245"_s}, {u"sheet"_s, u"3"_s}, {u"pins"_s, pins}});
    }
    QJsonObject nets;
    for (int i = 0; i < 12; ++i)
        nets.insert(u"D%1"_s.arg(i), QJsonArray{u"U1.%1"_s.arg(i + 2), u"U2.%1"_s.arg(i + 2), u"U3.%1"_s.arg(i + 1)});
    board.insert(u"schematic"_s,
                 QJsonObject{{u"sources"_s, QJsonArray{u"schematic-redraw"_s}},
                             {u"trust"_s, 3},
                             {u"parts"_s, parts},
                             {u"nets"_s, nets},
                             {u"links"_s, QJsonArray{QJsonObject{
                                              {u"a"_s, u"U1.2"_s}, {u"b"_s, u"U4.7"_s}, {u"how"_s, u"meter"_s}}}}});
    board.insert(u"work"_s, QJsonObject{{u"section"_s, u"mac"_s}, {u"kind"_s, u"compact"_s}});
    return board;
}

// The baseline: each file read whole and parsed into a QJsonDocument, the files spread over the
// same pool the loader uses; each document is freed as soon as it is parsed.
double bareParseMs(const QString &folder, QStringList files)
{
    QElapsedTimer timer;
    timer.start();
    std::atomic<qsizetype> objects = 0;
    std::atomic<bool> failed = false;
    QtConcurrent::blockingMap(files, [&](const QString &name) {
        QFile file(folder + u'/' + name);
        if (!file.open(QIODevice::ReadOnly)) {
            failed = true;
            return;
        }
        objects += QJsonDocument::fromJson(file.readAll()).object().size();
    });
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    return objects > 0 && !failed ? ms : -1;
}

// The load and the freeing of what it loaded, as the bare parse frees each document it parsed: the
// library is freed the way the program frees one that a reload replaces, and the time runs until
// all of it is freed.
double libraryMs(const QString &folder, qsizetype boards)
{
    QElapsedTimer timer;
    timer.start();
    OrduneKit::Result<OrduneKit::Library> library = OrduneKit::Library::load(folder);
    if (!library) {
        std::fprintf(stderr, "load failed: %s\n", qPrintable(library.error()));
        return -1;
    }
    if (library->boards.size() != boards)
        return -1;
    OrduneKit::Library::dispose(std::move(library.value()));
    return double(timer.nsecsElapsed()) / 1e6;
}

// A figure of /proc/self/status in KiB ("VmRSS:", "VmHWM:"), or -1 when it cannot be read.
long statusKiB(const QByteArray &field)
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// The most memory one load holds at once, measured in a fresh process of this program ("--peak
// <folder> <boards>") so that no heap of an earlier round is reused: the peak resident memory while
// the library is loaded, over what was resident before the load. Prints "<KiB before> <KiB grown>".
int loadPeakChild(const QString &folder, qsizetype boards)
{
    const long before = statusKiB("VmRSS:");
    OrduneKit::Result<OrduneKit::Library> library = OrduneKit::Library::load(folder);
    const long peak = statusKiB("VmHWM:");
    if (!library || library->boards.size() != boards || before < 0 || peak < 0)
        return 1;
    std::printf("%ld %ld\n", before, peak - before);
    return 0;
}

// Runs loadPeakChild and prints its figures against the size of the board files on disk.
bool printLoadPeak(const QString &folder, qsizetype boards, qint64 bytesOnDisk)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {u"--peak"_s, folder, QString::number(boards)});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return false;
    const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
    if (figures.size() != 2)
        return false;
    const double before = double(figures[0].toLong()) * 1024;
    const double grown = double(figures[1].toLong()) * 1024;
    std::printf("peak memory of one load (fresh process): %.1f MB over the %.1f MB resident before it,\n"
                "  %.2f x the %.1f MB of board files on disk (goal: at most 3)\n",
                grown / 1e6, before / 1e6, grown / double(bytesOnDisk), double(bytesOnDisk) / 1e6);
    return true;
}

// Sets the CPUs every thread of the process may run on, the pool's too; threads started later
// inherit it from the thread that starts them.
bool setAffinity(const cpu_set_t &cpus)
{
    const QStringList threads = QDir(u"/proc/self/task"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &thread : threads) {
        if (sched_setaffinity(thread.toInt(), sizeof cpus, &cpus) != 0)
            return false;
    }
    return true;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Alternating rounds of the baseline and the load; prints median and least of each and their ratio.
bool compare(const QString &folder, const QStringList &files, const char *how)
{
    constexpr int rounds = 7;
    bareParseMs(folder, files);
    libraryMs(folder, files.size());
    std::vector<double> bare;
    std::vector<double> full;
    for (int round = 0; round < rounds; ++round) {
        bare.push_back(bareParseMs(folder, files));
        full.push_back(libraryMs(folder, files.size()));
    }
    const double bareLeast = *std::min_element(bare.begin(), bare.end());
    const double fullLeast = *std::min_element(full.begin(), full.end());
    if (bareLeast <= 0 || fullLeast <= 0)
        return false;
    std::printf("%s, %d alternating rounds, median / least:\n", how, rounds);
    std::printf("  read + QJsonDocument parse (blockingMap): %8.1f / %8.1f ms\n", median(bare), bareLeast);
    std::printf("  Library::load (full decode, freed):       %8.1f / %8.1f ms\n", median(full), fullLeast);
    std::printf("  ratio: %.2f / %.2f (goal: at most 1.5)\n", median(full) / median(bare), fullLeast / bareLeast);
    return true;
}

// The longest turn of the event loop, in milliseconds, from `step` (run in a turn of its own) until
// `done` holds: what the window's thread could not give to drawing or input meanwhile.
double longestTurnMs(const std::function<void()> &step, const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    qint64 longest = 0;
    QTimer tick;
    tick.setInterval(0);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    tick.start();
    QTimer::singleShot(0, step);
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The turn that ended with the board chosen counts too.
    longest = std::max(longest, clock.nsecsElapsed() - last);
    return double(longest) / 1e6;
}

int addAtTheLimit()
{
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    const QString data = QStringLiteral(ORDUNE_SOURCE_DATA);
    const OrduneKit::Result<OrduneKit::Library> bundled = OrduneKit::Library::load(data);
    if (!bundled)
        return 1;
    const qsizetype own = 4999 - bundled->boards.size();
    const QString boards = OrduneKit::AppFolder::path(OrduneKit::AppFolder::Kind::userBoards);
    QDir().mkpath(boards);
    for (qsizetype n = 0; n < own; ++n) {
        QJsonObject board = boardFile(int(n));
        board.insert(u"model"_s, u"mine%1"_s.arg(n, 5, 10, QChar(u'0')));
        QFile file(boards + u"/mine%1.json"_s.arg(n, 5, 10, QChar(u'0')));
        if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(board).toJson()) < 0)
            return 1;
    }
    AppModel model(AppModel::Places{QStringList{data}});
    if (!model.library() || model.library()->boards.size() != 4999)
        return 1;
    std::printf("library: %lld bundled boards and %lld of the user's own, realistic board files\n"
                "baseline: the add as it was before, in one turn of the window's thread: the board file\n"
                "          written (NewBoard::save), the library read again at once (AppModel::loadLibrary)\n"
                "          and the new board chosen\n"
                "load avg: %s",
                qlonglong(bundled->boards.size()), qlonglong(own), qPrintable(QString::fromLatin1([] {
                    QFile f(u"/proc/loadavg"_s);
                    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("?\n");
                }())));
    const auto removed = [&model](const QString &id) {
        model.removeBoard(id);
        while (model.libraryLoading() || model.library()->board(id))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };
    constexpr int rounds = 5;
    std::vector<double> before;
    std::vector<double> after;
    for (int round = 0; round < rounds; ++round) {
        const QString id = u"tester-board-%1"_s.arg(round);
        const QString name = u"Tester Board %1"_s.arg(round);
        // As it was: every step on the window's thread, in one turn.
        before.push_back(longestTurnMs(
            [&] {
                const OrduneKit::NewBoard::Made made = OrduneKit::NewBoard::make(
                    name, {}, {}, {}, u"motherboards"_s, u"x86"_s, model.workSections(), {}, OrduneKit::Text::today());
                if (made.data && made.id && OrduneKit::NewBoard::save(boards, *made.id, *made.data)) {
                    model.loadLibrary();
                    model.setBoardID(*made.id);
                }
            },
            [&] { return model.boardID() == id; }));
        removed(id);
        after.push_back(longestTurnMs(
            [&] {
                if (model.addBoard(name, {}, {}, {}, u"motherboards"_s, u"x86"_s))
                    std::fprintf(stderr, "the add was refused\n");
            },
            [&] { return model.boardID() == id && !model.libraryLoading(); }));
        removed(id);
    }
    std::printf("longest turn of the window's thread from Add until the new board is chosen, %d rounds,\n"
                "median / least:\n",
                rounds);
    std::printf("  library read on the window's thread (before): %8.1f / %8.1f ms\n", median(before),
                *std::min_element(before.begin(), before.end()));
    std::printf("  library read in the background (now):         %8.1f / %8.1f ms\n", median(after),
                *std::min_element(after.begin(), after.end()));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && QByteArrayView(argv[1]) == "--peak")
        return loadPeakChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]).toLongLong());
    if (argc == 2 && QByteArrayView(argv[1]) == "add")
        return addAtTheLimit();
    QList<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.append(std::max(1, QString::fromLocal8Bit(argv[i]).toInt()));
    if (counts.isEmpty())
        counts.append(1000);
    std::printf("baseline: QtConcurrent::blockingMap(files, [](name) { QFile f(name); f.open(ReadOnly);\n"
                "          QJsonDocument::fromJson(f.readAll()); }) on QThreadPool::globalInstance(), %d threads,\n"
                "          the pool the loader uses\n",
                QThreadPool::globalInstance()->maxThreadCount());
    std::printf("load avg: %s", qPrintable(QString::fromLatin1([] {
                    QFile f(u"/proc/loadavg"_s);
                    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("?\n");
                }())));
    for (const int count : counts) {
        QTemporaryDir dir;
        if (!dir.isValid())
            return 1;
        QStringList files;
        qint64 bytes = 0;
        for (int n = 0; n < count; ++n) {
            const QString name = u"board%1.json"_s.arg(n, 5, 10, QChar(u'0'));
            const QByteArray json = QJsonDocument(boardFile(n)).toJson(QJsonDocument::Indented);
            QFile file(dir.filePath(name));
            if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size())
                return 1;
            bytes += json.size();
            files.append(name);
        }
        QFile tests(dir.filePath(u"TESTS.md"_s));
        if (!tests.open(QIODevice::WriteOnly))
            return 1;
        tests.write("| Test | What | Needs | Finds |\n|---|---|---|---|\n| A1 | `cpu` runs | nothing | a dead CPU |\n");
        tests.close();
        std::printf("board files: %d, %.1f MB on disk\n", count, double(bytes) / 1e6);
        if (!compare(dir.path(), files, "same thread pool") || !printLoadPeak(dir.path(), files.size(), bytes))
            return 1;
        // Both again on one CPU: the work each does, without the spread over cores.
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
            return 1;
        size_t first = 0;
        while (first < size_t(CPU_SETSIZE) && !CPU_ISSET(first, &allowed))
            ++first;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        if (!setAffinity(one))
            return 1;
        const bool pinned = compare(dir.path(), files,
                                    qPrintable(u"both pinned to CPU %1 (sched_setaffinity)"_s.arg(qulonglong(first))));
        if (!setAffinity(allowed) || !pinned)
            return 1;
    }
    return 0;
}
