// The fair yardstick of bench_startup: the bare window of bare_window.cpp with one line of text as
// its content, so that it sets up fonts and lays out text before its first paint, as any window
// that shows words must.
#include "window/FirstPaint.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Ordune"));
    window.setMinimumSize(1180, 640);
    window.setCentralWidget(new QLabel(QStringLiteral("The board library is loading."), &window));
    ExitOnFirstPaint exitHook(&window);
    exitHook.arm();
    window.show();
    return QApplication::exec();
}
