#include "OrduneKit/library/Boards.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace OrduneKit;
using namespace Qt::StringLiterals;

namespace {

QByteArray boardJson(const QString &model, const QString &name = QString())
{
    return uR"({"model": "%1", "names": ["%2"], "cpu": "68030", "fpu": "", "clock_mhz": 16,
        "chips": {"chip-via1": {"role": "VIA"}}, "known_faults": [{"id": "caps", "sign": "Leaking caps", "tests": []},
        {"id": "caps", "sign": "second", "tests": ["A1"]}], "fault_tree": [], "connections": {}})"_s.arg(model, name)
        .toUtf8();
}

void write(const QString &folder, const QString &name, const QByteArray &bytes)
{
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QStringList models(const Library &library)
{
    QStringList list;
    for (const BoardProfile &b : library.boards)
        list.append(b.model + (b.isLocal ? u" (local)"_s : QString()));
    return list;
}

QStringList names(const Library &library)
{
    QStringList list;
    for (const BoardProfile &b : library.boards)
        list.append(b.name());
    return list;
}

} // namespace

class TestLibrary : public QObject
{
    Q_OBJECT

private slots:
    void onlyTheTestTable()
    {
        QTemporaryDir dir;
        write(dir.path(), u"TESTS.md"_s,
              "| Test | What | Needs | Finds |\n|---|---|---|---|\n| A1 | RAM | SIMM | bad lanes |\n");
        const Result<Library> library = Library::load(dir.path());
        QVERIFY(library);
        QVERIFY(library->boards.isEmpty());
        QVERIFY(library->suspects.isEmpty());
        QVERIFY(library->sources.sources.isEmpty());
        QCOMPARE(library->testOrder, QStringList{u"A1"_s});
        QCOMPARE(library->tests.value(u"A1"_s), (TestInfo{u"A1"_s, u"RAM"_s, u"SIMM"_s, u"bad lanes"_s}));
    }

    // The library folder is strict: the first failing entry by file name stops the load and is named.
    void strictLibraryFolder_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content"); // empty: a folder of that name, which cannot be read
        QTest::addColumn<QString>("error");

