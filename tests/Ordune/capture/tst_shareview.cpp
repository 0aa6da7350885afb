#include "look/AppStyle.h"
#include "capture/ShareView.h"
#include "look/Theme.h"

#include "Ordune/ScreenBench.h"
#include "support/FileFixtures.h"
#include "support/HeldPool.h"
#include "support/PictureBombs.h"
#include "support/PictureBytes.h"
#include "support/TiltedBoard.h"
#include "support/SharedForms.h"

#include "model/BoardFiles.h"
#include "model/CaptureStore.h"

#include "OrduneKit/boardlog/BoardLog.h"
#include "OrduneKit/capture/MachineNames.h"
#include "OrduneKit/capture/ShareBoard.h"
#include "OrduneKit/core/Text.h"
#include "OrduneKit/core/Files.h"
#include "OrduneKit/schematic/SchematicLocal.h"
#include "OrduneKit/shell/CaptureFolders.h"
#include "OrduneKit/walk/Readings.h"
#include "OrduneKit/core/AppFolder.h"

#include <QAccessible>
#include <QBuffer>
#include <QCheckBox>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QProgressBar>
#include <QTimer>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QUrl>

#include <functional>
#include <limits>
#include <optional>

using namespace Qt::StringLiterals;
using namespace OrduneKit;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QList<QCheckBox *> ticks(const QWidget *root)
{
    return root->findChildren<QCheckBox *>();
}

QPushButton *button(const QWidget *root, const QString &text)
{
    for (QPushButton *b : root->findChildren<QPushButton *>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

BoardLog logWith(const QString &key, const QString &number, const QString &model, const QString &note)
{
    BoardLog log(u"serial"_s, key, number, model);
    if (!note.isEmpty())
        (void)log.add(u"2025-03-04"_s, u"note"_s, note, {});
    return log;
}

void saveLog(const QString &name, const BoardLog &log)
{
    QVERIFY(QDir().mkpath(CaptureFolders::logs()));
    const auto saved = log.save(CaptureFolders::logs() + u'/' + name);
    QVERIFY2(saved, qPrintable(saved ? QString() : saved.error()));
}

// A picture of the board carrying its camera's notes: EXIF, XMP, a comment and a JFIF header with
// text after it (JPEG); text, EXIF, provenance and private chunks (PNG).
QByteArray photoWithNotes(const char *format, const QString &notes)
{
    QImage image(48, 32, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    const QByteArray bytes = buffer.data();
    const QByteArray text = notes.toUtf8();
    if (QByteArray(format) == "png") {
        return bytes.left(33) + PictureBytes::chunk("tEXt", "Author\0"_ba + text)
               + PictureBytes::chunk("eXIf", "MM\0*\0\0\0\x08\0\0"_ba + text) + PictureBytes::chunk("caBX", text)
               + PictureBytes::chunk("prVt", notes.toUtf8().toHex()) + bytes.mid(33);
    }
    QByteArray utf16(reinterpret_cast<const char *>(notes.utf16()), notes.size() * 2);
    return bytes.left(2) + PictureBytes::segment(0xE1, "Exif\0\0MM\0*\0\0\0\x08\0\0"_ba + utf16)
           + PictureBytes::segment(0xE1, "http://ns.adobe.com/xap/1.0/\0<x:xmpmeta>"_ba + text + "</x:xmpmeta>")
           + PictureBytes::segment(0xE0, "JFIF\0\1\1\0\0\1\0\1\0\0"_ba + text)
           + PictureBytes::segment(0xFE, QUrl::toPercentEncoding(notes)) + bytes.mid(2);
}

// Waits until the screen's gathering is over and every tick is on it and shown.
bool gathered(const ShareView &view)
{
    const bool over = QTest::qWaitFor([&] { return !view.gathering(); }, 60000);
    QCoreApplication::processEvents();
    return over;
}

// The picture with an Exif block that says it is stored turned (orientation 6).
QByteArray turned(const QByteArray &jpeg)
{
    return jpeg.left(2)
           + PictureBytes::segment(0xE1, "Exif\0\0MM\0*\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0\0\0\0\0"_ba)
           + jpeg.mid(2);
}

// A log of the board with photos beside it, each as phones store a portrait of the given stored
// size: the pixels landscape and orientation 6. Gives the photos folder.
QDir photosOfTheBoard(const QString &board, QSize stored, const QStringList &names)
{
    saveLog(u"serial-A.json"_s, logWith(u"F1001"_s, {}, board, {}));
    const QDir photos(ShareBoard::photosFolder(CaptureFolders::logs() + u"/serial-A.json"_s));
    QImage pixels(stored, QImage::Format_RGB32);
    pixels.fill(Qt::darkGreen);
    const QByteArray photo = TiltedBoard::jpeg(pixels, 6);
    for (const QString &name : names)
        FileFixtures::writeFile(photos.filePath(name), photo);
    return photos;
}

// The longest time the window's event loop did not turn while `until` was false, seen by a timer
// that asks to run every 5 ms.
qint64 longestGapMs(const std::function<bool()> &until)
{
    QElapsedTimer since;
    qint64 longest = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, since.elapsed());
        since.start();
    });
    since.start();
    tick.start(5);
    // A wait that runs out leaves a gap of its whole length, which fails the caller anyway.
    if (!QTest::qWaitFor(until, 120000))
        return std::numeric_limits<qint64>::max();
    return std::max(longest, since.elapsed());
}

} // namespace

