/*
 * Drives CaptureWords::finish over captures kept in temporary folders and checks the notice, the
 * log file and what is left of the capture. Bench builds a capture with a picture and confirmed
 * readings; finish takes the board's key from those readings and writes an entry to a log named
 * after it. The cases with files in the way or a restored folder show the rule behind the rest:
 * what could not be filed stays in the capture, and finishing again does not write the same entry
 * twice. The short texts are compared directly.
 */
#include "OrduneKit/boardlog/BoardLog.h"
#include "OrduneKit/capture/CaptureWords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace OrduneKit;
using namespace Qt::StringLiterals;

namespace {

// Both checks pass, so a picture put in with them counts as kept. The third field is the message
// of a failed check and is not needed here.
const QList<Capture::Check> good{{u"pixels"_s, true, std::nullopt}, {u"sharp"_s, true, std::nullopt}};

// A capture of the IIci in `root`/capture with one kept picture and the given lines confirmed.
struct Bench
{
    // Declared first because the two members below build their paths from it. Members are
    // destroyed in reverse order, so the capture is gone before its folder is removed.
    QTemporaryDir root;
    // Just a path: the folder is not made here, so a test can tell whether finish made it or can
    // put a file in its place.
    QString logs = root.filePath(u"logs"_s);
    // Held by pointer so that a test can put a new capture over the same folder, as after a
    // restart.
    std::unique_ptr<CaptureWork> work = std::make_unique<CaptureWork>(root.filePath(u"capture/iici"_s), u"iici"_s);

    explicit Bench(const QStringList &confirmedLines = {}, bool picture = true)
    {
        if (picture) {
            const QString photo = root.filePath(u"top.jpg"_s);
            QFile f(photo);
            if (f.open(QIODevice::WriteOnly))
                f.write("picture");
            // Closed before putPicture is called, as the few bytes could otherwise still be
            // waiting in the buffer and the file would look empty.
            f.close();
            work->putPicture(u"top"_s, photo, good);
        }
        for (const QString &line : confirmedLines) {
            work->addReading(line, u"top"_s);
            // A new reading is added at the end, so its index is the size less one.
            work->setStatus(work->readings().size() - 1, u"confirmed"_s);
        }
    }

    // Puts a file where the serial log's photos folder would be, so that no picture can be kept
    // beside the log; gives that path.
    QString blockPhotos() const
    {
        // The name has to match the one finish builds from the key, so this blocks pictures just
        // for a bench whose serial is F4201HK7ZX9.
        const QString photos = logs + u"/serial-F4201HK7ZX9-photos"_s;
        QDir().mkpath(logs);
        QFile blocker(photos);
        if (!blocker.open(QIODevice::WriteOnly))
            qFatal("cannot block the photos folder");
        return photos;
    }

    // The key is worked out anew from the readings at each call, so readings added between two
    // calls count. The date is fixed, which makes file names and entry texts predictable.
    CaptureWords::Finished finish(bool tag = false, bool keep = false)
    {
        return CaptureWords::finish(*work, Capture::boardKey(work->readings()), tag, keep, u"2025-03-04"_s, logs);
    }
};

} // namespace

// Each test builds its own Bench and so its own folder, so no test depends on what another left
// behind.
class TestCaptureWords : public QObject
{
    Q_OBJECT

private slots:
    void texts();
    void refusalsChangeNothing();
    void finishesUnderTheSerialAndAppendsLater();
    void newTagStartsALog();
    void brokenLogStaysUntouched();
    void unwritableLogKeepsTheCapture();
    void picturesThatCannotBeKeptStay();
    void addedAfterTheEntryIsANewEntry();
    void finishCutShortGoesOnInTheSameLog_data();
    void finishCutShortGoesOnInTheSameLog();
};

