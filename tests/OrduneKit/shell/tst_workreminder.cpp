#include "OrduneKit/shell/WorkReminder.h"

#include <QTest>

using namespace OrduneKit;
using namespace Qt::StringLiterals;

class TestWorkReminder : public QObject
{
    Q_OBJECT

private slots:
    void text_data()
    {
        QTest::addColumn<bool>("hasWork");
        QTest::addColumn<bool>("hasFile");
        QTest::addColumn<bool>("backupOK");
        QTest::addColumn<bool>("dirty");
        QTest::addColumn<bool>("autosave");
        QTest::addColumn<bool>("writing");
        QTest::addColumn<QString>("text"); // empty: no sentence
        const QString urgent = u"This work has no file and no backup. Save it before you close the window."_s;
        const QString needFile =
            u"This work is not in a file yet. A backup is on this machine. Save it, and Ordune keeps saving that file."_s;
        const QString fileFailed = u"The file could not be saved. A backup is on this machine."_s;
        const QString autosaveOff = u"Autosave is off. Save to keep this work."_s;
        QTest::newRow("no work") << false << true << false << true << false << false << QString();
        QTest::newRow("no file, good backup") << true << false << true << false << true << false << needFile;
        QTest::newRow("no file, good backup, dirty") << true << false << true << true << false << false << needFile;
        QTest::newRow("no file, no backup") << true << false << false << false << true << false << urgent;
        QTest::newRow("file up to date, bad backup") << true << true << false << false << true << false << QString();
        QTest::newRow("file behind, bad backup") << true << true << false << true << true << false << urgent;
        QTest::newRow("file behind, autosave on") << true << true << true << true << true << false << fileFailed;
        QTest::newRow("file behind, autosave off") << true << true << true << true << false << false << autosaveOff;
        const QString saving = u"Saving the work…"_s;
        QTest::newRow("first save under way") << true << false << true << true << true << true << saving;
        QTest::newRow("save under way") << true << true << true << true << true << true << saving;
        QTest::newRow("save under way, autosave off") << true << true << true << true << false << true << saving;
        QTest::newRow("save under way, no backup") << true << false << false << true << true << true << saving;
        QTest::newRow("no work, save under way") << false << true << true << true << true << true << QString();
    }
    void text()
    {
        QFETCH(bool, hasWork);
        QFETCH(bool, hasFile);
        QFETCH(bool, backupOK);
        QFETCH(bool, dirty);
        QFETCH(bool, autosave);
        QFETCH(bool, writing);
        QFETCH(QString, text);
        const WorkReminder reminder{hasWork, hasFile, backupOK, autosave, dirty, writing};
        QCOMPARE(reminder.text().value_or(QString()), text);
    }

    void initialValuesGiveNoSentence() { QVERIFY(!WorkReminder().text().has_value()); }
};

QTEST_GUILESS_MAIN(TestWorkReminder)
#include "tst_workreminder.moc"
