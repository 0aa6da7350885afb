#include "OrduneKit/boardlog/BoardLogPage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace OrduneKit;
using namespace Qt::StringLiterals;

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A log of a board with `count` entries, written to the path.
BoardLog writeLog(const QString &path, const QString &key, int count)
{
    BoardLog log(u"serial"_s, key, u"820-2595-A"_s, u"iici"_s);
    for (int i = 1; i <= count; ++i) {
        if (!log.add(u"2024-05-0%1"_s.arg(i % 10), u"repair"_s, u"Step %1."_s.arg(i), {u"chip-u12"_s}))
            qFatal("the fixture's entry was refused");
    }
    if (!log.save(path))
        qFatal("the fixture could not be written");
    return log;
}

BoardLogPage::Edit addNote(const QString &text, const QStringList &parts = {})
{
    return [=](BoardLog &log) { return log.add(u"2024-06-01"_s, u"note"_s, text, parts); };
}

} // namespace

class TestBoardLogPage : public QObject
{
    Q_OBJECT

private slots:
    void words();
    void entryLines_data();
    void entryLines();
    void partIds_data();
    void partIds();
    void openLog();
    void change();
    void startByKey();
    void startByTag();
    void startWhoseSaveFails();
    void importLog();
    void importRefused_data();
    void importRefused();
    void labels();
};

void TestBoardLogPage::words()
{
    BoardLog log(u"serial"_s, u"C02X1Y"_s, {}, {});
    QCOMPARE(BoardLogPage::title(log), u"Serial label C02X1Y"_s);
    QCOMPARE(BoardLogPage::headline(log), u"Serial label C02X1Y · Hand 1"_s);
    QCOMPARE(BoardLogPage::checkLine(log), u"Every entry is whole and in order."_s);

    log = BoardLog(u"tag"_s, u"VX-ABCDEFGH"_s, u"820-2595-A"_s, u"iici"_s);
    QVERIFY(log.add(u"2024-05-01"_s, u"received"_s, {}, {}, 3));
    QCOMPARE(BoardLogPage::title(log), u"Ordune tag VX-ABCDEFGH · 820-2595-A"_s);
    QCOMPARE(BoardLogPage::headline(log), u"Ordune tag VX-ABCDEFGH · 820-2595-A · iici · Hand 3"_s);

    log.entries[0].text = u"changed"_s;
    QCOMPARE(BoardLogPage::checkLine(log), *log.problem());

    // A kind the program does not know has no words; the picker shows the key alone.
    QCOMPARE(BoardLogPage::title(BoardLog(u"sticker"_s, u"ABC"_s, {}, {})), u" ABC"_s);
}

void TestBoardLogPage::entryLines_data()
{
    QTest::addColumn<BoardLog::Entry>("entry");
    QTest::addColumn<QStringList>("lines");

    BoardLog::Entry e;
    e.date = u"2024-05-01"_s;
    e.kind = u"fault"_s;
    e.hand = 2;
    e.parts = {u"chip-u12"_s, u"chip-cuda"_s};
    e.text = u"Leaked cap\nunder U12."_s;
    QTest::newRow("parts and a note")
        << e << QStringList{u"2024-05-01 · Fault found · Hand 2"_s, u"Parts: chip-u12, chip-cuda"_s, e.text};
    e.kind = u"rework"_s;
    e.parts.clear();
    e.text.clear();
    QTest::newRow("unknown kind, nothing else") << e << QStringList{u"2024-05-01 · rework · Hand 2"_s, {}, {}};
}

void TestBoardLogPage::entryLines()
{
    QFETCH(BoardLog::Entry, entry);
    QFETCH(QStringList, lines);

    const BoardLogPage::EntryLines shown = BoardLogPage::entryLines(entry);
    QCOMPARE((QStringList{shown.heading, shown.parts, shown.note}), lines);
}

