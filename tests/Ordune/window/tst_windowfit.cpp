#include "look/AppStyle.h"
#include "window/MainView.h"
#include "window/MainWindow.h"

#include "Ordune/Accessible.h"
#include "Ordune/ScreenBench.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QLibraryInfo>
#include <QPainter>
#include <QProcess>
#include <QProxyStyle>
#include <QScopeGuard>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

QScreen *screenNamed(const QString &name)
{
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen->name() == name)
            return screen;
    }
    return nullptr;
}

// The platform theme a row of the tab titles' test runs under, in a process of its own: the theme's
// font in points and its colour scheme ("" for none), as "10 darker". Empty in the test's own process.
const char themeVariable[] = "WINDOWFIT_QT6CT";

bool qt6ctInstalled()
{
    return QFile::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath) + u"/platformthemes/libqt6ct.so"_s);
}

// The settings of the qt6ct platform theme in the configuration folder: its font, at the size in
// points, and its colour scheme from the theme's own schemes, if one is named.
bool writeQt6ctSettings(const QString &config, const QString &setting)
{
    const QStringList parts = setting.split(u' ');
    const QString points = parts.value(0);
    const QString scheme = parts.value(1);
    if (!QDir().mkpath(config + u"/qt6ct"_s))
        return false;
    QFile file(config + u"/qt6ct/qt6ct.conf"_s);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QString text = u"[Appearance]\nstyle=Fusion\n"_s;
    if (!scheme.isEmpty())
        text += u"custom_palette=true\ncolor_scheme_path=/usr/share/qt6ct/colors/%1.conf\n"_s.arg(scheme);
    text += u"\n[Fonts]\ngeneral=\"DejaVu Sans,%1,-1,5,50,0,0,0,0,0\"\n"_s.arg(points);
    return file.write(text.toUtf8()) > 0;
}

// The colour most of a row of an image is painted in.
QColor mostOf(const QImage &image, int y)
{
    QHash<QRgb, int> counts;
    for (int x = 0; x < image.width(); ++x)
        ++counts[image.pixel(x, y)];
    const auto most = std::max_element(counts.cbegin(), counts.cend());
    return most == counts.cend() ? QColor() : QColor::fromRgb(most.key());
}

// The columns of an image, left to right, in which a pixel stands apart from the ground of its row
// (a tab may be shaded from top to bottom) toward the ink: by more than a quarter of the way from
// the ground to the ink in any channel.
QList<int> inkColumns(const QImage &image, const QColor &ink)
{
    QList<QColor> grounds;
    for (int y = 0; y < image.height(); ++y)
        grounds << mostOf(image, y);
    const auto apart = [&ink](const QColor &c, const QColor &ground) {
        for (const auto &[seen, from, to] :
             {std::tuple{c.red(), ground.red(), ink.red()}, std::tuple{c.green(), ground.green(), ink.green()},
              std::tuple{c.blue(), ground.blue(), ink.blue()}}) {
            if (std::abs(to - from) >= 32 && (seen - from) * (to - from) * 4 > (to - from) * (to - from))
                return true;
        }
        return false;
    };
    QList<int> columns;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (apart(image.pixelColor(x, y), grounds.at(y))) {
                columns << x;
                break;
            }
        }
    }
    return columns;
}

// The width of a title as drawn by itself in the font and colours, from its first inked column to
// its last.
int titleInk(const QString &title, const QFont &font, const QColor &ground, const QColor &ink)
{
    const QFontMetrics metrics(font);
    QImage alone(metrics.horizontalAdvance(title) + 40, metrics.height() + 8, QImage::Format_RGB32);
    alone.fill(ground);
    QPainter painter(&alone);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(alone.rect(), Qt::AlignCenter, title);
    painter.end();
    const QList<int> columns = inkColumns(alone, ink);
    return columns.isEmpty() ? 0 : columns.constLast() - columns.constFirst() + 1;
}

