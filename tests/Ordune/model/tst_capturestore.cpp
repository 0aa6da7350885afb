#include "model/CaptureStore.h"

#include "OrduneKit/capture/CaptureWork.h"
#include "OrduneKit/shell/CaptureFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestCaptureStore : public QObject
{
    Q_OBJECT

private slots:
    void workFollowsTheBoard()
    {
        QTemporaryDir home;
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        CaptureStore &store = CaptureStore::shared();
        QCOMPARE(&store, &CaptureStore::shared());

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
        CaptureStore &store = CaptureStore::shared();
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
        CaptureStore &store = CaptureStore::shared();
        QSignalSpy ticks(&store, &CaptureStore::tickChanged);
        QSignalSpy logs(&store, &CaptureStore::logURLChanged);
        const int before = store.tick();
        store.bump();
        QCOMPARE(store.tick(), before + 1);
        store.setLogURL(u"/logs/serial-A1.json"_s);
        store.setLogURL(u"/logs/serial-A1.json"_s);
        QCOMPARE(ticks.count(), 1);
        QCOMPARE(logs.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestCaptureStore)
#include "tst_capturestore.moc"