void TestBoardLogPage::partIds_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("ids");

    QTest::newRow("stray spaces, an empty piece, a trailing comma")
        << u" chip-u12 , ,\tchip-cuda ,"_s << QStringList{u"chip-u12"_s, u"chip-cuda"_s};
    QTest::newRow("case and order kept") << u"U12,rom"_s << QStringList{u"U12"_s, u"rom"_s};
    QTest::newRow("nothing") << u" , "_s << QStringList();
    QTest::newRow("a line break is not trimmed") << u"rom\n"_s << QStringList{u"rom\n"_s};
}

void TestBoardLogPage::partIds()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, ids);
    QCOMPARE(BoardLogPage::partIds(typed), ids);
}

void TestBoardLogPage::openLog()
{
    const BoardLog a(u"serial"_s, u"AAA"_s, {}, {});
    const BoardLog b(u"serial"_s, u"BBB"_s, {}, {});
    const QList<std::pair<QString, BoardLog>> logs{{u"/l/a.json"_s, a}, {u"/l/b.json"_s, b}};

    QVERIFY(!BoardLogPage::listing({}, std::nullopt).openLog());
    QVERIFY(!BoardLogPage::listing({}, std::nullopt).openPath);

    const BoardLogPage::Listing first = BoardLogPage::listing(logs, std::nullopt);
    QCOMPARE(first.openPath, u"/l/a.json"_s);
    QCOMPARE(*first.openLog(), a);

    QCOMPARE(*BoardLogPage::listing(logs, u"/l/b.json"_s).openLog(), b);

    // A file that did not load opens no log, and stays the open file.
    const BoardLogPage::Listing broken = BoardLogPage::listing(logs, u"/l/c.json"_s);
    QVERIFY(!broken.openLog());
    QCOMPARE(broken.openPath, u"/l/c.json"_s);
}

void TestBoardLogPage::change()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"serial-C02.json"_s);
    const QString noLog = u"Choose a board's log first, or start one."_s;

    QCOMPARE(BoardLogPage::change(std::nullopt, addNote(u"x"_s)).error(), noLog);
    QCOMPARE(BoardLogPage::change(path, addNote(u"x"_s)).error(), noLog);
    QFile junk(path);
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("not a log");
    junk.close();
    QCOMPARE(BoardLogPage::change(path, addNote(u"x"_s)).error(), noLog);
    QCOMPARE(bytesOf(path), QByteArray("not a log"));

    writeLog(path, u"C02"_s, 2);
    const QByteArray before = bytesOf(path);
    QCOMPARE(BoardLogPage::change(path, addNote(u"x"_s, {u"U12"_s})).error(), u"A part id is not one from the board file."_s);
    QCOMPARE(bytesOf(path), before);

    QVERIFY(BoardLogPage::change(path, addNote(u"Reseated the ROM."_s, {u"rom"_s})));
    const Result<BoardLog> after = BoardLog::load(path);
    QVERIFY(after);
    QCOMPARE(after->entries.size(), 3);
    QCOMPARE(after->entries.last().text, u"Reseated the ROM."_s);
    QCOMPARE(after->entries.last().parts, QStringList{u"rom"_s});

    QVERIFY(BoardLogPage::change(path, [](BoardLog &log) { return log.newOwner(u"2024-07-01"_s, {}); }));
    const BoardLog::Entry received = BoardLog::load(path)->entries.last();
    QCOMPARE(received.kind, u"received"_s);
    QCOMPARE(received.text, u"New owner."_s);
    QCOMPARE(received.hand, 2);
}

