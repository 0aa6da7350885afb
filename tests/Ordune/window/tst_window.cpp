#include "look/AppStyle.h"
#include "capture/ShareView.h"
#include "window/AddBoardSheet.h"
#include "window/MainView.h"
#include "window/MainWindow.h"
#include "window/Sidebar.h"
#include "window/WindowPanels.h"
#include "window/WorkScreen.h"

#include "Ordune/Accessible.h"
#include "Ordune/Palettes.h"
#include "Ordune/ScreenBench.h"
#include "model/Background.h"
#include "support/HeldPool.h"

#include "OrduneKit/core/Files.h"
#include "OrduneKit/core/Text.h"
#include "OrduneKit/shell/OrduneStyle.h"
#include "OrduneKit/shell/WorkReminder.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QMenuBar>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;
using OrduneKit::HubLink;
using OrduneKit::WorkChoice;
using OrduneKit::WorkChoices;
using OrduneKit::WorkSection;

namespace {

QPushButton *button(const QWidget *root, const QString &text)
{
    for (QPushButton *b : root->findChildren<QPushButton *>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// The titles of the screens, in the given order of screen ids, then Settings.
QStringList builtTitles(const QStringList &order)
{
    static const QMap<QString, QString> titles = {
        {u"repair"_s, u"Repair"_s},       {u"board"_s, u"Board"_s},     {u"reports"_s, u"Reports"_s},
        {u"startup"_s, u"Start-up"_s},    {u"capture"_s, u"Capture"_s}, {u"log"_s, u"Board Log"_s},
        {u"schematic"_s, u"Schematic"_s}, {u"share"_s, u"Share"_s},     {u"listen"_s, u"Listen"_s},
        {u"diode"_s, u"Diode"_s},         {u"lights"_s, u"Lights"_s}};
    QStringList shown;
    for (const QString &id : order)
        shown << titles.value(id);
    return shown << u"Settings"_s;
}

QStringList tabTitles(const QTabWidget *tabs)
{
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    return titles;
}

// Waits, without blocking the modal loop, for the next modal widget of type T and hands it to
// `answer`; gives up after a minute.
template<typename T>
void whenModal(std::function<void(T *)> answer, int triesLeft = 6000)
{
    QTimer::singleShot(10, [answer, triesLeft] {
        if (auto *widget = qobject_cast<T *>(QApplication::activeModalWidget()))
            answer(widget);
        else if (triesLeft > 0)
            whenModal<T>(answer, triesLeft - 1);
    });
}

// Presses the button of that text in the next message box, and says what it read.
struct DialogAnswer
{
    QString text;
    QString informative;
    QString title;
};
void answerNextDialog(const QString &choice, DialogAnswer *seen = nullptr)
{
    whenModal<QMessageBox>([choice, seen](QMessageBox *box) {
        if (seen)
            *seen = {box->text(), box->informativeText(), box->windowTitle()};
        for (QAbstractButton *b : box->buttons()) {
            if (b->text() == choice || (choice == u"Cancel"_s && box->buttonRole(b) == QMessageBox::RejectRole))
                b->click();
        }
    });
}

// Answers the next file panel as the user does, typing the path into its name field and pressing
// its button, or cancels it for an empty path. Typed, not selected: the panel leaves the name
// field alone on a selection once the field has the keyboard.
void answerNextPanel(const QString &path, QString *title = nullptr)
{
    whenModal<QFileDialog>([path, title](QFileDialog *panel) {
        if (title)
            *title = panel->windowTitle();
        if (path.isEmpty()) {
            panel->reject();
            return;
        }
        auto *name = panel->findChild<QLineEdit *>(u"fileNameEdit"_s);
        QVERIFY(name);
        name->setText(path);
        QMetaObject::invokeMethod(panel, "accept");
    });
}

void writeSettings(const QString &home, const QByteArray &json)
{
    QVERIFY(OrduneKit::Files::writeAtomically(home + u"/Ordune/ui.json"_s, json).has_value());
}

} // namespace

class tst_window : public QObject
{
    Q_OBJECT

private slots:
    // Every screen of the screens' table has its screen, in the same order, and nothing else has one.
    void everyScreenIDHasAScreen() { QCOMPARE(WorkScreen::ids(), OrduneKit::OrduneStyle::screenIDs()); }

    void windowShape();
    void leastSizeFitsTheScreen_data();
    void leastSizeFitsTheScreen();
    void settingsFileHasItsOwnFolder();
    void focusRingStandsOut_data();
    void focusRingStandsOut();
    void screenReaderOnTheWindow();
    void tabsFollowOrderAndModel();
    void sidebarConnects();
    void cannotStart();
    void opensBeforeTheLibrary();
    void menuBarArrows();
    void alertShowsNotice();
    void noticeAfterDismissShows();
    void saveIntoAnExistingFolder();
    void desktopPanelsAnswer();
    void furtherWindowsShareTheModel();
    void closeWithoutWorkAsksNothing();
    void closeGuardsWork();
    void aSaveUnderWayIsNoFailure();
    void closeDuringAShareSaveAsks_data();
    void closeDuringAShareSaveAsks();
    void defaultKind_data();
    void defaultKind();
    void addBoardRefusals();
    void placeholdersFollowTheDesktopsLook_data();
    void placeholdersFollowTheDesktopsLook();
    void addAndRemoveBoard();
};

void tst_window::windowShape()
{
    ScreenBench bench;
    MainWindow window(*bench.model, *bench.look);
    QCOMPARE(window.windowTitle(), u"Ordune"_s);
    // The least size is the content's, below the menu bar, as far as the screen has room for it
    // (the test platform's screen is 800 × 600).
    const QSize available = window.screen()->availableGeometry().size();
    QCOMPARE(window.view()->minimumSize(),
             MainWindow::leastSize(available, QSize(0, window.menuBar()->sizeHint().height())));

    QCOMPARE(window.saveAction()->shortcut(), QKeySequence(QKeySequence::Save));
    QCOMPARE(window.saveAction()->text(), u"Save…"_s);
    // No work yet: no banner, and Save is off.
    QVERIFY(!window.saveAction()->isEnabled());
    QVERIFY(!window.findChild<QWidget *>(u"saveReminder"_s)->isVisibleTo(&window));
    QVERIFY(!window.view()->tabs()->isHidden());
    QCOMPARE(shownTexts(&window).contains(u"Ordune cannot start"_s), false);
}

void tst_window::tabsFollowOrderAndModel()
{
    ScreenBench bench;
    writeSettings(bench.home.path(), R"({"order": ["startup", "board"]})");
    Appearance look;
    MainWindow window(*bench.model, look);
    QTabWidget *tabs = window.view()->tabs();
    // The chosen screens first, then the others in the standard order.
    QCOMPARE(tabTitles(tabs), builtTitles({u"startup"_s, u"board"_s, u"repair"_s, u"reports"_s, u"capture"_s, u"log"_s,
                                           u"schematic"_s, u"share"_s, u"listen"_s, u"diode"_s, u"lights"_s}));
    // The window opens on the model's tab at start, Repair, wherever the order puts it.
    QCOMPARE(tabs->currentWidget()->objectName(), u"repair"_s);
    QCOMPARE(bench.model->tab(), u"repair"_s);

    bench.model->setTab(u"reports"_s);
    QCOMPARE(tabs->currentWidget()->objectName(), u"reports"_s);
    tabs->setCurrentIndex(0);
    QCOMPARE(bench.model->tab(), u"startup"_s);

    look.standardOrder();
    QCOMPARE(tabTitles(tabs), builtTitles({u"repair"_s, u"board"_s, u"reports"_s, u"startup"_s, u"capture"_s, u"log"_s,
                                           u"schematic"_s, u"share"_s, u"listen"_s, u"diode"_s, u"lights"_s}));
    QCOMPARE(tabs->currentWidget()->objectName(), u"startup"_s);
}

void tst_window::leastSizeFitsTheScreen_data()
{
    QTest::addColumn<QSize>("available");
    QTest::addColumn<QSize>("least");
    QTest::newRow("wide screen") << QSize(2560, 1400) << QSize(1180, 640);
    QTest::newRow("1920 x 1080 at 1x") << QSize(1920, 1040) << QSize(1180, 640);
    QTest::newRow("1920 x 1080 at 2x") << QSize(960, 520) << QSize(960, 490);
    QTest::newRow("1366 x 768 at 1.25x") << QSize(1093, 590) << QSize(1093, 560);
}

void tst_window::leastSizeFitsTheScreen()
{
    QFETCH(QSize, available);
    QFETCH(QSize, least);
    QCOMPARE(MainWindow::leastSize(available, QSize(0, 30)), least);
}

void tst_window::focusRingStandsOut_data()
{
    QTest::addColumn<QColor>("accent");
    QTest::addColumn<QColor>("window");
    QTest::addColumn<QColor>("base");
    const QColor brass(u"#D9992B"_s);
    QTest::newRow("brass, light") << brass << QColor(u"#EFEFEF"_s) << QColor(Qt::white);
    QTest::newRow("brass, dark") << brass << QColor(u"#353535"_s) << QColor(u"#2A2A2A"_s);
    QTest::newRow("pale yellow, light") << QColor(u"#FFE680"_s) << QColor(u"#EFEFEF"_s) << QColor(Qt::white);
    QTest::newRow("navy, dark") << QColor(u"#1A2A6C"_s) << QColor(u"#353535"_s) << QColor(u"#1E1E1E"_s);
}

// The highlight, which draws the keyboard focus ring, stands at least 3 : 1 against every surface.
void tst_window::focusRingStandsOut()
{
    QFETCH(QColor, accent);
    QFETCH(QColor, window);
    QFETCH(QColor, base);
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window.lightness() < 128 ? window.lighter(115) : window.darker(105));
    QVERIFY(MainWindow::contrast(QColor(u"#D9992B"_s), QColor(u"#EFEFEF"_s)) < 2.5); // as it was
    const QColor ring = MainWindow::focusSafe(accent, palette);
    for (const QPalette::ColorRole surface :
         {QPalette::Window, QPalette::Base, QPalette::Button, QPalette::AlternateBase})
        QVERIFY2(MainWindow::contrast(ring, palette.color(surface)) >= 3.0, qPrintable(ring.name()));

    // The window's own highlight is one such.
    ScreenBench bench;
    MainWindow shown(*bench.model, *bench.look);
    const QPalette &used = shown.palette();
    for (const QPalette::ColorRole surface : {QPalette::Window, QPalette::Base, QPalette::Button})
        QVERIFY(MainWindow::contrast(used.color(QPalette::Highlight), used.color(surface)) >= 3.0);
}

void tst_window::settingsFileHasItsOwnFolder()
{
    MainWindow::nameApplication();
    const QString file = QSettings().fileName();
    QVERIFY2(file.endsWith(u"/Ordune/Ordune.conf"_s), qPrintable(file));
    QVERIFY(!file.contains(u"Unknown Organization"_s));
}

// The whole window as a screen reader meets it: every tab's pickers have names, no two buttons of a
// screen share one, and the hub's fields set through editable text are the ones the model uses.
void tst_window::screenReaderOnTheWindow()
{
    ScreenBench bench;
    MainWindow window(*bench.model, *bench.look);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QAccessibleInterface *port = Accessible::find(&window, QAccessible::EditableText, u"Port"_s);
    QAccessibleInterface *address = Accessible::find(&window, QAccessible::EditableText, u"Address"_s);
    QVERIFY(port && address);
    QVERIFY(Accessible::replaceText(port, u"6999"_s));
    QVERIFY(Accessible::replaceText(address, u"127.0.0.2"_s));
    QCOMPARE(bench.model->port(), u"6999"_s);
    QCOMPARE(bench.model->host(), u"127.0.0.2"_s);
    QVERIFY(Accessible::replaceText(address, u"127.0.0.1"_s));
    QVERIFY(Accessible::replaceText(port, QString::number(bench.hub.port())));
    QVERIFY(Accessible::press(Accessible::find(&window, QAccessible::Button, u"Connect"_s)));
    QVERIFY(bench.hub.waitForClient());

    QList<QAccessibleInterface *> tabs;
    for (QAccessibleInterface *at : Accessible::all(&window)) {
        if (at->role() == QAccessible::PageTab)
            tabs << at;
    }
    QCOMPARE(tabs.size(), 12);
    QStringList titles;
    for (QAccessibleInterface *tab : std::as_const(tabs))
        titles << Accessible::name(tab);
    for (const QString &title : std::as_const(titles)) {
        QVERIFY(Accessible::press(Accessible::find(&window, QAccessible::PageTab, title)));
        QTRY_VERIFY2(window.view()->tabs()->tabText(window.view()->tabs()->currentIndex()) == title, qPrintable(title));
        for (const QString &picker : Accessible::names(&window, QAccessible::ComboBox))
            QVERIFY2(!picker.isEmpty(), qPrintable(title));
        QStringList buttons = Accessible::names(&window, QAccessible::Button);
        buttons.removeAll(QString());
        QStringList seen;
        for (const QString &button : std::as_const(buttons)) {
            QVERIFY2(!seen.contains(button), qPrintable(title + u": "_s + button));
            seen << button;
        }
    }
}

void tst_window::sidebarConnects()
{
    ScreenBench bench;
    Sidebar sidebar(*bench.model, *bench.look);
    QVERIFY(shownTexts(&sidebar).contains(u"Not connected"_s));
    QVERIFY(!shownTexts(&sidebar).contains(u"Passed"_s));
    QCOMPARE(sidebar.findChild<QComboBox *>()->currentText(), u"Macintosh IIci"_s);
    QVERIFY(shownTexts(&sidebar).contains(u"MC68030, 25 MHz"_s));
    QVERIFY(!button(&sidebar, u"Remove"_s)->isVisibleTo(&sidebar));

    QPushButton *connect = button(&sidebar, u"Connect"_s);
    QVERIFY(connect);
    QCOMPARE(connect->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_K));
    connect->click();
    QVERIFY(bench.hub.waitForClient());
    QTRY_VERIFY(shownTexts(&sidebar).contains(u"Connected"_s));
    QCOMPARE(connect->text(), u"Disconnect"_s);
    QVERIFY(connect->shortcut().isEmpty());
    // Typing the simulator's port changes the words at once, without reconnecting.
    QLineEdit *port = sidebar.findChildren<QLineEdit *>().at(1);
    port->clear();
    QTest::keyClicks(port, u"6870"_s);
    QCOMPARE(bench.model->port(), u"6870"_s);
    QVERIFY(shownTexts(&sidebar).contains(u"Connected to the simulator"_s));