class tst_shareview : public QObject
{
    Q_OBJECT

private slots:
    void emptyBoardSavesOnlyTheHeader();
    void gathersTheBoardsRecords();
    void neverKeepsAKindOut();
    void cancelChangesNothing();
    void offersTheBoardsConnections();
    void nothingSeededLeavesInAnyForm();
    void seesWhatOtherScreensKept_data();
    void seesWhatOtherScreensKept();
    void reportsWhileGatheringComeAfter();
    void namesEveryPhotoLeftOut();
    void savesOffTheWindowThread();
    void cancelTellsWhatWasSaved_data();
    void cancelTellsWhatWasSaved();
    void overtakenGatheringNeverShows();
    void destroyedMidJobLeavesNothing_data();
    void destroyedMidJobLeavesNothing();
    void longLogKeepsTheWindowAnswering();
};

void tst_shareview::emptyBoardSavesOnlyTheHeader()
{
    ScreenBench bench;
    QTemporaryDir target;
    ShareView view(*bench.model, *bench.look, bench.panels);
    bench.panels.paths = {target.path()};
    view.show();
    QVERIFY(gathered(view));
    QCOMPARE(view.items().size(), 0);
    QCOMPARE(shownTexts(&view).count(u"Nothing of this kind on this machine for this board."_s), 4);
    QVERIFY(shownTexts(&view).contains(u"Share · "_s + bench.model->board()->name()));
    QCOMPARE(button(&view, u"Look Again"_s)->accessibleName(), u"Look Again"_s);

    button(&view, u"Save to a Folder…"_s)->click();
    QVERIFY(QTest::qWaitFor([&] { return !view.saving(); }));
    const QString folder = target.filePath(u"Ordune share iici "_s + Text::today());
    QCOMPARE(bench.model->notice(), u"Saved to "_s + folder + u". Nothing was sent."_s);
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{u"submission.json"_s});
    const QByteArray text = readAll(folder + u"/submission.json"_s);
    QVERIFY(text.contains("\"board_number\": \"\",\n"));
    QVERIFY(text.contains("\"logs\": [],\n  \"data\": [],\n  \"schematic\": [],\n  \"photos\": []\n}\n"));
}

