#include "OrduneKit/capture/CaptureWork.h"
#include "OrduneKit/core/Files.h"
#include "OrduneKit/shell/Temporaries.h"
#include "support/SaveVersions.h"
#include "support/FileFixtures.h"
#include "support/AppFiles.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <thread>

using namespace OrduneKit;
using namespace Qt::StringLiterals;

namespace {

using FileFixtures::readFile;

// The version (0 or 1) a value is, or -1 for neither.
template<typename T, typename Make>
int versionOf(const T &value, Make make)
{
    return value == make(0) ? 0 : value == make(1) ? 1 : -1;
}

} // namespace

// The save loop (saveloop) is killed at random moments; after each kill every file it writes is one
// of its two whole versions, every capture it finished is in its log once, the work file and the
// backup name no photo that is missing or cut short, and nothing but the program's own temporaries
// is left beside them.
class TestKilledSaves : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;
    QString m_data;
    QString m_work;

    // Every whole-version fault of the files as it stands, empty when there is none.
    QStringList faults() const
    {
        using namespace SaveVersions;
        QStringList found;
        const auto expect = [&found](bool ok, const QString &what) {
            if (!ok)
                found.append(what);
        };

        const Result<OrduneStyle> style = OrduneStyle::fromJson(readFile(settingsFile()));
        expect(style && versionOf(style.value(), settings) >= 0, u"settings"_s);
        const Result<BoardLog> log = BoardLog::load(boardLogFile());
        expect(log && versionOf(log.value(), boardLog) >= 0, u"board log"_s);
        const Result<QList<Reading>> kept = Readings::load(readingsFile());
        expect(versionOf(kept ? kept.value() : QList<Reading>(), readings) >= 0, u"readings"_s);

        const CaptureWork capture(captureFolder(), board);
        expect(capture.readings().size() == 1 && versionOf(capture.readings().first().status, captureStatus) >= 0,
               u"capture readings"_s);
        expect(capture.shots().value(shot).file == capturePicture, u"capture shot"_s);
        expect(versionOf(readFile(captureFolder() + u'/' + capturePicture),
                         [](int v) { return picture(capturePicture, v); })
                   >= 0,
               u"capture picture"_s);

        // The backup and the work file, and the photos each names beside it.
        const Result<LocalAreas> backup = WorkFolder::decodeBackup(readFile(AppFiles::areasBackup(board)));
        expect(backup && versionOf(backup.value(), work) >= 0, u"backup"_s);
        const QByteArray workJson = readFile(m_work + u"/work.json"_s);
        expect(versionOf(workJson, [](int v) { return WorkFolder::encodeWork(work(v), board); }) >= 0, u"work.json"_s);
        const Result<LocalAreas> named = LocalAreas::fromJson(QJsonDocument::fromJson(workJson).object());
        const QStringList photos = named ? named.value().photos : QStringList();
        for (const auto &[folder, names] :
             {std::pair{AppFiles::photos(), backup ? backup.value().photos : QStringList()},
              std::pair{m_work + u"/photos"_s, photos}}) {
            for (const QString &name : names) {
                expect(versionOf(readFile(folder + u'/' + name), [&name](int v) { return picture(name, v); }) >= 0,
                       u"photo "_s + folder + u'/' + name);
            }
        }
        const Result<WorkFolder::Pointer> pointer = WorkFolder::readPointer(AppFiles::workPointer());
        expect(pointer && pointer.value() == WorkFolder::Pointer{m_work, board}, u"work pointer"_s);

        // Every finished capture is in its log once: a capture a kill left open after its entry was
        // written was finished again without a second entry.
        const Result<BoardLog> finished = BoardLog::load(finishLogFile());
        const QList<QString> ids = finished ? finished.value().captures.values() : QList<QString>();
        expect(finished && ids.size() == finished.value().entries.size()
                   && QSet<QString>(ids.cbegin(), ids.cend()).size() == ids.size(),
               u"finished captures' log"_s);
        return found;
    }

    // How many pictures beside the finished captures' log are a copy of another one there: each
    // capture's picture is one of a kind, told apart by the stamp at its start, so a second copy
    // is a picture kept twice.
    static int picturesKeptTwice()
    {
        QSet<std::pair<qint64, QByteArray>> seen;
        int twice = 0;
        for (const QFileInfo &file : QDir(SaveVersions::finishPhotos()).entryInfoList(QDir::Files)) {
            if (Files::isTemporaryName(file.fileName()))
                continue;
            QFile picture(file.filePath());
            const std::pair<qint64, QByteArray> mark{file.size(), picture.open(QIODevice::ReadOnly) ? picture.read(16)
                                                                                                    : QByteArray()};
            if (seen.contains(mark))
                ++twice;
            else
                seen.insert(mark);
        }
        return twice;
    }

    // The files under the data and work folders other than those the loop writes, by kind: the
    // program's temporaries and anything else.
    std::pair<QStringList, QStringList> leftovers() const
    {
        using namespace SaveVersions;
        const QStringList written{settingsFile(),
                                  boardLogFile(),
                                  readingsFile(),
                                  captureFolder() + u"/capture.json"_s,
                                  captureFolder() + u'/' + capturePicture,
                                  finishLogFile(),
                                  finishFolder() + u"/capture.json"_s,
                                  finishFolder() + u'/' + capturePicture,
                                  AppFiles::areasBackup(board),
                                  AppFiles::workPointer(),
                                  AppFiles::photos() + u'/' + topPhoto,
                                  AppFiles::photos() + u'/' + underPhoto,
                                  m_work + u"/work.json"_s,
                                  m_work + u"/photos/"_s + topPhoto,
                                  m_work + u"/photos/"_s + underPhoto};
        QStringList temporaries;
        QStringList others;
        for (const QString &folder : {m_data, m_work}) {
            QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QFileInfo file(it.next());
                if (Files::isTemporaryName(file.fileName()))
                    temporaries.append(file.filePath());
                else if (!written.contains(file.filePath()) && file.path() != finishPhotos())
                    others.append(file.filePath());
            }
        }
        return {temporaries, others};
    }

    QProcess *loop(const QStringList &arguments) const
    {
        auto *process = new QProcess;
        process->setProgram(QStringLiteral(ORDUNE_SAVE_LOOP));
        process->setArguments(QStringList{m_root.path()} + arguments);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        return process;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        m_data = m_root.filePath(u"data"_s);
        m_work = m_root.filePath(u"work"_s);
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_data));
        // The two versions of each file differ, or the test would prove nothing.
        using namespace SaveVersions;
        QVERIFY(settings(0) != settings(1));
        QVERIFY(boardLog(0) != boardLog(1) && !boardLog(1).problem() && boardLog(1).entries.size() == 2);
        QVERIFY(readings(0) != readings(1));
        QVERIFY(work(0) != work(1));
        QVERIFY(picture(topPhoto, 0) != picture(topPhoto, 1));
    }

    void everyFileStaysWholeThroughKills()
    {
        // The first run saves both versions and says how long one round of saves took; the kills
        // come within that time of the loop's start, so they fall anywhere in a round, on a slow
        // build as on a fast one.
        std::unique_ptr<QProcess> once(loop({u"once"_s}));
        once->start();
        QVERIFY(once->waitForFinished(60'000));
        QCOMPARE(once->exitCode(), 0);
        const QList<QByteArray> said = once->readAllStandardOutput().trimmed().split(' ');
        QCOMPARE(said.value(0), QByteArray("round"));
        const qint64 round = std::max<qint64>(said.value(1).toLongLong(), 1);
        QCOMPARE(faults(), QStringList());

        const quint32 seed = qEnvironmentVariableIsSet("ORDUNE_KILL_SEED")
                                 ? quint32(qEnvironmentVariableIntValue("ORDUNE_KILL_SEED"))
                                 : QRandomGenerator::system()->generate();
        qInfo("kill seed %u (set ORDUNE_KILL_SEED to repeat)", seed);
        QRandomGenerator random(seed);

        // A few hundred kills or a minute, whichever comes first: a slow build (the sanitizers on a
        // busy machine) makes fewer kills, which is no fault; only a damaged or lost file is.
        constexpr int mostKills = 300;
        constexpr qint64 mostTime = 60'000;
        QElapsedTimer clock;
        clock.start();
        int kills = 0;
        int temporariesLeft = 0;
        // Kills after which another picture beside the finished captures' log was kept twice.
        int keptTwice = 0;
        int twiceBefore = picturesKeptTwice();
        while (kills < mostKills && clock.elapsed() < mostTime) {
            std::unique_ptr<QProcess> running(loop({}));
            running->start();
            QVERIFY2(running->waitForStarted(10'000), qPrintable(running->errorString()));
            while (!running->canReadLine())
                QVERIFY2(running->waitForReadyRead(30'000), "the save loop did not start");
            QCOMPARE(running->readLine(), QByteArray("looping\n"));
            std::this_thread::sleep_for(std::chrono::microseconds(random.bounded(round)));
            running->kill();
            QVERIFY(running->waitForFinished(10'000));
            QCOMPARE(running->exitStatus(), QProcess::CrashExit);
            ++kills;

            const QStringList found = faults();
            QVERIFY2(found.isEmpty(),
                     qPrintable(u"after kill "_s + QString::number(kills) + u": "_s + found.join(u", "_s)));
            const auto [temporaries, others] = leftovers();
            QVERIFY2(others.isEmpty(), qPrintable(others.join(u", "_s)));
            temporariesLeft += int(temporaries.size());
            const int twice = picturesKeptTwice();
            if (twice > twiceBefore)
                ++keptTwice;
            twiceBefore = twice;
            // What a kill leaves, the next start clears.
            QCOMPARE(Temporaries::removeStale(AppFiles::workPointer(), 0), int(temporaries.size()));
        }
        qInfo("%d kills within %lld µs of the loop's start in %lld ms, %d temporaries left by them and cleared, "
              "%d followed by a picture kept twice beside its log",
              kills, round, clock.elapsed(), temporariesLeft, keptTwice);
        QVERIFY(kills > 0);
        QCOMPARE(keptTwice, 0);
    }

    // A finish that wrote the entry but could not keep the picture beside the log leaves the
    // capture open; what is added to it then reaches the log when it is finished again, without a
    // second copy of the first entry, and no picture is lost, whether or not the program was
    // killed at any step on the way. Each run of steps (see saveloop) is a start of the program;
    // "die" and "finish-dies" kill it.
    void finishAgainKeepsWhatWasAdded_data()
    {
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QList<QStringList>>("runs");
        const QList<std::pair<const char *, QStringList>> additions{
            {"nothing", {}},
            {"a reading", {u"read"_s}},
            {"a new picture of the shot", {u"picture"_s}},
            {"a picture of another shot", {u"another"_s}},
            {"a reading and a picture", {u"read"_s, u"picture"_s}}};
        for (const auto &[name, added] : additions) {
            const QStringList first{u"setup"_s, u"block"_s};
            const QStringList last{u"unblock"_s, u"finish"_s};
            QTest::addRow("%s, no kill", name)
                << added << QList<QStringList>{first + QStringList{u"finish"_s} + added + last};
            QTest::addRow("%s, killed after the first entry", name)
                << added << QList<QStringList>{first + QStringList{u"finish-dies"_s}, added + last};
            QTest::addRow("%s, killed after the addition", name)
                << added << QList<QStringList>{first + QStringList{u"finish"_s} + added + QStringList{u"die"_s}, last};
            // With nothing added the second finish writes no log.
            if (added.isEmpty())
                continue;
            QTest::addRow("%s, killed after the second finish wrote the log", name)
                << added
                << QList<QStringList>{first + QStringList{u"finish"_s} + added
                                          + QStringList{u"unblock"_s, u"finish-dies"_s},
                                      {u"finish"_s}};
        }
        // A kill between the picture's copy beside the log and its removal from the capture: the
        // next finish finds the copy there and keeps the picture once.
        QTest::addRow("nothing, killed after the picture was copied beside the log")
            << QStringList() << QList<QStringList>{{u"setup"_s, u"finish-dies"_s}, {u"copied"_s, u"finish"_s}};
    }
    void finishAgainKeepsWhatWasAdded()
    {
        using namespace SaveVersions;
        QFETCH(QStringList, added);
        QFETCH(QList<QStringList>, runs);
        static int row = 0;
        const QString data = m_root.filePath(u"finish-again-"_s + QString::number(++row));
        qputenv("XDG_DATA_HOME", QFile::encodeName(data));
        const auto restore = qScopeGuard([this] { qputenv("XDG_DATA_HOME", QFile::encodeName(m_data)); });

        for (const QStringList &steps : runs) {
            std::unique_ptr<QProcess> run(loop(QStringList{u"steps"_s} + steps));
            run->start();
            QVERIFY(run->waitForFinished(60'000));
            const bool killed = steps.last() == u"die" || steps.last() == u"finish-dies";
            QCOMPARE(run->exitStatus(), killed ? QProcess::CrashExit : QProcess::NormalExit);
            if (!killed)
                QCOMPARE(run->exitCode(), 0);
        }

        // The first entry once, and one more for what was added.
        const Result<BoardLog> log = BoardLog::load(finishLogFile());
        QVERIFY2(log, qPrintable(log ? QString() : log.error()));
        QCOMPARE(log->problem(), std::nullopt);
        QCOMPARE(log->entries.size(), added.isEmpty() ? 1 : 2);
        QStringList said;
        for (const BoardLog::Entry &entry : log->entries)
            said += CaptureWork::confirmedValues(entry.text);
        QCOMPARE(said.count(captureLine), 1);
        QCOMPARE(said.count(secondLine), added.contains(u"read"_s) ? 1 : 0);

        // Every picture the capture kept is beside the log, and the capture is closed.
        QList<QByteArray> kept;
        for (const QFileInfo &file : QDir(finishPhotos()).entryInfoList(QDir::Files))
            kept.append(readFile(file.filePath()));
        QList<QByteArray> expected{picture(capturePicture, 0)};
        if (added.contains(u"picture"_s))
            expected.append(picture(capturePicture, 1));
        if (added.contains(u"another"_s))
            expected.append(picture(secondShot + u".jpg"_s, 0));
        QCOMPARE(kept.size(), expected.size());
        for (const QByteArray &bytes : expected)
            QVERIFY(kept.contains(bytes));
        QVERIFY(!QFileInfo::exists(finishFolder()));
    }
};

QTEST_GUILESS_MAIN(TestKilledSaves)
#include "tst_killedsaves.moc"
