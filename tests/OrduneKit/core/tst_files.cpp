#include "OrduneKit/core/Files.h"
#include "OrduneKit/core/AppFolder.h"

#include "support/FileFixtures.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace OrduneKit;
using namespace Qt::StringLiterals;

namespace {

using FileFixtures::readFile;
using FileFixtures::writeFile;

// Every file under a folder, relative to it, sorted.
QStringList filesUnder(const QString &folder)
{
    QStringList names;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        names.append(QDir(folder).relativeFilePath(it.next()));
    names.sort();
    return names;
}

} // namespace

class TestFiles : public QObject
{
    Q_OBJECT

private slots:
    // Every file of a board stays in the application folder, whatever the board id says.
    void boardFilesStayInTheFolder_data()
    {
        QTest::addColumn<AppFolder::Kind>("kind");
        QTest::addColumn<QString>("board");
        QTest::addColumn<QString>("file"); // relative to the application folder; empty: none
        using K = AppFolder::Kind;
        QTest::newRow("layout") << K::layout << u"iici"_s << u"layout-iici.json"_s;
        QTest::newRow("readings") << K::readings << u"iici"_s << u"readings-iici.json"_s;
        QTest::newRow("diode sets") << K::diodeSets << u"iici"_s << u"diode-iici.json"_s;
        QTest::newRow("connections") << K::connections << u"iici"_s << u"schematic-iici.json"_s;
        QTest::newRow("areas backup") << K::areasBackup << u"iici"_s << u"areas-iici.json"_s;
        QTest::newRow("capture folder") << K::capture << u"iici"_s << u"capture/iici"_s;
        QTest::newRow("layout of an id climbing out") << K::layout << u"../../../../escape-deep"_s << QString();
        QTest::newRow("readings of the parent folder") << K::readings << u".."_s << QString();
        QTest::newRow("capture of an id with a slash") << K::capture << u"iici/top"_s << QString();
        QTest::newRow("diode sets of no id") << K::diodeSets << QString() << QString();
        QTest::newRow("settings take no board") << K::settings << u"../x"_s << u"ui.json"_s;
        QTest::newRow("work pointer") << K::workPointer << QString() << u"work-file.json"_s;
    }
    void boardFilesStayInTheFolder()
    {
        QFETCH(AppFolder::Kind, kind);
        QFETCH(QString, board);
        QFETCH(QString, file);
        QTemporaryDir home;
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        QCOMPARE(AppFolder::path(kind, board), file.isEmpty() ? QString() : home.path() + u"/Ordune/"_s + file);
    }

