// The user's work on one board, alone: the rest of the program (the current board, the library's
// pictures and the autosave setting) is a fake context whose answers the test sets.
#include "model/BoardWork.h"

#include "OrduneKit/shell/WorkFolder.h"

#include "support/FileFixtures.h"
#include "support/PictureBombs.h"
#include "support/OtherFormats.h"
#include "support/PictureBytes.h"
#include "support/AppFiles.h"
#include "model/Background.h"
#include "support/HeldPool.h"

#include <QDir>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <memory>
#include <utility>

using namespace OrduneKit;
using namespace Qt::StringLiterals;
using FileFixtures::readFile;
using FileFixtures::writeFile;

namespace {

// A board of the user's own whose part areas name the library picture "bench-top.jpg".
BoardProfile benchBoard()
{
    const QByteArray json = R"({"model": "bench", "names": ["Bench board"], "cpu": "68030", "fpu": "",
        "clock_mhz": 16, "chips": {}, "known_faults": [], "connections": {}, "fault_tree": [],
        "areas": {"cpu": {"photo": "bench-top.jpg", "x": 0.1, "y": 0.1, "w": 0.2, "h": 0.2}}})";
    const Result<BoardProfile> board = BoardProfile::fromJson(json, u"bench.json"_s);
    if (!board)
        qFatal("the fixture's board does not decode: %s", qPrintable(board.error()));
    return *board;
}

// What the work asks of the rest of the program, answered from plain values. Every answer is read
// afresh on each call, as the real context reads the model and the settings.
struct FakeContext
{
    QString boardID = u"bench"_s;
    std::optional<BoardProfile> board = benchBoard();
    QHash<QString, QString> pictures; // library picture name to file
    QStringList picturesAsked;
    bool autosave = true;

    BoardWork::Context context()
    {
        return {[this] { return boardID; }, [this] { return board; },
                [this](const QString &name) -> std::optional<QString> {
                    picturesAsked << name;
                    if (!pictures.contains(name))
                        return std::nullopt;
                    return pictures.value(name);
                },
                [this] { return autosave; }};
    }
};

QJsonObject workAreas(const QString &folder)
{
    return QJsonDocument::fromJson(readFile(folder + u"/work.json"_s)).object().value(u"areas"_s).toObject();
}

QJsonObject backupOf(const QString &board)
{
    return QJsonDocument::fromJson(readFile(AppFiles::areasBackup(board))).object();
}

} // namespace

