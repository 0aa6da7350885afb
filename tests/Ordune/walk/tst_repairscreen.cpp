/*
 * Drives the repair screen through a board's question tree and checks two things after a move: the
 * node the model's walk stands on, and the texts, buttons and fields the screen shows for it. Each
 * test builds its own ScreenBench, then a RepairView, alone or inside a MainWindow, on that
 * bench's model. Moves come from pressed answers, from report frames sent by the fake hub, or from
 * a reading saved by hand, and all of them end in the same walk. A move can leave the old page
 * waiting for deletion, so posted deletions are delivered before the screen is searched again.
 */
#include "walk/MeasureCard.h"
#include "walk/RepairView.h"
#include "window/MainView.h"
#include "window/MainWindow.h"

#include "Ordune/Accessible.h"
#include "Ordune/ScreenBench.h"
#include "model/BoardFiles.h"

#include "look/Symbols.h"
#include "look/Theme.h"
#include "model/CaptureStore.h"

#include "OrduneKit/boardlog/BoardLog.h"
#include "OrduneKit/library/NewBoard.h"
#include "OrduneKit/shell/Release.h"
#include "OrduneKit/shell/CaptureFolders.h"
#include "OrduneKit/walk/Readings.h"
#include "OrduneKit/core/AppFolder.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using OrduneKit::BoardLog;

namespace {

// Finds by exact text, and gives null when there is no match, which some tests use to prove that a
// button is absent.
QPushButton *button(const QWidget *root, const QString &text)
{
    for (QPushButton *b : root->findChildren<QPushButton *>()) {
        // isVisibleTo asks whether the button would show if root were shown, so this also works on
        // a RepairView that was never shown. A plain isVisible would be false there for every
        // button.
        if (b->text() == text && b->isVisibleTo(root))
            return b;
    }
    return nullptr;
}

// Clicks a button and lets the old page go, as the event loop would.
void press(const QWidget *root, const QString &text)
{
    QPushButton *b = button(root, text);
    // A failed check returns from this helper alone; the calling test carries on with its next
    // line, already marked as failed.
    QVERIFY2(b, qPrintable(text));
    QVERIFY(b->isEnabled());
    b->click();
    // Only deferred deletions are delivered, for all objects; other posted events stay queued.
    // Without this, findChild could still return a widget of the page just left.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// With no walk or no current node this gives "(none)", so a comparison fails with a readable value
// instead of going through a null pointer.
QString currentNode(const AppModel &model)
{
    return model.walk() && model.walk()->current() ? model.walk()->current()->id : u"(none)"_s;
}

// Must match the answer in the tree letter for letter: it finds the button and is also looked for
// among the moves so far.
const QString fanRuns = u"The fan runs, but there is no chime and no picture"_s;

// Walks the IIci's tree by hand to its first test, A1.
void walkToFirstTest(const QWidget *screen)
{
    // The first answer leads from start to look, and No leads from look to a1. The order matters,
    // since each press needs the button of the page before it.
    press(screen, fanRuns);
    press(screen, u"No"_s);
}

} // namespace

class tst_repairscreen : public QObject
{
    Q_OBJECT

private slots:
    void windowOpensOnRepair()
    {
        ScreenBench bench;
        MainWindow window(*bench.model, *bench.look);
        QTabWidget *tabs = window.view()->tabs();
        QCOMPARE(tabs->tabText(0), u"Repair"_s);
        QCOMPARE(tabs->currentIndex(), 0);
        // findChild searches below the page and not the page itself, so the RepairView has to sit
        // inside the tab's page.
        QVERIFY(tabs->currentWidget()->findChild<RepairView *>());
        QVERIFY(shownTexts(&window).contains(u"What does the Mac do when it is switched on?"_s));
    }