    bench.hub.sendFrame(0x02, FakeHub::helloPayload(1, 4, 6699, 0x09, ""));
    bench.hub.sendFrame(0x05, FakeHub::reportPayload('A', 3, 1));
    QTRY_VERIFY(shownTexts(&sidebar).contains(u"Failed"_s));
    const QStringList texts = shownTexts(&sidebar);
    QCOMPARE(texts.mid(texts.indexOf(u"Firmware"_s), 6),
             (QStringList{u"Firmware"_s, u"1.4"_s, u"Serial"_s, u"00001A2B"_s, u"Fitted"_s, u"SIMM, Fennet"_s}));
    QCOMPARE(texts.mid(texts.indexOf(u"Passed"_s), 6),
             (QStringList{u"Passed"_s, u"0"_s, u"Failed"_s, u"1"_s, u"Skipped"_s, u"0"_s}));

    connect->click();
    QTRY_VERIFY(shownTexts(&sidebar).contains(u"Not connected"_s));
    QCOMPARE(connect->text(), u"Connect"_s);
    QVERIFY(!shownTexts(&sidebar).contains(u"Firmware"_s));
}

void tst_window::cannotStart()
{
    QTemporaryDir elsewhere;
    ScreenBench bench(elsewhere.path());
    MainWindow window(*bench.model, *bench.look);
    const QStringList texts = shownTexts(&window);
    QVERIFY(texts.contains(u"Ordune cannot start"_s));
    QVERIFY(texts.contains(u"The board files are missing from the app."_s));
    QVERIFY(!window.view()->tabs()->isVisibleTo(&window));
    // The sidebar stays, without a board.
    QVERIFY(texts.contains(u"Not connected"_s));
    QVERIFY(!texts.contains(u"CPU"_s));
    QCOMPARE(window.findChild<Sidebar *>()->findChild<QComboBox *>()->count(), 0);
}

