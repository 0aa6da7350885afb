// Time from process start to the first painted main window, on the bundled board library, against a
// bare window program built the same way, in the same run. Each program, started with
// ORDUNE_EXIT_ON_FIRST_PAINT set, prints the monotonic clock's time once its window has been painted
// and ends; both run on the offscreen platform, alternately, many times.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// Milliseconds from starting the program to its first paint, or none when it did not run cleanly.
std::optional<double> runOnce(const QString &program, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProgram(program);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(QStringLiteral(ORDUNE_SOURCE_DIR));
    const qint64 started = QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs();
    process.start();
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    bool ok = false;
    const qint64 painted = process.readAllStandardOutput().trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return double(painted - started) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 40;
    QTextStream out(stdout);

    QTemporaryDir home;
    QTemporaryDir runtime;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("ORDUNE_EXIT_ON_FIRST_PAINT"), QStringLiteral("1"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());

    // One unmeasured run of each warms the file cache.
    runOnce(QStringLiteral(ORDUNE_APP), environment);
    runOnce(QStringLiteral(ORDUNE_BARE), environment);

    std::vector<double> app_ms;
    std::vector<double> bare_ms;
    for (int i = 0; i < rounds; ++i) {
        const auto a = runOnce(QStringLiteral(ORDUNE_APP), environment);
        const auto b = runOnce(QStringLiteral(ORDUNE_BARE), environment);
        if (!a || !b) {
            out << "a program did not start, paint and end cleanly\n";
            return 1;
        }
        app_ms.push_back(*a);
        bare_ms.push_back(*b);
    }
    const auto ms = [](double v) { return QString::number(v, 'f', 1) + QStringLiteral(" ms"); };
    const double appBest = *std::min_element(app_ms.begin(), app_ms.end());
    const double bareBest = *std::min_element(bare_ms.begin(), bare_ms.end());
    out << "process start to first paint, " << rounds << " runs each (offscreen), median / best:\n";
    out << "  Ordune on the bundled library: " << ms(median(app_ms)) << " / " << ms(appBest) << "\n";
    out << "  bare QMainWindow:              " << ms(median(bare_ms)) << " / " << ms(bareBest) << "\n";
    out << "  ratio: " << QString::number(median(app_ms) / median(bare_ms), 'f', 2) << " / "
        << QString::number(appBest / bareBest, 'f', 2) << " (goal: at most 1.50)\n";
    return 0;
}
