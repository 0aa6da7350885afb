#include <QApplication>
#include <QLabel>

int main(int argc, char *argv[])
{
    // Qt Multimedia on Debian lists no sound input unless a backend is named.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ordune"));
    QLabel window(QStringLiteral("Ordune"));
    window.setWindowTitle(QStringLiteral("Ordune"));
    window.show();
    return QApplication::exec();
}