// The program's window opens before the library is read: it shows the screens, not the failure,
// and fills them when the library is published.
void tst_window::opensBeforeTheLibrary()
{
    const QString folder = QStringLiteral(ORDUNE_SOURCE_DATA "/..");
    ScreenBench bench;
    AppModel::Places places{{folder + u"/Data"_s}};
    places.libraryLater = true;
    AppModel model(places, bench.look.get());
    MainWindow window(model, *bench.look);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *picker = window.findChild<Sidebar *>()->findChild<QComboBox *>();
    QVERIFY(window.view()->tabs()->isVisibleTo(&window));
    QVERIFY(!shownTexts(&window).contains(u"Ordune cannot start"_s));
    QCOMPARE(picker->count(), 0);

    model.loadLibraryLater();
    QTRY_VERIFY(model.library().has_value());
    QVERIFY(window.view()->tabs()->isVisibleTo(&window));
    QVERIFY(picker->count() > 0);
    QCOMPARE(picker->currentData().toString(), u"iici"_s);
    QVERIFY(model.walk().has_value());
}

// The menu bar's extension arrows are the style's own pictures, read when first drawn.
void tst_window::menuBarArrows()
{
    AppStyle style(u"fusion"_s);
    for (const auto arrow : {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
        const QIcon icon = style.standardIcon(arrow);
        QVERIFY(!icon.isNull());
        const QImage drawn = icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!drawn.isNull());
        bool inked = false;
        for (int y = 0; y < drawn.height() && !inked; ++y) {
            for (int x = 0; x < drawn.width() && !inked; ++x)
                inked = qAlpha(drawn.pixel(x, y)) > 0;
        }
        QVERIFY(inked);
        QVERIFY(!icon.availableSizes().isEmpty());
    }
}

