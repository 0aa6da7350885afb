#include "model/CaptureStore.h"

#include "OrduneKit/capture/CaptureWork.h"
#include "OrduneKit/core/Files.h"
#include "OrduneKit/core/Text.h"
#include "OrduneKit/shell/CaptureFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <QThreadPool>

#include "model/Background.h"
#include "support/HeldPool.h"

using namespace Qt::StringLiterals;

class TestCaptureStore : public QObject
{
    Q_OBJECT

private slots:
    void workFollowsTheBoard()
    {
        QTemporaryDir home;
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        CaptureStore store;

        OrduneKit::CaptureWork *first = &store.work(u"iici"_s);
        QCOMPARE(&store.work(u"iici"_s), first);
        QVERIFY(first->addReading(u"MC68030RC25"_s, u"cpu"_s));

        OrduneKit::CaptureWork *other = &store.work(u"se30"_s);
        QCOMPARE(other->model(), u"se30"_s);
        QVERIFY(other->readings().isEmpty());

        // Back on the first board: a new capture, restored from that board's folder.
        OrduneKit::CaptureWork *again = &store.work(u"iici"_s);
        QVERIFY(again != first);
        QCOMPARE(again->model(), u"iici"_s);
        QCOMPARE(again->readings().size(), 1);
    }

    // A capture that cannot be written says so through the store, whichever board it is for.
    void failedWritesAreAnnounced()
    {
        QTemporaryDir home;
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        CaptureStore store;
        QSignalSpy failed(&store, &CaptureStore::saveFailed);
        const QString folder = OrduneKit::CaptureFolders::capture(u"blocked"_s);
        QVERIFY(QDir().mkpath(QFileInfo(folder).absolutePath()));
        QFile file(folder);
        QVERIFY(file.open(QIODevice::WriteOnly)); // a file where the capture folder should be
        file.close();
        QVERIFY(store.work(u"blocked"_s).addReading(u"MC68030RC25"_s, u"cpu"_s));
        QCOMPARE(failed.count(), 1);
    }

    void publishedFields()
    {
        CaptureStore store;
        QSignalSpy logs(&store, &CaptureStore::logURLChanged);
        store.setLogURL(u"/logs/serial-A1.json"_s);
        store.setLogURL(u"/logs/serial-A1.json"_s);
        QCOMPARE(logs.count(), 1);
    }

