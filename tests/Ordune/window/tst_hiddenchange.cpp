#include "look/AppStyle.h"
#include "model/BoardFiles.h"
#include "model/CaptureStore.h"
#include "window/MainView.h"
#include "window/MainWindow.h"

#include "Ordune/ScreenBench.h"

#include "OrduneKit/shell/OrduneStyle.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QMetaEnum>
#include <QProgressBar>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;
using namespace OrduneKit;

namespace {

// What a screen reader finds on a screen, one line per control or text it can reach, indented by
// depth: its role, name, description and value, and the states that the screen's content decides
// (not the keyboard focus, the pointer or the scroll position). A hidden control is left out with
// all it holds, but for a picker's closed list of choices; the rows of a list are all kept, in
// sight or scrolled away. Scroll bars are left out: they tell where the page stands, not what it
// holds.
QStringList heard(QWidget *screen)
{
    const QMetaEnum roles = QMetaEnum::fromType<QAccessible::Role>();
    QStringList lines;
    std::function<void(QAccessibleInterface *, int)> walk = [&](QAccessibleInterface *at, int depth) {
        const QAccessible::State state = at->state();
        // A row of a list is "invisible" while scrolled out of sight; a control, while hidden.
        const bool row = !at->object();
        const bool choices = at->parent() && at->parent()->role() == QAccessible::ComboBox;
        if ((state.invisible && !row && !choices) || at->role() == QAccessible::ScrollBar)
            return;
        // A container with no name of its own says nothing; what it holds is heard in its place. A
        // long list is put on screen a few rows at a turn, each turn's rows in a container of their
        // own, so how many there are depends on the machine's speed, not on what the screen shows.
        if (at->role() == QAccessible::Client && at->text(QAccessible::Name).isEmpty()
            && at->text(QAccessible::Description).isEmpty() && depth > 0) {
            for (int i = 0; i < at->childCount(); ++i) {
                if (QAccessibleInterface *child = at->child(i))
                    walk(child, depth);
            }
            return;
        }
        QString line = QString(depth * 2, u' ') + QString::fromLatin1(roles.valueToKey(at->role()));
        for (const QAccessible::Text text : {QAccessible::Name, QAccessible::Description, QAccessible::Value}) {
            const QString said = at->text(text);
            line += u" \""_s + said + u'"';
        }
        if (QAccessibleValueInterface *value = at->valueInterface())
            line += u" ="_s + value->currentValue().toString();
        const std::pair<bool, const char16_t *> states[] = {
            {bool(state.disabled), u"disabled"},     {bool(state.checkable), u"checkable"},
            {bool(state.checked), u"checked"},       {bool(state.checkStateMixed), u"mixed"},
            {bool(state.readOnly), u"read-only"},    {bool(state.editable), u"editable"},
            {bool(state.expandable), u"expandable"}, {bool(state.expanded), u"expanded"},
            {bool(state.collapsed), u"collapsed"},   {bool(state.selectable), u"selectable"},
            {bool(state.selected), u"selected"},     {bool(state.busy), u"busy"},
        };
        for (const auto &[on, name] : states) {
            if (on)
                line += u" ["_s + QString::fromUtf16(name) + u']';
        }
        lines << line;
        for (int i = 0; i < at->childCount(); ++i) {
            if (QAccessibleInterface *child = at->child(i))
                walk(child, depth + 1);
        }
    };
    if (QAccessibleInterface *root = QAccessible::queryAccessibleInterface(screen))
        walk(root, 0);
    return lines;
}

// Where two hearings part: the first line that differs, from each, with its place.
QString parting(const QStringList &hidden, const QStringList &fresh)
{
    qsizetype at = 0;
    while (at < hidden.size() && at < fresh.size() && hidden.at(at) == fresh.at(at))
        ++at;
    return u"line %1 of %2 / %3\n  shown again: %4\n  made after:  %5"_s.arg(at + 1)
        .arg(hidden.size())
        .arg(fresh.size())
        .arg(hidden.value(at, u"(nothing)"_s).trimmed(), fresh.value(at, u"(nothing)"_s).trimmed());
}

// A screen has done the work it started (gathering, reading) once no progress bar shows on it.
bool settled(const QWidget *screen)
{
    const QList<QProgressBar *> bars = screen->findChildren<QProgressBar *>();
    return std::none_of(bars.cbegin(), bars.cend(),
                        [screen](const QProgressBar *bar) { return bar->isVisibleTo(screen); });
}

// A window of the bench's model, settings and panels, at one size.
struct Window
{
    explicit Window(ScreenBench &bench)
        : model(*bench.model),
          window(*bench.model, *bench.look, bench.panels)
    {
        window.resize(1180, 760);
        window.view()->splitter()->setSizes({270, 910});
        window.show();
    }