void TestBoardLogPage::startByKey()
{
    QTemporaryDir dir;
    const QString logs = dir.filePath(u"logs"_s);

    const Result<BoardLogPage::Started> started = BoardLogPage::start(logs, u"serial"_s, u"  c02 x1y "_s, u"iici"_s);
    QVERIFY(started);
    QCOMPARE(started->path, QDir(logs).filePath(u"serial-C02X1Y.json"_s));
    QVERIFY(!started->notice);
    const Result<BoardLog> made = BoardLog::load(started->path);
    QVERIFY(made);
    QCOMPARE(*made, BoardLog(u"serial"_s, u"C02X1Y"_s, {}, u"iici"_s));

    // A log already kept is opened as it is, whatever board is current now.
    QVERIFY(BoardLogPage::change(started->path, addNote(u"Kept."_s)));
    const QByteArray kept = bytesOf(started->path);
    const Result<BoardLogPage::Started> again = BoardLogPage::start(logs, u"serial"_s, u"C02X1Y"_s, u"se30"_s);
    QVERIFY(again);
    QCOMPARE(again->path, started->path);
    QCOMPARE(bytesOf(started->path), kept);

    for (const QString &typed : {u"c0"_s, u"C02/X1Y"_s, u"../../etc"_s, QString(65, u'A'), QString()}) {
        const Result<BoardLogPage::Started> refused = BoardLogPage::start(logs, u"barcode"_s, typed, u"iici"_s);
        QVERIFY2(!refused, qPrintable(typed));
        QCOMPARE(refused.error(), u"Type the board's serial label or barcode as printed."_s);
    }
    QCOMPARE(QDir(logs).entryList(QDir::Files), QStringList{u"serial-C02X1Y.json"_s});
}

void TestBoardLogPage::startByTag()
{
    QTemporaryDir dir;
    const QString logs = dir.filePath(u"logs"_s);

    QStringList paths;
    for (int i = 0; i < 2; ++i) {
        // The typed text plays no part in a tag.
        const Result<BoardLogPage::Started> started = BoardLogPage::start(logs, u"tag"_s, u"ignored"_s, u"iici"_s);
        QVERIFY(started);
        const Result<BoardLog> made = BoardLog::load(started->path);
        QVERIFY(made);
        QCOMPARE(made->keyKind, u"tag"_s);
        QVERIFY(made->key.startsWith(u"VX-"_s));
        QCOMPARE(started->notice, u"Print the tag number "_s + made->key
                                      + u" and put it on the board where it covers nothing, with the owner's yes."_s);
        paths << started->path;
    }
    QVERIFY(paths[0] != paths[1]);
}

void TestBoardLogPage::startWhoseSaveFails()
{
    // The logs folder cannot be made: a file stands in its place.
    QTemporaryDir dir;
    const QString logs = dir.filePath(u"logs"_s);
    QFile blocker(logs);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    for (const QString &kind : {u"serial"_s, u"tag"_s}) {
        const Result<BoardLogPage::Started> started = BoardLogPage::start(logs, kind, u"C02X1Y"_s, u"iici"_s);
        QVERIFY(!started);
        QVERIFY2(!started.error().contains(u"Print the tag"_s), qPrintable(started.error()));
        QVERIFY(!started.error().isEmpty());
    }
}

void TestBoardLogPage::importLog()
{
    QTemporaryDir dir;
    const QString logs = dir.filePath(u"logs"_s);
    const QString local = QDir(logs).filePath(u"serial-C02X1Y.json"_s);
    const QString incoming = dir.filePath(u"from the seller.json"_s);

    // A board without a log here: the file becomes its log.
    writeLog(incoming, u"C02X1Y"_s, 3);
    Result<BoardLogPage::Imported> imported = BoardLogPage::importLog(logs, incoming);
    QVERIFY(imported);
    QCOMPARE(imported->path, local);
    QCOMPARE(imported->sentence, u"Imported: 3 entries."_s);
    QCOMPARE(bytesOf(local), bytesOf(incoming));

    // The same board with two more entries.
    writeLog(incoming, u"C02X1Y"_s, 5);
    imported = BoardLogPage::importLog(logs, incoming);
    QVERIFY(imported);
    QCOMPARE(imported->sentence, u"Imported: 2 new entries."_s);
    QCOMPARE(BoardLog::load(local)->entries.size(), 5);

    imported = BoardLogPage::importLog(logs, incoming);
    QVERIFY(imported);
    QCOMPARE(imported->sentence, u"Imported: 0 new entries."_s);

    // An older copy leaves the longer log here as it is.
    writeLog(incoming, u"C02X1Y"_s, 4);
    const QByteArray kept = bytesOf(local);
    imported = BoardLogPage::importLog(logs, incoming);
    QVERIFY(imported);
    QCOMPARE(imported->sentence, u"This machine already has every entry in that file."_s);
    QCOMPARE(bytesOf(local), kept);
}