void tst_window::alertShowsNotice()
{
    ScreenBench bench;
    MainWindow window(*bench.model, *bench.look);
    window.show();
    QVERIFY(!window.alert());
    bench.model->setNotice(u"The hub refused: <b>busy</b>"_s);
    QMessageBox *alert = window.alert();
    QVERIFY(alert && alert->isVisible());
    QCOMPARE(alert->windowTitle(), u"Ordune"_s);
    QCOMPARE(alert->textFormat(), Qt::PlainText);
    QCOMPARE(alert->text(), u"The hub refused: <b>busy</b>"_s);
    // A later notice replaces the one on show; dismissing the alert clears the notice.
    bench.model->setNotice(u"The hub accepted the interrupt."_s);
    QCOMPARE(window.alert(), alert);
    QCOMPARE(alert->text(), u"The hub accepted the interrupt."_s);
    alert->button(QMessageBox::Ok)->click();
    QTRY_VERIFY(!window.alert());
    QVERIFY(!bench.model->notice());
}

// A notice set just after the alert was answered gets an alert of its own.
void tst_window::noticeAfterDismissShows()
{
    ScreenBench bench;
    MainWindow window(*bench.model, *bench.look);
    window.show();
    bench.model->setNotice(u"First."_s);
    QPointer<QMessageBox> first = window.alert();
    QVERIFY(first);
    first->button(QMessageBox::Ok)->click();
    bench.model->setNotice(u"Second."_s);
    QTRY_VERIFY(!first); // the answered alert is deleted
    QCOMPARE(bench.model->notice(), std::optional<QString>(u"Second."_s));
    QVERIFY(window.alert());
    QCOMPARE(window.alert()->text(), u"Second."_s);
    QVERIFY(window.alert()->isVisible());
}

// Choosing a folder that exists saves into that folder, not into a new one inside it.
void tst_window::saveIntoAnExistingFolder()
{
    ScreenBench bench;
    MainWindow window(*bench.model, *bench.look);
    window.show();
    OrduneKit::LocalAreas work;
    work.photos << u"iici-top.jpg"_s;
    bench.model->setLocalAreas(work);
    const QString folder = bench.home.path() + u"/Ordune Work"_s;
    QVERIFY(QDir().mkpath(folder + u"/photos"_s));
    answerNextPanel(folder);
    window.saveAction()->trigger();
    QTRY_VERIFY(QFile::exists(folder + u"/work.json"_s));
    QTRY_VERIFY(!bench.model->writing());
    QVERIFY(!QFileInfo::exists(folder + u"/Ordune Work"_s));
}