    void reportsMoveTheWalk()
    {
        ScreenBench bench;
        MainWindow window(*bench.model, *bench.look);
        auto *screen = window.findChild<RepairView *>();
        QVERIFY(screen);
        QVERIFY(!button(screen, u"Back"_s)->isEnabled());
        QVERIFY(button(screen, u"Start again"_s)->isEnabled());

        walkToFirstTest(screen);
        QCOMPARE(currentNode(*bench.model), u"a1"_s);
        QStringList texts = shownTexts(screen);
        QVERIFY(texts.contains(u"Waiting for Ordune's test A1"_s));
        QVERIFY(texts.contains(u"Processor registers and instructions"_s));
        QVERIFY(texts.contains(u"Finds: A processor that does not run its own instructions or keep its registers"_s));
        QVERIFY(texts.contains(OrduneKit::Release::waitHint));
        // The moves so far, labelled by their questions.
        QVERIFY(texts.contains(u"So far"_s));
        QVERIFY(texts.contains(fanRuns));

        // Connected only now, so that both hints of a waiting test are seen: waitHint without a
        // hub, then the request to switch the Mac on.
        QVERIFY(bench.connectHub());
        QTRY_VERIFY(shownTexts(screen).contains(
            u"Switch the Mac on with the Ordune SIMM fitted. The answer comes in by itself."_s));
        // The arguments are the test's letter, its number and its result, where 0 shows as passed.
        // A1 passing moves the walk from a1 to a3, and A3 passing moves it on to a5, without a
        // press.
        bench.hub.sendFrame(0x05, FakeHub::reportPayload('A', 1, 0));
        bench.hub.sendFrame(0x05, FakeHub::reportPayload('A', 3, 0));
        QTRY_COMPARE(currentNode(*bench.model), u"a5"_s);
        // The cards of A1 and A3 must be gone before the lookup below, because findChild returns
        // the first MeasureCard it meets.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        texts = shownTexts(screen);
        QVERIFY(texts.contains(u"Waiting for Ordune's test A5"_s));
        QVERIFY(texts.contains(u"A1 passed"_s));
        QVERIFY(texts.contains(u"A3 passed"_s));
        QVERIFY(texts.contains(u"Processor registers and instructions"_s));
        QCOMPARE(screen->findChild<MeasureCard *>()->test(), u"A5"_s);

        // Back skips the moves the reports made and lands on the last node the user settled.
        press(screen, u"Back"_s);
        // The moves were start, look, a1 and a3. Reports made the last two, so one Back undoes
        // both of them and the No given at look.
        QCOMPARE(currentNode(*bench.model), u"look"_s);
        press(screen, u"Start again"_s);
        QCOMPARE(currentNode(*bench.model), u"start"_s);
        QVERIFY(!button(screen, u"Back"_s)->isEnabled());
    }

    // By keyboard and screen reader: each answer leaves the keyboard on the next step's first
    // control, so that the next arrow key does not land on the board picker and change the board.
    void answersKeepTheKeyboardOnTheWalk()
    {
        ScreenBench bench;
        MainWindow window(*bench.model, *bench.look);
        window.show();
        // Keyboard focus exists only in an active window, so the checks below mean nothing until
        // this one has been activated.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const QString board = bench.model->boardID();
        // Reads the walk when called, not here, so after a move it gives the first answer of the
        // new node. The current node must have answers, which a1, a waiting test, is not asked
        // for.
        const auto firstAnswer = [&bench] { return bench.model->walk()->current()->answers->first().say; };

        QAccessibleInterface *answer = Accessible::find(&window, QAccessible::Button, fanRuns);
        QVERIFY(answer);
        QVERIFY(Accessible::focus(answer));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        // Deletes the page that held the pressed button. Focus left on that button would be lost
        // here and show up in the next checks.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(bench.model->walk()->path().size(), 1);
        QAccessibleInterface *now = Accessible::focused(&window);
        QCOMPARE(now->role(), QAccessible::Button);
        QCOMPARE(Accessible::name(now), firstAnswer());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(bench.model->boardID(), board);

        // A screen reader's press of an answer does the same; a waiting test's card takes the keys.
        QVERIFY(Accessible::press(Accessible::find(&window, QAccessible::Button, u"No"_s)));
        QTRY_COMPARE(currentNode(*bench.model), u"a1"_s);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QWidget *typing = QApplication::focusWidget();
        QVERIFY(typing);
        // The focus belongs to a field within the card, not to the card itself, hence the ancestor
        // check.
        QVERIFY(window.findChild<MeasureCard *>()->isAncestorOf(typing));
        QCOMPARE(bench.model->boardID(), board);
    }

    void failureShowsAdvice()
    {
        ScreenBench bench;
        RepairView screen(*bench.model);
        QVERIFY(bench.connectHub());
        walkToFirstTest(&screen);
        // Result 1 is a failure, and the two bytes after it come back on screen as the detail $01
        // $FF.
        bench.hub.sendFrame(0x05, FakeHub::reportPayload('A', 1, 1, QByteArray::fromHex("01FF")));
        QTRY_COMPARE(currentNode(*bench.model), u"cpu-bad"_s);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QStringList texts = shownTexts(&screen);
        QVERIFY(texts.contains(u"Advice"_s));
        QVERIFY(texts.contains(u"A1: Detail: $01 $FF"_s));
        QVERIFY(texts.contains(u"Suspects"_s));
        QVERIFY(texts.contains(u"A1 failed"_s));
        // Final advice: no way on but Back and Start again.
        QVERIFY(!button(&screen, u"Carry on"_s));
        QVERIFY(button(&screen, u"Back"_s)->isEnabled());
    }