    void temporaryNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("temporary");
        QTest::newRow("a settings write") << u"ui.json.ordune-tmp-aB3xZ9"_s << true;
        QTest::newRow("a photo copy") << u"iici-top.jpg.ordune-tmp-000000"_s << true;
        QTest::newRow("five letters") << u"ui.json.ordune-tmp-aB3xZ"_s << false;
        QTest::newRow("seven letters") << u"ui.json.ordune-tmp-aB3xZ9q"_s << false;
        QTest::newRow("not a letter") << u"ui.json.ordune-tmp-aB3-Z9"_s << false;
        QTest::newRow("no name before") << u".ordune-tmp-aB3xZ9"_s << false;
        QTest::newRow("more after") << u"ui.json.ordune-tmp-aB3xZ9.jpg"_s << false;
        QTest::newRow("another program's") << u"ui.json.aB3xZ9"_s << false;
        QTest::newRow("a user's photo") << u"IMG_0001.JPG"_s << false;
    }
    void temporaryNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, temporary);
        QCOMPARE(Files::isTemporaryName(name), temporary);
    }

    // Writes and copies replace the file whole, keep its permissions, and leave nothing beside it,
    // whether they succeed or fail.
    void atomicWritesAndCopies()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"made/on/demand.json"_s);
        QVERIFY(Files::writeAtomically(file, "one").has_value());
        QCOMPARE(readFile(file), QByteArray("one"));
        const QFileDevice::Permissions own = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
        QVERIFY(QFile::setPermissions(file, own));
        QVERIFY(Files::writeAtomically(file, "two").has_value());
        QCOMPARE(readFile(file), QByteArray("two"));
        // The owner's, group's and others' bits (Qt's "user" bits are the owner's again, for this user).
        const auto bits = [](QFileDevice::Permissions p) { return p.toInt() & 0x7077; };
        QCOMPARE(bits(QFile::permissions(file)), bits(own));

        // A copy larger than one read, given the photo's time.
        QByteArray photo(2'500'000, Qt::Uninitialized);
        for (qsizetype i = 0; i < photo.size(); ++i)
            photo[i] = char(i * 7 % 251);
        writeFile(dir.filePath(u"photo.jpg"_s), photo);
        const QString copy = dir.filePath(u"made/photo.jpg"_s);
        writeFile(copy, "an older photo");
        const QDateTime taken(QDate(2024, 3, 1), QTime(10, 0));
        QVERIFY(Files::copyAtomically(dir.filePath(u"photo.jpg"_s), copy, taken).has_value());
        QCOMPARE(readFile(copy), photo);
        QCOMPARE(QFileInfo(copy).lastModified(), taken);

        // Failures leave the old file as it was.
        QVERIFY(!Files::copyAtomically(dir.filePath(u"missing.jpg"_s), copy).has_value());
        QCOMPARE(readFile(copy), photo);
        QVERIFY(
            !Files::copyAtomically(dir.filePath(u"photo.jpg"_s), dir.filePath(u"no folder/photo.jpg"_s)).has_value());
        const Result<void> onFolder = Files::writeAtomically(dir.filePath(u"made/on"_s), "x");
        QVERIFY(!onFolder);
        QVERIFY2(onFolder.error().startsWith(u"on could not be written: "_s), qPrintable(onFolder.error()));

        QCOMPARE(filesUnder(dir.path()), (QStringList{u"made/on/demand.json"_s, u"made/photo.jpg"_s, u"photo.jpg"_s}));
    }

    // A copy under a taken name moves on to the next free one, never replacing a file, and leaves
    // nothing behind when it fails.
    void copiesToAFreeName()
    {
        QTemporaryDir dir;
        const QString photo = dir.filePath(u"photo.jpg"_s);
        const QString kept = dir.filePath(u"kept"_s);
        writeFile(photo, "new");
        writeFile(kept + u"/2024-05-01-top.jpg"_s, "first");
        writeFile(kept + u"/2024-05-01-top (2).jpg"_s, "second");
        writeFile(kept + u"/plain"_s, "plain");
        QCOMPARE(Files::copyToFreeName(photo, kept, u"2024-05-01-top.jpg"_s).value(),
                 kept + u"/2024-05-01-top (3).jpg"_s);
        QCOMPARE(Files::copyToFreeName(photo, kept, u"plain"_s).value(), kept + u"/plain (2)"_s);
        QCOMPARE(Files::copyToFreeName(photo, kept, u"new.jpg"_s).value(), kept + u"/new.jpg"_s);
        QVERIFY(!Files::copyToFreeName(dir.filePath(u"missing.jpg"_s), kept, u"missing.jpg"_s));
        QCOMPARE(readFile(kept + u"/2024-05-01-top.jpg"_s), QByteArray("first"));
        QCOMPARE(readFile(kept + u"/2024-05-01-top (2).jpg"_s), QByteArray("second"));
        QCOMPARE(readFile(kept + u"/2024-05-01-top (3).jpg"_s), QByteArray("new"));
        QCOMPARE(readFile(kept + u"/plain (2)"_s), QByteArray("new"));
        QCOMPARE(filesUnder(kept), (QStringList{u"2024-05-01-top (2).jpg"_s, u"2024-05-01-top (3).jpg"_s,
                                                u"2024-05-01-top.jpg"_s, u"new.jpg"_s, u"plain"_s, u"plain (2)"_s}));
    }

    // A file kept once is not copied again under a new name: a copy of the same bytes under its
    // name or one of its numbered names is the one kept; another file of those names is not.
    void keepsAFileOnce_data()
    {
        QTest::addColumn<QStringList>("there"); // names beside, each holding "other" or the same bytes
        QTest::addColumn<QString>("sameUnder"); // the name holding the same bytes, or none
        QTest::addColumn<QString>("kept");      // the file given
        QTest::newRow("nothing there") << QStringList{} << QString() << u"top.jpg"_s;
        QTest::newRow("the same bytes under the name") << QStringList{u"top.jpg"_s} << u"top.jpg"_s << u"top.jpg"_s;
        QTest::newRow("the same bytes under a numbered name")
            << QStringList{u"top.jpg"_s, u"top (2).jpg"_s, u"top (3).jpg"_s} << u"top (2).jpg"_s << u"top (2).jpg"_s;
        QTest::newRow("other bytes under the names")
            << QStringList{u"top.jpg"_s, u"top (2).jpg"_s} << QString() << u"top (3).jpg"_s;
        QTest::newRow("the same bytes under another name")
            << QStringList{u"top.jpg"_s, u"top-2.jpg"_s, u"atop.jpg"_s} << u"top-2.jpg"_s << u"top (2).jpg"_s;
    }
    void keepsAFileOnce()
    {
        QFETCH(QStringList, there);
        QFETCH(QString, sameUnder);
        QFETCH(QString, kept);
        QTemporaryDir dir;
        const QString photo = dir.filePath(u"photo.jpg"_s);
        const QString folder = dir.filePath(u"kept"_s);
        QVERIFY(QDir().mkpath(folder));
        writeFile(photo, "the picture");
        for (const QString &name : there)
            writeFile(folder + u'/' + name, name == sameUnder ? QByteArray("the picture") : QByteArray("other bytes"));
        QCOMPARE(Files::keepOnce(photo, folder, u"top.jpg"_s).value(), folder + u'/' + kept);
        QCOMPARE(readFile(folder + u'/' + kept), QByteArray("the picture"));
        QCOMPARE(filesUnder(folder).size(), there.size() + (there.contains(kept) ? 0 : 1));
    }

    // Only the program's own temporaries go, only old ones, only where asked, and never through a link.
    void staleTemporaries()
    {
        QTemporaryDir dir;
        const QString app = dir.filePath(u"app"_s);
        const QStringList temporaries{u"ui.json.ordune-tmp-aB3xZ9"_s, u"logs/serial-F1.json.ordune-tmp-Qw9e8r"_s,
                                      u"capture/iici/top.jpg.ordune-tmp-zzzzzz"_s};
        const QStringList kept{u"ui.json"_s, u"ui.json.aB3xZ9"_s, u"notes.ordune-tmp-.txt"_s, u"logs/serial-F1.json"_s,
                               u"capture/iici/top.jpg"_s};
        for (const QString &name : temporaries + kept)
            writeFile(app + u'/' + name, "bytes");
        writeFile(dir.filePath(u"outside/a.json.ordune-tmp-abcdef"_s), "the user's");
        QVERIFY(QFile::link(dir.filePath(u"outside/a.json.ordune-tmp-abcdef"_s), app + u"/b.json.ordune-tmp-abcdef"_s));
        QVERIFY(QFile::link(dir.filePath(u"outside"_s), app + u"/linked"_s));

        // Fresh temporaries may belong to a write going on now.
        QCOMPARE(Files::removeStaleTemporaries({app}, true), 0);
        // Without the subfolders, the top one only.
        QCOMPARE(Files::removeStaleTemporaries({app}, false, 0), 1);
        QCOMPARE(Files::removeStaleTemporaries({app, dir.filePath(u"missing"_s), QString()}, true, 0), 2);

        QStringList left = kept;
        left << u"b.json.ordune-tmp-abcdef"_s;
        left.sort();
        QCOMPARE(filesUnder(app), left);
        QCOMPARE(readFile(dir.filePath(u"outside/a.json.ordune-tmp-abcdef"_s)), QByteArray("the user's"));
    }

    // Saving into a folder the user chose clears what killed saves left there, and nothing else.
    void chosenFolderIsClearedOnWrite()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath(u"Ordune tag VX-ABCDEFGH.svg.ordune-tmp-k3Ld9Q"_s), "half a tag");
        writeFile(dir.filePath(u"below/netlist.net.ordune-tmp-Ab12Cd"_s), "another folder's");
        writeFile(dir.filePath(u"notes.txt"_s), "the user's");
        // A recent temporary may be another write's, going on now.
        QVERIFY(Files::writeToChosenFolder(dir.filePath(u"first.svg"_s), "<svg/>"));
        QCOMPARE(filesUnder(dir.path()).size(), 4);
        QVERIFY(Files::writeToChosenFolder(dir.filePath(u"second.svg"_s), "<svg/>", 0));
        QCOMPARE(filesUnder(dir.path()), (QStringList{u"below/netlist.net.ordune-tmp-Ab12Cd"_s, u"first.svg"_s,
                                                      u"notes.txt"_s, u"second.svg"_s}));
    }
};

QTEST_GUILESS_MAIN(TestFiles)
#include "tst_files.moc"