// The desktop's panels over a window: a save panel's name typed without a suffix gets the file
// type's own, a cancelled panel gives nothing, and a question is answered by its buttons.
void tst_window::desktopPanelsAnswer()
{
    QWidget window;
    window.show();
    WindowPanels panels(&window);
    const QTemporaryDir dir;
    QString title;
    answerNextPanel(dir.filePath(u"board log"_s), &title);
    QCOMPARE(panels.saveFile(u"Export the board's log"_s, u"Ordune log.json"_s, u"Board logs (*.json)"_s),
             std::optional<QString>(dir.filePath(u"board log.json"_s)));
    QCOMPARE(title, u"Export the board's log"_s);
    answerNextPanel(QString());
    QCOMPARE(panels.openFile(u"Import a board's log"_s, u"Board logs (*.json)"_s, dir.path()), std::nullopt);

    DialogAnswer seen;
    answerNextDialog(u"&Yes"_s, &seen);
    QVERIFY(panels.ask(u"Check the Picture"_s, u"Is the whole board in the picture?"_s));
    QCOMPARE(seen.text, u"Is the whole board in the picture?"_s);
    QCOMPARE(seen.title, u"Check the Picture"_s);
    answerNextDialog(u"&No"_s);
    QVERIFY(!panels.ask(u"Check the Picture"_s, u"Is the whole board in the picture?"_s));

    // A question answered in words: its title, and the line as typed, or nothing when cancelled.
    QString asked;
    whenModal<QInputDialog>([&asked](QInputDialog *question) {
        asked = question->windowTitle() + u": "_s + question->labelText();
        question->setTextValue(u"F7654321"_s);
        question->accept();
    });
    QCOMPARE(panels.askText(u"Correct the Reading"_s, u"What is printed?"_s, u"F1234567"_s),
             std::optional<QString>(u"F7654321"_s));
    QCOMPARE(asked, u"Correct the Reading: What is printed?"_s);
    whenModal<QInputDialog>([](QInputDialog *question) { question->reject(); });
    QCOMPARE(panels.askText(u"Correct the Reading"_s, u"What is printed?"_s, u"F1234567"_s), std::nullopt);
}

// New Window opens a window on the same model, settings and tab; a closed window's size and column
// widths come back with the next window.
void tst_window::furtherWindowsShareTheModel()
{
    ScreenBench bench;
    MainWindow window(*bench.model, *bench.look);
    window.show();
    QAction *another = nullptr;
    for (QAction *action : window.findChildren<QAction *>()) {
        if (action->text() == u"New Window"_s)
            another = action;
    }
    QVERIFY(another);
    QCOMPARE(another->shortcut(), QKeySequence(QKeySequence::New));
    QPointer<MainWindow> second = window.newWindow();
    QVERIFY(second && second->isVisible());
    second->view()->tabs()->setCurrentIndex(1);
    QCOMPARE(window.view()->tabs()->currentIndex(), 1);

    // A shape that fits the screen is kept as it is.
    QVERIFY(QTest::qWaitForWindowExposed(second));
    second->resize(second->size() - QSize(20, 20));
    const QSize shape = second->size();
    second->view()->splitter()->setSizes({400, 1100});
    const int sidebar = second->view()->splitter()->sizes().constFirst();
    QVERIFY(second->close());
    QTRY_VERIFY(!second);
    QVERIFY(window.isVisible());
    MainWindow third(*bench.model, *bench.look);
    third.show();
    QVERIFY(QTest::qWaitForWindowExposed(&third));
    QCOMPARE(third.size(), shape);
    QCOMPARE(third.view()->splitter()->sizes().constFirst(), sidebar);

    // Quit closes every window, each through its own guard.
    QPointer<MainWindow> fourth = window.newWindow();
    for (QAction *action : window.findChildren<QAction *>()) {
        if (action->text() == u"Quit"_s)
            action->trigger();
    }
    QVERIFY(!window.isVisible());
    QVERIFY(!third.isVisible());
    QTRY_VERIFY(!fourth);
}

void tst_window::closeWithoutWorkAsksNothing()
{
    ScreenBench bench;
    MainWindow window(*bench.model, *bench.look);
    window.show();
    QVERIFY(window.close());
    QVERIFY(!QApplication::activeModalWidget());
}

