#include "look/AppStyle.h"
#include "window/MainView.h"
#include "window/MainWindow.h"

#include "Ordune/Accessible.h"
#include "Ordune/Palettes.h"
#include "Ordune/ScreenBench.h"

#include "OrduneKit/shell/OrduneStyle.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFocusFrame>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using namespace Qt::StringLiterals;
using OrduneKit::OrduneStyle;

namespace {

// The window on one screen, in one look, with panels the test answers.
struct Window
{
    explicit Window(const QPalette &look)
        : before(QApplication::palette())
    {
        // As a platform theme gives its colours: to the whole application, before the window is made.
        QApplication::setPalette(look);
        window = std::make_unique<MainWindow>(*bench.model, *bench.look, bench.panels);
        window->show();
    }
    ~Window()
    {
        window.reset();
        QApplication::setPalette(before);
    }

    // Shows a screen and lets it build.
    bool show(const QString &id)
    {
        if (!QTest::qWaitForWindowActive(window.get()))
            return false;
        bench.model->setTab(id);
        QCoreApplication::processEvents();
        return window->view()->tabs()->tabBar()->tabData(window->view()->tabs()->currentIndex()).toString() == id;
    }

    QPalette before;
    ScreenBench bench;
    std::unique_ptr<MainWindow> window;
};

// The control a screen reader and the ring speak of: a field inside a picker stands for the picker.
QWidget *taker(QWidget *focused)
{
    while (focused && !focused->isWindow() && focused->parentWidget()
           && focused->parentWidget()->focusProxy() == focused)
        focused = focused->parentWidget();
    return focused;
}

QString said(QWidget *control)
{
    const QString name = Accessible::name(QAccessible::queryAccessibleInterface(control));
    return u"%1 '%2'"_s.arg(QString::fromLatin1(control->metaObject()->className()), name);
}

bool near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) <= 12 && std::abs(a.green() - b.green()) <= 12
           && std::abs(a.blue() - b.blue()) <= 12;
}

// The colour most of a region is painted in.
QColor ground(const QImage &shot, const QRect &region)
{
    QHash<QRgb, int> counts;
    const QRect inside = region & shot.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[shot.pixel(x, y)];
    }
    QRgb most = 0;
    int best = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > best) {
            best = it.value();
            most = it.key();
        }
    }
    return QColor::fromRgb(most);
}

void screensInBothLooks()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<bool>("dark");
    for (const QString &id : OrduneStyle::standardOrder() + QStringList{u"settings"_s}) {
        QTest::addRow("%s, light", qPrintable(id)) << id << false;
        QTest::addRow("%s, dark", qPrintable(id)) << id << true;
    }
}

} // namespace

// Every screen as a keyboard user and a reader of the screen meet it, at the window's least size on
// an 800 by 600 screen, in a light and a dark look.
class tst_everyscreen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setStyle(new AppStyle(u"fusion"_s)); }

    void tabGoesRoundEveryControl_data() { screensInBothLooks(); }
    void tabGoesRoundEveryControl();
    void everyTextStandsOut_data() { screensInBothLooks(); }
    void everyTextStandsOut();
    void panelGivesTheKeyboardBack_data();
    void panelGivesTheKeyboardBack();
    void movedScreenKeepsTheKeyboard_data();
    void movedScreenKeepsTheKeyboard();
};