    // Shows a screen by its id, as its tab does, and lets it draw.
    bool show(const QString &id)
    {
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
        model.setTab(id);
        QCoreApplication::processEvents();
        const QTabWidget *tabs = window.view()->tabs();
        return tabs->tabBar()->tabData(tabs->currentIndex()).toString() == id
               && QTest::qWaitFor([this] { return settled(screen()); }, 30000);
    }

    // The page of the screen on show.
    QWidget *screen() const { return window.view()->tabs()->currentWidget(); }

    AppModel &model;
    MainWindow window;
};

// A change of what the screens show: what stands before it (if anything), the screen where a
// technician makes it, and the change itself, which waits until its owner holds it.
struct Change
{
    std::function<bool(ScreenBench &)> before;
    QString where;
    std::function<bool(ScreenBench &)> make;
};

bool sendAndWait(ScreenBench &bench, const QByteArray &frames, const std::function<bool()> &taken)
{
    bench.hub.write(frames);
    return QTest::qWaitFor(taken, 30000);
}

// A power-on of the test ROM: A1 passed, A3 failed, B2 passed, A5 skipped.
bool powerOn(ScreenBench &bench)
{
    const QByteArray frames = FakeHub::frame(0x11, QByteArray(1, '\0'))
                              + FakeHub::frame(0x05, FakeHub::reportPayload('A', 1, 0))
                              + FakeHub::frame(0x05, FakeHub::reportPayload('A', 3, 1, QByteArray::fromHex("01FF")))
                              + FakeHub::frame(0x05, FakeHub::reportPayload('B', 2, 0))
                              + FakeHub::frame(0x05, FakeHub::reportPayload('A', 5, 2));
    return sendAndWait(bench, frames, [&bench] {
        return bench.model->reportOrder() == QStringList{u"A1"_s, u"A3"_s, u"B2"_s, u"A5"_s};
    });
}

const QMap<QString, Change> &changes()
{
    static const QMap<QString, Change> all = {
        {u"power-on"_s, {{}, u"startup"_s, powerOn}},
        {u"second power-on"_s,
         {[](ScreenBench &bench) {
              const QByteArray frames = FakeHub::frame(0x11, QByteArray(1, '\0'))
                                        + FakeHub::frame(0x05, FakeHub::reportPayload('C', 1, 0))
                                        + FakeHub::frame(0x05, FakeHub::reportPayload('B', 7, 1));
              return sendAndWait(bench, frames, [&bench] { return bench.model->reports().size() == 2; });
          },
          u"startup"_s, powerOn}},
        {u"flood of reports"_s,
         {{},
          u"startup"_s,
          [](ScreenBench &bench) {
              // The last report, which the flood's end is known by.
              const QByteArray frames =
                  FakeHub::reportFlood() + FakeHub::frame(0x05, FakeHub::reportPayload('C', 255, 1));
              return sendAndWait(bench, frames, [&bench] {
                  return bench.model->reports().value(u"C255"_s).result == TestResult::fail;
              });
          }}},
        {u"greeting"_s,
         {{},
          u"repair"_s,
          [](ScreenBench &bench) {
              return sendAndWait(bench, FakeHub::frame(0x02, FakeHub::helloPayload(1, 4, 6699, 0x09, "se30")),
                                 [&bench] { return bench.model->boardID() == u"se30"_s; });
          }}},
        {u"card"_s,
         {{},
          u"startup"_s,
          [](ScreenBench &bench) {
              const QByteArray frames =
                  FakeHub::frame(0x20, FakeHub::cardPayload("Probe", "77", 0x1A, 2, 1, 0, 0x03, 120))
                  + FakeHub::frame(0x21, FakeHub::cardReadingPayload(5, 1, 498, -2, "VCC"))
                  + FakeHub::frame(0x21, FakeHub::cardReadingPayload(1, 4, 8, 6, "C12 clock"));
              return sendAndWait(bench, frames, [&bench] { return bench.model->cardReadings().size() == 2; });
          }}},
        {u"card's lines"_s,
         {[](ScreenBench &bench) {
              return sendAndWait(bench, FakeHub::frame(0x20, FakeHub::cardPayload("Probe", "", 1, 1, 1, 0, 0, 0)),
                                 [&bench] { return bench.model->card().has_value(); });
          },
          u"startup"_s,
          [](ScreenBench &bench) {
              QByteArray frames;
              for (int i = 1; i <= 8; ++i)
                  frames += FakeHub::frame(0x22, "line " + QByteArray::number(i));
              return sendAndWait(bench, frames, [&bench] { return bench.model->cardLines().size() == 8; });
          }}},
        {u"fault record"_s,
         {{},
          u"startup"_s,
          [](ScreenBench &bench) {
              const QByteArray record = FakeHub::faultRecordPayload({{7, 'B', 3, 1}, {8, 'A', 0, 0}, {9, 'B', 3, 2}});
              return sendAndWait(bench, FakeHub::frame(0x0D, record),
                                 [&bench] { return bench.model->log().size() == 3; });
          }}},
        {u"board switch"_s,
         {{},
          u"repair"_s,
          [](ScreenBench &bench) {
              bench.model->setBoardID(u"se30"_s);
              return bench.model->boardID() == u"se30"_s;
          }}},
        {u"reading"_s,
         {{},
          u"repair"_s,
          [](ScreenBench &bench) {
              const Reading reading{u"2025-03-04"_s, {}, u"U5"_s, u"meter"_s, u"5.0"_s, u"V"_s, {}, u"pass"_s, {}};
              return bench.model->files().appendReading(bench.model->boardID(), reading).has_value();
          }}},
        {u"connection"_s,
         {{},
          u"schematic"_s,
          [](ScreenBench &bench) {
              const Schematic::Link link{u"UK12.25"_s, u"UI8.71"_s, u"meter"_s, u"beeps"_s, u"2025-03-04"_s, {}, {}};
              return bench.model->files().saveConnections(bench.model->boardID(), {link}).has_value();
          }}},
        {u"log entry"_s,
         {[](ScreenBench &bench) {
              // The ROM's part on the Board screen shows what the board's log says of it.
              bench.model->setSelectedPart(u"rom"_s);
              return true;
          },
          u"log"_s,
          [](ScreenBench &bench) {
              CaptureStore &store = bench.model->captures();
              return store.start(u"serial"_s, u"C02X1Y"_s, bench.model->boardID()).has_value()
                     && store.addEntry(u"2025-03-04"_s, u"repair"_s, u"reflowed the ROM socket"_s, {u"rom"_s})
                            .has_value();
          }}},
        {u"diode set"_s,
         {{},
          u"diode"_s,
          [](ScreenBench &bench) {
              const DiodeSet set{u"Shop board 1"_s, u"2025-03-04"_s, true, u"red"_s, {{u"J12.1"_s, u"0.512"_s}}};
              return bench.model->files().saveDiodeSets(bench.model->boardID(), {set}).has_value();
          }}},
        {u"layout"_s,
         {{},
          u"board"_s,
          [](ScreenBench &bench) {
              const BoardLayout::Saved layout{u"iici"_s, u"iici-board.jpg"_s, BoardLayout::unit(), 1.5, 254.0};
              return bench.model->files().saveLayout(bench.model->boardID(), layout).has_value();
          }}},
        {u"settings"_s,
         {{},
          u"settings"_s,
          [](ScreenBench &bench) {
              OrduneStyle style = bench.look->style();
              style.mode = OrduneStyle::Mode::rainbow;
              style.autosave = false;
              style.keepPhotos = true;
              style.shareData = u"never"_s;
              style.sharePhotos = u"never"_s;
              bench.look->setStyle(style);
              return bench.look->style().mode == OrduneStyle::Mode::rainbow;
          }}},
    };
    return all;
}

} // namespace

