// The yardstick of bench_startup: a bare window of the same size, built the same way, that prints
// when it was first painted and ends.
#include "window/FirstPaint.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Ordune"));
    window.setMinimumSize(1180, 640);
    ExitOnFirstPaint exitHook(&window);
    exitHook.arm();
    window.show();
    return QApplication::exec();
}
