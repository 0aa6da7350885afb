#include "look/AppStyle.h"
#include "hub/CardPanel.h"
#include "hub/ReportList.h"
#include "hub/ReportRowDelegate.h"
#include "hub/ReportsView.h"
#include "hub/StartupView.h"
#include "look/Theme.h"
#include "window/MainView.h"
#include "window/MainWindow.h"

#include "Ordune/Accessible.h"
#include "Ordune/ScreenBench.h"

#include "OrduneKit/core/Files.h"

#include <QAbstractButton>
#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

// The Reports screen's list; null when it has none.
QAbstractItemView *reportList(const ReportsView &view)
{
    return view.findChild<QAbstractItemView *>();
}

// What the Reports screen shows: the empty state's texts, or the list's headings and each row's
// id, title and words, in the list's order.
QStringList reportTexts(const ReportsView &view)
{
    QStringList texts = shownTexts(&view);
    const QAbstractItemView *list = reportList(view);
    if (!list || !list->isVisibleTo(&view))
        return texts;
    const QAbstractItemModel *rows = list->model();
    for (int s = 0; s < rows->rowCount(); ++s) {
        const QModelIndex stage = rows->index(s, 0);
        texts << stage.data().toString();
        for (int r = 0; r < rows->rowCount(stage); ++r) {
            const QModelIndex row = rows->index(r, 0, stage);
            for (const int role : {int(Qt::DisplayRole), int(ReportList::titleRole), int(ReportList::wordsRole)}) {
                if (!row.data(role).toString().isEmpty())
                    texts << row.data(role).toString();
            }
        }
    }
    return texts;
}

// Shows the screen at 800 by 600 and connects its model to the fake hub.
bool showConnected(ReportsView &view, ScreenBench &bench)
{
    view.resize(800, 600);
    view.show();
    return QTest::qWaitForWindowExposed(&view) && bench.connectHub();
}

// The ids of the rows of the Reports screen's list, in its order.
QStringList listedTests(const ReportsView &view)
{
    QStringList ids;
    const QAbstractItemView *list = reportList(view);
    const QAbstractItemModel *rows = list ? list->model() : nullptr;
    for (int s = 0; rows && s < rows->rowCount(); ++s) {
        for (int r = 0; r < rows->rowCount(rows->index(s, 0)); ++r)
            ids << rows->index(r, 0, rows->index(s, 0)).data().toString();
    }
    return ids;
}

// The row of a test in the Reports screen's list; invalid when it has none.
QModelIndex listedRow(const ReportsView &view, const QString &test)
{
    const auto *rows = view.findChild<ReportList *>();
    return rows ? rows->indexOf(test) : QModelIndex();
}

// Counts the rows an item view asks its delegate to draw and to measure, by their text, and hands
// the work on to the view's own delegate.
class CountingDelegate : public QAbstractItemDelegate
{
public:
    explicit CountingDelegate(QAbstractItemDelegate &own)
        : m_own(own)
    {
    }
    mutable QMap<QString, int> painted;
    mutable QMap<QString, int> measured;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        ++painted[index.data().toString()];
        m_own.paint(painter, option, index);
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        ++measured[index.data().toString()];
        return m_own.sizeHint(option, index);
    }

private:
    QAbstractItemDelegate &m_own;
};

// Every row of the Reports screen's list that a screen reader can reach, whether scrolled into view
// or not: a stage's heading in full, a test's row by its id (the first word of what it says).
QStringList heardRows(const QWidget *window)
{
    const auto *view = window->findChild<ReportsView *>();
    QAccessibleInterface *tree = view ? QAccessible::queryAccessibleInterface(reportList(*view)) : nullptr;
    QAccessibleTableInterface *table = tree ? tree->tableInterface() : nullptr;
    QStringList rows;
    for (int r = 0; table && r < table->rowCount(); ++r) {
        const QString said = Accessible::name(table->cellAt(r, 0));
        rows << (said.startsWith(u"Stage "_s) ? said : said.section(u' ', 0, 0));
    }
    return rows;
}

// Shows a screen of the window by its id, as its tab does.
bool showScreen(MainWindow &window, AppModel &model, const QString &id)
{
    model.setTab(id);
    QCoreApplication::processEvents();
    const QTabWidget *tabs = window.view()->tabs();
    return tabs->tabBar()->tabData(tabs->currentIndex()).toString() == id;
}