void TestCaptureWords::texts()
{
    QCOMPARE(CaptureWords::status(std::nullopt), u"Needed"_s);
    QCOMPARE(CaptureWords::status(CaptureWork::ShotState{u"top.jpg"_s, good, true}), u"Kept"_s);
    // The messages of the failed checks are joined with a space. The third has none and adds
    // nothing, not even a gap; when no failed check has a message, as in the next case, the word
    // is "Refused".
    const QList<Capture::Check> failed{
        {u"sharp"_s, false, u"Too soft."_s}, {u"glare"_s, false, u"Glare."_s}, {u"frame"_s, false, std::nullopt}};
    QCOMPARE(CaptureWords::status(CaptureWork::ShotState{std::nullopt, failed, false}), u"Too soft. Glare."_s);
    QCOMPARE(CaptureWords::status(CaptureWork::ShotState{std::nullopt, {{u"x"_s, false, std::nullopt}}, false}),
             u"Refused"_s);

    QCOMPARE(CaptureWords::statusLabel(u"unread"_s), u"Can't read"_s);
    // A status without a label of its own is shown as it is.
    QCOMPARE(CaptureWords::statusLabel(u"odd"_s), u"odd"_s);

    // The fields are the text as read, its kind, the corrected value, the shot it came from and
    // its status. What was read is added in brackets only where it differs from the value.
    const Capture::Reading corrected{u"820-0O01"_s, u"board"_s, u"820-0001"_s, u"top"_s, u"corrected"_s};
    QVERIFY(CaptureWords::readingLine(corrected).endsWith(u": 820-0001 (read as 820-0O01)"_s));
    const Capture::Reading same{u"820-0001"_s, u"board"_s, u"820-0001"_s, u"top"_s, u"corrected"_s};
    QVERIFY(CaptureWords::readingLine(same).endsWith(u": 820-0001"_s));
    QVERIFY(CaptureWords::readingLine({u"x"_s, u"nonsense"_s, u"x"_s, u"top"_s, u"new"_s}).startsWith(u"Printing: "_s));

    QCOMPARE(CaptureWords::keyLine(std::nullopt), u"No serial label or barcode confirmed yet."_s);
    QCOMPARE(CaptureWords::keyLine(Capture::KindValue{u"serial"_s, u"F42"_s}), u"This board's log: Serial label F42"_s);
}

void TestCaptureWords::refusalsChangeNothing()
{
    // No kept picture is reported first, even without a key.
    Bench bare({}, false);
    QCOMPARE(bare.finish().notice, u"Keep at least one picture first."_s);

    Bench unkeyed;
    const auto result = unkeyed.finish();
    QCOMPARE(result.notice, u"Confirm the serial label or barcode, or choose an Ordune tag."_s);
    QCOMPARE(result.logFile, std::nullopt);
    // A refusal leaves the picture in the capture, so the user can confirm a reading and press
    // Finish again.
    QCOMPARE(unkeyed.work->keptCount(), 1);

    // A key the log could not be opened under again is refused before anything is written.
    Bench tooLong({u"S/N "_s + QString(70, u'A')});
    const QString refusal = tooLong.finish().notice;
    QVERIFY(refusal.startsWith(u"The key "_s));
    // Just the start and the end are compared, as the reason in between comes from the check of
    // the key.
    QVERIFY2(refusal.endsWith(u" Correct the reading, or choose an Ordune tag."_s), qPrintable(refusal));
    QVERIFY(!QFileInfo::exists(tooLong.logs));
    QCOMPARE(tooLong.work->keptCount(), 1);
}

void TestCaptureWords::finishesUnderTheSerialAndAppendsLater()
{
    // Both lines are confirmed, and the log is named after the serial, not after the second line.
    Bench first({u"S/N F4201HK7ZX9"_s, u"*BC123456*"_s});
    auto result = first.finish(false, true);
    QCOMPARE(result.notice, u"Finished. The Inspected entry is in the log for Serial label F4201HK7ZX9. "
                            "The pictures are kept with the log."_s);
    const QString file = first.logs + u"/serial-F4201HK7ZX9.json"_s;
    QCOMPARE(result.logFile, file);
    // With its entry written and its picture filed, the capture is empty.
    QCOMPARE(first.work->keptCount(), 0);
    QCOMPARE(QDir(first.logs + u"/serial-F4201HK7ZX9-photos"_s).entryList(QDir::Files),
             QStringList{u"2025-03-04-top.jpg"_s});
    auto log = BoardLog::load(file);
    QVERIFY(log);
    QCOMPARE(log->entries.size(), 1);
    QCOMPARE(log->entries[0].kind, u"inspected"_s);
    // Neither of the two lines is a board number, so the log has none yet; the second capture
    // below supplies it.
    QCOMPARE(log->boardNumber, QString());

    // A second capture under the same serial appends, and fills in the board number the log lacked.
    auto second = std::make_unique<CaptureWork>(first.root.filePath(u"capture/iici"_s), u"iici"_s);
    first.work = std::move(second);
    QFile photo(first.root.filePath(u"top.jpg"_s));
    QVERIFY(photo.open(QIODevice::WriteOnly));
    photo.write("again");
    photo.close();
    first.work->putPicture(u"top"_s, photo.fileName(), good);
    first.work->addReading(u"S/N F4201HK7ZX9"_s, u"top"_s);
    // Index 0 is right because the finished capture left no readings behind for the new one to
    // load.
    first.work->setStatus(0, u"confirmed"_s);
    // A corrected reading counts as a confirmed one.
    first.work->addReading(u"820-0298-A"_s, u"top"_s);
    // The log must take the corrected 820-0293-A and not the 820-0298-A that was read.
    first.work->setStatus(1, u"corrected"_s, u"820-0293-A"_s);
    result = first.finish(false, false);
    QVERIFY2(result.notice.endsWith(u"The pictures were deleted (Keep photos is off)."_s), qPrintable(result.notice));
    log = BoardLog::load(file);
    QCOMPARE(log->entries.size(), 2);
    QCOMPARE(log->boardNumber, u"820-0293-A"_s);
    QCOMPARE(log->problem(), std::nullopt);
}

