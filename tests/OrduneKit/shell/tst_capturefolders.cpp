#include "OrduneKit/shell/CaptureFolders.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace OrduneKit;
using namespace Qt::StringLiterals;

class TestCaptureFolders : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;

    static void writeLog(const QString &file, const QString &key)
    {
        BoardLog log(u"serial"_s, key, QString(), u"iici"_s);
        QVERIFY(log.add(u"2026-01-02"_s, log.kinds().first().id, u"Found on the bench."_s, {}).has_value());
        QVERIFY(log.save(file).has_value());
    }

private slots:
    void init()
    {
        QVERIFY(m_home.isValid());
        qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
    }

    void folders()
    {
        QCOMPARE(CaptureFolders::logs(), m_home.path() + u"/Ordune/logs"_s);
        QCOMPARE(CaptureFolders::capture(u"iici"_s), m_home.path() + u"/Ordune/capture/iici"_s);
    }

    void listLogs()
    {
        QVERIFY(CaptureFolders::listLogs().isEmpty()); // no logs folder yet

        const QString logs = CaptureFolders::logs();
        writeLog(logs + u"/b.json"_s, u"SN-B1"_s);
        writeLog(logs + u"/a.json"_s, u"SN-A1"_s);
        writeLog(logs + u"/c.JSON"_s, u"SN-C1"_s);
        writeLog(logs + u"/notes.txt"_s, u"SN-N1"_s);
        auto found = CaptureFolders::listLogs();
        QCOMPARE(found.size(), 2);
        QCOMPARE(found.at(0).first, logs + u"/a.json"_s);
        QCOMPARE(found.at(0).second.key, u"SN-A1"_s);
        QCOMPARE(found.at(1).first, logs + u"/b.json"_s);

        QFile broken(logs + u"/a.json"_s);
        QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
        broken.write("{");
        broken.close();
        found = CaptureFolders::listLogs();
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.at(0).second.key, u"SN-B1"_s);
    }
};

QTEST_GUILESS_MAIN(TestCaptureFolders)
#include "tst_capturefolders.moc"