    // Back and Start again carry the desktop icon theme's symbols, or drawn ones where the theme has
    // none; a waiting test shows an hourglass; Carry on is the prominent button.
    void symbols()
    {
        QTemporaryDir themes;
        QImage arrow(16, 16, QImage::Format_ARGB32);
        arrow.fill(Qt::red);
        QVERIFY(QDir().mkpath(themes.filePath(u"bench/actions/16"_s)));
        QVERIFY(arrow.save(themes.filePath(u"bench/actions/16/go-previous.png"_s)));
        QFile index(themes.filePath(u"bench/index.theme"_s));
        QVERIFY(index.open(QIODevice::WriteOnly));
        // The theme holds a single picture, go-previous. Back can therefore take its symbol from
        // the theme, while Start again finds none and has to be drawn.
        index.write("[Icon Theme]\nName=bench\nDirectories=actions/16\n\n[actions/16]\nSize=16\nType=Fixed\n");
        index.close();
        const QStringList searchPaths = QIcon::themeSearchPaths();
        const QString themeName = QIcon::themeName();
        QIcon::setThemeSearchPaths({themes.path()});
        QIcon::setThemeName(u"bench"_s);
        // Theme settings belong to the whole application, so they are put back even when a check
        // returns early. Locals go in reverse order: the bench and screen first, then this guard,
        // and the theme's folder last.
        const auto restore = qScopeGuard([&] {
            QIcon::setThemeName(themeName);
            QIcon::setThemeSearchPaths(searchPaths);
        });

        ScreenBench bench;
        RepairView screen(*bench.model);
        const QColor buttonInk = screen.palette().color(QPalette::ButtonText);
        // Back is disabled at the start of a walk, but pixmap is asked for the normal mode, so the
        // centre pixel is plain red and not a greyed one.
        QCOMPARE(button(&screen, u"Back"_s)->icon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::red));
        QCOMPARE(button(&screen, u"Start again"_s)->icon().pixmap(16, 16).toImage(),
                 Theme::glyph(Theme::Glyph::startAgain, buttonInk).toImage());

        walkToFirstTest(&screen);
        QLabel *waiting = nullptr;
        for (QLabel *label : screen.findChildren<QLabel *>()) {
            if (label->text() == u"Waiting for Ordune's test A1"_s)
                waiting = label;
        }
        QVERIFY(waiting);
        // Looked up under the waiting label's own parent, so a label named symbol elsewhere on the
        // screen is not taken by mistake.
        const QLabel *symbol = waiting->parentWidget()->findChild<QLabel *>(u"symbol"_s);
        QVERIFY(symbol);
        // The hourglass is as tall as a line of title3 text, and the images are equal only if it
        // was drawn at this size and in the text's colour.
        const int size = QFontMetrics(Theme::font(Theme::TextStyle::title3)).height();
        QCOMPARE(symbol->pixmap().toImage(),
                 Theme::glyph(Theme::Glyph::hourglass, screen.palette().color(QPalette::WindowText), size).toImage());

        // With no icon theme at all, Back draws its chevron.
        QIcon::setThemeName(u"none-at-all"_s);
        // The theme name changes before these presses, so the buttons are read after the screen
        // has moved on without a theme.
        press(&screen, u"Start again"_s);
        press(&screen, u"Nothing: no fan, no light"_s);
        QCOMPARE(button(&screen, u"Back"_s)->icon().pixmap(16, 16).toImage(),
                 Theme::glyph(Theme::Glyph::back, buttonInk).toImage());
        QVERIFY(button(&screen, u"Carry on"_s)->isDefault());
    }