void TestCaptureWords::newTagStartsALog()
{
    Bench bench;
    const auto result = bench.finish(true, false);
    QVERIFY(result.logFile);
    const auto log = BoardLog::load(*result.logFile);
    QVERIFY(log);
    QCOMPARE(log->keyKind, u"tag"_s);
    // The tag is made during finish and cannot be known beforehand, so the notice is compared with
    // the key found in the log.
    QVERIFY(result.notice.endsWith(u" Print the tag number "_s + log->key
                                   + u" and put it on the board where it covers nothing."_s));

    // With a key, the tag choice plays no part.
    Bench keyed({u"S/N F4201HK7ZX9"_s});
    QVERIFY(!keyed.finish(true, false).notice.contains(u"Print the tag"_s));
}

void TestCaptureWords::brokenLogStaysUntouched()
{
    Bench bench({u"S/N F4201HK7ZX9"_s});
    // finish has not run yet, so the folder for the damaged log is made here.
    QVERIFY(QDir().mkpath(bench.logs));
    const QString file = bench.logs + u"/serial-F4201HK7ZX9.json"_s;
    QFile broken(file);
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("{ not a log");
    broken.close();
    const auto result = bench.finish();
    QVERIFY(result.notice.startsWith(u"This board's log on this computer would not open: "_s));
    QCOMPARE(result.logFile, std::nullopt);
    QFile again(file);
    QVERIFY(again.open(QIODevice::ReadOnly));
    // The file is compared byte for byte: a log that does not open is neither replaced nor added
    // to, and whatever it held can still be rescued by hand.
    QCOMPARE(again.readAll(), "{ not a log"_ba);
    QCOMPARE(bench.work->keptCount(), 1);
}

void TestCaptureWords::unwritableLogKeepsTheCapture()
{
    Bench bench({u"S/N F4201HK7ZX9"_s});
    // The logs folder cannot be made: a file stands where it would be.
    QFile blocker(bench.logs);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const auto result = bench.finish(false, true);
    QCOMPARE(result.logFile, std::nullopt);
    // The wording depends on why the folder could not be made, so it is enough that the user is
    // told something.
    QVERIFY(!result.notice.isEmpty());
    QCOMPARE(bench.work->keptCount(), 1);
    QCOMPARE(bench.work->readings().size(), 1);
    QVERIFY(QFileInfo::exists(bench.root.filePath(u"capture/iici/capture.json"_s)));
}

void TestCaptureWords::picturesThatCannotBeKeptStay()
{
    Bench bench({u"S/N F4201HK7ZX9"_s});
    // The photos folder cannot be made: a file stands where it would be.
    const QString photos = bench.blockPhotos();
    auto result = bench.finish(false, true);
    // The entry is written even though its picture could not be filed; the notice has to say both,
    // and that a second Finish does no harm.
    QCOMPARE(result.notice,
             u"Finished. The Inspected entry is in the log for Serial label F4201HK7ZX9. This picture "
             "could not be kept with the log and stays in the capture: top.jpg (the folder "_s
                 + QDir::toNativeSeparators(photos)
                 + u" could not be made). Press Finish again to keep it; the entry is not written twice."_s);
    QCOMPARE(result.logFile, bench.logs + u"/serial-F4201HK7ZX9.json"_s);
    QCOMPARE(bench.work->keptCount(), 1);
    QVERIFY(QFileInfo::exists(bench.root.filePath(u"capture/iici/top.jpg"_s)));

    // With the file out of the way the photos folder can be made, so the second finish has just
    // the picture left to move.
    QVERIFY(QFile::remove(photos));
    result = bench.finish(false, true);
    QCOMPARE(result.notice, u"Finished. The Inspected entry was already in the log for Serial label F4201HK7ZX9. "
                            "The pictures are kept with the log."_s);
    QCOMPARE(BoardLog::load(*result.logFile)->entries.size(), 1);
    QCOMPARE(QDir(photos).entryList(QDir::Files), QStringList{u"2025-03-04-top.jpg"_s});
    QCOMPARE(bench.work->keptCount(), 0);
}