void tst_window::closeGuardsWork()
{
    ScreenBench bench;
    MainWindow window(*bench.model, *bench.look);
    window.show();
    OrduneKit::LocalAreas work;
    work.photos << u"iici-top.jpg"_s;
    bench.model->setLocalAreas(work);
    bench.model->saveAreas();
    const QString needFile = OrduneKit::WorkReminder::needFile;
    QWidget *banner = window.findChild<QWidget *>(u"saveReminder"_s);
    QVERIFY(banner->isVisible());
    QVERIFY(shownTexts(banner).contains(needFile));
    QVERIFY(window.saveAction()->isEnabled());

    // Quit, by Ctrl+Q whatever key the desktop names for it, asks the same question as closing.
    DialogAnswer asked;
    answerNextDialog(u"Cancel"_s, &asked);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(asked.text, u"Save this work?"_s);
    QCOMPARE(asked.informative, needFile);
    QCOMPARE(asked.title, u"Save Before Closing"_s);
    QVERIFY(window.isVisible());

    // Saving, then cancelling the folder choice, keeps the window open.
    QString title;
    answerNextDialog(u"Save…"_s);
    answerNextPanel(QString(), &title);
    QVERIFY(!window.close());
    QCOMPARE(title, u"Save this work"_s);
    QVERIFY(window.isVisible());

    // Saving into a new folder puts the work out of risk, so the window closes once it is written.
    const QString folder = bench.home.path() + u"/Ordune Work"_s;
    answerNextDialog(u"Save…"_s);
    answerNextPanel(folder);
    window.close();
    QTRY_VERIFY(!window.isVisible());
    QVERIFY(QFile::exists(folder + u"/work.json"_s));
    QVERIFY(!banner->isVisibleTo(&window));

    // With autosave off a change leaves the folder behind; "Don't Save" closes without writing.
    window.show();
    bench.look->setAutosave(false);
    work.photos << u"iici-bottom.jpg"_s;
    bench.model->setLocalAreas(work);
    bench.model->saveAreas();
    QVERIFY(shownTexts(banner).contains(OrduneKit::WorkReminder::autosaveOff));
    answerNextDialog(u"Don't Save"_s, &asked);
    QVERIFY(window.close());
    QCOMPARE(asked.informative, OrduneKit::WorkReminder::autosaveOff);
    QFile written(folder + u"/work.json"_s);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(!written.readAll().contains("iici-bottom.jpg"));
}

// While the work is written the banner says so, in place of a failure or of "not in a file yet";
// Quit asks nothing then, and the window closes once the work is written.
void tst_window::aSaveUnderWayIsNoFailure()
{
    ScreenBench bench;
    MainWindow window(*bench.model, *bench.look);
    window.show();
    QWidget *banner = window.findChild<QWidget *>(u"saveReminder"_s);
    const QString saving = u"Saving the work…"_s;
    OrduneKit::LocalAreas work;
    work.photos << u"iici-top.jpg"_s;
    bench.model->setLocalAreas(work);
    bench.model->saveAreas();
    QAction *quit = nullptr;
    for (QAction *action : window.findChildren<QAction *>()) {
        if (action->text() == u"Quit"_s)
            quit = action;
    }
    QVERIFY(quit);

    const QString folder = bench.home.path() + u"/Ordune Work"_s;
    {
        HeldPool pool(Background::pool());
        QVERIFY(bench.model->saveTo(folder));
        QVERIFY(bench.model->writing());
        QVERIFY2(shownTexts(banner).contains(saving), qPrintable(shownTexts(banner).join(u" | "_s)));

        // Whatever would be asked is answered Cancel, so that a question cannot hold the test.
        QString asked;
        QTimer answer;
        connect(&answer, &QTimer::timeout, &answer, [&asked] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                asked = box->text() + u' ' + box->informativeText();
                box->reject();
            }
        });
        answer.start(10);
        quit->trigger();
        answer.stop();
        QCOMPARE(asked, QString());
        QVERIFY(window.isVisible());
        pool.release();
        QTRY_VERIFY(!window.isVisible());
    }
    QVERIFY(QFile::exists(folder + u"/work.json"_s));

    // A later write, by autosave, is no failure either.
    window.show();
    {
        HeldPool pool(Background::pool());
        work.photos << u"iici-bottom.jpg"_s;
        bench.model->setLocalAreas(work);
        bench.model->saveAreas();
        QVERIFY(bench.model->writing());
        QVERIFY2(shownTexts(banner).contains(saving), qPrintable(shownTexts(banner).join(u" | "_s)));
    }
    QTRY_VERIFY(!bench.model->writing());
    QVERIFY(!banner->isVisibleTo(&window));
}

// Closing the window or quitting while the Share screen saves asks whether to stop the save. No
// keeps the window open and the save going, to its notice; Yes stops it, and the window closes once
// it has stopped, nothing of the share left in the folder. A save that had ended before it could
// stop stays, and the window stays open, its notice saying where.
void tst_window::closeDuringAShareSaveAsks_data()
{
    QTest::addColumn<bool>("quit");
    QTest::addColumn<bool>("stop");
    QTest::addColumn<bool>("ended");
    QTest::newRow("close, keep saving") << false << false << false;
    QTest::newRow("close, stop saving") << false << true << false;
    QTest::newRow("quit, keep saving") << true << false << false;
    QTest::newRow("quit, stop saving") << true << true << false;
    QTest::newRow("quit, stop a save that had ended") << true << true << true;
}