QPushButton *button(const QWidget *root, const QString &text)
{
    for (QPushButton *b : root->findChildren<QPushButton *>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

} // namespace

class tst_hubscreens : public QObject
{
    Q_OBJECT

private slots:
    void stageNames_data();
    void stageNames();
    void reportsByStage();
    void reportsOfNoStage();
    void rowsStayInPlace();
    void rowsFollowWidthAndFont();
    void burstOfNewTests();
    void floodOfDistinctReports();
    void floodRedrawsOnlyChangedRows();
    void reportsCameWhileAnotherScreenShowed_data();
    void reportsCameWhileAnotherScreenShowed();
    void emptyStateFollowsThePalette();
    void startupSendsFrames();
    void startupShowsRecordAndBootSlot();
    void screenReaderOnStartupAndReports();
    void cardPanelShowsCard();
    void cardPanelKeepsReading();
    void unknownCard();
    void pretendCardStaysInViewAsTheCardComes();
};

void tst_hubscreens::stageNames_data()
{
    QTest::addColumn<QChar>("letter");
    QTest::addColumn<QString>("name");
    QTest::newRow("A") << QChar(u'A') << u"Stage A · no RAM"_s;
    QTest::newRow("B") << QChar(u'B') << u"Stage B · RAM"_s;
    QTest::newRow("C") << QChar(u'C') << u"Stage C · leak damage"_s;
    QTest::newRow("other letter") << QChar(u'D') << u"Stage D"_s;
    QTest::newRow("lower-case a") << QChar(u'a') << u"Stage a"_s;
}

void tst_hubscreens::stageNames()
{
    QFETCH(QChar, letter);
    QFETCH(QString, name);
    QCOMPARE(Theme::stageName(letter), name);
}

void tst_hubscreens::reportsByStage()
{
    ScreenBench bench;
    ReportsView view(*bench.model);
    QCOMPARE(reportTexts(view),
             (QStringList{u"No reports yet"_s, u"Ordune ROM's results appear here as the Mac starts."_s}));

    QVERIFY(bench.connectHub());
    bench.hub.sendFrame(0x05, FakeHub::reportPayload('C', 2, 1, QByteArray("\x01\x02", 2)));
    bench.hub.sendFrame(0x05, FakeHub::reportPayload('A', 3, 0));
    bench.hub.sendFrame(0x05, FakeHub::reportPayload('B', 1, 2));
    bench.hub.sendFrame(0x05, FakeHub::reportPayload('D', 1, 1));
    bench.hub.sendFrame(0x05, FakeHub::reportPayload('B', 2, 2, QByteArray("\xEE", 1)));
    // A later report of A3 replaces the first in its place.
    bench.hub.sendFrame(0x05, FakeHub::reportPayload('A', 3, 1, QByteArray("\x02", 1)));
    QVERIFY(QTest::qWaitFor([&] { return bench.model->reportOrder().size() == 5; }));
    QTRY_COMPARE(
        reportTexts(view),
        (QStringList{u"Stage A · no RAM"_s, u"A3"_s, u"ROM byte lanes"_s, u"ROM byte lane 1 (D23–D16) reads wrong"_s,
                     u"Stage B · RAM"_s, u"B1"_s, u"Memory size of banks A and B"_s,
                     u"Skipped: something it needs failed first."_s, u"B2"_s, u"RAM data lines"_s,
                     u"Not built into this Ordune ROM yet"_s, u"Stage C · leak damage"_s, u"C2"_s,
                     u"Clock chip counting"_s, u"The clock chip counted 1 second in 2"_s}));
    // Failures in the fail colour, skips in the secondary colour.
    QCOMPARE(listedRow(view, u"A3"_s).data(ReportList::wordsColourRole).value<QColor>(), Theme::fail());
    QCOMPARE(listedRow(view, u"B2"_s).data(ReportList::wordsColourRole).value<QColor>(), Theme::secondary());

    // A power-on from the test ROM's slot starts a new list.
    bench.hub.sendFrame(0x11, QByteArray(1, '\0'));
    QTRY_COMPARE(reportTexts(view).value(0), u"No reports yet"_s);
}

void tst_hubscreens::reportsOfNoStage()
{
    ScreenBench bench;
    ReportsView view(*bench.model);
    QVERIFY(bench.connectHub());
    bench.hub.sendFrame(0x05, FakeHub::reportPayload('D', 1, 0));
    QVERIFY(QTest::qWaitFor([&] { return !bench.model->reports().isEmpty(); }));
    // The list is shown, empty, rather than the empty state.
    QTRY_VERIFY(reportTexts(view).isEmpty());
    QVERIFY(reportList(view)->isVisibleTo(&view));
}

// Rows are kept and changed where they stand; a long record line stays one line within the column;
// ids and start-up numbers have digits of equal width; titles follow a library reload.
// Hundreds of new tests in one read all end up in stage order.
void tst_hubscreens::burstOfNewTests()
{
    ScreenBench bench;
    ReportsView view(*bench.model);
    QVERIFY(bench.connectHub());
    QByteArray burst;
    for (const char stage : {'C', 'B', 'A'}) {
        for (int number = 0; number < 100; ++number)
            burst += FakeHub::frame(0x05, FakeHub::reportPayload(stage, quint8(number), quint8(number % 3)));
    }
    bench.hub.write(burst);
    QTRY_COMPARE(listedTests(view).size(), 300);
    const QStringList order = listedTests(view);
    QCOMPARE(order.first(), u"A0"_s);
    QCOMPARE(order.at(100), u"B0"_s);
    QCOMPARE(order.last(), u"C99"_s);
}

// A faulty hub's flood: a report of every test id a frame can name, then thousands of repeats. The
// window keeps answering (a 5 ms tick on its thread, a coarse freeze detector: the figures that
// matter are the report burst benchmark's), a report sent a second after the flood is soon on the
// screen, and the rows of stages A, B and C all end up there, in stage order.
void tst_hubscreens::floodOfDistinctReports()
{
    ScreenBench bench;
    ReportsView view(*bench.model);
    QVERIFY(showConnected(view, bench));
    QByteArray flood;
    for (int letter = 0; letter < 256; ++letter) {
        for (int number = 0; number < 256; ++number)
            flood += FakeHub::frame(0x05, FakeHub::reportPayload(char(letter), quint8(number), 0));
    }
    for (int i = 0; i < 50000; ++i)
        flood += FakeHub::frame(0x05, FakeHub::reportPayload('A', quint8(10 + i % 20), quint8(i % 3 == 1 ? 2 : 0)));

    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer tick;
    tick.setInterval(5);
    connect(&tick, &QTimer::timeout, &view, [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    sinceTick.start();
    tick.start();
    bench.hub.write(flood);
    QTest::qWait(1000);
    bench.hub.sendFrame(0x05, FakeHub::reportPayload('A', 1, 1));
    const auto lateShown = [&] {
        return listedRow(view, u"A1"_s).data(ReportList::resultRole).toInt() == int(OrduneKit::TestResult::fail);
    };
    // Within half a minute, so that a sanitizer build or a busy two-core machine passes too: before
    // coalescing by time, the late report took minutes to appear.
    QVERIFY2(QTest::qWaitFor(lateShown, 30000), "the late report was not shown within 30 s");
    QTRY_COMPARE_WITH_TIMEOUT(listedTests(view).size(), 3 * 256, 30000);
    tick.stop();
    // A second: far more than a loaded machine's scheduling, far less than the minutes the flood
    // once held the window.
    QVERIFY2(longestGap < 1000, qPrintable(u"the window stood still for "_s + QString::number(longestGap) + u" ms"_s));
    QCOMPARE(bench.model->reports().size(), 256 * 256);
    const QStringList order = listedTests(view);
    QCOMPARE(order.value(0), u"A0"_s);
    QCOMPARE(order.value(256), u"B0"_s);
    QCOMPARE(order.value(3 * 256 - 1), u"C255"_s);
}

// Under a flood, the list measures and draws only the rows whose report changed: thousands of
// reports that change twenty listed tests, and thousands of tests of other stages, leave the other
// rows of a long list alone.
void tst_hubscreens::floodRedrawsOnlyChangedRows()
{
    ScreenBench bench;
    ReportsView view(*bench.model);
    QVERIFY(showConnected(view, bench));
    QByteArray tests;
    for (const char stage : {'A', 'B', 'C'}) {
        for (int number = 0; number < 100; ++number)
            tests += FakeHub::frame(0x05, FakeHub::reportPayload(stage, quint8(number), 0));
    }
    bench.hub.write(tests);
    QTRY_COMPARE(listedTests(view).size(), 300);
    QAbstractItemView *list = reportList(view);
    QVERIFY(list);
    QAbstractItemDelegate *own = list->itemDelegate();
    CountingDelegate counting(*own);
    list->setItemDelegate(&counting);
    // Lay the rows out now: left to the first paint, the layout asks for a repaint while painting,
    // which is held back until the next update, the flood's, and then draws every row.
    list->doItemsLayout();
    QTRY_VERIFY(!counting.painted.isEmpty());
    // The list has drawn all it had to once a turn of the event loop passes with nothing drawn.
    QVERIFY(QTest::qWaitFor(
        [&counting] {
            const bool quiet = counting.painted.isEmpty() && counting.measured.isEmpty();
            counting.painted.clear();
            counting.measured.clear();
            return quiet;
        },
        30000));

    // A10 to A29 turn from pass to fail and back, ending with the even ones passed and the odd ones
    // failed; their rows keep their height.
    QByteArray flood;
    for (int i = 0; i < 20000; ++i)
        flood += FakeHub::frame(0x05, FakeHub::reportPayload('A', quint8(10 + i % 20), quint8(i % 2)));
    for (char stage = 'D'; stage <= 'Z'; ++stage) {
        for (int number = 0; number < 256; ++number)
            flood += FakeHub::frame(0x05, FakeHub::reportPayload(stage, quint8(number), 0));
    }
    bench.hub.write(flood);
    QTRY_COMPARE_WITH_TIMEOUT(bench.model->reports().size(), 300 + 23 * 256, 30000);
    QTRY_COMPARE(listedRow(view, u"A29"_s).data(ReportList::resultRole).toInt(), int(OrduneKit::TestResult::fail));
    QCOMPARE(listedRow(view, u"A28"_s).data(ReportList::resultRole).toInt(), int(OrduneKit::TestResult::pass));
    QTRY_VERIFY(counting.painted.contains(u"A11"_s));
    list->setItemDelegate(own);

    QStringList changed;
    for (int number = 10; number < 30; ++number)
        changed << u"A"_s + QString::number(number);
    // The rows in sight whose report changed were drawn (the list shows A0 to A20 or so).
    QVERIFY(counting.painted.contains(u"A11"_s));
    for (const QString &row : counting.painted.keys())
        QVERIFY2(changed.contains(row), qPrintable(u"drew "_s + row));
    for (const QString &row : counting.measured.keys())
        QVERIFY2(changed.contains(row), qPrintable(u"measured "_s + row));
}

void tst_hubscreens::reportsCameWhileAnotherScreenShowed_data()
{
    QTest::addColumn<bool>("shownBefore");
    QTest::addColumn<bool>("secondPowerOn");
    QTest::addColumn<bool>("flood");
    QTest::newRow("first power-on, the screen not made yet") << false << false << false;
    QTest::newRow("first power-on, the screen made and left") << true << false << false;
    QTest::newRow("second power-on, the first one's rows seen") << true << true << false;
    QTest::newRow("flood, the screen not made yet") << false << false << true;
    QTest::newRow("flood, the screen made and left") << true << false << true;
}

// The technician powers the Mac on from the Start-up screen, then opens Reports: every stage is
// unfolded and every test of the power-on is listed under it, as when Reports was on show all along.
void tst_hubscreens::reportsCameWhileAnotherScreenShowed()
{
    QFETCH(bool, shownBefore);
    QFETCH(bool, secondPowerOn);
    QFETCH(bool, flood);
    ScreenBench bench;
    MainWindow window(*bench.model, *bench.look, bench.panels);
    window.resize(1180, 760);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(bench.connectHub());
    if (shownBefore)
        QVERIFY(showScreen(window, *bench.model, u"reports"_s));
    if (secondPowerOn) {
        // The first power-on, read on the Reports screen.
        bench.hub.sendFrame(0x11, QByteArray(1, '\0'));
        bench.hub.sendFrame(0x05, FakeHub::reportPayload('C', 1, 0));
        bench.hub.sendFrame(0x05, FakeHub::reportPayload('B', 7, 1));
        QTRY_COMPARE(heardRows(&window),
                     (QStringList{u"Stage B · RAM"_s, u"B7"_s, u"Stage C · leak damage"_s, u"C1"_s}));
    }
    QVERIFY(showScreen(window, *bench.model, u"startup"_s));

    QStringList expected;
    if (flood) {
        // Every test of the three stages, then thousands of repeats, in one read.
        bench.hub.write(FakeHub::reportFlood());
        QTRY_COMPARE_WITH_TIMEOUT(bench.model->reports().size(), 3 * 256, 30000);
        for (const QString &stage : {u"Stage A · no RAM"_s, u"Stage B · RAM"_s, u"Stage C · leak damage"_s}) {
            expected << stage;
            for (int number = 0; number < 256; ++number)
                expected << stage.mid(6, 1) + QString::number(number);
        }
    } else {
        bench.hub.sendFrame(0x11, QByteArray(1, '\0'));
        bench.hub.sendFrame(0x05, FakeHub::reportPayload('A', 1, 0));
        bench.hub.sendFrame(0x05, FakeHub::reportPayload('A', 3, 1));
        bench.hub.sendFrame(0x05, FakeHub::reportPayload('B', 2, 0));
        bench.hub.sendFrame(0x05, FakeHub::reportPayload('A', 5, 2));
        QTRY_COMPARE(bench.model->reportOrder(), (QStringList{u"A1"_s, u"A3"_s, u"B2"_s, u"A5"_s}));
        expected = QStringList{u"Stage A · no RAM"_s, u"A1"_s, u"A3"_s, u"A5"_s, u"Stage B · RAM"_s, u"B2"_s};
    }

    QVERIFY(showScreen(window, *bench.model, u"reports"_s));
    QTRY_COMPARE(heardRows(&window), expected);
    // Unfolded, each row of its height on the screen.
    const auto *list = qobject_cast<QTreeView *>(reportList(*window.findChild<ReportsView *>()));
    QVERIFY(list);
    for (int s = 0; s < list->model()->rowCount(); ++s) {
        const QModelIndex stage = list->model()->index(s, 0);
        QVERIFY(list->isExpanded(stage));
        QVERIFY(list->visualRect(list->model()->index(0, 0, stage)).height() > 0);
    }
}

void tst_hubscreens::rowsStayInPlace()
{
    QTemporaryDir library;
    const QDir source(QStringLiteral(ORDUNE_SOURCE_DATA));
    QVERIFY(QDir(library.path()).mkdir(u"Data"_s));
    for (const QString &name : source.entryList(QDir::Files))
        QVERIFY(QFile::copy(source.filePath(name), library.filePath(u"Data/"_s + name)));
    ScreenBench bench(library.path());
    ReportsView reports(*bench.model);
    StartupView startup(*bench.model);
    startup.resize(1000, 700);
    startup.show();
    QVERIFY(bench.connectHub());

    bench.hub.sendFrame(0x05, FakeHub::reportPayload('B', 1, 0));
    QTRY_VERIFY(listedRow(reports, u"B1"_s).isValid());
    const QPersistentModelIndex b1 = listedRow(reports, u"B1"_s);
    bench.hub.sendFrame(0x05, FakeHub::reportPayload('A', 3, 1));
    bench.hub.sendFrame(0x05, FakeHub::reportPayload('B', 1, 1));
    QTRY_COMPARE(bench.model->reports().value(u"B1"_s).result, OrduneKit::TestResult::fail);
    // The same row, changed where it stands, under the heading of its stage.
    QTRY_COMPARE(b1.data(ReportList::resultRole).toInt(), int(OrduneKit::TestResult::fail));
    QCOMPARE(b1, QPersistentModelIndex(listedRow(reports, u"B1"_s)));
    QCOMPARE(b1.row(), 0);
    QCOMPARE(b1.parent().data().toString(), u"Stage B · RAM"_s);
    const QFontMetrics id(b1.data(Qt::FontRole).value<QFont>());
    for (char16_t digit = u'1'; digit <= u'9'; ++digit)
        QCOMPARE(id.horizontalAdvance(QChar(digit)), id.horizontalAdvance(u'0'));
    // The id, the title's first line and the symbol stand on one line.
    reports.resize(800, 600);
    reports.show();
    QVERIFY(QTest::qWaitForWindowExposed(&reports));
    QAbstractItemView *list = reportList(reports);
    const auto *rows = qobject_cast<ReportRowDelegate *>(list->itemDelegate());
    QVERIFY(rows);
    const ReportRowDelegate::Parts parts = rows->layout(list->visualRect(b1), b1);
    const QFontMetrics body(Theme::font(Theme::TextStyle::body));
    QCOMPARE(parts.id.top(), parts.title.top());
    QVERIFY(qAbs(parts.icon.center().y() - (parts.id.top() + body.height() / 2)) <= 1);

    bench.hub.sendFrame(0x0D, FakeHub::faultRecordPayload({{7, 'B', 3, 1}}));
    QTRY_VERIFY(shownTexts(&startup).contains(u"Start-up 7"_s));
    auto *line = startup.findChild<Theme::ElidedLabel *>();
    QVERIFY(line);
    bench.hub.sendFrame(0x0D, FakeHub::faultRecordPayload({{7, 'B', 3, 1}, {8, 'B', 1, 2}}));
    QTRY_VERIFY(shownTexts(&startup).contains(u"Start-up 8"_s));
    QVERIFY(startup.findChildren<Theme::ElidedLabel *>().contains(line));

    // A reload with far longer titles.
    QFile tests(library.filePath(u"Data/TESTS.md"_s));
    QVERIFY(tests.open(QIODevice::ReadOnly));
    QString table = QString::fromUtf8(tests.readAll());
    tests.close();
    const QString longTitle = u"RAM address lines "_s.repeated(20).trimmed();
    table.replace(u"| B1 | Memory size of banks A and B |"_s, u"| B1 | "_s + longTitle + u" |"_s);
    QVERIFY(tests.open(QIODevice::WriteOnly | QIODevice::Truncate));
    tests.write(table.toUtf8());
    tests.close();
    bench.model->loadLibrary();
    QCOMPARE(b1.data(ReportList::titleRole).toString(), longTitle);
    // Cut to two lines in the list.
    const QRect longBox = rows->layout(list->visualRect(b1), b1).title;
    QVERIFY(longBox.height() > body.height() && longBox.height() <= 2 * body.lineSpacing());
    QTRY_VERIFY(line->fullText().contains(longTitle));
    QTRY_VERIFY(line->text().endsWith(u"…"_s));
    QCOMPARE(line->height(), line->fontMetrics().height());
    QVERIFY(line->parentWidget()->parentWidget()->width() <= 760);
}

// A row is as high as its title and words need at the width and font it is measured at, however
// often it was measured before at others: narrower, they wrap; wide again, they stand on one line
// each; in a larger application font, the row grows.
void tst_hubscreens::rowsFollowWidthAndFont()
{
    ScreenBench bench;
    ReportsView view(*bench.model);
    QVERIFY(showConnected(view, bench));
    bench.hub.sendFrame(0x05, FakeHub::reportPayload('B', 1, 2));
    QTRY_VERIFY(listedRow(view, u"B1"_s).isValid());
    const QModelIndex b1 = listedRow(view, u"B1"_s);
    QVERIFY(!b1.data(ReportList::wordsRole).toString().isEmpty());
    QAbstractItemDelegate *rows = reportList(view)->itemDelegate();
    const auto height = [&](int width) {
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, width, 0);
        return rows->sizeHint(option, b1).height();
    };

    const int wide = height(800);
    QCOMPARE(height(800), wide);
    QVERIFY(height(150) > wide);
    QCOMPARE(height(800), wide);

    const QFont before = QApplication::font();
    QFont larger = before;
    larger.setPointSizeF(before.pointSizeF() * 2);
    QApplication::setFont(larger);
    const int larger800 = height(800);
    QApplication::setFont(before);
    QVERIFY(larger800 > wide);
    QCOMPARE(height(800), wide);
}

// A dark look from the desktop redraws the empty state's symbol and words in the new colours.
void tst_hubscreens::emptyStateFollowsThePalette()
{
    ScreenBench bench;
    ReportsView view(*bench.model);
    QLabel *words = nullptr;
    for (QLabel *label : view.findChildren<QLabel *>()) {
        if (label->text() == u"Ordune ROM's results appear here as the Mac starts."_s)
            words = label;
    }
    QVERIFY(words);
    const QImage before = view.findChildren<QLabel *>().constFirst()->pixmap().toImage();
    QPalette dark = QApplication::palette();
    dark.setColor(QPalette::PlaceholderText, QColor(200, 40, 40));
    QApplication::setPalette(dark);
    QTRY_COMPARE(words->palette().color(QPalette::WindowText), AppStyle::readable(QColor(200, 40, 40), dark));
    QVERIFY(view.findChildren<QLabel *>().constFirst()->pixmap().toImage() != before);
    QApplication::setPalette(QPalette());
}

void tst_hubscreens::startupSendsFrames()
{
    ScreenBench bench;
    StartupView view(*bench.model);
    QPushButton *send = button(&view, u"Send to the hub"_s);
    QPushButton *read = button(&view, u"Read the record"_s);
    QPushButton *interrupt = button(&view, u"Press interrupt"_s);
    QPushButton *powerOn = button(&view, u"Switch the pretend Mac on"_s);
    QVERIFY(send && read && interrupt && powerOn);
    // Not the simulator's port: no pretend power-on; nothing that sends works without a connection.
    QVERIFY(!powerOn->isVisibleTo(&view));
    QVERIFY(!send->isEnabled() && !read->isEnabled() && !interrupt->isEnabled());
    bench.model->setPort(u"6870"_s);
    QVERIFY(powerOn->isVisibleTo(&view));
    QVERIFY(!powerOn->isEnabled());
    bench.model->setPort(QString::number(bench.hub.port()));

    QVERIFY(bench.connectHub());
    QVERIFY(send->isEnabled() && read->isEnabled() && interrupt->isEnabled());
    QRadioButton *romDisk = nullptr;
    for (QRadioButton *r : view.findChildren<QRadioButton *>()) {
        if (r->text() == u"The ROM disk"_s)
            romDisk = r;
    }
    QVERIFY(romDisk);
    romDisk->click();
    QCOMPARE(bench.model->choice(), OrduneKit::StartChoice::romDisk);
    QVERIFY(bench.hub.received().isEmpty());

    send->click();
    QVERIFY(bench.hubReceives(FakeHub::frame(0x0B, QByteArray(1, '\x02'))));
    bench.hub.clearReceived();
    read->click();
    QVERIFY(bench.hubReceives(FakeHub::frame(0x0D)));
    bench.hub.clearReceived();
    interrupt->click();
    QVERIFY(bench.hubReceives(FakeHub::frame(0x0C, QByteArray("\xC8\x00", 2))));
    bench.hub.clearReceived();

    // The simulator is recognised by the Port field's text alone.
    bench.hub.sendFrame(0x11, QByteArray(1, '\x01'));
    QTRY_VERIFY(shownTexts(&view).contains(u"The Mac last started from the Mac's own ROM."_s));
    bench.model->setPort(u"6870"_s);
    QVERIFY(powerOn->isVisibleTo(&view) && powerOn->isEnabled());
    powerOn->click();
    QVERIFY(bench.hubReceives(FakeHub::frame(0x0B, QByteArray(1, '\x02')) + FakeHub::frame(0x70)));
    QVERIFY(!shownTexts(&view).join(u'\n').contains(u"The Mac last started from"_s));
    bench.model->setPort(u"6871"_s);
    QVERIFY(!powerOn->isVisibleTo(&view));
}

// A choice toggled through its accessible action is the choice sent, as a click's is; each report
// row says its result in words, not only by its symbol's colour.
void tst_hubscreens::screenReaderOnStartupAndReports()
{
    ScreenBench bench;
    StartupView view(*bench.model);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(bench.connectHub());
    QAccessibleInterface *romDisk = Accessible::find(&view, QAccessible::RadioButton, u"The ROM disk"_s);
    QVERIFY(romDisk);
    QVERIFY(Accessible::toggle(romDisk));
    QVERIFY(romDisk->state().checked);
    QCOMPARE(bench.model->choice(), OrduneKit::StartChoice::romDisk);
    QVERIFY(Accessible::press(Accessible::find(&view, QAccessible::Button, u"Send to the hub"_s)));
    QVERIFY(bench.hubReceives(FakeHub::frame(0x0B, QByteArray(1, '\x02'))));
    bench.hub.clearReceived();

    ReportsView reports(*bench.model);
    reports.show();
    bench.hub.sendFrame(0x05, FakeHub::reportPayload('A', 1, 0));
    bench.hub.sendFrame(0x05, FakeHub::reportPayload('A', 3, 1, QByteArray::fromHex("01FF")));
    bench.hub.sendFrame(0x05, FakeHub::reportPayload('A', 5, 2));
    QTRY_COMPARE(bench.model->reports().size(), 3);
    // The screen takes in what the hub told at the end of the frame: wait for its rows, not the model.
    // Each row is heard with its id, its result, its title and its words.
    const QStringList rows{u"Stage A · no RAM"_s, u"A1 passed. Processor registers and instructions"_s,
                           u"A3 failed. ROM byte lanes. ROM byte lane 0 (D31–D24) reads wrong"_s,
                           u"A5 skipped. VIA 1 registers. Skipped: something it needs failed first."_s};
    QTRY_COMPARE(Accessible::names(&reports, QAccessible::TreeItem), rows);
    QVERIFY(Accessible::find(&reports, QAccessible::Tree, u"Reports"_s));
    // The list is one Tab stop; the arrows move from row to row.
    QTest::keyClick(&reports, Qt::Key_Tab);
    QTRY_VERIFY(reportList(reports)->hasFocus());
    QCOMPARE(Accessible::name(Accessible::focused(&reports)), rows.at(0));
    QTest::keyClick(reportList(reports), Qt::Key_Down);
    QCOMPARE(Accessible::name(Accessible::focused(&reports)), rows.at(1));
    QTest::keyClick(reportList(reports), Qt::Key_Down);
    QCOMPARE(Accessible::name(Accessible::focused(&reports)), rows.at(2));
}

void tst_hubscreens::startupShowsRecordAndBootSlot()
{
    ScreenBench bench;
    StartupView view(*bench.model);
    QVERIFY(shownTexts(&view).contains(u"No start-ups in the record yet."_s));
    QVERIFY(!shownTexts(&view).join(u'\n').contains(u"The Mac last started from"_s));

    QVERIFY(bench.connectHub());
    bench.hub.sendFrame(0x0D, FakeHub::faultRecordPayload({{7, 'B', 3, 1}, {8, 'A', 0, 0}, {9, 'B', 3, 2}}));
    bench.hub.sendFrame(0x11, QByteArray(1, '\0'));
    QTRY_VERIFY(shownTexts(&view).contains(u"The Mac last started from Ordune ROM."_s));
    const QStringList texts = shownTexts(&view);
    QVERIFY(!texts.contains(u"No start-ups in the record yet."_s));
    // Newest first; the start-up that ran no tests has its words only.
    const qsizetype nine = texts.indexOf(u"Start-up 9"_s);
    QVERIFY(nine >= 0);
    QCOMPARE(texts.mid(nine, 6), (QStringList{u"Start-up 9"_s, u"B3 skipped: RAM address lines"_s, u"Start-up 8"_s,
                                              u"no tests run"_s, u"Start-up 7"_s, u"B3 failed: RAM address lines"_s}));
}

void tst_hubscreens::cardPanelShowsCard()
{
    ScreenBench bench;
    CardPanel panel(*bench.model);
    QPushButton *pretend = button(&panel, u"Plug In the Pretend Card"_s);
    QVERIFY(pretend);
    QCOMPARE(shownTexts(&panel),
             (QStringList{u"Card on the port"_s, u"No card on the hub's port. A card sends its name and "
                                                 u"readings here when it is plugged in."_s}));
    bench.model->setPort(u"6870"_s);
    QVERIFY(!pretend->isVisibleTo(&panel));
    bench.model->setPort(QString::number(bench.hub.port()));

    QVERIFY(bench.connectHub());
    QVERIFY(!pretend->isVisibleTo(&panel));
    bench.model->setPort(u"6870"_s);
    QVERIFY(pretend->isVisibleTo(&panel));
    pretend->click();
    QVERIFY(bench.hubReceives(FakeHub::frame(0x71)));

    bench.hub.sendFrame(0x20, FakeHub::cardPayload("Probe", "77", 0x1A, 2, 1, 0, 0x03, 120));
    bench.hub.sendFrame(0x21, FakeHub::cardReadingPayload(5, 1, 498, -2, "VCC"));
    bench.hub.sendFrame(0x21, FakeHub::cardReadingPayload(1, 4, 8, 6, "C12 clock"));
    bench.hub.sendFrame(0x21, FakeHub::cardReadingPayload(3, 8, 1, 0, ""));
    for (int i = 1; i <= 9; ++i)
        bench.hub.sendFrame(0x22, "line " + QByteArray::number(i));
    QTRY_COMPARE(bench.model->cardLines().size(), 9);
    QTRY_COMPARE(
        shownTexts(&panel),
        (QStringList{u"Card on the port"_s,
                     u"Probe, generic card, maker 001A, product 0002, revision 1, serial 77. Power: 5 V, 120 mA; "
                     u"3.3 V above 50 mA"_s,
                     u"1. C12 clock: 8000000 Hz"_s, u"3. Channel 3: high"_s, u"5. VCC: 4.98 V"_s, u"line 4"_s,
                     u"line 5"_s, u"line 6"_s, u"line 7"_s, u"line 8"_s, u"line 9"_s}));
    const QList<QPushButton *> buttons = panel.findChildren<QPushButton *>();
    QCOMPARE(std::count_if(buttons.cbegin(), buttons.cend(),
                           [](const QPushButton *b) { return b->text() == u"Keep as a Reading"_s; }),
             3);
}

void tst_hubscreens::cardPanelKeepsReading()
{
    ScreenBench bench;
    CardPanel panel(*bench.model);
    QVERIFY(bench.connectHub());
    bench.hub.sendFrame(0x20, FakeHub::cardPayload("", "", 1, 1, 1, 0, 0, 0));
    bench.hub.sendFrame(0x21, FakeHub::cardReadingPayload(2, 1, 498, -2, "U12 pin 3"));
    QTRY_VERIFY(button(&panel, u"Keep as a Reading"_s));
    button(&panel, u"Keep as a Reading"_s)->click();

    const std::optional<QString> notice = bench.model->notice();
    QVERIFY(notice);
    QVERIFY2(notice->startsWith(u"Kept as a reading for this board: "_s), qPrintable(*notice));
    QVERIFY(notice->endsWith(u'.') && !notice->endsWith(u".."_s));
    // One reading in the current board's file, with the fallback card name as its note.
    QFile file(bench.home.path() + u"/Ordune/readings-iici.json"_s);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonArray kept = QJsonDocument::fromJson(file.readAll()).object().value(u"readings"_s).toArray();
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept.at(0)[u"where"_s].toString(), u"U12 pin 3"_s);
    QCOMPARE(kept.at(0)[u"value"_s].toString(), u"4.98"_s);
    QCOMPARE(kept.at(0)[u"unit"_s].toString(), u"V"_s);
    QCOMPARE(kept.at(0)[u"tool"_s].toString(), u"card"_s);
    QCOMPARE(kept.at(0)[u"note"_s].toString(), u"Ordune card"_s);
    file.close();

    // A readings file that no longer reads is set aside, not overwritten, and the notice says so.
    QVERIFY(OrduneKit::Files::writeAtomically(file.fileName(), "{ not json").has_value());
    button(&panel, u"Keep as a Reading"_s)->click();
    const QString aside = u"readings-iici.json.unreadable-"_s + QDate::currentDate().toString(u"yyyy-MM-dd"_s);
    QVERIFY2(bench.model->notice()->endsWith(u" The old readings file would not read, so it was moved aside as "_s
                                             + aside + u": not JSON: unterminated object at byte 3."_s),
             qPrintable(*bench.model->notice()));
    QFile old(bench.home.path() + u"/Ordune/"_s + aside);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("{ not json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QJsonDocument::fromJson(file.readAll()).object().value(u"readings"_s).toArray().size(), 1);
}

void tst_hubscreens::unknownCard()
{
    ScreenBench bench;
    CardPanel panel(*bench.model);
    QVERIFY(bench.connectHub());
    bench.hub.sendFrame(0x20, FakeHub::cardPayload("Probe", "", 1, 1, 1, 0, 0, 0));
    bench.hub.sendFrame(0x21, FakeHub::cardReadingPayload(1, 1, 5, 0, "VCC"));
    QTRY_VERIFY(shownTexts(&panel).size() > 2);
    bench.hub.sendFrame(0x20, QByteArray());
    const QString unknown =
        u"Unknown card: its ID chip does not hold an Ordune record, so the hub keeps its power off."_s;
    QTRY_COMPARE(shownTexts(&panel), (QStringList{u"Card on the port"_s, unknown}));
}

// Pressed by keyboard in a short window, the pretend card's button stays in view as the card's
// record, readings and lines push it down, and every line of the card is shown at its full height.
void tst_hubscreens::pretendCardStaysInViewAsTheCardComes()
{
    ScreenBench bench;
    StartupView view(*bench.model);
    view.resize(560, 420);
    view.show();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    QVERIFY(bench.connectHub());
    bench.model->setPort(u"6870"_s);
    QPushButton *pretend = button(&view, u"Plug In the Pretend Card"_s);
    QVERIFY(pretend && pretend->isVisibleTo(&view));
    const auto shown = [&] {
        const QRect at(pretend->mapTo(view.viewport(), QPoint(0, 0)), pretend->size());
        return view.viewport()->rect().contains(at);
    };
    view.ensureWidgetVisible(pretend);
    pretend->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(shown());
    QTest::keyClick(pretend, Qt::Key_Space);
    QVERIFY(bench.hubReceives(FakeHub::frame(0x71)));
    const int before = pretend->y();

    bench.hub.sendFrame(0x20, FakeHub::cardPayload("Pretend card with a long name", "77", 0x1A, 2, 1, 0, 0x03, 120));
    for (quint8 channel = 1; channel <= 4; ++channel)
        bench.hub.sendFrame(0x21,
                            FakeHub::cardReadingPayload(channel, 1, 498, -2, "U12 pin " + QByteArray::number(channel)));
    for (int i = 1; i <= 6; ++i)
        bench.hub.sendFrame(0x22,
                            "a line the card sends, long enough to wrap in a short window " + QByteArray::number(i));
    QTRY_COMPARE(bench.model->cardLines().size(), 6);
    QTRY_VERIFY(pretend->y() > before + 200);
    QTRY_VERIFY(shown());
    QVERIFY(pretend->hasFocus());
    QVERIFY(view.verticalScrollBar()->value() > 0);
    for (const QLabel *line : pretend->parentWidget()->findChildren<QLabel *>()) {
        if (line->isVisibleTo(&view) && line->wordWrap() && !line->text().isEmpty())
            QVERIFY2(line->height() >= line->heightForWidth(line->width()), qPrintable(line->text()));
    }
}

QTEST_MAIN(tst_hubscreens)
#include "tst_hubscreens.moc"
