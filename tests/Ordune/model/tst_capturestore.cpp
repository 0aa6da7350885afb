#include "model/CaptureStore.h"

#include "OrduneKit/capture/CaptureWork.h"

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