void tst_shareview::gathersTheBoardsRecords()
{
    ScreenBench bench;
    QVERIFY(bench.connectHub());
    for (auto [letter, number] : {std::pair{'A', 10}, {'A', 2}, {'B', 1}})
        bench.hub.sendFrame(0x05, FakeHub::reportPayload(letter, quint8(number), 0));
    QVERIFY(QTest::qWaitFor([&] { return bench.model->reports().size() == 3; }));

    saveLog(u"serial-A.json"_s, logWith(u"F1001"_s, u""_s, u"iici"_s, u"phoned 555-123-4567"_s));
    saveLog(u"serial-B.json"_s, logWith(u"F1002"_s, u"820-0001"_s, u"iici"_s, {}));
    // Another board's log, even one with the same key, is not this board's.
    saveLog(u"serial-C.json"_s, logWith(u"F1001"_s, u"630-9999"_s, u"se30"_s, u"other board"_s));

    ShareView view(*bench.model, *bench.look, bench.panels);
    view.show();
    QVERIFY(gathered(view));
    QStringList labels;
    for (const auto &item : view.items())
        labels << item.label;
    QCOMPARE(labels, (QStringList{u"Ordune test A10: pass"_s, u"Ordune test A2: pass"_s, u"Ordune test B1: pass"_s,
                                  u"2025-03-04 note: phoned 555-123-4567"_s}));
    // The flagged entry is offered unticked, with the warning under it.
    const QList<QCheckBox *> boxes = ticks(&view);
    QCOMPARE(boxes.size(), 4);
    QVERIFY(!boxes[3]->isChecked());
    QCOMPARE(boxes[3]->accessibleName(), labels[3]);
    QVERIFY(shownTexts(&view).contains(Share::flagWords({u"a phone number"_s})));

    QTemporaryDir target;
    bench.panels.paths = {target.path()};
    boxes[3]->setChecked(true);
    button(&view, u"Save to a Folder…"_s)->click();
    QVERIFY(QTest::qWaitFor([&] { return !view.saving(); }));
    const QByteArray text = readAll(target.filePath(u"Ordune share iici "_s + Text::today() + u"/submission.json"_s));
    QVERIFY(text.contains("\"board_number\": \"820-0001\",\n"));
    QVERIFY(text.contains("phoned 555-123-4567"));
    QVERIFY(!text.contains("other board"));
}

void tst_shareview::neverKeepsAKindOut()
{
    ScreenBench bench;
    const QString board = bench.model->boardID();
    const Reading reading{u"2025-03-04"_s, u"A1"_s, u"U5"_s, u"meter"_s, u"5.0"_s, u"V"_s, {}, u"pass"_s, {}};
    QVERIFY(Readings::save(AppFolder::path(AppFolder::Kind::readings, board), {reading}));
    OrduneStyle style = bench.look->style();
    style.shareData = u"never"_s;
    bench.look->setStyle(style);

    QTemporaryDir target;
    ShareView view(*bench.model, *bench.look, bench.panels);
    bench.panels.paths = {target.path()};
    view.show();
    QVERIFY(gathered(view));
    QCOMPARE(view.items().size(), 1);
    QVERIFY(shownTexts(&view).contains(u"Never, in Settings."_s));
    QVERIFY(ticks(&view).isEmpty());
    button(&view, u"Save to a Folder…"_s)->click();
    QVERIFY(QTest::qWaitFor([&] { return !view.saving(); }));
    const QByteArray text =
        readAll(target.filePath(u"Ordune share "_s + board + u' ' + Text::today() + u"/submission.json"_s));
    QVERIFY(text.contains("\"data\": [],"));
}

void tst_shareview::cancelChangesNothing()
{
    ScreenBench bench;
    ShareView view(*bench.model, *bench.look, bench.panels);
    view.show();
    QVERIFY(gathered(view));
    button(&view, u"Save to a Folder…"_s)->click();
    QVERIFY(QTest::qWaitFor([&] { return !view.saving(); }));
    QCOMPARE(bench.panels.messages(FakePanels::Kind::folder),
             QStringList{u"Choose where to save what would be sent. Nothing is sent."_s});
    QCOMPARE(bench.model->notice(), std::nullopt);
    QCOMPARE(QDir(Files::appFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).filter(u"share"_s), QStringList());
}

void tst_shareview::offersTheBoardsConnections()
{
    ScreenBench bench;
    const Schematic::Link link{u"UK12.25"_s, u"UI8.71"_s, u"meter"_s, u"beeps"_s, u"2025-03-04"_s, {}, {}};
    QVERIFY(SchematicLocal::save(AppFolder::path(AppFolder::Kind::connections, u"iici"_s), {link}));
    ShareView view(*bench.model, *bench.look, bench.panels);
    view.show();
    QVERIFY(gathered(view));
    QStringList labels;
    for (const auto &item : view.items())
        labels << item.label;
    QCOMPARE(labels, QStringList{u"UK12.25 to UI8.71 (meter): beeps"_s});
}