// A reading confirmed in a capture left open by a picture that could not be kept goes into an entry
// of its own; the first entry stays as it was written.
void TestCaptureWords::addedAfterTheEntryIsANewEntry()
{
    Bench bench({u"S/N F4201HK7ZX9"_s});
    const QString photos = bench.blockPhotos();
    const auto first = bench.finish(false, true);
    QVERIFY(first.logFile);
    // A copy taken before the second finish, to compare with the first entry afterwards.
    const BoardLog::Entry written = BoardLog::load(*first.logFile)->entries.first();

    bench.work->addReading(u"SECOND-222"_s, u"top"_s);
    // The serial is still reading 0, because the capture stayed open with its picture, so the new
    // line is reading 1.
    bench.work->setStatus(1, u"confirmed"_s);
    QVERIFY(QFile::remove(photos));
    const auto again = bench.finish(false, true);
    QCOMPARE(again.notice, u"Finished. What was added after the Inspected entry was written is in a new entry of the "
                           "log for Serial label F4201HK7ZX9. The pictures are kept with the log."_s);
    const Result<BoardLog> log = BoardLog::load(*again.logFile);
    QVERIFY(log);
    QCOMPARE(log->entries.size(), 2);
    QCOMPARE(log->entries.first(), written);
    // The new entry names the date of the inspection and the added reading alone; the serial is
    // already in the first entry and is not repeated.
    QCOMPARE(log->entries.last().text, u"Added after the inspection of 2025-03-04. Read and confirmed: SECOND-222."_s);
    QCOMPARE(QDir(photos).entryList(QDir::Files), QStringList{u"2025-03-04-top.jpg"_s});
    QCOMPARE(bench.work->readings().size(), 0);
}

void TestCaptureWords::finishCutShortGoesOnInTheSameLog_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("tag");
    QTest::newRow("serial label") << QStringList{u"S/N F4201HK7ZX9"_s} << false;
    // No lines means no key, so the log is started under a new tag.
    QTest::newRow("Ordune tag") << QStringList() << true;
}

void TestCaptureWords::finishCutShortGoesOnInTheSameLog()
{
    QFETCH(QStringList, lines);
    QFETCH(bool, tag);
    Bench bench(lines);
    // A kill after the log was written leaves the capture's folder as it was before the finish.
    const QString folder = bench.root.filePath(u"capture/iici"_s);
    // The copy lies outside the capture's folder, so the first finish cannot clear it away.
    const QString killed = bench.root.filePath(u"killed"_s);
    QVERIFY(QDir().mkpath(killed));
    for (const QString &name : QDir(folder).entryList(QDir::Files))
        QVERIFY(QFile::copy(folder + u'/' + name, killed + u'/' + name));
    const auto first = bench.finish(tag, true);
    QVERIFY(first.logFile);
    // The rename needs the old path to be free, so it also shows that the first finish removed the
    // capture's folder.
    QVERIFY(QDir().rename(killed, folder));

    // A new object reads the restored folder as a restarted program would; the old one still knows
    // that it was finished.
    bench.work = std::make_unique<CaptureWork>(folder, u"iici"_s);
    const auto again = bench.finish(tag, true);
    // In the tag row this shows that the second finish came back to the first tag's log and did
    // not start another under a new tag.
    QCOMPARE(again.logFile, first.logFile);
    QVERIFY2(again.notice.startsWith(u"Finished. The Inspected entry was already in the log for "_s),
             qPrintable(again.notice));
    QCOMPARE(BoardLog::load(*again.logFile)->entries.size(), 1);
    // Exactly one log file may be there. QDir::Files leaves folders out, so the photos folder
    // beside it does not count.
    QCOMPARE(QDir(bench.logs).entryList(QDir::Files), QStringList{QFileInfo(*first.logFile).fileName()});
    QCOMPARE(bench.work->keptCount(), 0);
}

// The pictures here are a few plain bytes and nothing is drawn, so the test needs no GUI
// application.
QTEST_GUILESS_MAIN(TestCaptureWords)
#include "tst_capturewords.moc"
