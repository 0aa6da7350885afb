#include "boardlog/BoardLogView.h"
#include "model/CaptureStore.h"

#include "Ordune/Accessible.h"
#include "Ordune/ScreenBench.h"
#include "model/Background.h"
#include "support/HeldPool.h"

#include "OrduneKit/boardlog/Cards.h"
#include "OrduneKit/core/Files.h"
#include "OrduneKit/shell/CaptureFolders.h"

#include <QAccessible>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>

using namespace OrduneKit;
using namespace Qt::StringLiterals;

namespace {

// What each panel showed: its message, and a save panel's proposed name after it (alone when the
// panel shows no message).
QStringList shown(const FakePanels &panels)
{
    QStringList lines;
    for (const FakePanels::Asked &a : panels.asked) {
        if (a.kind != FakePanels::Kind::save)
            lines << a.message;
        else
            lines << (a.message.isEmpty() ? a.proposed : a.message + u" | "_s + a.proposed);
    }
    return lines;
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A log of `count` repair entries for the board with the serial key, in the logs folder, written
// past the store as another program would; a test then raises the store's logChanged itself.
QString keptLog(const QString &key, int count)
{
    BoardLog log(u"serial"_s, key, {}, u"iici"_s);
    for (int i = 1; i <= count; ++i) {
        if (!log.add(u"2024-05-01"_s, u"repair"_s, u"Step %1."_s.arg(i), {}))
            qFatal("the fixture's entry was refused");
    }
    const QString path = QDir(CaptureFolders::logs()).filePath(log.fileName());
    if (!log.save(path))
        qFatal("the fixture could not be written");
    return path;
}

// The screen with its own application folder and panels; the shared store starts with no log.
struct LogBench
{
    ScreenBench bench;
    FakePanels &panels = bench.panels;
    std::unique_ptr<BoardLogView> view;

    LogBench()
    {
        view = std::make_unique<BoardLogView>(*bench.model, bench.model->captures(), panels);
        view->show();
    }

    template<typename T>
    T *control(const QString &name) const
    {
        for (T *child : view->findChildren<T *>()) {
            if (child->accessibleName() == name)
                return child;
        }
        qFatal("no control named %s", qPrintable(name));
    }
    QPushButton *button(const QString &name) const { return control<QPushButton>(name); }
    CaptureStore &store() const { return bench.model->captures(); }
    QLineEdit *field(const QString &placeholderStart) const
    {
        for (QLineEdit *edit : view->findChildren<QLineEdit *>()) {
            if (edit->placeholderText().startsWith(placeholderStart))
                return edit;
        }
        qFatal("no field %s", qPrintable(placeholderStart));
    }
    QComboBox *picker() const { return control<QComboBox>(u"Board log"_s); }
    // The lines of the open log's entries as shown.
    QStringList entries() const
    {
        const auto *text = view->findChild<QTextEdit *>(u"entries"_s);
        return text ? text->toPlainText().split(u'\n', Qt::SkipEmptyParts) : QStringList();
    }

    // Lets the screen draw what changed.
    void settle() const { QCoreApplication::processEvents(); }

    QString notice() const { return bench.model->notice().value_or(QString()); }
    // A log of board C02X1Y as a seller sends it, outside the logs folder, with one entry.
    QString sellersLog() const
    {
        const QString path = bench.home.filePath(u"from the seller.json"_s);
        BoardLog incoming(u"serial"_s, u"C02X1Y"_s, {}, u"iici"_s);
        if (!incoming.add(u"2024-05-01"_s, u"received"_s, {}, {}) || !incoming.save(path))
            qFatal("the seller's log could not be written");
        return path;
    }
    void click(const QString &name)
    {
        bench.model->setNotice(std::nullopt);
        button(name)->click();
        settle();
    }
};

} // namespace

class TestBoardLogView : public QObject
{
    Q_OBJECT

private slots:
    void withoutLogs();
    void startAndAddEntries();
    void screenReaderAddsAnEntry();
    void firstLogShownUntilOneIsChosen();
    void startByTagNumber();
    void startWhoseSaveFails();
    void importLog();
    void importOutlivesTheScreen();
    void exportAndLabels();
};

void TestBoardLogView::withoutLogs()
{
    LogBench b;
    QCOMPARE(b.picker()->count(), 0);
    for (const QString &name : {u"Export…"_s, u"Save the Tag…"_s, u"Save the Card…"_s})
        QVERIFY2(!b.button(name)->isEnabled(), qPrintable(name));
    QVERIFY(b.button(u"Import…"_s)->isEnabled());
    QVERIFY(shownTexts(b.view.get())
                .contains(u"No board logs on this machine yet. Finish a capture, import a log, or start one."_s));

    b.click(u"Add Entry"_s);
    QCOMPARE(b.notice(), u"Choose a board's log first, or start one."_s);
    b.click(u"New Owner"_s);
    QCOMPARE(b.notice(), u"Choose a board's log first, or start one."_s);

    // Every control is named as it reads.
    for (const QPushButton *button : b.view->findChildren<QPushButton *>())
        QCOMPARE(button->accessibleName(), button->text());
    for (const QLineEdit *edit : b.view->findChildren<QLineEdit *>())
        QCOMPARE(edit->accessibleName(), edit->placeholderText());
    QCOMPARE(QAccessible::queryAccessibleInterface(b.field(u"As printed"_s))->text(QAccessible::Name),
             u"As printed on the board. An Ordune tag gets a new number."_s);
    // Told apart from the sidebar's board picker, also a combo box, by a screen reader.
    QStringList pickers;
    for (const QComboBox *box : b.view->findChildren<QComboBox *>())
        pickers << box->accessibleName();
    pickers.sort();
    QCOMPARE(pickers, (QStringList{u"Board log"_s, u"Key"_s, u"Kind"_s}));
}

// Through the accessibility tree and the keys: the part field offers the board's ids by their names,
// and Return in the note adds the entry.
void TestBoardLogView::screenReaderAddsAnEntry()
{
    LogBench b;
    QWidget *screen = b.view.get();
    QVERIFY(QTest::qWaitForWindowActive(screen));
    const QString started = u"As printed on the board. An Ordune tag gets a new number."_s;
    QVERIFY(Accessible::replaceText(Accessible::find(screen, QAccessible::EditableText, started), u"C02X1Y"_s));
    QVERIFY(Accessible::press(Accessible::find(screen, QAccessible::Button, u"Start"_s)));
    QTRY_VERIFY(b.store().logURL());

    QAccessibleInterface *parts = Accessible::find(
        screen, QAccessible::EditableText, u"Part ids from the Board screen, with commas: chip-u12, chip-cuda"_s);
    auto *field = qobject_cast<QLineEdit *>(parts->object());
    QVERIFY(field && field->completer());
    QTRY_VERIFY(field->completer()->model()->rowCount() > 0);
    QVERIFY(Accessible::focus(parts));
    QTest::keyClicks(QApplication::focusWidget(), u"via"_s);
    QAbstractItemView *offered = field->completer()->popup();
    QTRY_VERIFY(offered->isVisible());
    QStringList names;
    QAccessibleTableInterface *rows = QAccessible::queryAccessibleInterface(offered)->tableInterface();
    for (int r = 0; r < rows->rowCount(); ++r)
        names << Accessible::name(rows->cellAt(r, 0));
    QVERIFY2(names.contains(u"chip-via1 (VIA 1)"_s), qPrintable(names.join(u" | "_s)));
    QTest::keyClick(offered, Qt::Key_Down);
    QTest::keyClick(offered, Qt::Key_Return);
    QCOMPARE(parts->text(QAccessible::Value), u"chip-via1"_s);

    QAccessibleInterface *note =
        Accessible::find(screen, QAccessible::EditableText, u"What was found or done. No names."_s);
    QVERIFY(Accessible::focus(note));
    QVERIFY(Accessible::replaceText(note, u"Reflowed VIA 1."_s));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    const Result<BoardLog> log = BoardLog::load(*b.store().logURL());
    QVERIFY(log);
    QCOMPARE(log->entries.size(), 1);
    QCOMPARE(log->entries.first().parts, QStringList{u"chip-via1"_s});
    QCOMPARE(log->entries.first().text, u"Reflowed VIA 1."_s);
}

void TestBoardLogView::startAndAddEntries()
{
    LogBench b;
    CaptureStore &store = b.store();
    const QString path = QDir(CaptureFolders::logs()).filePath(u"serial-C02X1Y.json"_s);

    b.field(u"As printed"_s)->setText(u"  c02 x1y "_s);
    QSignalSpy written(&store, &CaptureStore::logChanged);
    b.click(u"Start"_s);
    QCOMPARE(b.notice(), QString());
    QCOMPARE(store.logURL(), path);
    QCOMPARE(written.count(), 1);
    QCOMPARE(b.field(u"As printed"_s)->text(), QString());
    QCOMPARE(b.picker()->currentText(), u"Serial label C02X1Y"_s);
    QVERIFY(b.button(u"Save the Card…"_s)->isEnabled());
    QVERIFY(shownTexts(b.view.get()).contains(u"Serial label C02X1Y · Macintosh IIci · Hand 1"_s));
    QVERIFY(shownTexts(b.view.get()).contains(u"Every entry is whole and in order."_s));

    // The kind and date stay for the next entry; the parts and note are emptied after a success.
    b.control<QComboBox>(u"Kind"_s)->setCurrentIndex(b.control<QComboBox>(u"Kind"_s)->findData(u"fault"_s));
    b.field(u"Date"_s)->setText(u" 2024-05-01\t"_s);
    b.field(u"Part ids"_s)->setText(u" chip-u12, ,chip-cuda ,"_s);
    b.field(u"What was found"_s)->setText(u"Leaked cap near the sound chip."_s);
    b.click(u"Add Entry"_s);
    QCOMPARE(b.notice(), QString());
    Result<BoardLog> log = BoardLog::load(path);
    QVERIFY(log);
    QCOMPARE(log->entries.size(), 1);
    QCOMPARE(log->entries[0].kind, u"fault"_s);
    QCOMPARE(log->entries[0].date, u"2024-05-01"_s);
    QCOMPARE(log->entries[0].parts, (QStringList{u"chip-u12"_s, u"chip-cuda"_s}));
    QCOMPARE(b.field(u"Part ids"_s)->text(), QString());
    QCOMPARE(b.field(u"What was found"_s)->text(), QString());
    QCOMPARE(b.field(u"Date"_s)->text(), u" 2024-05-01\t"_s);
    QCOMPARE(b.control<QComboBox>(u"Kind"_s)->currentData().toString(), u"fault"_s);
    QCOMPARE(b.entries(), (QStringList{u"2024-05-01 · Fault found · Hand 1"_s, u"Parts: chip-u12, chip-cuda"_s,
                                       u"Leaked cap near the sound chip."_s}));

    // A refused entry keeps what was typed and the file as it was.
    const QByteArray before = bytesOf(path);
    b.field(u"Part ids"_s)->setText(u"U12"_s);
    b.field(u"What was found"_s)->setText(u"Swapped it."_s);
    b.click(u"Add Entry"_s);
    QCOMPARE(b.notice(), u"A part id is not one from the board file."_s);
    QCOMPARE(b.field(u"Part ids"_s)->text(), u"U12"_s);
    QCOMPARE(b.field(u"What was found"_s)->text(), u"Swapped it."_s);
    QCOMPARE(bytesOf(path), before);

    b.field(u"What was found"_s)->clear();
    b.click(u"New Owner"_s);
    log = BoardLog::load(path);
    QCOMPARE(log->entries.last().kind, u"received"_s);
    QCOMPARE(log->entries.last().text, u"New owner."_s);
    QCOMPARE(log->entries.last().hand, 2);
    QVERIFY(shownTexts(b.view.get()).contains(u"Serial label C02X1Y · Macintosh IIci · Hand 2"_s));

    // Starting the same key again opens the log as it is.
    const QByteArray kept = bytesOf(path);
    b.field(u"As printed"_s)->setText(u"C02X1Y"_s);
    b.click(u"Start"_s);
    QCOMPARE(bytesOf(path), kept);
    QCOMPARE(store.logURL(), path);

    for (const QString &typed : {u"c0"_s, u"C02/X1Y"_s}) {
        b.field(u"As printed"_s)->setText(typed);
        b.click(u"Start"_s);
        QCOMPARE(b.notice(), u"Type the board's serial label or barcode as printed."_s);
        QCOMPARE(b.field(u"As printed"_s)->text(), typed);
    }
}

void TestBoardLogView::firstLogShownUntilOneIsChosen()
{
    LogBench b;
    const QString first = keptLog(u"AAA1"_s, 1);
    const QString second = keptLog(u"BBB2"_s, 2);
    emit b.store().logChanged();
    b.settle();
    QCOMPARE(b.picker()->count(), 2);
    QCOMPARE(b.picker()->currentText(), u"Serial label AAA1"_s);

    b.field(u"What was found"_s)->setText(u"Cleaned."_s);
    b.click(u"Add Entry"_s);
    QCOMPARE(BoardLog::load(first)->entries.size(), 2);
    QVERIFY(!b.store().logURL());

    QSignalSpy chosen(&b.store(), &CaptureStore::logURLChanged);
    b.picker()->activated(1);
    b.settle();
    QCOMPARE(b.store().logURL(), second);
    QCOMPARE(chosen.count(), 1);
    QVERIFY(shownTexts(b.view.get()).contains(u"Serial label BBB2 · Macintosh IIci · Hand 1"_s));

    // Out of sight the screen does not read the logs; back in view it shows what is there now.
    b.view->hide();
    keptLog(u"CCC3"_s, 1);
    emit b.store().logChanged();
    b.settle();
    b.view->show();
    QCOMPARE(b.picker()->count(), 3);

    // A log in use whose file no longer loads opens nothing.
    QFile::remove(second);
    emit b.store().logChanged();
    b.settle();
    QCOMPARE(b.picker()->currentIndex(), -1);
    QVERIFY(!b.button(u"Save the Tag…"_s)->isEnabled());
    b.click(u"Add Entry"_s);
    QCOMPARE(b.notice(), u"Choose a board's log first, or start one."_s);
}

void TestBoardLogView::startByTagNumber()
{
    LogBench b;
    b.control<QComboBox>(u"Key"_s)->setCurrentIndex(2);
    QCOMPARE(b.control<QComboBox>(u"Key"_s)->currentText(), u"Ordune tag"_s);

    b.click(u"Start"_s);
    const QString firstPath = b.store().logURL().value_or(QString());
    const Result<BoardLog> log = BoardLog::load(firstPath);
    QVERIFY(log);
    QCOMPARE(b.notice(), u"Print the tag number "_s + log->key
                             + u" and put it on the board where it covers nothing, with the owner's yes."_s);
    b.click(u"Start"_s);
    QVERIFY(b.store().logURL() != firstPath);
    QCOMPARE(b.picker()->count(), 2);
}

void TestBoardLogView::startWhoseSaveFails()
{
    LogBench b;
    // The logs folder cannot be made: a file stands in its place.
    QVERIFY(QDir().mkpath(Files::appFolder()));
    QFile blocker(CaptureFolders::logs());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    for (const int kind : {0, 2}) {
        b.control<QComboBox>(u"Key"_s)->setCurrentIndex(kind);
        b.field(u"As printed"_s)->setText(u"C02X1Y"_s);
        QSignalSpy written(&b.store(), &CaptureStore::logChanged);
        b.click(u"Start"_s);
        QVERIFY(!b.notice().isEmpty());
        QVERIFY2(!b.notice().startsWith(u"Print the tag number"_s), qPrintable(b.notice()));
        QCOMPARE(b.field(u"As printed"_s)->text(), u"C02X1Y"_s);
        QVERIFY(!b.store().logURL());
        QCOMPARE(written.count(), 0);
    }
}

void TestBoardLogView::importLog()
{
    LogBench b;
    const QString elsewhere = b.sellersLog();

    // Cancelled: nothing happens.
    b.click(u"Import…"_s);
    QCOMPARE(shown(b.panels), QStringList{u"Import a board's log"_s});
    QCOMPARE(b.notice(), QString());

    // The log is read on the thread pool: the window goes on meanwhile, with Import offered again
    // only once the log is in.
    b.panels.paths = {elsewhere};
    b.click(u"Import…"_s);
    QVERIFY(!b.button(u"Import…"_s)->isEnabled());
    QCOMPARE(b.notice(), QString());
    QTRY_COMPARE(b.notice(), u"Imported: 1 entry."_s);
    QVERIFY(b.button(u"Import…"_s)->isEnabled());
    const QString local = QDir(CaptureFolders::logs()).filePath(u"serial-C02X1Y.json"_s);
    QCOMPARE(b.store().logURL(), local);
    QCOMPARE(b.picker()->currentText(), u"Serial label C02X1Y"_s);

    // A file that is not a log changes nothing and leaves the log in use as it was.
    const QString junk = b.bench.home.filePath(u"notes.json"_s);
    QFile file(junk);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[1, 2]");
    file.close();
    b.store().setLogURL(std::nullopt);
    b.panels.paths = {junk};
    b.click(u"Import…"_s);
    QTRY_COMPARE(b.notice(), u"Not imported. This is not an Ordune board log."_s);
    QVERIFY(!b.store().logURL());
    QCOMPARE(QDir(CaptureFolders::logs()).entryList(QDir::Files), QStringList{u"serial-C02X1Y.json"_s});

    // A file far larger than any log is refused at once from its size, unread.
    const QString huge = b.bench.home.filePath(u"huge.json"_s);
    QFile big(huge);
    QVERIFY(big.open(QIODevice::WriteOnly));
    QVERIFY(big.resize(qint64(2) * 1024 * 1024 * 1024)); // sparse
    big.close();
    b.panels.paths = {huge};
    b.click(u"Import…"_s);
    QTRY_COMPARE(
        b.notice(),
        u"Not imported. The file is larger than 256 MB, more than any board's log holds, so it was not read."_s);
    QVERIFY(!b.store().logURL());
}

// A screen that goes while its import is under way leaves the import to the store: the log is
// merged all the same, and nothing is said of it.
void TestBoardLogView::importOutlivesTheScreen()
{
    LogBench b;
    const QString elsewhere = b.sellersLog();
    {
        HeldPool pool(Background::pool());
        b.panels.paths = {elsewhere};
        b.click(u"Import…"_s);
        b.view.reset();
    }
    const QString local = QDir(CaptureFolders::logs()).filePath(u"serial-C02X1Y.json"_s);
    QTRY_COMPARE(b.store().logURL(), std::optional<QString>(local));
    QCOMPARE(BoardLog::load(local)->entries.size(), 1);
    QCOMPARE(b.notice(), QString());
}

void TestBoardLogView::exportAndLabels()
{
    LogBench b;
    const QString path = keptLog(u"C02X1Y"_s, 2);
    emit b.store().logChanged();
    b.settle();
    const BoardLog log = *BoardLog::load(path);
    QTemporaryDir out;

    struct Case
    {
        QString button;
        QString asked;
        QString file;
        QByteArray bytes;
        QString saved;
    };
    const QString printIt = u"Saved. Print it at full size (100 per cent) from any browser or picture viewer."_s;
    const QList<Case> cases{
        {u"Export…"_s, u"Export the board's log | Ordune log serial-C02X1Y.json"_s, out.filePath(u"log.json"_s),
         bytesOf(path), u"Exported. Send the file with the board; the next owner imports it in Ordune."_s},
        {u"Save the Tag…"_s, u"Ordune tag C02X1Y.svg"_s, out.filePath(u"tag.svg"_s), Cards::tagSVG(log).toUtf8(),
         printIt},
        {u"Save the Card…"_s, u"Ordune card C02X1Y.svg"_s, out.filePath(u"card.svg"_s), Cards::cardSVG(log).toUtf8(),
         printIt},
    };
    for (const Case &c : cases) {
        b.panels.asked.clear();
        b.panels.paths.clear();
        b.click(c.button);
        QCOMPARE(shown(b.panels), QStringList{c.asked});
        QCOMPARE(b.notice(), QString());

        b.panels.paths = {c.file};
        b.click(c.button);
        QCOMPARE(b.notice(), c.saved);
        QCOMPARE(bytesOf(c.file), c.bytes);

        // A place that cannot be written says why and claims nothing.
        b.panels.paths = {out.filePath(u"log.json/inside"_s)};
        b.click(c.button);
        QVERIFY2(b.notice() != c.saved && b.notice().contains(u"log.json"_s), qPrintable(b.notice()));
    }
}

QTEST_MAIN(TestBoardLogView)
#include "tst_boardlogview.moc"