void tst_shareview::nothingSeededLeavesInAnyForm()
{
    ScreenBench bench;
    const QString board = bench.model->boardID();

    // What must stay on this machine: its own names and home folder, network and hardware
    // addresses, the board's serial, barcode and tag key, and a mail address and a phone number.
    QStringList names;
    for (const QString &name : MachineNames::all()) {
        if (Text::characterCount(name.trimmed()) >= 3)
            names << name.trimmed();
    }
    const QString home = QDir::homePath();
    const QStringList addresses = {u"10.20.30.40"_s, u"fe80::1ff:fe23:4567:890a%eth0"_s, u"2001:db8::42"_s,
                                   u"00-1A-2B-3C-4D-5F"_s};
    const QString serial = u"F91234567"_s, barcode = u"C02XK1ABJG5J"_s, tag = u"VX-7K2M9Q4R"_s;
    const QString email = u"tove.l@example.org"_s, phone = u"555-123-4567"_s;
    const QStringList secrets = names + addresses + QStringList{home, serial, barcode, tag, email, phone};
    const QString who = names.join(u" and "_s);
    const QString everything = u"by "_s + who + u" in "_s + home + u"/roms at 10:30 on "_s + addresses.join(u", "_s)
                               + u", board "_s + serial + u" / "_s + barcode + u" / "_s + tag;

    // The logs: one under the confirmed serial, whose capture confirmed the barcode too, and one
    // under a tag; a note that holds a mail address and a phone number.
    BoardLog bySerial(u"serial"_s, serial, u"820-0281-A"_s, board);
    QVERIFY(bySerial.add(u"2025-03-04"_s, u"inspected"_s,
                         u"Pictures kept: 2. Read and confirmed: "_s + serial + u"; "_s + barcode + u"; 820-0281-A."_s,
                         {}));
    QVERIFY(bySerial.add(u"2025-03-04"_s, u"note"_s, u"left "_s + everything, {}));
    BoardLog byTag(u"tag"_s, tag, {}, board);
    QVERIFY(byTag.add(u"2025-03-05"_s, u"note"_s, u"tag "_s + tag.toLower() + u" on "_s + serial, {}));
    QVERIFY(byTag.add(u"2025-03-05"_s, u"note"_s, u"owner "_s + email + u", "_s + phone, {}));
    saveLog(bySerial.fileName(), bySerial);
    saveLog(byTag.fileName(), byTag);

    // The pictures kept with the first log: the labels, and two photos full of camera notes.
    const QDir photos(ShareBoard::photosFolder(CaptureFolders::logs() + u'/' + bySerial.fileName()));
    FileFixtures::writeFile(photos.filePath(u"2025-03-04-labels.jpg"_s), photoWithNotes("jpeg", everything));
    FileFixtures::writeFile(photos.filePath(u"2025-03-04-top.jpg"_s), photoWithNotes("jpeg", everything));
    FileFixtures::writeFile(photos.filePath(u"2025-03-04-under.png"_s), photoWithNotes("png", everything));

    // A reading whose note holds an unpaired surrogate, as a JSON file may ("\ud800"), and whose
    // place names the machine.
    const QString readings = AppFolder::path(AppFolder::Kind::readings, board);
    const Reading reading{u"2025-03-04"_s,
                          u"A1"_s,
                          names.value(0, u"bench"_s).left(20) + u':' + barcode,
                          u"meter"_s,
                          u"5.0"_s,
                          u"V"_s,
                          {},
                          u"pass"_s,
                          u"SURROGATE "_s + everything.left(150)};
    QVERIFY(Readings::save(readings, {reading}));
    QByteArray file = FileFixtures::readFile(readings);
    QVERIFY(file.contains("SURROGATE"));
    FileFixtures::writeFile(readings, file.replace("SURROGATE", "\\ud800"));
    QCOMPARE(Readings::load(readings).value().size(), 1);
    QVERIFY(Readings::load(readings).value().first().note.startsWith(QChar(0xD800)));

    const Schematic::Link link{u"U1.1"_s, u"U2.2"_s, u"meter"_s, u"traced "_s + everything, u"2025-03-04"_s, {}, {}};
    QVERIFY(SchematicLocal::save(AppFolder::path(AppFolder::Kind::connections, board), {link}));

    QTemporaryDir target;
    ShareView view(*bench.model, *bench.look, bench.panels);
    bench.panels.paths = {target.path()};
    view.show();
    QVERIFY(gathered(view));

    // The picture of the labels is offered unticked, with its warning in the fail colour, which a
    // screen reader gives with the tick.
    QCheckBox *labels = nullptr;
    for (QCheckBox *tick : ticks(&view)) {
        if (tick->text().contains(u"labels.jpg"_s))
            labels = tick;
    }
    QVERIFY(labels);
    QVERIFY(!labels->isChecked());
    QCOMPARE(QAccessible::queryAccessibleInterface(labels)->text(QAccessible::Description), Share::serialPicture);
    bool warned = false;
    for (const QLabel *label : view.findChildren<QLabel *>()) {
        if (label->text() == Share::serialPicture) {
            warned = label->isVisibleTo(&view);
            QCOMPARE(label->palette().color(QPalette::WindowText), AppStyle::readable(Theme::fail(), label->palette()));
        }
    }
    QVERIFY(warned);

    button(&view, u"Save to a Folder…"_s)->click();
    QVERIFY(QTest::qWaitFor([&] { return !view.saving(); }));
    const QString folder = target.filePath(u"Ordune share "_s + board + u' ' + Text::today());
    QCOMPARE(QDir(folder + u"/photos"_s).entryList(QDir::Files).size(), 2);
    const QByteArray submission = FileFixtures::readFile(folder + u"/submission.json"_s);
    QVERIFY(submission.contains(":[removed]\", \"tool\": \"meter\""));
    QVERIFY(submission.contains("\"note\": \"\xEF\xBF\xBD by "));
    QVERIFY(submission.contains("Read and confirmed: [removed]; [removed]; 820-0281-A."));

    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    int count = 0;
    while (files.hasNext()) {
        const QByteArray bytes = FileFixtures::readFile(files.next()).toLower();
        QVERIFY(!bytes.isEmpty());
        ++count;
        for (const QString &secret : secrets) {
            for (const QByteArray &form : SharedForms::written(secret)) {
                QVERIFY2(!bytes.contains(form.toLower()),
                         qPrintable(files.filePath() + u" holds "_s + secret + u" as "_s + QString::fromLatin1(form)));
            }
        }
    }
    QCOMPARE(count, 3);
}