// Every screen, shown again after a change made while another screen was on show, shows what the
// same screen shows when it is made after the change: a screen reader hears the same names, roles,
// states and values, and the same rows unfolded.
class tst_hiddenchange : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QApplication::setStyle(new AppStyle(u"fusion"_s));
        // As with a screen reader listening: the item views tell the accessibility layer their changes.
        QAccessible::setActive(true);
    }

    void shownAsMadeAfter_data();
    void shownAsMadeAfter();
};

void tst_hiddenchange::shownAsMadeAfter_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("change");
    // Each change with the screens that show what it changes.
    const QList<std::pair<QString, QStringList>> table = {
        {u"power-on"_s, {u"repair"_s, u"board"_s, u"reports"_s, u"startup"_s, u"share"_s}},
        {u"second power-on"_s, {u"repair"_s, u"board"_s, u"reports"_s, u"startup"_s, u"share"_s}},
        {u"flood of reports"_s, {u"reports"_s}},
        {u"greeting"_s, {u"repair"_s, u"board"_s, u"share"_s}},
        {u"card"_s, {u"startup"_s}},
        {u"card's lines"_s, {u"startup"_s}},
        {u"fault record"_s, {u"startup"_s}},
        {u"board switch"_s,
         {u"repair"_s, u"board"_s, u"capture"_s, u"log"_s, u"schematic"_s, u"share"_s, u"listen"_s, u"diode"_s,
          u"lights"_s}},
        {u"reading"_s, {u"share"_s}},
        {u"connection"_s, {u"schematic"_s, u"share"_s}},
        {u"log entry"_s, {u"board"_s, u"log"_s, u"share"_s}},
        {u"diode set"_s, {u"diode"_s}},
        {u"layout"_s, {u"board"_s}},
        {u"settings"_s, {u"share"_s, u"settings"_s}},
    };
    for (const auto &[change, screens] : table) {
        for (const QString &screen : screens)
            QTest::addRow("%s, %s", qPrintable(screen), qPrintable(change)) << screen << change;
    }
}

void tst_hiddenchange::shownAsMadeAfter()
{
    QFETCH(QString, screen);
    QFETCH(QString, change);
    const Change &what = changes()[change];
    ScreenBench bench;
    QVERIFY(bench.connectHub());
    if (what.before)
        QVERIFY(what.before(bench));

    // The screen is made and drawn, then left for the screen where the change is made (or, for a
    // change made on this very screen, for another one, as in a second window).
    Window seen(bench);
    QVERIFY(seen.show(screen));
    QVERIFY(seen.show(what.where != screen ? what.where : screen != u"repair"_s ? u"repair"_s : u"reports"_s));
    QVERIFY(what.make(bench));
    QVERIFY(seen.show(screen));

    Window fresh(bench);
    QVERIFY(fresh.show(screen));
    QWidget *again = seen.screen();
    QWidget *made = fresh.screen();
    const bool same =
        QTest::qWaitFor([&] { return settled(again) && settled(made) && heard(again) == heard(made); }, 20000);
    QVERIFY2(same, qPrintable(parting(heard(again), heard(made))));
}

QTEST_MAIN(tst_hiddenchange)

#include "tst_hiddenchange.moc"
