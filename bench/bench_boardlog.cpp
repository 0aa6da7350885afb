// Loading and checking a board log of 5,000 entries, beside hashing the same 5,000 entry texts with
// SHA-256 alone: the loader's cost over the bare hashing it cannot avoid.

#include "OrduneKit/boardlog/BoardLog.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <cstdio>

using namespace OrduneKit;
using namespace Qt::StringLiterals;

namespace {

// Time of one run of `work`, in milliseconds.
template<typename Work>
double timeOf(Work work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"logs/serial-F1234567.json"_s);

    // A busy board's log: about three entries a day, notes of a few dozen to a few hundred characters,
    // one to three parts.
    static const QString kinds[] = {u"received"_s, u"inspected"_s, u"fault"_s, u"repair"_s, u"tested"_s, u"note"_s};
    BoardLog log(u"serial"_s, u"F1234567"_s, u"820-2595-A"_s, u"iici"_s);
    for (int i = 0; i < BoardLog::maxEntries; ++i) {
        const QString note = u"Reflowed U%1 and replaced C%2 after the test ROM failed bank %3; "_s.arg(i % 40)
                                 .arg(i % 90)
                                 .arg(i % 4)
                                 .repeated(1 + i % 4);
        QStringList parts{u"chip-u%1"_s.arg(i % 40)};
        if (i % 3 == 0)
            parts << u"c%1"_s.arg(i % 90) << u"rom"_s;
        const QString date = QDate(2019, 1, 1).addDays(i / 3).toString(u"yyyy-MM-dd");
        const Result<BoardLog::Entry> entry
            = i % 500 == 0 ? log.newOwner(date, {}) : log.add(date, kinds[i % 6], note, parts);
        if (!entry) {
            std::fprintf(stderr, "cannot build the log: %s\n", qPrintable(entry.error()));
            return 1;
        }
    }
    if (const Result<void> saved = log.save(path); !saved) {
        std::fprintf(stderr, "cannot write the log: %s\n", qPrintable(saved.error()));
        return 1;
    }

    // The exact texts the chain hashes, prepared ahead so that only the hashing is timed.
    QList<QByteArray> texts;
    for (const BoardLog::Entry &e : log.entries) {
        texts.append((e.prev + u'\n' + e.date + u'\n' + e.kind + u'\n' + QString::number(e.hand) + u'\n'
                      + e.parts.join(u',') + u'\n' + e.text)
                         .toUtf8());
    }

    // The two are timed in turn, run after run, and the best of each kept, so that a busy machine
    // weighs on both alike.
    const int runs = 40;
    qsizetype sink = 0;
    double hashing = 1e9;
    double loading = 1e9;
    for (int run = 0; run < runs; ++run) {
        hashing = std::min(hashing, timeOf([&] {
            for (const QByteArray &t : std::as_const(texts))
                sink += QCryptographicHash::hash(t, QCryptographicHash::Sha256).size();
        }));
        loading = std::min(loading, timeOf([&] {
            const Result<BoardLog> back = BoardLog::load(path);
            if (!back) {
                std::fprintf(stderr, "the log did not load: %s\n", qPrintable(back.error()));
                std::exit(1);
            }
            sink += back->entries.size();
        }));
    }

    std::printf("board log of %lld entries, %lld bytes (best of %d runs; sink %lld)\n",
                static_cast<long long>(log.entries.size()), static_cast<long long>(QFileInfo(path).size()), runs,
                static_cast<long long>(sink));
    std::printf("  SHA-256 of the entry texts alone: %8.2f ms\n", hashing);
    std::printf("  load and check the log:           %8.2f ms\n", loading);
    std::printf("  ratio: %.2f (goal: at most 3)\n", loading / hashing);

    // A log ten times over the entry limit, refused, beside parsing its bytes as JSON alone.
    BoardLog huge(u"serial"_s, u"F1234567"_s, u"820-2595-A"_s, u"iici"_s);
    for (int i = 0; i < 10 * BoardLog::maxEntries; ++i)
        (void)huge.add(u"2024-05-01"_s, u"repair"_s, u"Reflowed U%1."_s.arg(i % 40), {u"chip-u12"_s});
    const QString hugePath = dir.filePath(u"logs/serial-HUGE.json"_s);
    if (!huge.save(hugePath))
        return 1;
    QFile hugeFile(hugePath);
    if (!hugeFile.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray hugeBytes = hugeFile.readAll();
    double reading = 1e9;
    double parsing = 1e9;
    double refusing = 1e9;
    for (int run = 0; run < 10; ++run) {
        reading = std::min(reading, timeOf([&] {
            QFile again(hugePath);
            sink += again.open(QIODevice::ReadOnly) ? again.readAll().size() : 0;
        }));
        parsing = std::min(parsing, timeOf([&] { sink += QJsonDocument::fromJson(hugeBytes).object().size(); }));
        refusing = std::min(refusing, timeOf([&] {
            const Result<BoardLog> back = BoardLog::load(hugePath);
            if (back) {
                std::fprintf(stderr, "a log over the limit loaded\n");
                std::exit(1);
            }
        }));
    }
    std::printf("board log of %lld entries, %lld bytes (best of 10 runs)\n",
                static_cast<long long>(huge.entries.size()), static_cast<long long>(hugeBytes.size()));
    std::printf("  read the file alone:               %8.2f ms\n", reading);
    std::printf("  parse its bytes as JSON alone:     %8.2f ms\n", parsing);
    std::printf("  refuse the log:                    %8.2f ms\n", refusing);
    return 0;
}