    void measuredByHand()
    {
        ScreenBench bench;
        RepairView screen(*bench.model);
        walkToFirstTest(&screen);
        // An open log of this board takes the entry.
        const QString logFile = OrduneKit::CaptureFolders::logs() + u"/serial-F1234.json"_s;
        BoardLog log(u"serial"_s, u"F1234"_s, QString(), u"iici"_s);
        QVERIFY(log.add(u"2026-01-02"_s, u"received"_s, u"In for repair."_s, {}));
        QVERIFY(log.save(logFile));
        // The log is saved before it is opened here. Its board, iici, is the one the walk is on,
        // which is what lets the reading go into it.
        bench.model->captures().setLogURL(logFile);

        auto *card = screen.findChild<MeasureCard *>();
        QVERIFY(card);
        QCOMPARE(card->test(), u"A1"_s);
        const QList<QLineEdit *> fields = card->findChildren<QLineEdit *>();
        // Picked by its place among the card's fields; the accessible name checked next catches a
        // change in their order.
        QLineEdit *value = fields.at(1);
        QCOMPARE(value->accessibleName(), u"Value"_s);
        // Shown and activated because this test checks where the focus is, which a hidden screen
        // cannot have.
        screen.show();
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        value->setFocus();
        QTest::keyClicks(value, u"4.98"_s);
        // A redraw that keeps the test keeps the card, what was typed into it and where the typing goes.
        emit bench.model->reportsChanged();
        // If the redraw had replaced the card, the old one would be deleted here, and the pointer
        // comparison below would fail.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(screen.findChild<MeasureCard *>(), card);
        QCOMPARE(value->text(), u"4.98"_s);
        QVERIFY(value->hasFocus());

        // Made after the log was opened, so the count of one covers just the write that saving the
        // reading causes.
        QSignalSpy logWrites(&bench.model->captures(), &CaptureStore::logChanged);
        // Saving moves the walk to a3, whose card is a new one, so card and value are not used
        // after this press.
        press(card, u"Save the Reading"_s);
        QCOMPARE(bench.model->notice(), std::optional<QString>(u"Reading kept. It is in the board's log too."_s));
        QCOMPARE(logWrites.count(), 1);
        QCOMPARE(currentNode(*bench.model), u"a3"_s);
        QCOMPARE(bench.model->walk()->path().last().said, u"A1 passed, by hand (meter)"_s);

        const QList<OrduneKit::Reading> kept = bench.model->files().readings(u"iici"_s);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first().value, u"4.98"_s);
        // Loaded afresh from disk, which proves that the entry reached the file. The typed 4.98,
        // the unit V that was left as it stood and the verdict make the text "4.98 V. Pass."
        const auto reread = BoardLog::load(logFile);
        QVERIFY(reread);
        QCOMPARE(reread->problem(), std::nullopt);
        QCOMPARE(reread->entries.last().text, u"A1 by hand, meter: 4.98 V. Pass."_s);
        QCOMPARE(reread->entries.last().kind, u"tested"_s);
        bench.model->captures().setLogURL(std::nullopt);

        // The next test has a new card with its fields at their starting values.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto *next = screen.findChild<MeasureCard *>();
        QVERIFY(next);
        QCOMPARE(next->test(), u"A3"_s);
        // The 4.98 typed for A1 must not carry over into A3's card.
        QCOMPARE(next->fields().value, QString());
        QCOMPARE(next->fields().unit, u"V"_s);
    }

    void refusedReadingKeepsTheFields()
    {
        ScreenBench bench;
        RepairView screen(*bench.model);
        walkToFirstTest(&screen);
        auto *card = screen.findChild<MeasureCard *>();
        QLineEdit *value = card->findChildren<QLineEdit *>().at(1);
        QTest::keyClicks(value, u"5"_s);
        auto *unit = card->findChildren<QComboBox *>().at(1);
        QCOMPARE(unit->accessibleName(), u"Unit"_s);
        // A value of 5 without a unit is refused: the notice asks for one, the walk stays at a1
        // and no readings file is written. The same card stays too, so value can still be read
        // after the press.
        unit->setCurrentIndex(unit->findText(u"No unit"_s));
        press(card, u"Save the Reading"_s);
        QCOMPARE(bench.model->notice(), std::optional<QString>(u"Choose the value's unit."_s));
        QCOMPARE(value->text(), u"5"_s);
        QCOMPARE(currentNode(*bench.model), u"a1"_s);
        // Relies on a new bench starting without kept readings, as measuredByHand saves one for
        // the same board.
        QVERIFY(!QFile::exists(OrduneKit::AppFolder::path(OrduneKit::AppFolder::Kind::readings, u"iici"_s)));
    }

    void noBoardAndNoTree()
    {
        // Declared before the bench that uses its path, so the folder outlives it.
        QTemporaryDir elsewhere;
        ScreenBench nothing(elsewhere.path());
        RepairView empty(*nothing.model);
        QVERIFY(shownTexts(&empty).isEmpty());
        QVERIFY(!button(&empty, u"Start again"_s));

        ScreenBench bench;
        RepairView screen(*bench.model);
        // The result tests false when the board was added. The library then loads in the
        // background, so the texts are read only after that has ended.
        QVERIFY(!bench.model->addBoard(u"Bench Board"_s, QString(), u"Z80"_s, u"4"_s, u"motherboards"_s, u"other"_s));
        QTRY_VERIFY(!bench.model->libraryLoading());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QStringList texts = shownTexts(&screen);
        QVERIFY(texts.contains(u"Repair \u00b7 Bench Board"_s));
        QVERIFY(texts.contains(OrduneKit::NewBoard::noWalk));
        // A board without a tree still gets its title and a disabled Back, unlike the empty screen
        // above, which shows no text at all.
        QVERIFY(!button(&screen, u"Back"_s)->isEnabled());
    }
};

// Makes the QApplication that widgets need and runs the private slots in the order declared. The
// moc include has to follow because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(tst_repairscreen)
#include "tst_repairscreen.moc"