// What another screen keeps or the hub reports after Share has gathered reaches Share the next time it
// shows, and at once while it shows, without "Look Again".
void tst_shareview::seesWhatOtherScreensKept_data()
{
    QTest::addColumn<int>("what");
    QTest::addColumn<bool>("onShow");
    QTest::addColumn<QString>("label");
    const QString reading = u"2025-03-04 U5: 5.0 V (pass)"_s;
    const QString link = u"UK12.25 to UI8.71 (meter): beeps"_s;
    const QString entry = u"2025-03-04 note: reflowed U5"_s;
    QTest::newRow("a reading kept, Share hidden") << 0 << false << reading;
    QTest::newRow("a reading kept, Share on show") << 0 << true << reading;
    QTest::newRow("a connection kept, Share hidden") << 1 << false << link;
    QTest::newRow("a connection kept, Share on show") << 1 << true << link;
    QTest::newRow("a log written, Share hidden") << 2 << false << entry;
    QTest::newRow("a log written, Share on show") << 2 << true << entry;
    QTest::newRow("a test reported, Share hidden") << 3 << false << u"Ordune test A3: fail"_s;
    QTest::newRow("a test reported, Share on show") << 3 << true << u"Ordune test A3: fail"_s;
}

void tst_shareview::seesWhatOtherScreensKept()
{
    QFETCH(int, what);
    QFETCH(bool, onShow);
    QFETCH(QString, label);
    ScreenBench bench;
    const QString board = bench.model->boardID();
    ShareView view(*bench.model, *bench.look, bench.panels);
    view.show();
    QVERIFY(gathered(view));
    QCOMPARE(view.items().size(), 0);
    if (!onShow)
        view.hide();

    // Kept through the owners, as the Listen, Schematic and Board Log screens keep them; reported
    // by the hub, as at a power-on from the Start-up screen.
    if (what == 3) {
        QVERIFY(bench.connectHub());
        bench.hub.sendFrame(0x05, FakeHub::reportPayload('A', 3, 1));
        QVERIFY(QTest::qWaitFor([&] { return bench.model->reports().size() == 1; }));
    } else if (what == 0) {
        const Reading reading{u"2025-03-04"_s, {}, u"U5"_s, u"meter"_s, u"5.0"_s, u"V"_s, {}, u"pass"_s, {}};
        QVERIFY(bench.model->files().appendReading(board, reading));
    } else if (what == 1) {
        const Schematic::Link link{u"UK12.25"_s, u"UI8.71"_s, u"meter"_s, u"beeps"_s, u"2025-03-04"_s, {}, {}};
        QVERIFY(bench.model->files().saveConnections(board, {link}));
    } else {
        saveLog(u"serial-A.json"_s, logWith(u"F1001"_s, u""_s, board, u"reflowed U5"_s));
        emit bench.model->captures().logChanged();
    }

    if (!onShow)
        view.show();
    QVERIFY(gathered(view));
    QStringList labels;
    for (const auto &item : view.items())
        labels << item.label;
    QCOMPARE(labels, QStringList{label});
}

