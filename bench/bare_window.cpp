// The yardstick of bench_startup: a bare window of the same size, built the same way, that prints
// when it was first painted and ends.
#include <QApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>

namespace {

class ExitOnFirstPaint : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // Once this paint is done: say when (monotonic clock, nanoseconds) and end.
            QTimer::singleShot(0, qApp, [] {
                std::printf("%lld\n", static_cast<long long>(QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs()));
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return false;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Ordune"));
    window.setMinimumSize(1180, 640);
    ExitOnFirstPaint exitHook;
    window.installEventFilter(&exitHook);
    window.show();
    return QApplication::exec();
}