void TestBoardLogPage::importRefused_data()
{
    QTest::addColumn<QByteArray>("incoming");
    QTest::addColumn<QByteArray>("local"); // empty: no log here
    QTest::addColumn<QString>("reason");

    QTemporaryDir dir;
    const QString path = dir.filePath(u"x.json"_s);
    writeLog(path, u"C02X1Y"_s, 3);
    const QByteArray three = bytesOf(path);
    writeLog(path, u"C02X1Y"_s, 2);
    const QByteArray two = bytesOf(path);
    BoardLog other = writeLog(path, u"C02X1Y"_s, 2);
    QVERIFY(other.add(u"2024-09-09"_s, u"note"_s, u"Another way."_s, {}));
    QVERIFY(other.save(path));
    const QByteArray forked = bytesOf(path);
    QByteArray changed = three;
    changed.replace("Step 2.", "Step 9.");

    QTest::newRow("not a log") << QByteArray("{\"hello\": 1}") << QByteArray()
                               << u"This is not an Ordune board log."_s;
    QTest::newRow("a changed copy") << changed << QByteArray() << u"Entry 2 was changed after it was written."_s;
    QTest::newRow("logs that part ways") << forked << three
                                         << u"The two logs part ways at entry 3. Neither was changed."_s;
    QTest::newRow("the log here does not load") << two << QByteArray("{") << u"This is not an Ordune board log."_s;
}

void TestBoardLogPage::importRefused()
{
    QFETCH(QByteArray, incoming);
    QFETCH(QByteArray, local);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    const QString logs = dir.filePath(u"logs"_s);
    const QString localPath = QDir(logs).filePath(u"serial-C02X1Y.json"_s);
    const QString file = dir.filePath(u"incoming.json"_s);
    QFile in(file);
    QVERIFY(in.open(QIODevice::WriteOnly));
    in.write(incoming);
    in.close();
    if (!local.isEmpty()) {
        QVERIFY(QDir().mkpath(logs));
        QFile here(localPath);
        QVERIFY(here.open(QIODevice::WriteOnly));
        here.write(local);
    }

    const Result<BoardLogPage::Imported> imported = BoardLogPage::importLog(logs, file);
    QVERIFY(!imported);
    QCOMPARE(imported.error(), u"Not imported. "_s + reason);
    QCOMPARE(bytesOf(localPath), local);
}

void TestBoardLogPage::labels()
{
    const BoardLog log(u"serial"_s, u"C02X1Y"_s, {}, {});
    QCOMPARE(BoardLogPage::exportName(log), u"Ordune log serial-C02X1Y.json"_s);
    QCOMPARE(BoardLogPage::tagName(log), u"Ordune tag C02X1Y.svg"_s);
    QCOMPARE(BoardLogPage::cardName(log), u"Ordune card C02X1Y.svg"_s);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"tag.svg"_s);
    QVERIFY(BoardLogPage::saveSVG(path, u"<svg>·</svg>\n"_s));
    QCOMPARE(bytesOf(path), u"<svg>·</svg>\n"_s.toUtf8());
    QVERIFY(!BoardLogPage::saveSVG(dir.filePath(u"tag.svg/inside.svg"_s), u"x"_s));
}

QTEST_GUILESS_MAIN(TestBoardLogPage)
#include "tst_boardlogpage.moc"