// Reports that change while the list is being gathered are gathered once that gathering is done,
// rather than each change starting a gathering of its own: the list ends as the reports are.
void tst_shareview::reportsWhileGatheringComeAfter()
{
    ScreenBench bench;
    QVERIFY(bench.connectHub());
    bench.hub.sendFrame(0x05, FakeHub::reportPayload('A', 3, 1));
    QVERIFY(QTest::qWaitFor([&] { return bench.model->reports().size() == 1; }));
    ShareView view(*bench.model, *bench.look, bench.panels);
    view.show();
    QVERIFY(gathered(view));
    QCOMPARE(view.items().size(), 1);

    // "Look Again", then a pretend power-on from the Start-up screen of another window, which
    // empties the reports before that gathering is done.
    view.gather();
    bench.model->simulatePowerOn();
    QVERIFY(gathered(view));
    QCOMPARE(view.items().size(), 0);
}

// A ticked photo the share cannot hold is named in the notice with the reason; a turned photo as
// large as a phone's largest is shared upright.
void tst_shareview::namesEveryPhotoLeftOut()
{
    ScreenBench bench;
    const QString board = bench.model->boardID();
    // A 44-megapixel portrait as phones store it: landscape pixels and orientation 6.
    const QDir photos = photosOfTheBoard(board, QSize(8000, 5500), {u"a-portrait.jpg"_s});
    FileFixtures::writeFile(photos.filePath(u"b-really-heic.jpg"_s), "\0\0\0\x18"
                                                                     "ftypheic...."_ba);
    // A few hundred bytes of scans that declare far more than the share may decode, turned.
    FileFixtures::writeFile(photos.filePath(u"c-bomb.jpg"_s), turned(PictureBombs::jpegClaiming(6000, 6000)));

    QTemporaryDir target;
    ShareView view(*bench.model, *bench.look, bench.panels);
    bench.panels.paths = {target.path()};
    view.show();
    QVERIFY(gathered(view));
    QCOMPARE(view.items().size(), 3);
    button(&view, u"Save to a Folder…"_s)->click();
    QVERIFY(QTest::qWaitFor([&] { return !view.saving(); }, 120000));

    const QString folder = target.filePath(u"Ordune share "_s + board + u' ' + Text::today());
    QCOMPARE(QDir(folder + u"/photos"_s).entryList(QDir::Files), QStringList{board + u"-1.jpg"_s});
    QImageReader upright(folder + u"/photos/"_s + board + u"-1.jpg"_s);
    QCOMPARE(upright.transformation(), QImageIOHandler::TransformationNone);
    QCOMPARE(upright.size(), QSize(5500, 8000));
    const QString notice = bench.model->notice().value_or(QString());
    QVERIFY2(notice.startsWith(u"Saved to "_s + folder
                               + u". Nothing was sent. Photo 2 (b-really-heic.jpg) was left out: "_s),
             qPrintable(notice));
    QVERIFY2(notice.contains(u". Photo 3 (c-bomb.jpg) was left out: it is too large to open: "_s), qPrintable(notice));
    const QList<QCheckBox *> boxes = ticks(&view);
    QCOMPARE(boxes.size(), 3);
    QVERIFY(boxes[0]->isChecked());
    QVERIFY(!boxes[1]->isChecked());
    QVERIFY(!boxes[2]->isChecked());
}