// Tab from the screens' tab row round the whole window and back: every stop is a control with a
// name (never a page that only scrolls), whole in view, and wearing the ring.
void tst_everyscreen::tabGoesRoundEveryControl()
{
    QFETCH(QString, screen);
    QFETCH(bool, dark);
    Window open(dark ? Palettes::dark() : Palettes::light());
    MainWindow &window = *open.window;
    window.resize(1, 1);
    QVERIFY(open.show(screen));
    QTabBar *bar = window.view()->tabs()->tabBar();
    bar->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(bar->hasFocus());

    QStringList faults;
    QString before = u"the tab row"_s;
    int stops = 0;
    for (; stops < 400; ++stops) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCoreApplication::processEvents();
        QWidget *control = taker(QApplication::focusWidget());
        if (!control) {
            faults << u"nothing has the keyboard after "_s + before;
            break;
        }
        if (control == taker(bar))
            break;
        const QString what = said(control);
        const QString where = what + u" after "_s + before;
        before = what;
        if (qobject_cast<QScrollArea *>(control)
            || Accessible::name(QAccessible::queryAccessibleInterface(control)).isEmpty())
            faults << u"a silent stop: "_s + where;

        // In view in the window and in every page that scrolls it: whole, or where it is wider or
        // taller than the page, from its start (its top, and its left edge or in a page read right
        // to left its right edge) over the rest of the page.
        const QRect place(control->mapTo(&window, QPoint(0, 0)), control->size());
        const auto inView = [control](QWidget *port) {
            const QRect view = port->rect();
            const QRect at(control->mapTo(port, QPoint(0, 0)), control->size());
            const bool across = at.width() <= view.width() ? at.left() >= view.left() && at.right() <= view.right()
                                : control->isRightToLeft() ? at.right() <= view.right() && at.left() < view.left()
                                                           : at.left() >= view.left() && at.right() > view.right();
            const bool down = at.height() <= view.height() ? at.top() >= view.top() && at.bottom() <= view.bottom()
                                                           : at.top() >= view.top() && at.bottom() > view.bottom();
            return across && down;
        };
        QRect seen = place;
        bool shown = true;
        for (QWidget *up = control->parentWidget(); up && shown; up = up->parentWidget()) {
            const auto *area = qobject_cast<QAbstractScrollArea *>(up->parentWidget());
            if (area && area->viewport() == up) {
                shown = inView(up);
                seen &= QRect(up->mapTo(&window, QPoint(0, 0)), up->size());
            }
        }
        // What the pages show of it, in the window.
        shown = shown && window.rect().contains(seen);
        if (!shown) {
            faults << u"out of view: "_s + where;
            continue;
        }

        // The ring, drawn: two points wide just outside the control, above it or before it.
        QFocusFrame *ring = nullptr;
        for (QFocusFrame *frame : window.findChildren<QFocusFrame *>()) {
            if (frame->isVisible() && frame->widget() == control)
                ring = frame;
        }
        if (!ring) {
            faults << u"no ring: "_s + where;
            continue;
        }
        const QColor colour = AppStyle::focusSafe(ring->palette().color(QPalette::Highlight), ring->palette());
        const QImage shot = window.grab(place.adjusted(-4, -4, 4, 4)).toImage();
        const qreal scale = shot.devicePixelRatio();
        const auto pixel = [&](int x, int y) { return shot.pixelColor(QPoint(int(x * scale), int(y * scale))); };
        const QColor above = pixel(4 + place.width() / 2, 3);
        const QColor beside = pixel(3, 4 + place.height() / 2);
        if (!near(above, colour) && !near(beside, colour))
            faults << u"the ring is not drawn (%1, %2 for %3): "_s.arg(above.name(), beside.name(), colour.name())
                          + where;
    }
    QVERIFY2(stops < 400, "Tab never came back to the tab row");
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