class TestBoardWork : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir; // the user's data folder and the user's files
    std::unique_ptr<FakeContext> m_fake;
    std::unique_ptr<BoardWork> m_work;

    QString path(const QString &name) const { return m_dir->filePath(name); }

    // Waits for the work folder being written, if any.
    bool written() const
    {
        return QTest::qWaitFor([this] { return !m_work->writing(); }, 60000);
    }

    // The work on the bench board with the photo "a.jpg" added and saved into "work".
    bool savedWork()
    {
        writeFile(path(u"a.jpg"_s), PictureBytes::tinyPng(1));
        m_work->addPhoto(path(u"a.jpg"_s));
        return m_work->saveTo(path(u"work"_s)) && written() && m_work->hasFile();
    }

    // Chooses another board as the model does: the old board's work is kept, then the new one's loaded.
    void switchTo(const QString &board)
    {
        const QString old = std::exchange(m_fake->boardID, board);
        QVERIFY(m_work->keepBoard(old));
        m_work->loadAreas();
    }

    // Marks a part's area on the photo, as the user does, and lets the work keep the change.
    void markArea(const QString &part, double x)
    {
        LocalAreas areas = m_work->localAreas();
        areas.areas.insert(part, PartArea{u"bench-a.jpg"_s, x, 0.2, 0.3, 0.4, std::nullopt});
        m_work->setLocalAreas(areas);
        m_work->saveAreas();
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        qputenv("XDG_DATA_HOME", path(u"home"_s).toUtf8());
        m_fake = std::make_unique<FakeContext>();
        m_work = std::make_unique<BoardWork>(m_fake->context());
        m_work->loadAreas();
    }
    void cleanup()
    {
        m_work.reset();
        m_fake.reset();
        m_dir.reset();
    }

    void photoPanelNamesTheBoard_data()
    {
        QTest::addColumn<bool>("known");
        QTest::addColumn<QString>("message");
        QTest::newRow("a board of the library")
            << true << u"Choose a photo of the Bench board, taken straight down, the whole board in view."_s;
        QTest::newRow("no board") << false
                                  << u"Choose a photo of the board, taken straight down, the whole board in view."_s;
    }

    // The question for a photo names the current board when there is one; the chosen photo is
    // copied into the photos folder under the board's id and shown.
    void photoPanelNamesTheBoard()
    {
        QFETCH(bool, known);
        QFETCH(QString, message);
        if (!known)
            m_fake->board.reset();
        writeFile(path(u"bench photo.jpg"_s), PictureBytes::tinyPng(2));
        QCOMPARE(m_work->photoQuestion(), message);
        m_work->addPhoto(path(u"bench photo.jpg"_s));
        QCOMPARE(m_work->localAreas().photos, QStringList{u"bench-bench-photo.jpg"_s});
        QCOMPARE(m_work->photoName(), std::optional<QString>(u"bench-bench-photo.jpg"_s));
        QCOMPARE(readFile(AppFiles::photos() + u"/bench-bench-photo.jpg"_s), PictureBytes::tinyPng(2));
    }

    void photoRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("notice");
        for (const OtherFormats::Format &format : OtherFormats::all())
            QTest::newRow(format.name) << format.bytes << format.words;
        QTest::newRow("PNG over the pixel limit")
            << PictureBombs::pngClaiming(50000, 50000)
            << u"That picture would not open: it is too large to open: 50000 \u00d7 50000 pixels (2500.0 megapixels), "
               "and Ordune opens pictures of at most 50 megapixels."_s;
        QTest::newRow("grey PNG over the memory limit")
            << PictureBombs::pngClaiming(7000, 7000, 0)
            << u"That picture would not open: it is too large to open: decoding its 7000 \u00d7 7000 pixels would "
               "take more than 128 MB of memory."_s;
    }

    // A file that is no picture Ordune opens, or one too large to open, is refused as Capture and
    // Lights refuse it: not copied, and the photo shown stays.
    void photoRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, notice);
        writeFile(path(u"good.jpg"_s), PictureBytes::tinyPng(3));
        writeFile(path(u"refused.jpg"_s), bytes);
        m_work->addPhoto(path(u"good.jpg"_s));
        QSignalSpy noticed(m_work.get(), &BoardWork::noticed);
        m_work->addPhoto(path(u"refused.jpg"_s));
        QCOMPARE(noticed.size(), 1);
        QCOMPARE(noticed.first().first().toString(), notice);
        QCOMPARE(m_work->localAreas().photos, QStringList{u"bench-good.jpg"_s});
        QCOMPARE(m_work->photoName(), std::optional<QString>(u"bench-good.jpg"_s));
        QVERIFY(!QFileInfo::exists(AppFiles::photos() + u"/bench-refused.jpg"_s));
    }

    // Without an answer (a cancelled panel) nothing is added or saved and nothing is said.
    void withoutAnAnswerNothingHappens()
    {
        QSignalSpy noticed(m_work.get(), &BoardWork::noticed);
        m_work->addPhoto(QString());
        QVERIFY(m_work->localAreas().photos.isEmpty());
        markArea(u"cpu"_s, 0.1);
        QVERIFY(m_work->needsFolder());
        QVERIFY(!m_work->save());
        QVERIFY(!m_work->saveTo(QString()));
        QVERIFY(!m_work->writing());
        QVERIFY(!m_work->hasFile());
        QVERIFY(m_work->dirty());
        QCOMPARE(noticed.size(), 0);
    }

    // The autosave setting is read at every change, as it is then: no signal is needed for a
    // change of the setting to count.
    void autosaveIsReadAtEachChange()
    {
        QVERIFY(savedWork());
        m_fake->autosave = false;
        markArea(u"cpu"_s, 0.1);
        QVERIFY(m_work->dirty());
        QVERIFY(!workAreas(path(u"work"_s)).contains(u"cpu"_s));

        m_fake->autosave = true;
        markArea(u"fpu"_s, 0.5);
        QVERIFY(written());
        QVERIFY(!m_work->dirty());
        QCOMPARE(workAreas(path(u"work"_s)).keys(), (QStringList{u"cpu"_s, u"fpu"_s}));
    }

    // The window goes on while the folder is written (here held back behind a busy thread pool): a
    // change made meanwhile is not taken as saved, and with autosave on the changes made meanwhile
    // are written in one more pass.
    void changesDuringAWrite()
    {
        QVERIFY(savedWork());
        QThreadPool *pool = &Background::pool();
        const int threads = pool->maxThreadCount();
        const auto restore = qScopeGuard([pool, threads] { pool->setMaxThreadCount(threads); });
        pool->setMaxThreadCount(1);
        QSemaphore go;
        const auto release = qScopeGuard([&go] { go.release(2); });

        m_fake->autosave = false;
        markArea(u"cpu"_s, 0.1);
        pool->start([&go] { go.acquire(); });
        QVERIFY(m_work->save());
        markArea(u"fpu"_s, 0.2);
        go.release();
        QVERIFY(written());
        QCOMPARE(workAreas(path(u"work"_s)).keys(), QStringList{u"cpu"_s});
        QVERIFY(m_work->dirty());

        m_fake->autosave = true;
        pool->start([&go] { go.acquire(); });
        markArea(u"gpu"_s, 0.3);
        QVERIFY(m_work->writing());
        markArea(u"mmu"_s, 0.4);
        go.release();
        QVERIFY(written());
        QCOMPARE(workAreas(path(u"work"_s)).keys(), (QStringList{u"cpu"_s, u"fpu"_s, u"gpu"_s, u"mmu"_s}));
        QVERIFY(!m_work->dirty());
    }

    // A write that ends after its board was left never puts its older areas over a backup written
    // since: the backup keeps the newer work, still behind its folder, and the board opens with it.
    void aLongSaveKeepsNewerEdits()
    {
        QVERIFY(savedWork());
        m_fake->autosave = false;
        HeldPool pool(Background::pool());
        markArea(u"cpu"_s, 0.1);
        QVERIFY(m_work->save());
        switchTo(u"other"_s);
        switchTo(u"bench"_s);
        markArea(u"fpu"_s, 0.2);
        switchTo(u"other"_s);
        pool.release();
        QVERIFY(written());

        QCOMPARE(backupOf(u"bench"_s).value(u"areas"_s).toObject().keys(), (QStringList{u"cpu"_s, u"fpu"_s}));
        QVERIFY(backupOf(u"bench"_s).value(u"fileBehind"_s).toBool());
        QCOMPARE(workAreas(path(u"work"_s)).keys(), QStringList{u"cpu"_s});
        switchTo(u"bench"_s);
        QCOMPARE(m_work->localAreas().areas.keys(), (QStringList{u"cpu"_s, u"fpu"_s}));
        QVERIFY(m_work->dirty());
    }

    // A save asked for while another fails is written all the same, and the failure is told.
    void aSaveBehindAFailingOneIsWritten()
    {
        writeFile(path(u"a.jpg"_s), PictureBytes::tinyPng(1));
        m_work->addPhoto(path(u"a.jpg"_s));
        writeFile(path(u"blocked"_s), "a file where the folder's parent should be");
        QSignalSpy noticed(m_work.get(), &BoardWork::noticed);
        {
            HeldPool pool(Background::pool());
            QVERIFY(m_work->saveTo(path(u"blocked/work"_s)));
            QVERIFY(m_work->saveTo(path(u"work"_s)));
            pool.release();
            QVERIFY(written());
        }
        QStringList told;
        for (const QList<QVariant> &notice : noticed)
            told << notice.first().toString();
        QVERIFY2(told.filter(u"The file could not be saved: "_s).size() == 1, qPrintable(told.join(u" | "_s)));
        QVERIFY(QFileInfo::exists(path(u"work/work.json"_s)));
        QVERIFY(m_work->hasFile());
        QCOMPARE(m_work->workFile(), std::optional<QString>(path(u"work"_s)));
        QVERIFY(!m_work->dirty());
    }

    // The photos are the user's and those the board's part areas name, each once in code-point
    // order; a photo's file is the user's copy first, then the library's picture, and a name that
    // is no plain file name is never looked up.
    void photosJoinTheBoardsPictures()
    {
        QVERIFY(savedWork());
        QCOMPARE(m_work->photos(), (QStringList{u"bench-a.jpg"_s, u"bench-top.jpg"_s}));
        m_fake->board.reset();
        QCOMPARE(m_work->photos(), QStringList{u"bench-a.jpg"_s});

        m_fake->pictures.insert(u"bench-top.jpg"_s, path(u"library/bench-top.jpg"_s));
        m_fake->pictures.insert(u"bench-a.jpg"_s, path(u"library/bench-a.jpg"_s));
        QCOMPARE(m_work->imageURL(u"bench-top.jpg"_s), std::optional<QString>(path(u"library/bench-top.jpg"_s)));
        const QString mine = AppFiles::photos() + u"/bench-a.jpg"_s;
        QCOMPARE(m_work->imageURL(u"bench-a.jpg"_s), std::optional<QString>(mine));
        QVERIFY(!m_work->imageURL(u"none.jpg"_s));
        QVERIFY(!m_work->imageURL(u"../a.jpg"_s));
        QCOMPARE(m_fake->picturesAsked, (QStringList{u"bench-top.jpg"_s, u"none.jpg"_s}));
    }

    // Once the current board has changed, the work still on hand is kept for the board it belongs
    // to: its backup and its work folder, never the new board's.
    void keepBoardWritesTheOldBoard()
    {
        QVERIFY(savedWork());
        m_fake->autosave = false;
        markArea(u"cpu"_s, 0.1);
        m_fake->autosave = true;

        m_fake->boardID = u"other"_s;
        QVERIFY(m_work->keepBoard(u"bench"_s));
        QVERIFY(written());
        QVERIFY(workAreas(path(u"work"_s)).contains(u"cpu"_s));
        const QJsonObject backup = QJsonDocument::fromJson(readFile(AppFiles::areasBackup(u"bench"_s))).object();
        QVERIFY(backup.value(u"areas"_s).toObject().contains(u"cpu"_s));
        QVERIFY(!QFileInfo::exists(AppFiles::areasBackup(u"other"_s)));
        // The work folder belongs to the bench board: it is not written for another.
        QVERIFY(!m_work->writeWork(path(u"work"_s), u"other"_s));
        QCOMPARE(QJsonDocument::fromJson(readFile(path(u"work/work.json"_s))).object().value(u"board"_s).toString(),
                 u"bench"_s);
    }
};

QTEST_GUILESS_MAIN(TestBoardWork)
#include "tst_boardwork.moc"