// The tab titles a bar shows cut short, each with how much of it is drawn. Each title must have
// room for itself beside its dot or gear, and right of the dot or gear, the title's ink must be as
// wide as the title's drawn alone.
QStringList cutTitles(QTabBar &bar)
{
    const QImage shot = bar.grab().toImage();
    const qreal scale = shot.devicePixelRatio();
    const QColor ink = bar.palette().color(bar.foregroundRole());
    QStringList cut;
    for (int i = 0; i < bar.count(); ++i) {
        const QString title = bar.tabText(i);
        if (bar.tabRect(i).width() < bar.fontMetrics().horizontalAdvance(title) + bar.iconSize().width()) {
            cut << title + u": no room"_s;
            continue;
        }
        const QRect inside = bar.tabRect(i).adjusted(2, 2, -2, -2);
        const QImage tab = shot.copy(QRect((QPointF(inside.topLeft()) * scale).toPoint(), inside.size() * scale))
                               .scaled(inside.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // The dot or the gear comes first, as wide as the icons are.
        const QList<int> marked = inkColumns(tab, ink);
        QList<int> written;
        for (const int x : marked) {
            if (x >= marked.constFirst() + bar.iconSize().width())
                written << x;
        }
        const int drawn = written.isEmpty() ? 0 : written.constLast() - written.constFirst() + 1;
        const int whole = titleInk(title, bar.font(), mostOf(tab, tab.height() / 2), ink);
        if (drawn < whole - 1)
            cut << u"%1: %2 of %3 points"_s.arg(title).arg(drawn).arg(whole);
    }
    return cut;
}

// Shows the window at the top left of the screen's area for windows.
bool showOn(MainWindow &window, QScreen *on)
{
    window.move(on->availableGeometry().topLeft());
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

} // namespace

// The window on screens of several sizes, each as the desktop gives it: the offscreen platform is
// started with them (see main below).
class tst_windowfit : public QObject
{
    Q_OBJECT

private slots:
    void leastSizeFitsTheScreen_data();
    void leastSizeFitsTheScreen();
    void firstSizeFitsTheScreen_data() { leastSizeFitsTheScreen_data(); }
    void firstSizeFitsTheScreen();
    void everyTabTitleFitsAtTheLeastWidth_data();
    void everyTabTitleFitsAtTheLeastWidth();
};

void tst_windowfit::leastSizeFitsTheScreen_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QSize>("available");
    QTest::newRow("1920 x 1080 at 1x") << u"wide"_s << QSize(1920, 1080);
    QTest::newRow("1920 x 1080 at 2x") << u"double"_s << QSize(960, 540);
    QTest::newRow("800 x 600") << u"small"_s << QSize(800, 600);
}

// However small the screen, the whole window fits on it; where there is room, the content keeps
// its least size of 1180 by 640.
void tst_windowfit::leastSizeFitsTheScreen()
{
    QFETCH(QString, screen);
    QFETCH(QSize, available);
    QScreen *on = screenNamed(screen);
    QVERIFY(on);
    QCOMPARE(on->availableGeometry().size(), available);

    ScreenBench bench;
    MainWindow window(*bench.model, *bench.look);
    QVERIFY(showOn(window, on));
    QCOMPARE(window.screen(), on);

    window.resize(1, 1);
    QCoreApplication::processEvents();
    // The frame the desktop puts round the window counts.
    QVERIFY(window.frameGeometry().size() != window.size());
    const QSize least = window.frameGeometry().size();
    QVERIFY2(least.width() <= available.width() && least.height() <= available.height(),
             qPrintable(u"%1 x %2"_s.arg(least.width()).arg(least.height())));
    if (available.width() >= 1180 + 100)
        QCOMPARE(window.view()->minimumSize(), QSize(1180, 640));
}

// On the first run, the window opens whole on the screen it is placed on, frame and all.
void tst_windowfit::firstSizeFitsTheScreen()
{
    QFETCH(QString, screen);
    QScreen *on = screenNamed(screen);
    QVERIFY(on);
    ScreenBench bench;
    MainWindow window(*bench.model, *bench.look);
    QVERIFY(showOn(window, on));
    QCoreApplication::processEvents();
    QVERIFY(window.frameGeometry().size() != window.size());
    const QRect outer = window.frameGeometry();
    QVERIFY2(on->availableGeometry().contains(outer),
             qPrintable(u"%1,%2 %3 x %4"_s.arg(outer.x()).arg(outer.y()).arg(outer.width()).arg(outer.height())));
}

void tst_windowfit::everyTabTitleFitsAtTheLeastWidth_data()
{
    QTest::addColumn<qreal>("points");
    // Run under the qt6ct platform theme, which gives its font and colours once the application
    // runs, after the window is made: "" for none, otherwise its colour scheme ("default" for the
    // style's own colours).
    QTest::addColumn<QString>("theme");
    QTest::newRow("this desktop's font") << qreal(0) << QString();
    QTest::newRow("10 points") << qreal(10) << QString();
    QTest::newRow("11 points") << qreal(11) << QString();
    // A platform theme with no font of its own gives Qt's own default, 12 points.
    QTest::newRow("12 points, a theme's default") << qreal(12) << QString();
    for (const char *scheme : {"default", "darker"}) {
        for (const int points : {10, 11, 12})
            QTest::addRow("qt6ct, %d points, %s colours", points, scheme)
                << qreal(points) << QString::fromLatin1(scheme);
    }
}