void tst_window::closeDuringAShareSaveAsks()
{
    QFETCH(bool, quit);
    QFETCH(bool, stop);
    QFETCH(bool, ended);
    ScreenBench bench;
    QTemporaryDir target;
    const QString folder = target.filePath(u"Ordune share iici "_s + OrduneKit::Text::today());
    MainWindow window(*bench.model, *bench.look, bench.panels);
    window.show();
    bench.model->setTab(u"share"_s);
    QTRY_VERIFY(window.findChild<ShareView *>());
    ShareView *share = window.findChild<ShareView *>();
    QVERIFY(QTest::qWaitFor([&] { return !share->gathering(); }));

    std::optional<HeldPool> held(std::in_place, Background::pool());
    QVERIFY(held->held());
    bench.panels.paths = {target.path()};
    share->save();
    QVERIFY(share->saving());
    if (ended) {
        // The save ends on its worker while the window's event loop does not turn.
        held.reset();
        QElapsedTimer waited;
        waited.start();
        while (!QFileInfo::exists(folder) && waited.elapsed() < 60000)
            QThread::msleep(2);
        QVERIFY(QFileInfo::exists(folder));
    }
    bench.panels.answers = {stop};
    if (quit) {
        for (QAction *action : window.findChildren<QAction *>()) {
            if (action->text() == u"Quit"_s)
                action->trigger();
        }
    } else {
        window.close();
    }
    const QString question = u"A share is still being saved in "_s + QDir::toNativeSeparators(target.path())
                             + (quit ? u". Stop saving it and quit?"_s : u". Stop saving it and close this window?"_s)
                             + u" Nothing of it will stay in that folder."_s;
    QCOMPARE(bench.panels.messages(FakePanels::Kind::ask), QStringList{question});
    QVERIFY(window.isVisible());
    held.reset();

    if (stop && !ended) {
        QTRY_VERIFY(!window.isVisible());
        QVERIFY(!share->saving());
        QCOMPARE(bench.model->notice(), std::nullopt);
        QCOMPARE(QDir(target.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    } else {
        QVERIFY(QTest::qWaitFor([&] { return !share->saving(); }));
        QCOMPARE(bench.model->notice(), u"Saved to "_s + folder + u". Nothing was sent."_s);
        QVERIFY(window.isVisible());
    }
}

void tst_window::defaultKind_data()
{
    const QList<WorkSection> sections{
        {u"motherboards"_s,
         u"Boards"_s,
         {{u"mac68k"_s, u"Mac"_s}, {u"x86"_s, u"PC"_s}, {u"other"_s, u"Other"_s}},
         false},
        {u"empty"_s, u"Empty"_s, {}, false},
        {u"consoles"_s, u"Consoles"_s, {{u"handheld"_s, u"Handheld"_s}, {u"home"_s, u"Home"_s}}, false},
        {u"custom"_s, u"Own"_s, {}, true},
    };
    QTest::addColumn<QList<WorkSection>>("sections");
    QTest::addColumn<WorkChoices>("choice");
    QTest::addColumn<QString>("kind");
    QTest::newRow("nothing on") << sections << WorkChoices{} << u"motherboards/x86"_s;
    QTest::newRow("two ticked: first in catalogue order")
        << sections << WorkChoices{{u"consoles"_s, WorkChoice{true, QStringList{u"home"_s, u"handheld"_s}, {}}}}
        << u"consoles/handheld"_s;
    QTest::newRow("on, nothing ticked") << sections << WorkChoices{{u"consoles"_s, WorkChoice{true, QStringList{}, {}}}}
                                        << u"consoles/handheld"_s;
    QTest::newRow("on without kinds is passed over")
        << sections
        << WorkChoices{{u"empty"_s, WorkChoice{true, QStringList{}, {}}},
                       {u"consoles"_s, WorkChoice{true, QStringList{u"home"_s}, {}}}}
        << u"consoles/home"_s;
    QTest::newRow("only the custom section on")
        << sections << WorkChoices{{u"custom"_s, WorkChoice{true, {}, QStringList{u"pinball"_s}}}}
        << u"motherboards/x86"_s;
}

void tst_window::defaultKind()
{
    QFETCH(QList<WorkSection>, sections);
    QFETCH(WorkChoices, choice);
    QFETCH(QString, kind);
    QCOMPARE(AddBoardSheet::defaultKind(choice, sections), kind);
}

void tst_window::addBoardRefusals()
{
    ScreenBench bench;
    AddBoardSheet sheet(*bench.model, *bench.look);
    QCOMPARE(sheet.kind(), u"motherboards/x86"_s);
    QComboBox *kinds = sheet.findChild<QComboBox *>();
    QCOMPARE(kinds->count(), 3);
    QCOMPARE(kinds->itemText(0), u"Computer logic boards › Classic Macintosh (680x0)"_s);
    QCOMPARE(kinds->currentText(), u"Computer logic boards › PC (x86)"_s);
    sheet.show();

    QPushButton *add = button(&sheet, u"Add"_s);
    add->click();
    QCOMPARE(sheet.why(), u"Give the board a name, such as ASUS P5Q or Amiga 500 rev 6A."_s);
    QVERIFY(sheet.isVisible());

    const QList<QLineEdit *> fields = sheet.findChildren<QLineEdit *>();
    QTest::keyClicks(fields.at(0), u"Amiga 500 rev 6A"_s);
    QTest::keyClicks(fields.at(3), u"7.09"_s);
    add->click();
    QCOMPARE(sheet.why(), u"Type the clock in whole MHz, such as 33, or leave it empty."_s);
    QVERIFY(sheet.isVisible());
    QCOMPARE(fields.at(0)->text(), u"Amiga 500 rev 6A"_s);

    fields.at(3)->clear();
    QTest::keyClicks(fields.at(3), u"7"_s);
    // Return adds.
    QTest::keyClick(fields.at(3), Qt::Key_Return);
    QVERIFY(!sheet.isVisible());
    QCOMPARE(sheet.result(), int(QDialog::Accepted));
    QTRY_COMPARE(bench.model->boardID(), u"amiga-500-rev-6a"_s);
    QCOMPARE(bench.model->notice(),
             u"Added Amiga 500 rev 6A. It is kept on this machine; it starts with no chips and no walk."_s);

    // The same name again is refused; Escape closes the sheet and adds nothing.
    AddBoardSheet again(*bench.model, *bench.look);
    again.show();
    QTest::keyClicks(again.findChild<QLineEdit *>(), u"Amiga 500 rev 6A"_s);
    button(&again, u"Add"_s)->click();
    QCOMPARE(again.why(), u"There is a board called that already (amiga-500-rev-6a)."_s);
    QTest::keyClick(&again, Qt::Key_Escape);
    QVERIFY(!again.isVisible());
    QCOMPARE(again.result(), int(QDialog::Rejected));
}

void tst_window::placeholdersFollowTheDesktopsLook_data()
{
    QTest::addColumn<QPalette>("first");
    QTest::addColumn<QPalette>("then");
    QTest::newRow("made light, then dark") << Palettes::light() << Palettes::dark();
    QTest::newRow("made dark, then light") << Palettes::dark() << Palettes::light();
}

// The desktop's look changing once the window is open (to a dark look, or to a platform theme's
// colours given once the program runs): the placeholders of the window's fields and of the sheet
// over it, which often say what to type, still read at 4.5 : 1 on their fields.
void tst_window::placeholdersFollowTheDesktopsLook()
{
    QFETCH(QPalette, first);
    QFETCH(QPalette, then);
    const QPalette before = QApplication::palette();
    const auto restore = qScopeGuard([&before] { QApplication::setPalette(before); });
    QApplication::setPalette(first);
    ScreenBench bench;
    MainWindow window(*bench.model, *bench.look);
    window.show();
    bench.model->setTab(u"diode"_s);
    QCoreApplication::processEvents();
    AddBoardSheet sheet(*bench.model, *bench.look, &window);
    sheet.show();

    QApplication::setPalette(then);
    QCoreApplication::processEvents();
    QStringList faults;
    QStringList placeholders;
    // The sheet's fields among them: it is the window's child.
    for (QLineEdit *field : window.findChildren<QLineEdit *>()) {
        if (field->placeholderText().isEmpty())
            continue;
        placeholders << field->placeholderText();
        const QColor ground = field->palette().color(QPalette::Active, QPalette::Base);
        const QColor ink = field->palette().color(QPalette::Active, QPalette::PlaceholderText);
        const double a = ink.alphaF();
        const QColor seen = QColor::fromRgbF(float(ink.redF() * a + ground.redF() * (1 - a)),
                                             float(ink.greenF() * a + ground.greenF() * (1 - a)),
                                             float(ink.blueF() * a + ground.blueF() * (1 - a)));
        const double ratio = AppStyle::contrast(seen, ground);
        if (ratio < 4.5)
            faults << u"\"%1\": %2 on %3 is %4 : 1"_s.arg(field->placeholderText(), seen.name(), ground.name())
                          .arg(ratio, 0, 'f', 2);
    }
    // The Diode screen's and the sheet's.
    QVERIFY(placeholders.contains(u"0.512 or OL"_s) && placeholders.contains(u"Whole MHz, if known"_s));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

void tst_window::addAndRemoveBoard()
{
    ScreenBench bench;
    Sidebar sidebar(*bench.model, *bench.look);
    QVERIFY(!bench.model->addBoard(u"Bench Board"_s, QString(), u"Z80"_s, u"4"_s, u"motherboards"_s, u"other"_s));
    QTRY_VERIFY(!bench.model->libraryLoading());
    QCOMPARE(sidebar.findChild<QComboBox *>()->currentText(), u"Bench Board"_s);
    QVERIFY(shownTexts(&sidebar).contains(u"Z80, 4 MHz"_s));
    QPushButton *remove = button(&sidebar, u"Remove"_s);
    QVERIFY(remove->isVisibleTo(&sidebar));

    DialogAnswer seen;
    answerNextDialog(u"Cancel"_s, &seen);
    remove->click();
    QCOMPARE(seen.text, u"Remove Bench Board?"_s);
    QCOMPARE(seen.title, u"Remove a Board"_s);
    QCOMPARE(seen.informative,
             u"Its board file on this machine goes. Its readings, diode sets and logs stay. This cannot be undone."_s);
    QCOMPARE(bench.model->boardID(), u"bench-board"_s);

    answerNextDialog(u"Remove"_s);
    remove->click();
    QVERIFY(!QFile::exists(bench.home.path() + u"/Ordune/boards/bench-board.json"_s));
    QTRY_VERIFY(!bench.model->libraryLoading());
    // The first board of the library takes its place.
    QCOMPARE(bench.model->boardID(), bench.model->library()->boards.first().model);
    QVERIFY(!remove->isVisibleTo(&sidebar));
}

QTEST_MAIN(tst_window)
#include "tst_window.moc"
