#include "walk/DiodeView.h"

#include "Ordune/Accessible.h"
#include "Ordune/ScreenBench.h"
#include "model/BoardFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

QPushButton *button(const QWidget *root, const QString &text)
{
    for (QPushButton *b : root->findChildren<QPushButton *>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// The control of that accessible name, leaving out the table's reading cells (which carry their pin).
template<typename T>
T *named(const QWidget *root, const QString &accessibleName)
{
    for (T *w : root->findChildren<T *>()) {
        if (w->accessibleName() == accessibleName && w->accessibleDescription().isEmpty() && w->isVisibleTo(root))
            return w;
    }
    return nullptr;
}

// The reading cells on show, top to bottom, with the pin each belongs to.
QList<QLineEdit *> cells(const QWidget *root)
{
    QList<QLineEdit *> list;
    for (QLineEdit *cell : root->findChildren<QLineEdit *>()) {
        if (!cell->accessibleDescription().isEmpty() && cell->isVisibleTo(root))
            list << cell;
    }
    return list;
}

// Makes a set as the technician does: name, Known good, New Set.
void makeSet(QWidget *screen, const QString &name, bool good)
{
    QTest::keyClicks(named<QLineEdit>(screen, u"New set's name"_s), name);
    named<QCheckBox>(screen, u"Known good"_s)->setChecked(good);
    button(screen, u"New Set"_s)->click();
}

// Types a pin and its reading into the add-a-pin row and presses Return.
void addPin(QWidget *screen, const QString &pin, const QString &value)
{
    QLineEdit *pinField = named<QLineEdit>(screen, u"Pin"_s);
    pinField->clear();
    QTest::keyClicks(pinField, pin);
    QTest::keyClicks(named<QLineEdit>(screen, u"Reading"_s), value);
    QTest::keyClick(named<QLineEdit>(screen, u"Reading"_s), Qt::Key_Return);
}

} // namespace

class tst_diodescreen : public QObject
{
    Q_OBJECT

private slots:
    void noSetsYet()
    {
        ScreenBench bench;
        DiodeView screen(*bench.model);
        screen.show();
        const QStringList texts = shownTexts(&screen);
        QVERIFY(texts.contains(u"Diode \u00b7 Macintosh IIci"_s));
        QVERIFY(texts.contains(u"Make a set to start."_s));
        QVERIFY(!button(&screen, u"Delete This Set"_s)->isEnabled());
        button(&screen, u"Add"_s)->click();
        QCOMPARE(bench.model->notice(), std::optional<QString>(u"Make a set first."_s));
        button(&screen, u"New Set"_s)->click();
        QCOMPARE(bench.model->notice(), std::optional<QString>(u"Give the set a name, such as \"Shop board 1\"."_s));
        QVERIFY(screen.sheet().sets().isEmpty());
    }

    // Two windows on one board: a set made in one is not lost by the next write of the other.
    void setsOfAnotherWindowAreKept()
    {
        ScreenBench bench;
        DiodeView first(*bench.model);
        DiodeView second(*bench.model);
        first.show();
        second.show();
        makeSet(&first, u"Shop board 1"_s, true);
        makeSet(&second, u"Customer board"_s, false);
        addPin(&first, u"J13.72"_s, u"0.5"_s);

        const QList<OrduneKit::DiodeSet> kept = bench.model->files().diodeSets(bench.model->boardID());
        QCOMPARE(kept.size(), 2);
        QCOMPARE(kept.at(0).name, u"Shop board 1"_s);
        QCOMPARE(kept.at(1).name, u"Customer board"_s);
        // Each window keeps its own set on show; the reading went to the first one's.
        QCOMPARE(kept.at(0).readings.value(u"J13.72"_s), u"0.500"_s);
        QCOMPARE(first.sheet().current(), 0);
        QCOMPARE(second.sheet().current(), 1);
        QCOMPARE(second.sheet().sets(), kept);
    }

    // Through the accessibility tree: the new set's name set as editable text and Return make the
    // set; every reading cell is named by its pin, and the probe picker has a name.
    void screenReaderMakesASet()
    {
        ScreenBench bench;
        DiodeView screen(*bench.model);
        screen.show();
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        QAccessibleInterface *name = Accessible::find(&screen, QAccessible::EditableText, u"New set's name"_s);
        QVERIFY(Accessible::focus(name));
        QVERIFY(Accessible::replaceText(name, u"Shop board 1"_s));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(screen.sheet().sets().size(), 1);
        for (const QString &picker : Accessible::names(&screen, QAccessible::ComboBox))
            QVERIFY(!picker.isEmpty());

        QVERIFY(Accessible::replaceText(Accessible::find(&screen, QAccessible::EditableText, u"Pin"_s), u"J13.72"_s));
        QAccessibleInterface *reading = Accessible::find(&screen, QAccessible::EditableText, u"Reading"_s);
        QVERIFY(Accessible::focus(reading));
        QVERIFY(Accessible::replaceText(reading, u"0.5"_s));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(Accessible::replaceText(Accessible::find(&screen, QAccessible::EditableText, u"Pin"_s), u"J13.73"_s));
        QVERIFY(Accessible::replaceText(reading, u"OL"_s));
        QVERIFY(Accessible::focus(reading));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        const QStringList fields = Accessible::names(&screen, QAccessible::EditableText);
        QVERIFY2(fields.contains(u"Reading for J13.72"_s) && fields.contains(u"Reading for J13.73"_s),
                 qPrintable(fields.join(u" | "_s)));
        QCOMPARE(fields.count(u"Reading"_s), 1);
    }

    void connectorEnteredFromTheKeyboard()
    {
        ScreenBench bench;
        DiodeView screen(*bench.model);
        screen.show();
        QVERIFY(QTest::qWaitForWindowActive(&screen));

        makeSet(&screen, u"Shop board 1"_s, true);
        QCOMPARE(named<QLineEdit>(&screen, u"New set's name"_s)->text(), QString());
        QCOMPARE(named<QComboBox>(&screen, u"Set"_s)->currentText(), u"Shop board 1 (known good)"_s);
        addPin(&screen, u"j12.1"_s, u"0.5"_s);
        addPin(&screen, u"J12.2"_s, u"600"_s);
        addPin(&screen, u"J12.10"_s, u"OL"_s);
        QCOMPARE(named<QLineEdit>(&screen, u"Reading"_s)->text(), QString());
        QCOMPARE(named<QLineEdit>(&screen, u"Pin"_s)->text(), u"J12.10"_s);

        makeSet(&screen, u"Bench"_s, false);
        QVERIFY(shownTexts(&screen).contains(u"0 match, 0 differ, 0 short to ground"_s));
        QList<QLineEdit *> row = cells(&screen);
        QCOMPARE(row.size(), 3);
        QCOMPARE(row.at(0)->accessibleDescription(), u"J12.1"_s);
        QCOMPARE(row.at(2)->accessibleDescription(), u"J12.10"_s);

        // Typing into a cell redraws nothing: the same cell keeps the focus.
        row.at(0)->setFocus();
        QTest::keyClicks(row.at(0), u"0.51"_s);
        QCOMPARE(cells(&screen), row);
        QVERIFY(row.at(0)->hasFocus());
        // Return stores it and goes on to the next pin's cell.
        QTest::keyClick(row.at(0), Qt::Key_Return);
        QVERIFY(row.at(1)->hasFocus());
        QCOMPARE(cells(&screen), row);
        QCOMPARE(bench.model->files().diodeSets(u"iici"_s).at(1).readings.value(u"J12.1"_s), u"0.510"_s);
        QVERIFY(shownTexts(&screen).contains(u"1 match, 0 differ, 0 short to ground"_s));
        QVERIFY(shownTexts(&screen).contains(u"matches"_s));

        // A refused reading stays in its cell, with the focus.
        QTest::keyClicks(row.at(1), u"abc"_s);
        QTest::keyClick(row.at(1), Qt::Key_Return);
        QCOMPARE(bench.model->notice(), std::optional<QString>(u"Type the meter's reading, such as 0.512 or OL."_s));
        QCOMPARE(row.at(1)->text(), u"abc"_s);
        QVERIFY(row.at(1)->hasFocus());
        QVERIFY(!bench.model->files().diodeSets(u"iici"_s).at(1).readings.contains(u"J12.2"_s));

        // Narrowing to a part the board file does not list keeps the rows of that part.
        QTest::keyClicks(named<QLineEdit>(&screen, u"Part"_s), u"u1"_s);
        QVERIFY(cells(&screen).isEmpty());
        QVERIFY(shownTexts(&screen).contains(OrduneKit::Diode::noPins));
    }

    void followsTheBoard()
    {
        ScreenBench bench;
        DiodeView screen(*bench.model);
        screen.show();
        makeSet(&screen, u"First"_s, false);
        makeSet(&screen, u"Second"_s, false);
        QTest::keyClicks(named<QLineEdit>(&screen, u"Part"_s), u"J12"_s);

        bench.model->setBoardID(u"ibm-pc-at"_s);
        QCOMPARE(screen.sheet().loadedFor(), u"ibm-pc-at"_s);
        QVERIFY(shownTexts(&screen).contains(u"Make a set to start."_s));
        QCOMPARE(named<QLineEdit>(&screen, u"Part"_s)->text(), u"J12"_s);

        // Away from the screen, the board changes; coming back loads the right sets.
        screen.hide();
        bench.model->setBoardID(u"iici"_s);
        QCOMPARE(screen.sheet().loadedFor(), u"ibm-pc-at"_s);
        screen.show();
        QCOMPARE(screen.sheet().loadedFor(), u"iici"_s);
        QCOMPARE(named<QComboBox>(&screen, u"Set"_s)->currentText(), u"Second"_s);
        QCOMPARE(named<QComboBox>(&screen, u"Compare with"_s)->currentText(), u"Nothing"_s);
    }

    void deleteAfterConfirming()
    {
        ScreenBench bench;
        DiodeView screen(*bench.model);
        screen.show();
        makeSet(&screen, u"Good"_s, true);
        makeSet(&screen, u"Bench"_s, false);

        QString title;
        QString message;
        QString heading;
        QTimer::singleShot(0, [&] {
            auto *box = screen.findChild<QMessageBox *>(u"confirmDelete"_s);
            QVERIFY(box);
            title = box->text();
            message = box->informativeText();
            heading = box->windowTitle();
            button(box, u"Delete"_s)->click();
        });
        button(&screen, u"Delete This Set"_s)->click();
        QTRY_COMPARE(screen.sheet().sets().size(), 1);
        QCOMPARE(title, u"Delete the set \"Bench\"?"_s);
        QCOMPARE(message, u"Its readings go too. This cannot be undone."_s);
        QCOMPARE(heading, u"Delete a Diode Set"_s);
        QCOMPARE(bench.model->files().diodeSets(u"iici"_s).size(), 1);
        QCOMPARE(named<QComboBox>(&screen, u"Set"_s)->currentText(), u"Good (known good)"_s);
    }

    // A write that fails keeps the set on the screen and says why; no other screen is told.
    void failedWriteKeepsTheSet()
    {
        ScreenBench bench;
        QVERIFY(QDir().mkpath(bench.home.path() + u"/Ordune/diode-iici.json"_s)); // a folder in the way
        DiodeView screen(*bench.model);
        screen.show();
        QSignalSpy told(&bench.model->files(), &BoardFiles::diodeSetsChanged);
        makeSet(&screen, u"Bench"_s, false);
        QCOMPARE(screen.sheet().sets().size(), 1);
        QVERIFY(bench.model->notice() && bench.model->notice()->startsWith(u"Not saved: diode-iici.json"_s));
        QCOMPARE(told.size(), 0);
    }
};

QTEST_MAIN(tst_diodescreen)
#include "tst_diodescreen.moc"