        QTest::newRow("board without model")
            << u"b.json"_s << QByteArray(R"({"names": []})") << u"b.json: model: missing"_s;
        QTest::newRow("unreadable beeps file") << u"beeps.json"_s << QByteArray() << u"beeps.json: could not be read"_s;
        QTest::newRow("broken JSON") << u"b.json"_s << QByteArray("{") << u"b.json: not JSON"_s;
        QTest::newRow("suspect that is no string") << u"suspects.json"_s << QByteArray(R"({"suspects": {"rom": 1}})")
                                                   << u"suspects.json: suspects.rom: expected a string"_s;
        QTest::newRow("suspects without key")
            << u"suspects.json"_s << QByteArray(R"({"rom": "The ROM"})") << u"suspects.json: suspects: missing"_s;
        QTest::newRow("source without level")
            << u"sources.json"_s << QByteArray(R"({"sources": {"apple": {"title": "Apple"}}})")
            << u"sources.json: sources.apple.level: missing"_s;
        QTest::newRow("model with a slash")
            << u"b.json"_s << boardJson(u"../evil"_s) << u"b.json: model: \"../evil\" is not a plain file name"_s;
        QTest::newRow("model dot dot") << u"b.json"_s << boardJson(u".."_s) << u"b.json: model:"_s;
    }
    void strictLibraryFolder()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, error);
        QTemporaryDir dir;
        write(dir.path(), u"a.json"_s, boardJson(u"good"_s));
        write(dir.path(), u"z.json"_s, "not JSON at all");
        if (content.isEmpty())
            QVERIFY(QDir(dir.path()).mkdir(file));
        else
            write(dir.path(), file, content);
        const Result<Library> library = Library::load(dir.path());
        QVERIFY(!library);
        QVERIFY2(library.error().startsWith(error), qPrintable(library.error()));
    }

    void missingFolderFails()
    {
        QTemporaryDir dir;
        const Result<Library> library = Library::load(dir.filePath(u"Data"_s));
        QVERIFY(!library);
        QVERIFY(library.error().contains(u"could not be listed"_s));
    }

    void onlyJsonEntriesAreRead()
    {
        QTemporaryDir dir;
        write(dir.path(), u"iici.json"_s, boardJson(u"iici"_s));
        write(dir.path(), u".hidden.json"_s, "broken");
        write(dir.path(), u"CAPS.JSON"_s, "broken");
        write(dir.path(), u"notes.txt"_s, "broken");
        write(dir.path(), u"work.json"_s, "not read as a board");
        write(dir.path(), u"postcodes.json"_s, "[]");
        write(dir.path(), u"suspects.json"_s, R"({"suspects": {"rom": "The ROM chips"}, "other": 1})");
        write(
            dir.path(), u"sources.json"_s,
            R"({"sources": {"apple": {"title": "Apple papers", "level": 4, "licence": null, "url": "example.org/iici"}}})");
        const Result<Library> library = Library::load(dir.path());
        QVERIFY2(library, library ? "" : qPrintable(library.error()));
        QCOMPARE(models(library.value()), QStringList{u"iici"_s});
        QCOMPARE(library->suspects.value(u"rom"_s), u"The ROM chips"_s);
        QCOMPARE(library->sources.sources.value(u"apple"_s),
                 (SourceList::Source{u"Apple papers"_s, 4, std::nullopt, u"example.org/iici"_s}));
        QVERIFY(library->tests.isEmpty());
    }

    void boardOrderAndDuplicates()
    {
        QTemporaryDir dir;
        const QString data = dir.filePath(u"Data"_s);
        const QString local = dir.filePath(u"boards"_s);
        write(data, u"b.json"_s, boardJson(u"se30"_s, u"from b"_s));
        write(data, u"a.json"_s, boardJson(u"se30"_s, u"from a"_s));
        write(data, u"9.json"_s, boardJson(u"zz"_s));
        write(data, u"10.json"_s, boardJson(u"yy"_s));
        write(local, u"a.json"_s, boardJson(u"aa"_s)); // a new board of the user's
        write(local, u"B.json"_s, boardJson(u"mine"_s, u"from B"_s));
        write(local, u"c.json"_s, boardJson(u"mine"_s, u"from c"_s)); // same model: B sorts first
        write(local, u"d.json"_s, boardJson(u"se30"_s, u"from d"_s)); // the library's board wins
        write(local, u"e.json"_s, "broken");
        write(local, u"f.json"_s, boardJson(u"../up"_s));
        write(local, u"suspects.json"_s, R"({"suspects": {}})");
        const Result<Library> library = Library::load(data, local);
        QVERIFY2(library, library ? "" : qPrintable(library.error()));
        QCOMPARE(models(library.value()),
                 (QStringList{u"yy"_s, u"zz"_s, u"se30"_s, u"se30"_s, u"mine (local)"_s, u"aa (local)"_s}));
        QCOMPARE(names(library.value()).mid(2, 3), (QStringList{u"from a"_s, u"from b"_s, u"from B"_s}));
        QCOMPARE(library->board(u"se30"_s)->name(), u"from a"_s);
        QVERIFY(!library->board(u"se30"_s)->isLocal);
        QVERIFY(!library->board(u"SE30"_s));
    }

    // Disposing of a library frees its boards; what a copy of the library or of a board shares
    // with it stays whole.
    void dispose()
    {
        QTemporaryDir dir;
        for (int i = 0; i < 40; ++i)
            write(dir.path(), u"b%1.json"_s.arg(i), boardJson(u"board%1"_s.arg(i), u"Board %1"_s.arg(i)));
        Result<Library> library = Library::load(dir.path());
        QVERIFY(library);
        const BoardProfile board = library->boards.at(7);
        const Library copy = library.value();
        Library::dispose(std::move(library.value()));
        QCOMPARE(copy.boards.size(), 40);
        QCOMPARE(copy.boards.at(39).name(), u"Board 9"_s);
        Library::dispose(Library(copy));
        QCOMPARE(board.name(), u"Board 15"_s);
        QCOMPARE(board.chips.value(u"chip-via1"_s).role, u"VIA"_s);
    }

    // Boards decoded side by side keep every text as written, the short ones repeated from board to
    // board and the ones of their own alike, past the first few hundred texts of each thread.
    void manyBoardsKeepTheirTexts()
    {
        QTemporaryDir dir;
        const int count = 300;
        for (int i = 0; i < count; ++i) {
            const QByteArray json = uR"({"model": "b%1", "names": ["Board %1", "B-%2"], "cpu": "68030", "fpu": "",
                "clock_mhz": 16, "chips": {"chip-%3": {"role": "Role %1", "ref": "U%3", "sources": ["s%3", "t%2"]},
                "chip-x": {"role": "VIA", "sources": ["s%3", "t%2"]}}, "known_faults": [{"id": "f%1",
                "sign": "A longer sign that is not one of the short texts, number %1", "tests": ["A%3", "B1"]}],
                "fault_tree": [], "connections": {}})"_s.arg(i)
                                        .arg(i % 17)
                                        .arg(i % 5)
                                        .toUtf8();
            write(dir.path(), u"b%1.json"_s.arg(i, 3, 10, QChar(u'0')), json);
        }
        const Result<Library> library = Library::load(dir.path());
        QVERIFY2(library, library ? "" : qPrintable(library.error()));
        QCOMPARE(library->boards.size(), count);
        for (int i = 0; i < count; ++i) {
            const BoardProfile &b = library->boards.at(i);
            const QString chip = u"chip-%1"_s.arg(i % 5);
            QCOMPARE(b.model, u"b%1"_s.arg(i));
            QCOMPARE(b.names, (QStringList{u"Board %1"_s.arg(i), u"B-%1"_s.arg(i % 17)}));
            QCOMPARE(b.chips.keys(), (QStringList{chip, u"chip-x"_s}));
            QCOMPARE(b.chips.value(chip).role, u"Role %1"_s.arg(i));
            QCOMPARE(b.chips.value(chip).ref, u"U%1"_s.arg(i % 5));
            QCOMPARE(b.chips.value(chip).fact.sources, (QStringList{u"s%1"_s.arg(i % 5), u"t%1"_s.arg(i % 17)}));
            QCOMPARE(b.chips.value(u"chip-x"_s).fact.sources, b.chips.value(chip).fact.sources);
            QCOMPARE(b.knownFaults.at(0).id, u"f%1"_s.arg(i));
            QCOMPARE(b.knownFaults.at(0).sign, u"A longer sign that is not one of the short texts, number %1"_s.arg(i));
            QCOMPARE(b.knownFaults.at(0).tests, (QStringList{u"A%1"_s.arg(i % 5), u"B1"_s}));
        }
    }

    void boardLimit_data()
    {
        QTest::addColumn<int>("library");
        QTest::addColumn<int>("mine");
        QTest::addColumn<QStringList>("broken"); // user's board files that do not decode
        QTest::addColumn<QString>("error");      // empty: the library loads
        QTest::addColumn<QStringList>("leftOut");
        const int most = Library::maxBoards;
        QTest::newRow("at the limit") << most - 2 << 2 << QStringList() << QString() << QStringList();
        QTest::newRow("library folder over the limit")
            << most + 1 << 0 << QStringList()
            << u"Data holds %1 board files, and Ordune loads at most %2 boards."_s.arg(most + 1).arg(most)
            << QStringList();
        QTest::newRow("user's boards over the limit")
            << most - 2 << 4 << QStringList() << QString() << QStringList{u"m2.json"_s, u"m3.json"_s};
        QTest::newRow("a user's board that does not load gives its place to the next")
            << most - 2 << 4 << QStringList{u"m1.json"_s} << QString() << QStringList{u"m3.json"_s};
    }

    // Board files are counted before any is read: a library folder over the limit is refused with
    // the reason, its files unread (one here would not decode), and one at the limit loads whole.
    // The user's boards fill what room the library leaves, in file-name order; those that do not
    // fit are left out, unread, and named.
    void boardLimit()
    {
        QFETCH(int, library);
        QFETCH(int, mine);
        QFETCH(QStringList, broken);
        QFETCH(QString, error);
        QFETCH(QStringList, leftOut);
        QTemporaryDir dir;
        const QString data = dir.filePath(u"Data"_s);
        const QString local = dir.filePath(u"boards"_s);
        write(data, u"suspects.json"_s, R"({"suspects": {}})");
        for (int i = 0; i < library; ++i)
            write(data, u"b%1.json"_s.arg(i), boardJson(u"b%1"_s.arg(i)));
        for (int i = 0; i < mine; ++i)
            write(local, u"m%1.json"_s.arg(i), boardJson(u"m%1"_s.arg(i)));
        for (const QString &name : broken)
            write(local, name, "broken");
        if (!error.isEmpty())
            write(data, u"b0.json"_s, "broken");
        const Result<Library> loaded = Library::load(data, local);
        if (error.isEmpty()) {
            QVERIFY2(loaded, loaded ? "" : qPrintable(loaded.error()));
            QCOMPARE(loaded->boards.size(), Library::maxBoards);
            QCOMPARE(loaded->leftOut, leftOut);
            for (const QString &name : leftOut)
                QVERIFY(!loaded->board(QFileInfo(name).completeBaseName()));
            return;
        }
        QVERIFY(!loaded);
        QVERIFY2(loaded.error().startsWith(u"The folder "_s) && loaded.error().endsWith(error),
                 qPrintable(loaded.error()));
    }

    void missingUserFolderIsNoError()
    {
        QTemporaryDir dir;
        write(dir.path(), u"iici.json"_s, boardJson(u"iici"_s));
        const Result<Library> library = Library::load(dir.path(), dir.filePath(u"no-such-boards"_s));
        QVERIFY(library);
        QCOMPARE(models(library.value()), QStringList{u"iici"_s});
    }

    void describe()
    {
        QTemporaryDir dir;
        write(dir.path(), u"iici.json"_s, boardJson(u"iici"_s));
        write(dir.path(), u"suspects.json"_s, R"({"suspects": {"chip-via1": "from suspects", "rom": "The ROM"}})");
        const Library library = Library::load(dir.path()).value();
        const BoardProfile board = *library.board(u"iici"_s);
        QCOMPARE(library.describe(u"chip-via1"_s, board), u"VIA"_s);
        QCOMPARE(library.describe(u"caps"_s, board), u"Leaking caps"_s);
        QCOMPARE(library.describe(u"rom"_s, board), u"The ROM"_s);
        QCOMPARE(library.describe(u"nothing"_s, board), u"nothing"_s);
    }

    void parseTests_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("rows"); // id|what|needs|finds per row

        QTest::newRow("header and separator passed over")
            << u"# Tests\n\nProse | with | bars\n| Test | What | Needs | Finds |\n|------|------|------|------|\n| A1 | a | b | c |\n"_s
            << QStringList{u"A1|a|b|c"_s};
        QTest::newRow("cleaning of cells")
            << u"| A1 | Walks `ram` (MAME: see rom) | a **SIMM** | lanes (check twice) (Mame x)(check y) |\n"_s
            << QStringList{u"A1|Walks ram|a SIMM|lanes (Mame x)(check y)"_s};
        QTest::newRow("horizontal space trimmed, inner kept")
            << u"|\u00a0B2\t| a  b |  | c |\n"_s << QStringList{u"B2|a  b||c"_s};
        QTest::newRow("ids kept as written") << u"| C010 | x | y | z |\n| A+1 | x | y | z |\n| B-3 | x | y | z |\n"_s
                                             << QStringList{u"C010|x|y|z"_s, u"A+1|x|y|z"_s, u"B-3|x|y|z"_s};
        QTest::newRow("ids that do not qualify")
            << u"| D1 | x | y | z |\n| A | x | y | z |\n| A1b | x | y | z |\n| a1 | x | y | z |\n| A 1 | x | y | z |\n"
               u"| A99999999999999999999 | x | y | z |\n| A1 | x | y |\n| A+ | x | y | z |\n"_s
            << QStringList();
        QTest::newRow("cells after the fifth ignored; no trailing bar")
            << u"| A1 | x | y | z | extra |\n| A2 | x | y | z\n"_s << QStringList{u"A1|x|y|z"_s};
        QTest::newRow("CR LF line ends") << u"| A1 | x | y | z |\r\n| A2 | x | y | z\r\n"_s
                                         << QStringList{u"A1|x|y|z"_s};
    }
    void parseTests()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, rows);
        QStringList parsed;
        for (const TestInfo &t : Library::parseTests(text))
            parsed.append(QStringList{t.id, t.what, t.needs, t.finds}.join(u'|'));
        QCOMPARE(parsed, rows);
    }

    void duplicateTestIdKeepsFirstRow()
    {
        QTemporaryDir dir;
        write(dir.path(), u"TESTS.md"_s, "| B1 | first | x | y |\n| A1 | a | b | c |\n| B1 | second | x | y |\n");
        const Library library = Library::load(dir.path()).value();
        QCOMPARE(library.testOrder, (QStringList{u"B1"_s, u"A1"_s}));
        QCOMPARE(library.tests.value(u"B1"_s).what, u"first"_s);
        QCOMPARE(library.tests.value(u"B1"_s).stage(), QChar(u'B'));
        QCOMPARE(TestInfo().stage(), QChar(u'?'));
    }
};

QTEST_GUILESS_MAIN(TestLibrary)
#include "tst_library.moc"