// Turned phone photos are decoded on a worker: the window keeps answering while they are saved,
// and a save given up leaves nothing in the chosen folder.
void tst_shareview::savesOffTheWindowThread()
{
    ScreenBench bench;
    const QString board = bench.model->boardID();
    photosOfTheBoard(
        board, QSize(4000, 3000),
        {u"photo-1.jpg"_s, u"photo-2.jpg"_s, u"photo-3.jpg"_s, u"photo-4.jpg"_s, u"photo-5.jpg"_s, u"photo-6.jpg"_s});

    QTemporaryDir target;
    ShareView view(*bench.model, *bench.look, bench.panels);
    view.show();
    QVERIFY(gathered(view));
    bench.panels.paths = {target.path()};
    QTimer::singleShot(0, &view, &ShareView::save);
    // Each photo takes a good part of a second to turn; on the window's thread that is a freeze.
    const qint64 gap = longestGapMs([&] { return bench.model->notice().has_value(); });
    QVERIFY2(gap < 400, qPrintable(QString::number(gap) + u" ms"_s));
    QCOMPARE(QDir(target.filePath(u"Ordune share "_s + board + u' ' + Text::today() + u"/photos"_s))
                 .entryList(QDir::Files)
                 .size(),
             6);

    QTemporaryDir second;
    bench.model->setNotice(std::nullopt);
    bench.panels.paths = {second.path()};
    button(&view, u"Save to a Folder…"_s)->click();
    QVERIFY(view.saving());
    QPushButton *cancel = button(&view, u"Cancel"_s);
    QVERIFY(cancel && cancel->isVisible());
    cancel->click();
    QVERIFY(QTest::qWaitFor([&] { return !view.saving(); }, 60000));
    QCOMPARE(bench.model->notice(), std::nullopt);
    QCOMPARE(QDir(second.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

// A Cancel that stops the save leaves nothing in the chosen folder and says nothing; one that lands
// after the save has ended does not hide it: the notice says where it was saved.
void tst_shareview::cancelTellsWhatWasSaved_data()
{
    QTest::addColumn<bool>("late");
    QTest::newRow("before the save begins") << false;
    QTest::newRow("after the save has ended") << true;
}

void tst_shareview::cancelTellsWhatWasSaved()
{
    QFETCH(bool, late);
    ScreenBench bench;
    const QString board = bench.model->boardID();
    photosOfTheBoard(board, QSize(64, 48), {u"photo-1.jpg"_s, u"photo-2.jpg"_s});
    QTemporaryDir target;
    ShareView view(*bench.model, *bench.look, bench.panels);
    view.show();
    QVERIFY(gathered(view));
    bench.panels.paths = {target.path()};
    const QString folder = target.filePath(u"Ordune share "_s + board + u' ' + Text::today());

    std::optional<HeldPool> held;
    if (!late) {
        held.emplace(Background::pool());
        QVERIFY(held->held());
    }
    button(&view, u"Save to a Folder…"_s)->click();
    QVERIFY(view.saving());
    if (late) {
        // The save ends on its worker; the window's event loop does not turn, so the screen has not
        // heard of it when Cancel is pressed.
        QElapsedTimer waited;
        waited.start();
        while (!QFileInfo::exists(folder) && waited.elapsed() < 60000)
            QThread::msleep(2);
        QVERIFY(QFileInfo::exists(folder));
    }
    QPushButton *cancel = button(&view, u"Cancel"_s);
    QVERIFY(cancel && cancel->isVisible());
    cancel->click();
    if (held)
        held->release();
    QVERIFY(QTest::qWaitFor([&] { return !view.saving(); }, 60000));
    QVERIFY(!cancel->isVisible());

    if (late) {
        QCOMPARE(bench.model->notice(), u"Saved to "_s + folder + u". Nothing was sent."_s);
        QCOMPARE(QDir(folder + u"/photos"_s).entryList(QDir::Files).size(), 2);
    } else {
        QCOMPARE(bench.model->notice(), std::nullopt);
        QCOMPARE(QDir(target.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }
}

// A gathering overtaken by a newer one, here for the board shown before, never reaches the screen;
// a save asked for while they run waits for the newest list and saves it.
void tst_shareview::overtakenGatheringNeverShows()
{
    ScreenBench bench;
    const Reading first{u"2025-03-04"_s, u"A1"_s, u"U5"_s, u"meter"_s, u"5.0"_s, u"V"_s, {}, u"pass"_s, {}};
    const Reading second{u"2025-03-05"_s, u"A1"_s, u"U6"_s, u"meter"_s, u"12.0"_s, u"V"_s, {}, u"pass"_s, {}};
    QVERIFY(bench.model->files().appendReading(u"iici"_s, first));
    QVERIFY(bench.model->files().appendReading(u"se30"_s, second));
    QTemporaryDir target;
    bench.panels.paths = {target.path()};
    ShareView view(*bench.model, *bench.look, bench.panels);

    QStringList seen;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (const Share::Item &item : view.items()) {
            if (!seen.contains(item.label))
                seen << item.label;
        }
    });
    watch.start(0);
    HeldPool held(Background::pool());
    QVERIFY(held.held());
    view.show();
    QVERIFY(view.gathering());
    button(&view, u"Save to a Folder…"_s)->click();
    bench.model->setBoardID(u"se30"_s);
    held.release();

    QVERIFY(QTest::qWaitFor([&] { return bench.model->notice().has_value(); }, 60000));
    QVERIFY(!view.gathering());
    const QString label = u"2025-03-05 A1 U6: 12.0 V (pass)"_s;
    QCOMPARE(seen, QStringList{label});
    const QString folder = target.filePath(u"Ordune share se30 "_s + Text::today());
    QCOMPARE(bench.model->notice(), u"Saved to "_s + folder + u". Nothing was sent."_s);
    const QByteArray text = readAll(folder + u"/submission.json"_s);
    QVERIFY(text.contains("\"where\": \"U6\""));
    QVERIFY(!text.contains("\"where\": \"U5\""));
}

// The screen closed while it gathers or saves stops the job and leaves nothing behind: no share in
// the chosen folder, no notice, no handler called later.
void tst_shareview::destroyedMidJobLeavesNothing_data()
{
    QTest::addColumn<bool>("saving");
    QTest::newRow("while gathering") << false;
    QTest::newRow("while saving") << true;
}

void tst_shareview::destroyedMidJobLeavesNothing()
{
    QFETCH(bool, saving);
    ScreenBench bench;
    photosOfTheBoard(bench.model->boardID(), QSize(64, 48), {u"photo-1.jpg"_s});
    QTemporaryDir target;
    bench.panels.paths = {target.path()};
    auto *view = new ShareView(*bench.model, *bench.look, bench.panels);
    view->show();
    if (saving)
        QVERIFY(gathered(*view));
    HeldPool held(Background::pool());
    QVERIFY(held.held());
    if (saving) {
        view->save();
        QVERIFY(view->saving());
    } else {
        view->gather();
        QVERIFY(view->gathering());
    }
    delete view;
    held.release();
    QCOMPARE(QDir(target.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    QTest::qWait(0);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(bench.model->notice(), std::nullopt);
}

// A long log is put on the screen a few rows at a time, each row shown and measured within its own
// turn: whenever the window answers while the list fills, every tick on the screen is shown. The
// bar counts the entries gathered.
void tst_shareview::longLogKeepsTheWindowAnswering()
{
    ScreenBench bench;
    const int entries = 3000;
    BoardLog log(u"serial"_s, u"F1001"_s, {}, bench.model->boardID());
    for (int i = 0; i < entries; ++i)
        QVERIFY(log.add(u"2025-03-04"_s, u"note"_s, u"reflowed U"_s + QString::number(i), {}));
    saveLog(log.fileName(), log);

    ShareView view(*bench.model, *bench.look, bench.panels);
    view.resize(1000, 800);
    int answers = 0;
    int answeredWithRowsWaiting = 0;
    QStringList counts;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const QProgressBar *bar = view.findChild<QProgressBar *>();
        if (bar->isVisible() && !counts.contains(bar->text()))
            counts << bar->text();
        const QList<QCheckBox *> boxes = ticks(&view);
        if (boxes.isEmpty() || boxes.size() == entries)
            return;
        ++answers;
        if (std::any_of(boxes.cbegin(), boxes.cend(),
                        [&view](const QCheckBox *box) { return !box->isVisibleTo(&view); }))
            ++answeredWithRowsWaiting;
    });
    tick.start(5);
    view.show();
    QVERIFY(QTest::qWaitFor([&] { return !view.gathering(); }, 120000));
    QCOMPARE(ticks(&view).size(), entries);
    QVERIFY2(answers > 1, qPrintable(QString::number(answers)));
    QCOMPARE(answeredWithRowsWaiting, 0);
    QVERIFY2(counts.contains(u"Gathering… 3000 of 3000 entries"_s), qPrintable(counts.join(u" | "_s)));
    QVERIFY(!view.findChild<QProgressBar *>()->isVisible());
}

QTEST_MAIN(tst_shareview)
#include "tst_shareview.moc"
