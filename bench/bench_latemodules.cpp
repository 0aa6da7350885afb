// What each of the program's late modules would add to every start if it were linked: the time a
// fresh process takes to load the module with every library it needs (the dynamic loader's work,
// which linking does before main), against the same process loading nothing. Each process first
// holds the Qt libraries the program links (Core, Gui, Widgets, Concurrent), untimed, so that only
// what the module brings beyond them counts. The modules are the
// reader of recordings (FFmpeg), the sound input (Qt Multimedia) and the network link (Qt Network);
// the start it would be added to is bench_startup's. Each process is started in turn, many rounds, and
// also times its own load from inside; medians and least are printed.
#include "BenchFigures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLibrary>
#include <QProcess>
#include <QTextStream>

#include <cstdio>
#include <optional>
#include <vector>

namespace {

struct Times
{
    double wallMs = 0; // from starting the process to its end, seen from here
    double loadMs = 0; // the load alone, timed inside the process
};

std::optional<Times> runOnce(const QString &self, const QString &module)
{
    QProcess process;
    process.setProgram(self);
    process.setArguments({QStringLiteral("--open"), module});
    QElapsedTimer wall;
    wall.start();
    process.start();
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    const double wallMs = double(wall.nsecsElapsed()) / 1e6;
    bool ok = false;
    const qint64 loadNs = process.readAllStandardOutput().trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return Times{wallMs, double(loadNs) / 1e6};
}

} // namespace

int main(int argc, char **argv)
{
    // The child: load the module named (none for the baseline) and print how long it took.
    if (argc == 3 && qstrcmp(argv[1], "--open") == 0) {
        for (const char *linked : {"libQt6Gui.so.6", "libQt6Widgets.so.6", "libQt6Concurrent.so.6"}) {
            QLibrary qt(QString::fromLatin1(linked));
            if (!qt.load())
                return 1;
        }
        QElapsedTimer timer;
        timer.start();
        if (argv[2][0] != '\0') {
            QLibrary library(QString::fromLocal8Bit(argv[2]));
            library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
            if (!library.load())
                return 1;
        }
        std::printf("%lld\n", static_cast<long long>(timer.nsecsElapsed()));
        return 0;
    }

    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QList<std::pair<QString, QString>> modules = {
        {QStringLiteral("baseline: the same process loading nothing"), QString()},
        {QStringLiteral("reader of recordings (ordune-audio)"), QStringLiteral(ORDUNE_AUDIO_MODULE)},
        {QStringLiteral("sound input (ordune-sound)"), QStringLiteral(ORDUNE_SOUND_MODULE)},
        {QStringLiteral("network link (ordune-network)"), QStringLiteral(ORDUNE_NETWORK_MODULE)},
    };
    constexpr int rounds = 40;
    std::vector<std::vector<Times>> runs(size_t(modules.size()));
    // Alternating rounds, so a busy moment of the machine falls on every module alike.
    for (int round = 0; round < rounds; ++round) {
        for (qsizetype m = 0; m < modules.size(); ++m) {
            const std::optional<Times> times = runOnce(app.applicationFilePath(), modules[m].second);
            if (!times) {
                out << "could not load " << modules[m].first << '\n';
                return 1;
            }
            runs[size_t(m)].push_back(*times);
        }
    }

    out << "Loading each late module in a fresh process, " << rounds << " alternating rounds (ms)\n";
    out << "Each process holds Qt Core, Gui, Widgets and Concurrent first, as the program links them.\n";
    out << "module | process, median | process, least | load inside, median | added to a start, median\n";
    double baseline = 0;
    for (qsizetype m = 0; m < modules.size(); ++m) {
        std::vector<double> wall, load;
        for (const Times &t : runs[size_t(m)]) {
            wall.push_back(t.wallMs);
            load.push_back(t.loadMs);
        }
        const double wallMedian = BenchFigures::median(wall);
        if (m == 0)
            baseline = wallMedian;
        out << modules[m].first << " | " << QString::number(wallMedian, 'f', 2) << " | "
            << QString::number(BenchFigures::least(wall), 'f', 2) << " | "
            << QString::number(BenchFigures::median(load), 'f', 2) << " | "
            << QString::number(wallMedian - baseline, 'f', 2) << '\n';
    }
    return 0;
}