    // Which log is open, the same for every screen: the chosen one while it reads, else the first
    // of the logs folder.
    void openLog_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("chosenReads");
        QTest::addColumn<QString>("open");
        QTest::newRow("none chosen: the first") << QString() << true << u"serial-AAA1.json"_s;
        QTest::newRow("chosen") << u"serial-BBB2.json"_s << true << u"serial-BBB2.json"_s;
        QTest::newRow("chosen, no longer reads") << u"serial-BBB2.json"_s << false << QString();
    }
    void openLog()
    {
        QFETCH(QString, chosen);
        QFETCH(bool, chosenReads);
        QFETCH(QString, open);
        QTemporaryDir home;
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        const QDir logs(OrduneKit::CaptureFolders::logs());
        for (const QString &key : {u"AAA1"_s, u"BBB2"_s})
            QVERIFY(OrduneKit::BoardLog(u"serial"_s, key, QString(), u"iici"_s)
                        .save(logs.filePath(u"serial-"_s + key + u".json"_s)));
        if (!chosenReads)
            QVERIFY(QFile::remove(logs.filePath(chosen)));

        CaptureStore store;
        if (!chosen.isEmpty())
            store.setLogURL(logs.filePath(chosen));
        const auto found = store.openLog();
        QCOMPARE(found ? QFileInfo(found->first).fileName() : QString(), open);
        if (found)
            QCOMPARE(store.openPath(), found->first);
    }

    // Every write of a log goes through the store, which tells its observers once the file is
    // written, and only then; a refused write says why and changes nothing.
    void logWritesAreAnnounced()
    {
        QTemporaryDir home;
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        CaptureStore store;
        QSignalSpy changed(&store, &CaptureStore::logChanged);
        const QString today = OrduneKit::Text::today();
        const auto entries = [&store] { return store.openLog() ? store.openLog()->second.entries.size() : -1; };

        QCOMPARE(store.addEntry(today, u"note"_s, u"Cleaned."_s, {}).error(),
                 u"Choose a board's log first, or start one."_s);
        QVERIFY(!store.start(u"serial"_s, u"c0"_s, u"iici"_s));
        QCOMPARE(changed.count(), 0);

        QVERIFY(store.start(u"serial"_s, u"C02X1Y"_s, u"iici"_s));
        QCOMPARE(QFileInfo(store.logURL().value_or(QString())).fileName(), u"serial-C02X1Y.json"_s);
        QCOMPARE(changed.count(), 1);
        QVERIFY(store.addEntry(today, u"note"_s, u"Cleaned."_s, {}));
        QVERIFY(store.newOwner(today, {}));
        QCOMPARE(changed.count(), 3);
        QCOMPARE(entries(), 2);

        QCOMPARE(store.addEntry(u"2024-5-1"_s, u"note"_s, u"x"_s, {}).error(),
                 u"The date must be written YYYY-MM-DD."_s);
        QCOMPARE(store.addMeasurement(u"se30"_s, u"C3 by hand: 5 V. Pass."_s, {}).value(), false);
        QCOMPARE(store.finishCapture(u"iici"_s, std::nullopt, true, true).error(),
                 u"Keep at least one picture first."_s);
        QCOMPARE(changed.count(), 3);
        QCOMPARE(entries(), 2);

        QCOMPARE(store.addMeasurement(u"iici"_s, u"C3 by hand: 5 V. Pass."_s, {}).value(), true);
        QCOMPARE(changed.count(), 4);
        QCOMPARE(entries(), 3);

        // An import is read on a worker and taken in on this thread.
        const QString exported = home.filePath(u"exported.json"_s);
        QVERIFY(store.openLog()->second.save(exported));
        store.setLogURL(std::nullopt);
        std::optional<OrduneKit::Result<QString>> told;
        const auto tell = [&told](const OrduneKit::Result<QString> &sentence) { told = sentence; };
        store.importLog(exported, tell);
        QTRY_VERIFY(told);
        QVERIFY(*told);
        QCOMPARE(QFileInfo(store.logURL().value_or(QString())).fileName(), u"serial-C02X1Y.json"_s);
        QCOMPARE(changed.count(), 5);
        told.reset();
        store.importLog(home.filePath(u"missing.json"_s), tell);
        QTRY_VERIFY(told);
        QVERIFY(!*told);
        QCOMPARE(changed.count(), 5);
    }

    // Every write of a log goes through the store in the order asked: a measurement kept while an
    // import waits to merge into the same log is written after the merge, and both are kept; one
    // behind an import that fails is written all the same.
    void writesFollowTheImportInOrder_data()
    {
        QTest::addColumn<bool>("incomingIsALog");
        QTest::addColumn<QStringList>("notes");
        QTest::addColumn<QString>("told");
        QTest::newRow("the import merges")
            << true << QStringList{u"Cleaned."_s, u"Recapped."_s, u"C3 by hand: 5 V. Pass."_s}
            << u"Imported: 1 new entry."_s;
        QTest::newRow("the import fails") << false << QStringList{u"Cleaned."_s, u"C3 by hand: 5 V. Pass."_s}
                                          << u"Not imported. This is not an Ordune board log."_s;
    }
    void writesFollowTheImportInOrder()
    {
        QFETCH(bool, incomingIsALog);
        QFETCH(QStringList, notes);
        QFETCH(QString, told);
        QTemporaryDir home;
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        CaptureStore store;
        const QString today = OrduneKit::Text::today();
        QVERIFY(store.start(u"serial"_s, u"C02X1Y"_s, u"iici"_s));
        QVERIFY(store.addEntry(today, u"note"_s, u"Cleaned."_s, {}));
        // The same log as it came back from another bench, one entry longer.
        OrduneKit::BoardLog elsewhere = store.openLog()->second;
        QVERIFY(elsewhere.add(today, u"note"_s, u"Recapped."_s, {}));
        const QString incoming = home.filePath(u"incoming.json"_s);
        if (incomingIsALog)
            QVERIFY(elsewhere.save(incoming));
        else
            QVERIFY(OrduneKit::Files::writeAtomically(incoming, "[1, 2]"));

        QString heard;
        {
            HeldPool pool(Background::pool());
            store.importLog(incoming, [&heard](const OrduneKit::Result<QString> &sentence) {
                heard = sentence ? *sentence : sentence.error();
            });
            QCOMPARE(store.addMeasurement(u"iici"_s, u"C3 by hand: 5 V. Pass."_s, {}).value(), true);
        }
        QTRY_COMPARE(heard, told);
        const auto open = store.openLog();
        QVERIFY(open);
        QStringList kept;
        for (const OrduneKit::BoardLog::Entry &entry : open->second.entries)
            kept << entry.text;
        QCOMPARE(kept, notes);
    }

    // A store that goes while an import waits for its turn merges it first, and tells nobody.
    void storeDestroyedMidImportFinishesIt()
    {
        QTemporaryDir home;
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        const QString today = OrduneKit::Text::today();
        OrduneKit::BoardLog elsewhere(u"serial"_s, u"C02X1Y"_s, {}, u"iici"_s);
        QVERIFY(elsewhere.add(today, u"received"_s, {}, {}));
        const QString incoming = home.filePath(u"incoming.json"_s);
        QVERIFY(elsewhere.save(incoming));
        bool told = false;
        {
            HeldPool pool(Background::pool());
            auto store = std::make_unique<CaptureStore>();
            store->importLog(incoming, [&told](const OrduneKit::Result<QString> &) { told = true; });
            store.reset();
        }
        const auto kept =
            OrduneKit::BoardLog::load(QDir(OrduneKit::CaptureFolders::logs()).filePath(u"serial-C02X1Y.json"_s));
        QVERIFY(kept);
        QCOMPARE(kept->entries.size(), 1);
        QCoreApplication::processEvents();
        QVERIFY(!told);
    }
};

QTEST_GUILESS_MAIN(TestCaptureStore)
#include "tst_capturestore.moc"
