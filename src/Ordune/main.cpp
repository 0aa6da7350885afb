#include "look/AppStyle.h"
#include "model/Appearance.h"
#include "model/Background.h"
#include "window/FirstPaint.h"
#include "window/MainWindow.h"
#include "model/Model.h"
#include "OrduneKit/shell/Temporaries.h"

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QIcon>
#include <QThreadPool>
#include <QTimer>

#include <functional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Runs work the first frame does not need once the window has been painted (or after a second, should
// it not be painted, e.g. when it starts minimised).
class AfterFirstPaint : public QObject
{
public:
    AfterFirstPaint(QWidget *window, std::function<void()> work)
        : QObject(window),
          m_work(std::move(work))
    {
        window->installEventFilter(this);
        QTimer::singleShot(1000, this, &AfterFirstPaint::run);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, &AfterFirstPaint::run);
        }
        return false;
    }

private:
    void run()
    {
        if (m_work)
            std::exchange(m_work, nullptr)();
    }

    std::function<void()> m_work;
};

} // namespace

int main(int argc, char *argv[])
{
    // Qt Multimedia on Debian lists no sound input unless a backend is named.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    QApplication app(argc, argv);
    MainWindow::nameApplication();
    QApplication::setApplicationVersion(QStringLiteral(ORDUNE_VERSION));
    QApplication::setDesktopFileName(u"ordune"_s);
    QApplication::setStyle(new AppStyle(QApplication::style()->name()));
    // Reading the system's font configuration takes a while: start it now, beside reading the board
    // library, rather than when the first text is laid out.
    Background::pool().start([] { QFontDatabase::families(); });
    // Temporaries a killed save left behind, cleared off the window's thread.
    Background::pool().start([pointer = BoardWork::pointerFile()] { OrduneKit::Temporaries::removeStale(pointer); });

    Appearance look;
    // The window opens before the library is read, and shows it the moment it is (see below).
    AppModel::Places places;
    places.libraryLater = true;
    AppModel model(places, &look);
    // The library is read on the thread pool while the window is built, and shown the moment it is
    // read: the first frame that matters is the one showing the board.
    model.loadLibraryLater();
    MainWindow window(model, look);
    // The icon theme look-up and the drawing of the vector icon load libraries the first frame does
    // not need.
    new AfterFirstPaint(&window,
                        [] { QApplication::setWindowIcon(QIcon::fromTheme(u"ordune"_s, QIcon(u":/ordune.svg"_s))); });
    // For the start-up benchmark: the frame that counts is the first one that shows the board the
    // Repair screen opens on, so the hook is armed once the library is read and the walk is drawn.
    ExitOnFirstPaint exitHook(&window);
    if (qEnvironmentVariableIsSet("ORDUNE_EXIT_ON_FIRST_PAINT")) {
        QObject::connect(&model, &AppModel::walkChanged, &exitHook, [&model, &exitHook] {
            if (model.walk())
                exitHook.arm();
        });
    }
    window.show();
    return QApplication::exec();
}