// Every text shown, and every placeholder of an empty field, stands at least 4.5 : 1 against what is
// painted behind it: its colour as the label or field paints it, the ground as the window is rendered.
void tst_everyscreen::everyTextStandsOut()
{
    QFETCH(QString, screen);
    QFETCH(bool, dark);
    Window open(dark ? Palettes::dark() : Palettes::light());
    MainWindow &window = *open.window;
    window.resize(1180, 760);
    QVERIFY(open.show(screen));
    QTest::qWait(50);
    const QImage shot = window.grab().toImage();
    const qreal scale = shot.devicePixelRatio();

    QStringList faults;
    // The text of a widget, in its colour over what is rendered where the widget is seen.
    const auto standsOut = [&](QWidget *shown, const QString &text, QColor ink) {
        const QRect seen = shown->visibleRegion().boundingRect();
        if (seen.isEmpty())
            return;
        const QRect onWindow(shown->mapTo(&window, seen.topLeft()), seen.size());
        const QColor behind =
            ground(shot, QRect((QPointF(onWindow.topLeft()) * scale).toPoint(), onWindow.size() * scale));
        if (ink.alpha() < 255) {
            const double a = ink.alphaF();
            ink = QColor::fromRgbF(float(ink.redF() * a + behind.redF() * (1 - a)),
                                   float(ink.greenF() * a + behind.greenF() * (1 - a)),
                                   float(ink.blueF() * a + behind.blueF() * (1 - a)));
        }
        const double ratio = AppStyle::contrast(ink, behind);
        if (ratio < 4.5)
            faults
                << u"\"%1\": %2 on %3 is %4 : 1"_s.arg(text.left(40), ink.name(), behind.name()).arg(ratio, 0, 'f', 2);
    };
    for (QLabel *label : window.findChildren<QLabel *>()) {
        if (!label->isVisible() || !label->isEnabled() || label->text().trimmed().isEmpty()
            || !label->pixmap().isNull())
            continue;
        standsOut(label, label->text(), label->palette().color(QPalette::Active, label->foregroundRole()));
    }
    // A field's placeholder, shown while it is empty, often says what to type: it is read too.
    for (QLineEdit *field : window.findChildren<QLineEdit *>()) {
        if (!field->isVisible() || !field->isEnabled() || !field->text().isEmpty()
            || field->placeholderText().isEmpty())
            continue;
        standsOut(field, field->placeholderText(), field->palette().color(QPalette::Active, QPalette::PlaceholderText));
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

void tst_everyscreen::panelGivesTheKeyboardBack_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("picture");
    QTest::newRow("Capture, a picture added") << u"capture"_s << u"Add a Picture…"_s << true;
    QTest::newRow("Capture, the panel cancelled") << u"capture"_s << u"Add a Picture…"_s << false;
    QTest::newRow("Board, the panel cancelled") << u"board"_s << u"Add a Photo…"_s << false;
    QTest::newRow("Board, a photo added") << u"board"_s << u"Add a Photo…"_s << true;
    QTest::newRow("Board Log, import cancelled") << u"log"_s << u"Import…"_s << false;
    QTest::newRow("Share, folder cancelled") << u"share"_s << u"Save to a Folder…"_s << false;
    QTest::newRow("Listen, recording cancelled") << u"listen"_s << u"Open a Recording…"_s << false;
    QTest::newRow("Lights, picture cancelled") << u"lights"_s << u"Open a Picture…"_s << false;
}

// A button that opens a panel has the keyboard again once the panel is answered, whatever the
// screen redrew meanwhile; the next Tab goes on from there, not from the sidebar.
void tst_everyscreen::panelGivesTheKeyboardBack()
{
    QFETCH(QString, screen);
    QFETCH(QString, button);
    QFETCH(bool, picture);
    Window open(Palettes::light());
    QVERIFY(open.show(screen));
    if (picture) {
        QImage board(320, 240, QImage::Format_RGB32);
        board.fill(QColor(0x2E, 0x6B, 0x3A));
        const QString file = open.bench.home.filePath(u"board.png"_s);
        QVERIFY(board.save(file));
        open.bench.panels.paths = {file};
    }
    open.bench.panels.answers = {true, true};
    QPushButton *opener = nullptr;
    QString name;
    for (QPushButton *candidate : open.window->findChildren<QPushButton *>()) {
        name = Accessible::name(QAccessible::queryAccessibleInterface(candidate));
        if (candidate->isVisible() && candidate->isEnabled() && name.startsWith(button)) {
            opener = candidate;
            break;
        }
    }
    QVERIFY(opener);
    opener->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(opener->hasFocus());
    QTest::keyClick(opener, Qt::Key_Space);
    QTRY_VERIFY(!open.bench.panels.asked.isEmpty());
    QTest::qWait(50);
    QWidget *focused = QApplication::focusWidget();
    QVERIFY2(focused, "nothing has the keyboard");
    QCOMPARE(Accessible::name(QAccessible::queryAccessibleInterface(focused)), name);
    QVERIFY(open.window->isAncestorOf(focused));
}

void tst_everyscreen::movedScreenKeepsTheKeyboard_data()
{
    QTest::addColumn<QString>("pressed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("name");
    QTest::newRow("Board down") << u"down:1"_s << u"down:2"_s << u"Move Board down"_s;
    QTest::newRow("Board up, to the top") << u"up:1"_s << u"down:0"_s << u"Move Board down"_s;
    QTest::newRow("Diode down, to the end") << u"down:9"_s << u"up:10"_s << u"Move Diode up"_s;
}

// After a screen is moved in Settings › Screen order, the keyboard stays with the moved screen: on
// its new row's same button, or the other one where it can go no further.
void tst_everyscreen::movedScreenKeepsTheKeyboard()
{
    QFETCH(QString, pressed);
    QFETCH(QString, kept);
    QFETCH(QString, name);
    Window open(Palettes::light());
    QVERIFY(open.show(u"settings"_s));
    auto *button = open.window->findChild<QPushButton *>(pressed);
    QVERIFY(button);
    button->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(button->hasFocus());
    QTest::keyClick(button, Qt::Key_Space);
    QTRY_VERIFY(open.bench.look->style().order != OrduneStyle::standardOrder());
    QCoreApplication::processEvents();
    QWidget *focused = QApplication::focusWidget();
    QVERIFY2(focused, "nothing has the keyboard");
    QCOMPARE(focused->objectName(), kept);
    QCOMPARE(Accessible::name(QAccessible::queryAccessibleInterface(focused)), name);
}

QTEST_MAIN(tst_everyscreen)

#include "tst_everyscreen.moc"