// On the first run, at the least width, all twelve tab titles are shown whole, with no scroll
// arrows, in the desktop's font and in the larger ones some desktops and platform themes give.
void tst_windowfit::everyTabTitleFitsAtTheLeastWidth()
{
    QFETCH(qreal, points);
    QFETCH(QString, theme);
    const bool themed = !theme.isEmpty();
    if (themed && !qEnvironmentVariableIsSet(themeVariable)) {
        // The theme is chosen when the application starts: the row runs in a process of its own.
        if (!qt6ctInstalled())
            QSKIP("The qt6ct platform theme is not installed (scripts/install-deps.sh installs it).");
        QProcess row;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(themeVariable),
                           u"%1 %2"_s.arg(points).arg(theme == u"default"_s ? QString() : theme).trimmed());
        row.setProcessEnvironment(environment);
        row.setProcessChannelMode(QProcess::MergedChannels);
        row.start(QCoreApplication::applicationFilePath(),
                  {u"everyTabTitleFitsAtTheLeastWidth:"_s + QString::fromLatin1(QTest::currentDataTag())});
        QVERIFY(row.waitForFinished(300000));
        const QString said = QString::fromLocal8Bit(row.readAll());
        QVERIFY2(row.exitStatus() == QProcess::NormalExit && row.exitCode() == 0, qPrintable(said));
        return;
    }
    const QFont before = QApplication::font();
    const auto restore = qScopeGuard([&before] { QApplication::setFont(before); });
    if (themed) {
        // The theme's style stands under the program's own.
        const auto *own = qobject_cast<QProxyStyle *>(QApplication::style());
        QVERIFY(own && own->baseStyle());
        QCOMPARE(own->baseStyle()->name(), u"qt6ct-style"_s);
    } else if (points > 0) {
        QFont larger = before;
        larger.setPointSizeF(points);
        QApplication::setFont(larger);
    }
    QScreen *on = screenNamed(u"wide"_s);
    QVERIFY(on);
    ScreenBench bench;
    MainWindow window(*bench.model, *bench.look);
    QVERIFY(showOn(window, on));
    // The theme's font comes once the application runs.
    QTRY_COMPARE(QApplication::font().pointSizeF(), points > 0 ? points : QApplication::font().pointSizeF());
    window.resize(1, 1);
    QCoreApplication::processEvents();
    // 1180 points wide, or wider where the titles need it.
    QVERIFY(window.view()->width() >= 1180);
    if (points <= 10)
        QCOMPARE(window.view()->width(), 1180);

    QTabBar *bar = window.view()->tabs()->tabBar();
    QCOMPARE(bar->count(), 12);
    for (const QToolButton *arrow : bar->findChildren<QToolButton *>())
        QVERIFY(!arrow->isVisible());
    // As a screen reader finds the tabs: every one shown, each inside the tab bar.
    const QRect row = QAccessible::queryAccessibleInterface(bar)->rect();
    QStringList titles;
    for (QAccessibleInterface *at : Accessible::all(&window)) {
        if (at->role() != QAccessible::PageTab)
            continue;
        titles << Accessible::name(at);
        QVERIFY2(row.contains(at->rect()), qPrintable(Accessible::name(at)));
    }
    QCOMPARE(titles.size(), 12);
    QVERIFY2(cutTitles(*bar).isEmpty(), qPrintable(cutTitles(*bar).join(u", "_s)));
}

int main(int argc, char *argv[])
{
    // Three screens side by side: 1920 by 1080 at 1x, the same at 2x (960 by 540 points), 800 by 600.
    QTemporaryDir folder;
    const QString config = folder.filePath(u"screens.json"_s);
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(R"({"screens": [
        {"name": "wide", "x": 0, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96, "dpr": 1},
        {"name": "double", "x": 1920, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 192, "dpr": 1},
        {"name": "small", "x": 3840, "y": 0, "width": 800, "height": 600, "logicalDpi": 96, "dpr": 1}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toUtf8());
    // A first run: no window shape kept from before.
    qputenv("XDG_CONFIG_HOME", folder.filePath(u"config"_s).toUtf8());
    // A row run under the qt6ct platform theme, with its settings.
    if (const QString theme = qEnvironmentVariable(themeVariable); !theme.isEmpty()) {
        if (!writeQt6ctSettings(folder.filePath(u"config"_s), theme))
            return 1;
        qputenv("QT_QPA_PLATFORMTHEME", "qt6ct");
    }
    QApplication app(argc, argv);
    // The style the application runs with.
    QApplication::setStyle(new AppStyle(QApplication::style()->name()));
    tst_windowfit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowfit.moc"
