// Time from process start to the first painted main window, on the bundled board library, against two
// window programs built the same way, in the same run: a bare window, and the same window showing one
// line of text (the fair yardstick, since a window that shows words sets up fonts before it paints).
// Each program, started with ORDUNE_EXIT_ON_FIRST_PAINT set, prints the monotonic clock's time once its
// window has been painted and ends; all three run on the offscreen platform, in turn, many times.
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
    QTemporaryDir config;
    QTemporaryDir runtime;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("ORDUNE_EXIT_ON_FIRST_PAINT"), QStringLiteral("1"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
    // The window keeps its shape in the config folder: the runs share one of their own, not the user's.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());

    struct Program
    {
        QString name;
        QString path;
        std::vector<double> ms;
    };
    std::vector<Program> programs = {
        {QStringLiteral("Ordune on the bundled library"), QStringLiteral(ORDUNE_APP), {}},
        {QStringLiteral("bare QMainWindow"), QStringLiteral(ORDUNE_BARE), {}},
        {QStringLiteral("QMainWindow with one label"), QStringLiteral(ORDUNE_LABEL), {}},
    };

    // One unmeasured run of each warms the file cache.
    for (const Program &program : programs)
        runOnce(program.path, environment);

    for (int i = 0; i < rounds; ++i) {
        for (Program &program : programs) {
            const auto ms = runOnce(program.path, environment);
            if (!ms) {
                out << program.name << " did not start, paint and end cleanly\n";
                return 1;
            }
            program.ms.push_back(*ms);
        }
    }

    const auto ms = [](double v) { return QString::number(v, 'f', 1) + QStringLiteral(" ms"); };
    const auto best = [](const Program &p) { return *std::min_element(p.ms.begin(), p.ms.end()); };
    out << "process start to first paint, " << rounds << " runs each (offscreen), median / best:\n";
    for (const Program &program : programs)
        out << "  " << (program.name + u':').leftJustified(32) << ms(median(program.ms)) << " / " << ms(best(program)) << "\n";
    const Program &ordune = programs[0];
    const auto ratio = [&](const Program &yardstick, const char *goal) {
        out << "  ratio to the " << yardstick.name << ": "
            << QString::number(median(ordune.ms) / median(yardstick.ms), 'f', 2) << " / "
            << QString::number(best(ordune) / best(yardstick), 'f', 2) << goal << "\n";
    };
    ratio(programs[1], "");
    ratio(programs[2], " (goal: at most 1.30)");
    return 0;
}
