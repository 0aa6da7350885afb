/*
 * Checks how a board's logs, readings, connections, test runs and photos become a share that can
 * leave the machine. The tests push text through the cleaning and flagging functions, then through
 * Share::gather, which turns records into items that carry cleaned fields, flags and a tick, and
 * at last through Share::save, which writes submission.json and the ticked photos into a new
 * folder and may untick items on the way. Helpers build the records by finishing a real capture,
 * because the serials to remove are learned from what a capture read. Data functions supply the
 * rows, and several tests search the written bytes to see what got through.
 */
#include "OrduneKit/capture/CaptureWork.h"
#include "OrduneKit/capture/MachineNames.h"
#include "OrduneKit/capture/Share.h"
#include "OrduneKit/capture/ShareBoard.h"
#include "OrduneKit/shell/CaptureFolders.h"

#include "support/FileFixtures.h"
#include "support/HeifFixture.h"
#include "support/OtherFormats.h"
#include "support/SharedForms.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHostAddress>
#include <QImage>
#include <QPainter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkInterface>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>
#include <vector>

using namespace OrduneKit;
using namespace Qt::StringLiterals;

namespace {

// A file that cannot be opened reads as empty, just as an empty file does. A test that looks for
// the absence of a text must therefore first prove that there was something to read, as
// privateFormsNeverLeave does with the board's line.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QVERIFY returns from this helper alone: a file that cannot be opened marks the test as failed,
// but the caller carries on. It also needs a void function, so this helper has no result to check.
void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Encodes a small plain picture in memory, so that save has a real JPEG to clean and the tests
// need no picture file of their own.
QByteArray jpeg()
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return buffer.data();
}

// Gathers one test run and nothing else, so the list holds one item and first() is valid. No names
// are passed: what is removed from the detail goes for its form, such as a time.
Share::Item testRun(const QString &test, const QString &result, const QString &detail = {})
{
    return Share::gather(u"iici"_s, {}, {}, {}, {{test, result, detail}}, {}, {}).first();
}

// The names of a machine whose user spells them in many ways.
const QStringList spelledNames = {u"Bob's Bench"_s,  u"benchbox-7.lab.example.org"_s,
                                  u"benchbox-7"_s,   u"rwalti"_s,
                                  u"Robert Wälti"_s, u"Jürgen Weiß"_s};

// One line of a capture: what was read, off which shot, and the user's verdict.
struct Line
{
    QString text;
    // Decides how the capture treats the line: text read off Capture::labelShot is kept as label
    // text, while shots such as "top" or "unread-ue8" show other parts of the board.
    QString shot;
    // The tests use "confirmed", "unread" and "new". A line off the label shot can give a serial
    // under any of the three, so the verdict alone does not settle what is removed.
    QString status;
};

// The log that finishing a capture of board iici writes: the serial label confirmed off the label
// shot, two chip markings confirmed off a chip's close shot, then the lines given.
BoardLog captured(const QList<Line> &more = {}, const QString &boardNumber = {})
{
    const QString labels = Capture::labelShot.toString();
    // An empty folder path serves here because this capture takes in readings and no pictures;
    // finish is likewise given no photo folder.
    CaptureWork work(QString(), u"iici"_s);
    const QList<Line> lines = QList<Line>{{u"S/N F91234567"_s, labels, u"confirmed"_s},
                                          {u"UE8"_s, u"unread-ue8"_s, u"confirmed"_s},
                                          {u"MC68030RC16"_s, u"unread-ue8"_s, u"confirmed"_s}}
                              + more;
    for (const Line &line : lines) {
        work.addReading(line.text, line.shot);
        // The verdict goes to the reading just added, found as the last one, so it has to be set
        // before the next line is added.
        work.setStatus(work.readings().size() - 1, line.status);
    }
    BoardLog log(u"serial"_s, u"F91234567"_s, boardNumber, u"iici"_s);
    // finish writes the capture's entry and its label text into the log passed in. QVERIFY cannot
    // stand in a function that returns a value, and a log without its capture would make the tests
    // built on it meaningless, so a failure ends the program.
    if (!work.finish(log, u"2026-12-17"_s, false, {}, {}))
        qFatal("the capture did not finish");
    return log;
}

// Board iici's log, readings, connections and test runs with `text` written into `field`.
struct Board
{
    QList<BoardLog> logs;
    QList<Reading> readings;
    QList<Schematic::Link> links;
    QList<Share::TestRun> runs;
};

// Puts one text into one named field and leaves harmless defaults elsewhere, so that a test can
// tell which field caused a result. Gathering the board gives five items: the capture's entry, the
// note, the reading, the connection and the test run. A field name that matches none of the
// comparisons leaves the defaults in place. The defaults must raise no flag, because
// flagsComeFromTheTextAsWritten counts the flagged items.
Board boardWith(const QString &field, const QString &text)
{
    const QString labels = Capture::labelShot.toString();
    QList<Line> lines;
    // Label lines have to be collected before captured() runs, since it is the finishing of the
    // capture that carries them into the log. "unread" sends the same text in by the path of a
    // line the user could not confirm.
    if (field == u"label line"_s)
        lines << Line{text, labels, u"confirmed"_s};
    if (field == u"unread label line"_s)
        lines << Line{text, labels, u"unread"_s};
    Board board;
    BoardLog log = captured(lines, field == u"board number"_s ? text : QString());
    const QString note = field == u"note"_s ? text : u"reseated the ROMs"_s;
    // The default part is in lower case on purpose: writtenAsTheyStand looks for "ue8" in the
    // parts field and finds it there, apart from the "UE8" in the note.
    const QStringList parts = field == u"parts"_s ? QStringList{text} : QStringList{u"ue8"_s};
    if (!log.add(u"2026-12-17"_s, u"note"_s, note, parts))
        qFatal("the note was refused");
    board.logs = {log};
    // Filled by position: date, test, place, means, value and unit come first, the verdict and the
    // note last. Moving a member of Reading would shift these values without an error where the
    // types agree.
    Reading reading{u"2026-12-17"_s, u"A1"_s, u"UE8"_s, u"meter"_s, u"5.02"_s, u"V"_s, {}, u"pass"_s, u"steady"_s};
    if (field == u"where"_s)
        reading.where = text;
    if (field == u"reading note"_s)
        reading.note = text;
    if (field == u"value"_s)
        reading.value = text;
    board.readings = {reading};
    // By position, the third value is how the connection was found and the fourth is its note. The
    // two ends come first, and the date follows the note.
    Schematic::Link link{u"UE8.3"_s, u"UK12.25"_s, u"meter"_s, u"beeps"_s, u"2026-12-17"_s, {}, {}};
    if (field == u"pin"_s)
        link.a = text;
    if (field == u"link how"_s)
        link.how = text;
    if (field == u"link note"_s)
        link.note = text;
    board.links = {link};
    board.runs = {{u"A1"_s, u"fail"_s, field == u"detail"_s ? text : u"bad at 0x1234"_s}};
    return board;
}

// Cleans with spelledNames instead of the names of the machine that runs the tests, so the results
// are the same everywhere.
QList<Share::Item> gathered(const Board &board, const QStringList &photos = {})
{
    return Share::gather(u"iici"_s, board.logs, board.readings, board.links, board.runs, photos, spelledNames);
}

// Every text in a JSON document, keys and values.
QStringList textsOf(const QJsonValue &value)
{
    QStringList texts;
    if (value.isString())
        texts << value.toString();
    if (value.isArray()) {
        for (const QJsonValue &v : value.toArray())
            texts += textsOf(v);
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        // Keys are taken along with values, because a private text would be just as readable in a
        // key.
        for (auto it = object.begin(); it != object.end(); ++it)
            texts += QStringList{it.key()} + textsOf(it.value());
    }
    return texts;
}

} // namespace

// Qt Test calls the private slots in the order they are declared. Where a slot has a partner
// ending in _data, that one runs first to build the table, and the test then runs once for each
// row. There is no shared setup and no member data: tests that need files make a temporary folder
// of their own.
class TestShare : public QObject
{
    Q_OBJECT

private slots:
    void scrub_data();
    void scrub();
    void scrubKeys_data();
    void scrubKeys();
    void flags_data();
    void flags();
    void flagsComeFromTheTextAsWritten_data();
    void flagsComeFromTheTextAsWritten();
    void flagWords();
    void machineNames();
    void machineInfoQuoting_data();
    void machineInfoQuoting();
    void readingPlacesAreScrubbed();
    void serialsStayOnThisMachine();
    void onlyLabelsGiveKeys();
    void onlyLinesThatNameOneBoardAreKeys_data();
    void onlyLinesThatNameOneBoardAreKeys();
    void logsOnDiskKeepWhatTheirLabelsSaid();
    void everyKeyOfALongLogGoes();
    void gatherRunsAsTheCallerSpreadsIt_data();
    void gatherRunsAsTheCallerSpreadsIt();
    void labelPicturesAreKnownByTheirShot();
    void labels();
    void photosAreNumberedByPlace();
    void submissionIsWrittenByHand();
    void saveNamesEachShareAnew();
    void staleSharesAreCleared();
    void saveLeavesOutPhotosItCannotClean();
    void heicBesideALogIsSharedUprightWithoutNotes();
    void photosOfOtherFormatsAreLeftOutForWhatTheyAre_data();
    void photosOfOtherFormatsAreLeftOutForWhatTheyAre();
    void saveFailureLeavesNothing();
    void nothingPrivateLeavesTheMachine();
    void privateFormsNeverLeave_data();
    void privateFormsNeverLeave();
    void writtenAsTheyStand_data();
    void writtenAsTheyStand();
};

// Each row gives a text, the names to remove and the cleaned result. The test passes
// /srv/benchhome as the user's own home folder, which is why paths under it count as private
// although /srv is no usual place for homes.
void TestShare::scrub_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("expected");

    const QStringList none;
    QTest::newRow("home path") << u"copied /Users/tech/Desktop/rom.bin to the card"_s << none
                               << u"copied [removed] to the card"_s;
    // A path runs up to the next blank. The space in "My Files" therefore ends it, and " Files/x"
    // stays behind as plain words.
    QTest::newRow("path with a space") << u"/Users/tech/My Files/x"_s << none << u"[removed] Files/x"_s;
    QTest::newRow("Linux home") << u"see /home/tech/boards/iici.json"_s << none << u"see [removed]"_s;
    QTest::newRow("Windows path") << u"C:\\Users\\tech\\Documents\\a.txt"_s << none << u"[removed]"_s;
    QTest::newRow("volume") << u"/Volumes/Backup/boards"_s << none << u"[removed]"_s;
    QTest::newRow("removable media") << u"from /media/usb/dump.bin and /run/media/tech/SD/x and /mnt/nas/y"_s << none
                                     << u"from [removed] and [removed] and [removed]"_s;
    // The comma goes with the path because the path ends at a blank, not at punctuation.
    // "/srv/benchhomes" stays: it begins with the home folder's letters but is a different folder.
    QTest::newRow("own home folder") << u"kept in /srv/benchhome/tech/roms/a.bin, not /srv/benchhomes"_s << none
                                     << u"kept in [removed] not /srv/benchhomes"_s;
    QTest::newRow("system path untouched") << u"/usr/local/bin"_s << none << u"/usr/local/bin"_s;
    QTest::newRow("IPv4") << u"hub at 192.168.1.20 now"_s << none << u"hub at [removed] now"_s;
    // Four numbers joined by full stops cannot be told from an IPv4 address, so such a version
    // goes too; with three numbers, as in 1.2.3, it stays.
    QTest::newRow("four-part version") << u"ROM 1.2.3.4 and 1.2.3"_s << none << u"ROM [removed] and 1.2.3"_s;
    // The full stop that ends the sentence is not part of the address and must remain after the
    // marker.
    QTest::newRow("full IPv6") << u"at 2001:0db8:85a3:0000:0000:8a2e:0370:7334."_s << none << u"at [removed]."_s;
    QTest::newRow("hardware address") << u"mac 00:1a:2b:3c:4d:5e"_s << none << u"mac [removed]"_s;
    QTest::newRow("short IPv6") << u"fe80::1"_s << none << u"[removed]"_s;
    // The blank and the "pm" belong to the time and go with it, so one marker replaces "9:05 pm".
    // The date has no colons and is kept.
    QTest::newRow("times") << u"9:05 pm, 09:05:33 and 9:05PM on 2024-05-01"_s << none
                           << u"[removed], [removed] and [removed] on 2024-05-01"_s;
    // The order of the list decides, not the length of the name. "tech" stands before "Tech
    // Bench", so it takes TECH first, and the BENCH left over no longer matches the longer name.
    QTest::newRow("names in list order, ignoring case")
        << u"TECH BENCH on Workshop Mac"_s
        << QStringList{u"Workshop Mac"_s, u"workshop-mac"_s, u"tech"_s, u"Tech Bench"_s}
        << u"[removed] BENCH on [removed]"_s;
    QTest::newRow("name inside a word") << u"Biotechnology"_s << QStringList{u"tech"_s} << u"Bio[removed]nology"_s;
    // A name is trimmed before it is measured: " ab " counts two characters and is ignored, while
    // "abc" has three and is removed. Two-letter names would punch holes into ordinary words.
    QTest::newRow("short names kept") << u"ab abc"_s << QStringList{u" ab "_s, u"abc"_s} << u"ab [removed]"_s;
    // The name holds characters that mean something in a regular expression; it has to be matched
    // as plain text.
    QTest::newRow("names are literal") << u"host (a.b)+ here"_s << QStringList{u"(a.b)+"_s} << u"host [removed] here"_s;
    // Paths are removed before names. The other way round, the name would be cut out of the middle
    // of the path and the folders around it would be left to deal with.
    QTest::newRow("home path before the name inside it")
        << u"/home/tech/x by tech"_s << QStringList{u"tech"_s} << u"[removed] by [removed]"_s;

    // Text that is not well-formed UTF-16: an unpaired surrogate stands as U+FFFD, the rest is cleaned.
    QTest::newRow("lone high surrogate") << u"/home/bob "_s + QChar(0xD800) + u" 10:30"_s << none
                                         << u"[removed] \uFFFD [removed]"_s;
    QTest::newRow("lone low surrogate") << u"by bob at 192.168.1.20 "_s + QChar(0xDC00) << QStringList{u"bob"_s}
                                        << u"by [removed] at [removed] \uFFFD"_s;

    // Every IPv6 text form, compressed or not, with or without a zone.
    QTest::newRow("link-local with a zone")
        << u"link fe80::1ff:fe23:4567:890a%eth0 up"_s << none << u"link [removed] up"_s;
    QTest::newRow("compressed in the middle") << u"hub at 2001:db8::42."_s << none << u"hub at [removed]."_s;
    // The colon after the address is punctuation of the sentence, so "::1" goes and ": refused"
    // stays.
    QTest::newRow("loopback") << u"on ::1: refused"_s << none << u"on [removed]: refused"_s;
    // The mixed form is one address and gets one marker. If the IPv4 part were taken first,
    // "::ffff:" would remain in front of it.
    QTest::newRow("IPv4 inside IPv6") << u"(::ffff:10.0.0.1)"_s << none << u"([removed])"_s;
    QTest::newRow("trailing compression") << u"net fe80:: only"_s << none << u"net [removed] only"_s;
    // A bare "::" stays although it is also the text form of the unspecified address, and
    // "Foo::Bar" stays because its parts are not hexadecimal groups. Notes may quote code.
    QTest::newRow("words with two colons stay")
        << u"std::vector, Foo::Bar and :: at 10:30"_s << none << u"std::vector, Foo::Bar and :: at [removed]"_s;
    // An IPv6 address may be compressed in one place at most, so this text is not an address and
    // is left whole.
    QTest::newRow("not an address: two compressions") << u"1::2::3"_s << none << u"1::2::3"_s;

    // IPv4 joined to a letter or an underscore; hardware addresses joined by dashes.
    QTest::newRow("IPv4 joined to letters") << u"pc_10.20.30.40 and benchbox10.0.0.7"_s << QStringList{u"benchbox"_s}
                                            << u"pc_[removed] and [removed][removed]"_s;
    // Six pairs joined by dashes make a hardware address; the date in the next row has three
    // groups, the first of four digits, and must not be taken for one.
    QTest::newRow("dash hardware address") << u"mac 00-1A-2B-3C-4D-5F."_s << none << u"mac [removed]."_s;
    QTest::newRow("date is not a hardware address") << u"2024-05-01"_s << none << u"2024-05-01"_s;

    // Names however they are spaced, removed in one pass, never inside a marker.
    QTest::newRow("doubled spaces in the text")
        << u"by Tech  Bench\ttoday"_s << QStringList{u"Tech Bench"_s} << u"by [removed]\ttoday"_s;
    QTest::newRow("doubled spaces in the name")
        << u"by Tech Bench"_s << QStringList{u"Tech  Bench"_s} << u"by [removed]"_s;
    // Both names occur inside the word "[removed]" itself. Names replaced one after another over
    // text that already holds markers would eat into them, as "ove" would in "[rem[removed]d]".
    QTest::newRow("names that are part of the marker")
        << u"/home/x by Remo, ove and love"_s << QStringList{u"ove"_s, u"Remo"_s}
        << u"[removed] by [removed], [removed] and l[removed]"_s;
    // A marker already in the text counts as a marker and stays whole, while the bare word
    // "removed" is a name here and goes.
    QTest::newRow("name written as the marker")
        << u"[removed] removed"_s << QStringList{u"removed"_s} << u"[removed] [removed]"_s;
    // When 10:30 becomes a marker, the marker's end and the " y" behind it spell the name "d] y".
    // The " y" is taken into the same marker, which is what lets a second pass find nothing more.
    QTest::newRow("a name that reaches into a marker")
        << u"at 10:30 y, ed] and d] y"_s << QStringList{u"ed]"_s, u"d] y"_s}
        << u"at [removed], [removed] and [removed]"_s;
    // BOB goes as a name and 0:30 as a time, each with a marker of its own, and the leading 1
    // stays.
    QTest::newRow("a removed name joins a time") << u"1BOB0:30"_s << QStringList{u"bob"_s} << u"1[removed][removed]"_s;

    // Names however they are spelled; only what matched goes, the rest stays as it was written.
    const QStringList robert = {u"Robert Wälti"_s, u"rwalti"_s};
    QTest::newRow("name decomposed") << u"by Robert Wa\u0308lti."_s << robert << u"by [removed]."_s;
    // The wide space U+3000 counts as the blank inside the name. The wide letters after the comma
    // stay wide: matching uses a folded form of the text, but the output is cut from the original.
    QTest::newRow("name in full-width letters")
        << u"by Ｒｏｂｅｒｔ\u3000Ｗäｌｔｉ, ＯＫ"_s << robert << u"by [removed], ＯＫ"_s;
    // The joiner inside the name goes with it. The zero-width spaces outside the name remain,
    // since nothing beyond the match may change.
    QTest::newRow("name with a zero-width joiner")
        << u"\u200Bby Rob\u200Dert Wälti\u200B"_s << robert << u"\u200Bby [removed]\u200B"_s;
    QTest::newRow("name with a soft hyphen") << u"by Robert Wäl\u00ADti"_s << robert << u"by [removed]"_s;
    QTest::newRow("name joined by nothing, _, - and .") << u"RobertWälti, Robert_Wälti, Robert-Wälti, Robert.Wälti"_s
                                                        << robert << u"[removed], [removed], [removed], [removed]"_s;
    // The escapes are decoded for the comparison: %20 is the blank and %C3%A4 the two UTF-8 bytes
    // of ä. The rest of the query keeps its own spelling.
    QTest::newRow("name URL-encoded") << u"q=Robert%20W%C3%A4lti&x=1"_s << robert << u"q=[removed]&x=1"_s;
    QTest::newRow("login in a URL-encoded path")
        << u"%2Fsrv%2Frwalti%2Fa.bin"_s << robert << u"%2Fsrv%2F[removed]%2Fa.bin"_s;
    QTest::newRow("curly apostrophe") << u"on Bob’s Bench"_s << QStringList{u"Bob's Bench"_s} << u"on [removed]"_s;
    // Full folding turns ß into ss, so the text that matches may be longer than the name. The
    // stretch to remove has to be measured in the text, not taken from the length of the name.
    QTest::newRow("full case folding") << u"JÜRGEN WEISS was here"_s << QStringList{u"Jürgen Weiß"_s}
                                       << u"[removed] was here"_s;
    QTest::newRow("a name inside a longer word still goes")
        << u"movement"_s << QStringList{u"ove"_s} << u"m[removed]ment"_s;
    // "%1b" and "%4b" could be read as escapes, which would swallow the b of "benchbox-7" and hide
    // the name. In the third word %7F is a complete escape before the name and stays as written.
    QTest::newRow("name after a % and a hex digit")
        << u"%1benchbox-7, %4benchbox-7 and %7Fbenchbox-7"_s << QStringList{u"benchbox-7"_s}
        << u"%1[removed], %4[removed] and %7F[removed]"_s;

    // Times and addresses joined to words go as their plain forms do; part numbers and pins stay.
    QTest::newRow("times joined to letters")
        << u"2026-12-17T10:30:00Z, at10:30, 10:30h, 10:30 amplifier"_s << none
        << u"2026-12-17T[removed]Z, at[removed], [removed]h, [removed] amplifier"_s;
    // An underscore or a letter in front does not shield an address, but it is not part of it
    // either: "eth0_" and "x" stay, and what follows goes.
    QTest::newRow("addresses joined to words")
        << u"mac_00-1A-2B-3C-4D-5F addr_fe80::1 x2001::8a2e:370:7334 eth0_00:1a:2b:3c:4d:5e"_s << none
        << u"mac_[removed] addr_[removed] x[removed] eth0_[removed]"_s;
    QTest::newRow("hardware address in dotted groups") << u"mac 001A.2B3C.4D5E."_s << none << u"mac [removed]."_s;
    // These are the texts closest to private forms that a repair note needs: dashes, full stops,
    // double colons and long digit groups. None of them may lose a character.
    QTest::newRow("part numbers, pins and markings stay")
        << u"820-0281-A 341S0241 UK12.25 UE8.3 68030 MC68030RC16 std::vector Foo::Bar"_s << none
        << u"820-0281-A 341S0241 UK12.25 UE8.3 68030 MC68030RC16 std::vector Foo::Bar"_s;
}

// The home folder is passed in, so the rows do not depend on the account that runs the tests.
void TestShare::scrub()
{
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    QFETCH(QString, expected);
    const QString once = Share::scrub(text, names, u"/srv/benchhome"_s);
    QCOMPARE(once, expected);
    // A second pass finds nothing more.
    QCOMPARE(Share::scrub(once, names, u"/srv/benchhome"_s), once);
}

// The text in the rows is cleaned against the three keys listed in scrubKeys. Between the
// characters of a key, blanks, dashes, full stops, slashes and invisible characters may stand, and
// case and width do not count.
void TestShare::scrubKeys_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("spaced") << u"serial F9 123 4567."_s << u"serial [removed]."_s;
    QTest::newRow("dashed") << u"F9-123-4567"_s << u"[removed]"_s;
    QTest::newRow("lower case") << u"(f9-123-4567)"_s << u"([removed])"_s;
    QTest::newRow("full-width") << u"Ｆ９１２３４５６７ ＯＫ"_s << u"[removed] ＯＫ"_s;
    QTest::newRow("zero-width space inside") << u"F9\u200B1234567"_s << u"[removed]"_s;
    // Several separators may stand together: in "F9 / 12 . 34567" each gap holds a blank, a sign
    // and another blank.
    QTest::newRow("dots and slashes") << u"F9.123/4567 and F9 / 12 . 34567"_s << u"[removed] and [removed]"_s;
    QTest::newRow("joined to a word") << u"sn:F91234567x"_s << u"sn:[removed]x"_s;
    // The key is VX-7K2M9Q4R. Its own dash is ignored like any other separator, so the text may
    // group the characters differently.
    QTest::newRow("a key's own dashes are not needed") << u"tag vx 7k2m 9q4r"_s << u"tag [removed]"_s;
    // Near misses are not keys: the first number lacks the 7, and the last one ends in 8 where the
    // key ends in 7.
    QTest::newRow("other numbers stay") << u"F9 123 456 8 UE8.3 F9-123-4568"_s << u"F9 123 456 8 UE8.3 F9-123-4568"_s;
    // Each escape stands for one character of the key, so the whole run from %46 to %37 reads as
    // F91234567 and gets a single marker.
    QTest::newRow("URL-encoded") << u"q=%46%39%31%32%33%34%35%36%37&x"_s << u"q=[removed]&x"_s;

    // A key is never part of a longer number: a digit, or a decimal point with a digit beyond it,
    // beside a digit of the key. A letter, or a full stop that ends a sentence, is no such thing.
    QTest::newRow("inside longer numbers")
        << u"F912345678, F91234567.5, 34471993812, 4471993812.0 and 0.4471993812 V"_s
        << u"F912345678, F91234567.5, 34471993812, 4471993812.0 and 0.4471993812 V"_s;
    // In "12.F91234567" the point touches a letter of the key, so it is not a decimal point inside
    // a number and the key goes. After "F91234567" a point with a blank behind it just ends the
    // sentence.
    QTest::newRow("beside letters and full stops") << u"was F91234567. R4471993812x, 4471993812. and 12.F91234567"_s
                                                   << u"was [removed]. R[removed]x, [removed]. and 12.[removed]"_s;

    // A "%" and a hex digit before a key take none of it, whether or not they could be an escape.
    QTest::newRow("after a % and a hex digit") << u"%1F91234567 %7f9-123-4567 %4F9 123 4567 %14471993812"_s
                                               << u"%1[removed] %7[removed] %4[removed] %1[removed]"_s;
}

void TestShare::scrubKeys()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const QStringList keys = {u"F91234567"_s, u"VX-7K2M9Q4R"_s, u"4471993812"_s};
    // The list of names is empty, so a marker in the result comes from the keys. This overload
    // takes the keys between the names and the home folder.
    const QString once = Share::scrub(text, {}, keys, u"/srv/benchhome"_s);
    QCOMPARE(once, expected);
    QCOMPARE(Share::scrub(once, {}, keys, u"/srv/benchhome"_s), once);
}

// The rows show the bounds of the three warnings. Nine digits give no phone number and ten do, and
// digits that belong to a mail address, a hexadecimal number or a network address are not counted.
void TestShare::flags_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    // The ten digits here are part of the mail address, so the text gets one warning and not two.
    QTest::newRow("mail with many digits")
        << u"write to a1234567890@example.com"_s << QStringList{u"an email address"_s};
    QTest::newRow("phone") << u"call 555-123-4567"_s << QStringList{u"a phone number"_s};
    // The date has eight digits. The number after 0x has ten, but it is hexadecimal and so not a
    // phone number.
    QTest::newRow("date and hex numbers") << u"2024-05-01 $FFEE 0x1234567890"_s << QStringList{};
    QTest::newRow("nine digits") << u"123 456 789"_s << QStringList{};
    // A closing parenthesis and a space, or a slash, may stand between the groups of a phone number.
    QTest::newRow("area code in brackets") << u"(555) 123-4567"_s << QStringList{u"a phone number"_s};
    QTest::newRow("country code and area code") << u"+1 (555) 123-4567"_s << QStringList{u"a phone number"_s};
    QTest::newRow("slash") << u"call 0171/1234567"_s << QStringList{u"a phone number"_s};
    QTest::newRow("nine digits in brackets") << u"(555) 123-456"_s << QStringList{};
    QTest::newRow("dotted groups") << u"01.23.45.67.89"_s << QStringList{u"a phone number"_s};
    // Twelve digits in groups would pass as a phone number, but this is a network address, which
    // scrub removes on its own.
    QTest::newRow("network address") << u"hub at 192.168.100.200"_s << QStringList{};
    // A street needs a number and words with capitals; the next row has the same words in small
    // letters and is not flagged.
    QTest::newRow("street") << u"12 Baker Street"_s << QStringList{u"a street address"_s};
    QTest::newRow("street in lower case") << u"12 baker street"_s << QStringList{};
    // The warnings come in a fixed order, mail, phone, street, although the street stands first in
    // this text. flagWords builds its sentence from the list in the order given.
    QTest::newRow("all three") << u"12 Baker Street, 555-123-4567, me@example.org"_s
                               << QStringList{u"an email address"_s, u"a phone number"_s, u"a street address"_s};
    QTest::newRow("lone surrogate") << u"lone "_s + QChar(0xDC00)
                                           + u" bob@example.com 555-123-4567 at 12 Baker Street "_s + QChar(0xD800)
                                    << QStringList{u"an email address"_s, u"a phone number"_s, u"a street address"_s};
}

void TestShare::flags()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QCOMPARE(Share::flags(text), expected);
}

void TestShare::flagsComeFromTheTextAsWritten_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    const QStringList mail{u"an email address"_s}, phone{u"a phone number"_s};
    QTest::newRow("login in a mail address") << u"note"_s << u"write to rwalti@example.org"_s << mail;
    // Here the host would be removed, so both sides of the @ are covered by these rows.
    QTest::newRow("host in a mail address, in a reading's place")
        << u"where"_s << u"bob.smith@benchbox-7.lab.example.org"_s << mail;
    QTest::newRow("mail in a connection's note") << u"link note"_s << u"ask rwalti@example.org"_s << mail;
    QTest::newRow("phone in a connection's how") << u"link how"_s << u"(555) 123-4567"_s << phone;
    QTest::newRow("phone in a test run's detail") << u"detail"_s << u"+1 (555) 123-4567"_s << phone;
    QTest::newRow("phone in a reading's note") << u"reading note"_s << u"0171/1234567"_s << phone;
    // A meter may well give ten digits. The value field is a measurement and is not searched for
    // phone numbers.
    QTest::newRow("a value the meter gave") << u"value"_s << u"5551234567"_s << QStringList{};
}

// The text sits in one field of one record, so exactly one item may be flagged, and that item must
// start unticked. Items without a flag must start ticked.
void TestShare::flagsComeFromTheTextAsWritten()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    const QList<Share::Item> items = gathered(boardWith(field, text));
    int flagged = 0;
    for (const Share::Item &item : items) {
        if (item.flagged.isEmpty()) {
            QVERIFY2(item.chosen, qPrintable(item.label));
            continue;
        }
        ++flagged;
        QCOMPARE(item.flagged, expected);
        QVERIFY2(!item.chosen, qPrintable(item.label));
    }
    // Without this count the loop would also pass if nothing had been flagged at all.
    QCOMPARE(flagged, expected.isEmpty() ? 0 : 1);
}

void TestShare::flagWords()
{
    // No flags give an empty string, so a caller can show the result as it is. With several flags,
    // commas join them and "and" stands before the last.
    QCOMPARE(Share::flagWords({}), QString());
    QCOMPARE(Share::flagWords({u"an email address"_s}),
             u"This looks like it has an email address in it. Untick it, or change it where it was written."_s);
    QCOMPARE(Share::flagWords({u"an email address"_s, u"a phone number"_s, u"a street address"_s}),
             u"This looks like it has an email address, a phone number and a street address in it. "
             "Untick it, or change it where it was written."_s);
}

void TestShare::machineNames()
{
    // Empty candidates are dropped, and a dotted host name is followed by its first part. The
    // order matters to scrub: if "bench" came before "bench.workshop.lan", it would be removed
    // first and leave ".workshop.lan" in the text.
    QCOMPARE(MachineNames::fromCandidates({u""_s, u"bench.workshop.lan"_s, u"tech"_s, u"Tech Bench"_s}),
             (QStringList{u"bench.workshop.lan"_s, u"bench"_s, u"tech"_s, u"Tech Bench"_s}));
    // A name that begins with a full stop still yields its first part that is not empty, "local".
    // "Bench" has no full stop, so nothing is added for it.
    QCOMPARE(MachineNames::fromCandidates({u"Bench"_s, u".local."_s}),
             (QStringList{u"Bench"_s, u".local."_s, u"local"_s}));
    QCOMPARE(MachineNames::prettyHostName("# set by hand\nPRETTY_HOSTNAME=\"Workshop Mac\"\nCHASSIS=desktop\n"),
             u"Workshop Mac"_s);
    // A missing entry gives an empty string, which fromCandidates then drops.
    QCOMPARE(MachineNames::prettyHostName("CHASSIS=desktop\n"), QString());
}

// The values follow the quoting rules of a shell assignment, as machine-info files do. Were a
// quote or a backslash left in the name, the name would not match the way people write it and
// would stay in a share.
void TestShare::machineInfoQuoting_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("expected");
    QTest::newRow("double quotes with escapes")
        << R"(PRETTY_HOSTNAME="Bob's \"Bench\" PC")"_ba << uR"(Bob's "Bench" PC)"_s;
    // Three pieces join into one value: a quoted Bob, a quote escaped outside the quotation marks,
    // and the quoted rest.
    QTest::newRow("single quotes joined") << R"(PRETTY_HOSTNAME='Bob'\''s PC')"_ba << u"Bob's PC"_s;
    QTest::newRow("backslashes unquoted") << R"(PRETTY_HOSTNAME=Bob\'s\ PC)"_ba << u"Bob's PC"_s;
    // Inside double quotes a backslash is dropped before a backslash, a dollar sign, a backquote
    // or a double quote. Before another letter, as in \q, it is kept.
    QTest::newRow("only some escapes count in double quotes")
        << R"(PRETTY_HOSTNAME="a\\b \$HOME \`x\` \q")"_ba << uR"(a\b $HOME `x` \q)"_s;
    QTest::newRow("single quotes keep backslashes") << R"(PRETTY_HOSTNAME='C:\bench')"_ba << uR"(C:\bench)"_s;
    QTest::newRow("plain, trailing blanks dropped") << "PRETTY_HOSTNAME=Workshop Mac  \t"_ba << u"Workshop Mac"_s;
    // A backslash at the end of the line inside the quotes joins the two lines without a blank,
    // and the next entry, X=1, is not taken into the value.
    QTest::newRow("quoted line break continued") << "PRETTY_HOSTNAME=\"Work\\\nshop\"\nX=1"_ba << u"Workshop"_s;
    QTest::newRow("UTF-8") << "PRETTY_HOSTNAME=\"Bj\xc3\xb6rn's Mac\""_ba << u"Björn's Mac"_s;
}

void TestShare::machineInfoQuoting()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, expected);
    // The line under test stands between other entries, so the parser has to find it by its key
    // and stop at its end.
    QCOMPARE(MachineNames::prettyHostName("# set by the system\nCHASSIS=desktop\n" + line + "\nDEPLOYMENT=bench\n"),
             expected);
}

void TestShare::labels()
{
    QCOMPARE(testRun(u"A1"_s, u"pass"_s).label, u"Ordune test A1: pass"_s);
    // A field without a value is still listed, so the written record has the same shape for each
    // run.
    QCOMPARE(testRun(u"A1"_s, u"pass"_s).fields.last(), std::make_pair(u"detail"_s, QString()));
    QCOMPARE(testRun(u"A1"_s, u"fail"_s, u"Bad at 10:30"_s).label, u"Ordune test A1: fail, Bad at [removed]"_s);

    BoardLog log(u"serial"_s, u"F1234"_s, u""_s, u"iici"_s,
                 {{u"2025-03-04"_s, u"note"_s, 1, {u"U5"_s, u"U6"_s}, u"phoned 555-123-4567 at 10:30"_s, {}, {}}});
    // Two readings and two connections, one of each with its optional parts left empty, show how a
    // label closes up around what is missing.
    const Reading bare{u"2025-03-04"_s, {}, {}, u"meter"_s, u"5.02"_s, {}, {}, u"pass"_s, {}};
    const Reading full{u"2025-03-04"_s, u"A1"_s, u"U5"_s, u"meter"_s, u"5.02"_s, u"V"_s, {}, u"pass"_s, u"ok"_s};
    const Schematic::Link plain{u"U1.3"_s, u"U2.4"_s, u"meter"_s, {}, {}, {}, {}};
    const Schematic::Link noted{u"U1.3"_s, u"U2.4"_s, u"trace"_s, u"under C5"_s, u"2025-03-04"_s, 3, {}};
    const QList<Share::Item> items = Share::gather(u"iici"_s, {log}, {bare, full}, {plain, noted}, {}, {}, {});
    // Items come in a fixed order: test runs, log entries, readings, connections, photos. With no
    // runs or photos here, index 0 is the log entry, 1 and 2 are the readings, and 3 and 4 the
    // connections.
    QCOMPARE(items.size(), 5);

    // The time is removed but the phone number is not. What is flagged stays readable, so that the
    // user can judge it, and the item is unticked instead.
    QCOMPARE(items[0].label, u"2025-03-04 note: phoned 555-123-4567 at [removed]"_s);
    QCOMPARE(items[0].flagged, QStringList{u"a phone number"_s});
    QVERIFY(!items[0].chosen);
    QCOMPARE(items[0].fields[3], std::make_pair(u"parts"_s, u"U5 U6"_s));
    // With neither a test nor a place, the label keeps the blank before the colon.
    QCOMPARE(items[1].label, u"2025-03-04 : 5.02 (pass)"_s);
    QCOMPARE(items[2].label, u"2025-03-04 A1 U5: 5.02 V (pass)"_s);
    // The empty member in the middle counts too: nine members give nine fields.
    QCOMPARE(items[2].fields.size(), 9);
    QVERIFY(items[2].chosen);
    QCOMPARE(items[3].label, u"U1.3 to U2.4 (meter)"_s);
    QCOMPARE(items[3].fields.first(), std::make_pair(u"date"_s, QString()));
    QCOMPARE(items[3].fields.last(), std::make_pair(u"note"_s, QString()));
    QCOMPARE(items[4].label, u"U1.3 to U2.4 (trace): under C5"_s);
    QVERIFY(items[0].id != items[1].id);
}

void TestShare::readingPlacesAreScrubbed()
{
    // The place holds a host, a path and a pin. Host and path go separately, so the colon between
    // them stays, and " U5" survives because the path ends at the blank.
    const Reading reading{u"2025-03-04"_s, u"A1"_s, u"benchbox:/home/tech/pins U5"_s, u"meter"_s, u"5.02"_s, u"V"_s, {},
                          u"pass"_s,       {}};
    const QList<Share::Item> items = Share::gather(u"iici"_s, {}, {reading}, {}, {}, {}, {u"benchbox"_s, u"tech"_s});
    QCOMPARE(items.size(), 1);
    QCOMPARE(items[0].fields[2], std::make_pair(u"where"_s, u"[removed]:[removed] U5"_s));
    QCOMPARE(items[0].label, u"2025-03-04 A1 [removed]:[removed] U5: 5.02 V (pass)"_s);

    // A readings file is the user's to edit: what stands in its other fields is cleaned too.
    const Reading edited{u"2025-03-04"_s,       u"A1"_s,   u"U5"_s,
                         u"benchbox meter"_s,   u"5.02"_s, u"V at /home/tech/x"_s,
                         u"tech@example.com"_s, u"pass"_s, {}};
    const QList<Share::Item> cleaned = Share::gather(u"iici"_s, {}, {edited}, {}, {}, {}, {u"benchbox"_s, u"tech"_s});
    // Goes through all the fields, so a field added later is covered as well. The message names
    // the field that let the text through.
    for (const auto &[key, value] : cleaned[0].fields)
        QVERIFY2(!value.contains(u"benchbox"_s) && !value.contains(u"tech"_s), qPrintable(key + u": "_s + value));
    QVERIFY2(!cleaned[0].label.contains(u"tech"_s), qPrintable(cleaned[0].label));
}

void TestShare::serialsStayOnThisMachine()
{
    // A log under the confirmed serial, whose capture also confirmed a barcode, and one under a tag.
    const BoardLog bySerial(u"serial"_s, u"F91234567"_s, u"820-0281-A"_s, u"iici"_s,
                            {{u"2025-03-04"_s,
                              u"inspected"_s,
                              1,
                              {},
                              u"Pictures kept: 2. Read and confirmed: F91234567; 820-0281-A; 341S0789; "
                              "C02XK1ABJG5J; U5. Could not be read: smudge."_s,
                              {},
                              {}}});
    // This entry names the serial of the other log. It goes as well, which shows that the keys of
    // all the logs passed are pooled before any record is cleaned.
    const BoardLog byTag(u"tag"_s, u"VX-7K2M9Q4R"_s, {}, u"iici"_s,
                         {{u"2025-03-05"_s, u"note"_s, 1, {}, u"tag vx-7k2m9q4r put on; was f91234567"_s, {}, {}}});
    const Reading reading{u"2025-03-04"_s,
                          u"A1"_s,
                          u"C02XK1ABJG5J"_s,
                          u"meter"_s,
                          u"5.0"_s,
                          {},
                          {},
                          u"pass"_s,
                          u"serial F91234567 under the tag VX-7K2M9Q4R"_s};
    const Schematic::Link link{u"U1.1"_s, u"U2.2"_s, u"meter"_s, u"on C02XK1ABJG5J"_s, {}, {}, {}};
    const QList<Share::Item> items =
        Share::gather(u"iici"_s, {bySerial, byTag}, {reading}, {link}, {{u"A1"_s, u"fail"_s, u"F91234567"_s}},
                      {u"/logs/serial-F91234567-photos/2025-03-04-labels.jpg"_s,
                       u"/logs/serial-F91234567-photos/2025-03-04-top.jpg"_s,
                       u"/logs/tag-VX-7K2M9Q4R-photos/2025-03-05-labels (2).png"_s,
                       u"/logs/tag-VX-7K2M9Q4R-photos/2025-03-05-labels-3.jpg"_s,
                       u"/logs/tag-VX-7K2M9Q4R-photos/2025-03-05-labelsmith.jpg"_s},
                      {});
    // One test run, two log entries, one reading, one connection and five photos make ten. The run
    // comes first although it is passed after the connections.
    QCOMPARE(items.size(), 10);
    QCOMPARE(items[0].fields.last().second, u"[removed]"_s);
    // Board numbers, maker's part numbers and references are printed on every such board: they stay.
    QCOMPARE(items[1].fields.last().second,
             u"Pictures kept: 2. Read and confirmed: [removed]; 820-0281-A; 341S0789; [removed]; U5. "
             "Could not be read: smudge."_s);
    QCOMPARE(items[2].fields.last().second, u"tag [removed] put on; was [removed]"_s);
    // A serial written as the place of a reading is removed there too. The key comes from the
    // summary of the first log, since logs built this way carry no label text.
    QCOMPARE(items[3].fields[2].second, u"[removed]"_s);
    QCOMPARE(items[3].fields.last().second, u"serial [removed] under the tag [removed]"_s);
    QCOMPARE(items[4].fields.last().second, u"on [removed]"_s);

    // The label pictures show the serial: offered unticked, with a warning of their own.
    QCOMPARE(items[5].label, u"Photo 1 (2025-03-04-labels.jpg)"_s);
    QVERIFY(!items[5].chosen);
    QCOMPARE(items[5].warning(), Share::serialPicture);
    QVERIFY(items[6].chosen);
    QCOMPARE(items[6].warning(), QString());
    // Numbered copies, "labels (2)" and "labels-3", count as label pictures. These paths name no
    // real pictures, so the file name alone decides here.
    QVERIFY(!items[7].chosen);
    QCOMPARE(items[7].warning(), Share::serialPicture);
    QVERIFY(!items[8].chosen);
    // "labelsmith" merely begins with the word, so this photo is offered ticked like any other.
    QVERIFY(items[9].chosen);
    for (const Share::Item &item : items.first(5))
        QCOMPARE(item.warning(), QString());
}

// Only what a capture confirmed as a serial label, a barcode or a tag, or read off the labels, is a
// key: chip markings read off the chips are not.
void TestShare::onlyLabelsGiveKeys()
{
    // Each line tests one way to be or not to be a key. The asterisks of a barcode and the words
    // "Serial No." make a line a key even off the top shot. The third line is a key because it was
    // read off the labels, though it is not confirmed. The last two were confirmed on the labels
    // and still name no single board.
    const QString labels = Capture::labelShot.toString();
    const BoardLog log = captured({{u"*C02XK1ABJG5J*"_s, u"top"_s, u"confirmed"_s},
                                   {u"Serial No. 8R4-1234"_s, u"top"_s, u"confirmed"_s},
                                   {u"C02X K1AB JG5K"_s, labels, u"new"_s},
                                   {u"820-0281-A"_s, labels, u"confirmed"_s},
                                   {u"Made in Malaysia"_s, labels, u"confirmed"_s}});
    // The keys come without the barcode's asterisks and the words of a prefix, but keep their own
    // dashes and blanks; scrub ignores those when it compares.
    const QStringList keys = Share::boardKeys({log});
    for (const QString &key : {u"F91234567"_s, u"C02XK1ABJG5J"_s, u"8R4-1234"_s, u"C02X K1AB JG5K"_s})
        QVERIFY2(keys.contains(key), qPrintable(key + u" is not among "_s + keys.join(u", "_s)));
    for (const QString &kept : {u"UE8"_s, u"MC68030RC16"_s, u"820-0281-A"_s, u"Made in Malaysia"_s})
        QVERIFY2(!keys.contains(kept), qPrintable(kept + u" is among "_s + keys.join(u", "_s)));
}

// Beside the serial, the label shot shows a supply's rating, revisions, part numbers and dates, and
// an older log's entry names every value its capture confirmed. Only a line that names one board is
// a key: the bench's facts in a note stay as they were written, and the serials go in any spelling.
void TestShare::onlyLinesThatNameOneBoardAreKeys_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("older");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("expected");

    // When the note and the expected text are the same, the case says that nothing may be removed.
    struct Case
    {
        const char *name;
        QStringList lines;
        QString note;
        QString expected;
    };
    // Each phrase would be hit if a short label line became a key. Separators are ignored in a
    // match, so the key 8912 would take "89.12" out of the frequency, and "12V 2A" would take the
    // rating out of the note.
    const QString ratings = u"R3 at 89.12 kHz, +5 V rail 4.98 V, 12 V 2 A supply, rev 3 board, C89 12pF"_s;
    const QString numbers = u"0.8912 V at R8912"_s;
    const QString printed = u"swapped 341S0241 on 820-0281-A, UE8.3 to U12 pin 3, date 9012A, week 19012"_s;
    const QString longer = u"a 100-240 VAC brick, DC 12 V 2 A 24 W, bought 2024-05-01, revision 3, EMC 1234"_s;
    // The first four cases must leave the note alone and the last three must remove from it. A
    // wrong rule thus shows either as damaged facts or as a serial that stays.
    const QList<Case> cases = {
        {"a supply's rating, a voltage, a revision and a short number",
         {u"8912"_s, u"+5V"_s, u"REV 3"_s, u"12V 2A"_s},
         ratings,
         ratings},
        {"a short number inside longer ones", {u"8912"_s}, numbers, numbers},
        {"part numbers, references and date codes",
         {u"341S0241"_s, u"820-0281-A"_s, u"U12"_s, u"9012A"_s, u"19012"_s},
         printed,
         printed},
        {"long ratings, a date, a revision and a model's number",
         {u"100-240VAC"_s, u"DC 12V 2A 24W"_s, u"2024-05-01"_s, u"REVISION 3"_s, u"EMC 1234"_s},
         longer,
         longer},
        {"a serial without its words",
         {u"C02X K1AB JG5J"_s},
         u"swapped for C02XK1ABJG5J, c02x-k1ab-jg5j and C02X.K1AB.JG5J"_s,
         u"swapped for [removed], [removed] and [removed]"_s},
        {"a long number", {u"2107 1234 5678"_s}, u"was 210712345678."_s, u"was [removed]."_s},
        {"a serial's value with its words, and the log's key",
         {u"SERIAL 8R4-1234"_s},
         u"8r4 1234 beside f9-123-4567"_s,
         u"[removed] beside [removed]"_s},
    };
    // Each case runs twice with the same expected result: once with the label text kept in the
    // log, once with just the summary of an older log to learn from.
    for (const Case &c : cases) {
        QTest::addRow("%s, labels kept", c.name) << c.lines << false << c.note << c.expected;
        QTest::addRow("%s, older log", c.name) << c.lines << true << c.note << c.expected;
    }
}

void TestShare::onlyLinesThatNameOneBoardAreKeys()
{
    QFETCH(QStringList, lines);
    QFETCH(bool, older);
    QFETCH(QString, note);
    QFETCH(QString, expected);
    QList<Line> read;
    for (const QString &line : lines)
        read << Line{line, Capture::labelShot.toString(), u"confirmed"_s};
    BoardLog log = captured(read);
    // A log written before captures kept what they read off the labels: only the summary of the
    // values confirmed, the chips' markings among them, tells what the capture saw.
    if (older)
        log.labels.clear();
    // The note is added after the capture, so it becomes the second entry, and items[1] is the one
    // to compare.
    QVERIFY(log.add(u"2026-12-17"_s, u"note"_s, note, {}));
    const QList<Share::Item> items = Share::gather(u"iici"_s, {log}, {}, {}, {}, {}, spelledNames);
    QCOMPARE(items.size(), 2);
    QCOMPARE(items[1].fields.last().second, expected);
}

// The log as its file holds it: what its capture read off the labels comes back with it, and the
// board number is cleaned like the rest.
void TestShare::logsOnDiskKeepWhatTheirLabelsSaid()
{
    QTemporaryDir dir;
    // Has to be set before logs() and listLogs() are called, so that the log is saved to and
    // listed from the temporary folder instead of the user's own.
    qputenv("XDG_DATA_HOME", dir.path().toUtf8());
    // The board number is given as a spelling of the log's own serial, so it is expected back as a
    // marker.
    const BoardLog log = captured({}, u"F9-123-4567"_s);
    QVERIFY(log.save(CaptureFolders::logs() + u'/' + log.fileName()));
    const Schematic::Link link{u"UE8.3"_s, u"UK12.25"_s, u"meter"_s, u"under F9 123 4567"_s, {}, {}, {}};
    const ShareBoard::Gathered gathered =
        ShareBoard::gather(u"iici"_s, CaptureFolders::listLogs(), {}, {}, {link}, spelledNames);
    qunsetenv("XDG_DATA_HOME");
    QCOMPARE(gathered.number, u"[removed]"_s);
    // One item is the capture's entry and the other the connection. The connection is passed in by
    // hand, yet the key that cleans its note comes from the log read back.
    QCOMPARE(gathered.items.size(), 2);
    QCOMPARE(gathered.items[0].fields.last().second,
             u"Pictures kept: 0. Read and confirmed: [removed]; UE8; MC68030RC16."_s);
    QCOMPARE(gathered.items[1].label, u"UE8.3 to UK12.25 (meter): under [removed]"_s);
}

// A long log whose captures each read a serial of their own off the labels: every one of them is
// removed wherever it stands, however many the log holds. The entries keep their order, and the
// progress counts them up to the whole, one call at a time.
void TestShare::everyKeyOfALongLogGoes()
{
    BoardLog log(u"serial"_s, u"F91234567"_s, {}, u"iici"_s);
    // Each round finishes a new capture into the same log, which gives 600 entries with the
    // serials C02X100000 to C02X100599.
    for (int i = 0; i < 600; ++i) {
        CaptureWork work(QString(), u"iici"_s);
        work.addReading(u"S/N C02X%1"_s.arg(100000 + i), Capture::labelShot.toString());
        work.setStatus(0, u"confirmed"_s);
        QVERIFY(work.finish(log, u"2026-12-17"_s, false, {}, {}));
    }
    // Picks serials near both ends of the range. C02X1005999 is C02X100599 with one more digit, so
    // it is a longer number and has to stay.
    QVERIFY(log.add(u"2026-12-17"_s, u"note"_s, u"swapped c02x-100007 for C02X 100599x, not C02X1005999"_s, {}));
    // The 600 serials read off the labels and the log's own serial make 601; none may be dropped
    // or merged.
    QCOMPARE(Share::boardKeys({log}).size(), 601);

    QList<std::pair<qsizetype, qsizetype>> told;
    std::atomic<int> calls = 0;
    bool overlapped = false;
    const QList<Share::Item> items =
        Share::gather(u"iici"_s, {log}, {}, {}, {}, {}, {}, [&](qsizetype done, qsizetype total) {
            // The counter tells how many calls are under way, and more than one means that they
            // overlap. It is atomic because gather may report from other threads, and once an
            // overlap is seen the flag stays set.
            overlapped = overlapped || ++calls > 1;
            told.append({done, total});
            // Holds the call open for a moment, so that a second one running beside it would be
            // noticed.
            QThread::usleep(200);
            --calls;
        });
    QCOMPARE(items.size(), 601);
    QVERIFY(!overlapped);
    using Told = std::pair<qsizetype, qsizetype>;
    // The first report comes before any entry is done, and the last one gives the whole count, so
    // a progress bar can start empty and end full.
    QCOMPARE(told.first(), Told(0, 601));
    QCOMPARE(told.last(), Told(601, 601));
    QVERIFY(std::is_sorted(told.cbegin(), told.cend()));
    for (const Share::Item &item : items.first(600))
        QVERIFY2(!item.label.contains(u"C02X"_s, Qt::CaseInsensitive), qPrintable(item.label));
    QCOMPARE(items[0].label, u"2026-12-17 inspected: Pictures kept: 0. Read and confirmed: [removed]."_s);
    // A key is taken where it stands, also joined to a word, but never out of a longer number.
    QCOMPARE(items.last().label, u"2026-12-17 note: swapped [removed] for [removed]x, not C02X1005999"_s);
}

// However the caller spreads the cleaning of a long log, every entry becomes its item in log order
// and the count of entries done only grows; once the caller no longer wants the work, no further
// batch of entries is begun.
void TestShare::gatherRunsAsTheCallerSpreadsIt_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<bool>("givenUp");
    QTest::newRow("on the calling thread") << 0 << false;
    QTest::newRow("over four threads") << 4 << false;
    QTest::newRow("given up on the calling thread") << 0 << true;
    QTest::newRow("given up over four threads") << 4 << true;
}

void TestShare::gatherRunsAsTheCallerSpreadsIt()
{
    QFETCH(int, threads);
    QFETCH(bool, givenUp);
    const int entries = 1000;
    BoardLog log(u"serial"_s, u"F91234567"_s, {}, u"iici"_s);
    for (int i = 0; i < entries; ++i) {
        // Each seventh entry holds a ten-digit phone number, for example "555-123-1007 about U7"
        // for entry 7. Those items must be flagged, and each text holds its own number, so an item
        // that lands in the wrong place is noticed.
        const QString note =
            i % 7 == 0 ? u"called 555-123-%1 about U%2"_s.arg(1000 + i).arg(i) : u"reflowed U%1"_s.arg(i);
        QVERIFY(log.add(u"2026-12-17"_s, u"note"_s, note, {}));
    }

    // Set by the progress callback and read by gather through cancelled as well as by the test's
    // own threads, hence atomic.
    std::atomic<bool> unwanted{false};
    // Counts the reports that arrive after the work was given up, that is, the batches that still
    // got through.
    std::atomic<qsizetype> begunAfter{0};
    Share::Workers workers;
    workers.cancelled = [&unwanted] { return unwanted.load(); };
    // With no threads the spread function stays unset and gather does the work on the calling
    // thread.
    if (threads > 0) {
        // Each thread takes the next call, as a pool's threads do.
        workers.spread = [&](qsizetype count, const std::function<void(qsizetype)> &body) {
            // next++ hands each index to one thread. An index may be taken and then not run
            // because the work was given up in between, so made counts the calls that really
            // ended.
            std::atomic<qsizetype> next{0};
            std::atomic<qsizetype> made{0};
            std::vector<std::thread> running;
            running.reserve(std::size_t(threads));
            for (int t = 0; t < threads; ++t) {
                running.emplace_back([&] {
                    for (qsizetype i = next++; i < count && !unwanted; i = next++) {
                        body(i);
                        ++made;
                    }
                });
            }
            // The threads hold references to next, made and body, so they must all have ended
            // before this function returns.
            for (std::thread &thread : running)
                thread.join();
            // True tells gather that every call was made. After giving up, the count falls short
            // and the answer is false.
            return made == count;
        };
    }
    // A plain list without a lock will do, because gather must not run two reports at once, which
    // is the very thing overlapped checks.
    QList<qsizetype> told;
    std::atomic<int> calls{0};
    bool overlapped = false;
    bool wholeTold = true;
    const QList<Share::Item> items = Share::gather(
        u"iici"_s, {log}, {}, {}, {}, {}, {},
        [&](qsizetype done, qsizetype total) {
            overlapped = overlapped || ++calls > 1;
            wholeTold = wholeTold && total == entries;
            // Tested before the callback itself gives up below, so the report that gives up is not
            // counted as one that came after.
            if (unwanted)
                ++begunAfter;
            told.append(done);
            // Gives up early, after 64 of the 1000 entries at the soonest, so that plenty of work
            // is left that must not be begun.
            if (givenUp && done >= 64)
                unwanted = true;
            --calls;
        },
        workers);
    QVERIFY(!overlapped);
    QVERIFY(wholeTold);
    QVERIFY(std::is_sorted(told.cbegin(), told.cend()));
    if (givenUp) {
        // The batches already under way when the work was given up may still end, one a thread.
        QVERIFY2(begunAfter <= threads, qPrintable(QString::number(begunAfter)));
        QVERIFY(told.last() < entries);
        // A list from abandoned work has no promised content, so the items are not looked at.
        return;
    }
    QCOMPARE(told.first(), 0);
    QCOMPARE(told.last(), entries);
    QCOMPARE(items.size(), entries);
    for (int i = 0; i < entries; ++i) {
        const bool phoned = i % 7 == 0;
        const QString note = phoned ? u"called 555-123-%1 about U%2"_s.arg(1000 + i).arg(i) : u"reflowed U%1"_s.arg(i);
        // Item i must be entry i, with its text intact: the phone number stays in the label, and
        // the tick alone tells the two kinds of entry apart.
        QCOMPARE(items[i].label, u"2026-12-17 note: "_s + note);
        QCOMPARE(items[i].chosen, !phoned);
    }
}

// A picture taken for the label shot shows the serial under any name it is given later.
void TestShare::labelPicturesAreKnownByTheirShot()
{
    QTemporaryDir dir;
    // The capture is told that its checks passed, so the plain one-colour test pictures can be put
    // in.
    const QList<Capture::Check> passed{{u"pixels"_s, true, {}}, {u"sharp"_s, true, {}}, {u"glare"_s, true, {}}};
    // Two different pictures are needed: with the same bytes, the photo of the top could not be
    // told from the one of the labels.
    QImage label(64, 48, QImage::Format_RGB32);
    label.fill(Qt::white);
    QImage top = label;
    top.fill(Qt::darkGreen);
    for (const auto &[name, image] : {std::pair{u"sticker.jpg"_s, label}, {u"board.jpg"_s, top}})
        QVERIFY(image.save(dir.filePath(name)));

    CaptureWork work(dir.filePath(u"capture/iici"_s), u"iici"_s);
    QVERIFY(work.putPicture(Capture::labelShot.toString(), dir.filePath(u"sticker.jpg"_s), passed));
    QVERIFY(work.putPicture(u"top"_s, dir.filePath(u"board.jpg"_s), passed));
    work.addReading(u"S/N F91234567"_s, Capture::labelShot.toString());
    work.setStatus(0, u"confirmed"_s);
    BoardLog log(u"serial"_s, u"F91234567"_s, {}, u"iici"_s);
    const QDir photos(dir.filePath(u"logs/serial-F91234567-photos"_s));
    // Finishing with true and a folder copies the pictures there, named by date and shot, which
    // gives the file read next.
    QVERIFY(work.finish(log, u"2026-12-17"_s, true, photos.path(), {}));
    const QByteArray shown = FileFixtures::readFile(photos.filePath(u"2026-12-17-labels.jpg"_s));
    QVERIFY(!shown.isEmpty());
    // Writes the label picture's bytes under three more names. "sticker.png" says nothing of
    // labels in its name, so only its content ties it to the label shot. Where a file system
    // ignores case, the first copy overwrites the original with the same bytes, which changes
    // nothing.
    for (const QString &copy : {u"2026-12-17-LABELS.jpg"_s, u"2026-12-17-labels-copy.jpg"_s, u"sticker.png"_s})
        FileFixtures::writeFile(photos.filePath(copy), shown);

    const QStringList files = {photos.filePath(u"2026-12-17-LABELS.jpg"_s),
                               photos.filePath(u"2026-12-17-labels-copy.jpg"_s),
                               photos.filePath(u"2026-12-17-labels.jpg"_s), photos.filePath(u"2026-12-17-top.jpg"_s),
                               photos.filePath(u"sticker.png"_s)};
    const QList<Share::Item> items = Share::gather(u"iici"_s, {log}, {}, {}, {}, files, {});
    // The capture's entry is item 0 and the five photos follow in the order of the list, so index
    // 4 is the top and the other four are label pictures.
    QCOMPARE(items.size(), 6);
    for (const qsizetype i : {1, 2, 3, 5}) {
        QVERIFY2(!items[i].chosen, qPrintable(items[i].label));
        QCOMPARE(items[i].warning(), Share::serialPicture);
    }
    QVERIFY(items[4].chosen);
    QCOMPARE(items[4].warning(), QString());
}

void TestShare::photosAreNumberedByPlace()
{
    // The number is the place in the list passed in. "notes.txt" is no picture and gives no item,
    // but it still uses up number 2, so "b.png" is photo 3.
    const QList<Share::Item> items =
        Share::gather(u"iici"_s, {}, {}, {}, {},
                      {u"/p/a.JPG"_s, u"/p/notes.txt"_s, u"/p/b.png"_s, u"/p/c.heic"_s, u"/p/d.jpeg"_s}, {});
    QCOMPARE(items.size(), 4);
    QCOMPARE(items[0].label, u"Photo 1 (a.JPG)"_s);
    // The shared name is made from the board and the number, with the ending in small letters; the
    // user's own file name appears just in the label shown on screen.
    QCOMPARE(items[0].file(), u"photos/iici-1.jpg"_s);
    // The item keeps the path of the original, which save needs to read the picture.
    QCOMPARE(items[0].source, u"/p/a.JPG"_s);
    QCOMPARE(items[1].label, u"Photo 3 (b.png)"_s);
    QCOMPARE(items[1].file(), u"photos/iici-3.png"_s);
    // A HEIC picture is shared as a JPEG.
    QCOMPARE(items[2].label, u"Photo 4 (c.heic)"_s);
    QCOMPARE(items[2].file(), u"photos/iici-4.jpg"_s);
    QCOMPARE(items[3].file(), u"photos/iici-5.jpg"_s);
}

void TestShare::submissionIsWrittenByHand()
{
    // One run and one photo are enough to fill two sections and leave the other two empty, so both
    // ways of writing a list are covered.
    QList<Share::Item> items = Share::gather(u"iici"_s, {}, {}, {}, {{u"A1"_s, u"pass"_s, {}}}, {u"/p/x.jpg"_s}, {});
    const QString expected = uR"({
  "format": 1,
  "made": "2025-03-04",
  "app": "Ordune 1.2",
  "board": "iici",
  "board_number": "",
  "serials": "not shared",
  "logs": [
    {"type": "test", "test": "A1", "result": "pass", "detail": ""}
  ],
  "data": [],
  "schematic": [],
  "photos": [
    {"file": "photos/iici-1.jpg"}
  ]
}
)"_s;
    // The text is compared character by character, so blanks, order of keys and the final line
    // break are part of the format. A test run stands under "logs", and the photo goes by its
    // shared name without its path.
    QCOMPARE(Share::submission(items, u"iici"_s, {}, u"2025-03-04"_s, u"Ordune 1.2"_s), expected);

    // Quotes, backslashes and control characters are escaped; other characters stay as they are.
    items = Share::gather(u"iici"_s, {}, {}, {}, {{u"A2"_s, u"fail"_s, u"a \"q\" \\ tab\tline\nÄ/"_s}}, {}, {});
    const QString text = Share::submission(items, u"iici"_s, u"820-0001"_s, u"2025-03-04"_s, u"Ordune 1.2"_s);
    QVERIFY(text.contains(uR"("detail": "a \"q\" \\ tab\u0009line\u000aÄ/")"_s));
    QJsonParseError error;
    // The text is put together by hand, so Qt's parser confirms that the escaped result is still
    // valid JSON.
    QJsonDocument::fromJson(text.toUtf8(), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
}

void TestShare::saveNamesEachShareAnew()
{
    QTemporaryDir dir;
    QList<Share::Item> none;
    const QString first = dir.filePath(u"Ordune share iici 2025-03-04"_s);
    // A share without items is still written. The sections are then empty lists, and no photos
    // folder is made.
    const auto a = Share::save(dir.path(), none, u"iici"_s, {}, u"2025-03-04"_s, u"Ordune 1.2"_s);
    QVERIFY2(a, qPrintable(a ? QString() : a.error()));
    QCOMPARE(*a, first);
    QVERIFY(!QFileInfo::exists(first + u"/photos"_s));
    const QByteArray text = readAll(first + u"/submission.json"_s);
    QVERIFY(text.contains("\"logs\": [],\n  \"data\": [],\n  \"schematic\": [],\n  \"photos\": []\n}\n"));
    QVERIFY(text.contains("\"board_number\": \"\","));

    // Saving again on the same day must not touch the earlier share: a number is added, starting
    // at (2) and rising until the name is free.
    QCOMPARE(*Share::save(dir.path(), none, u"iici"_s, {}, u"2025-03-04"_s, u"x"_s), first + u" (2)"_s);
    QCOMPARE(*Share::save(dir.path(), none, u"iici"_s, {}, u"2025-03-04"_s, u"x"_s), first + u" (3)"_s);
    // A plain file of the first name also moves the share on.
    write(dir.filePath(u"Ordune share mac 2025-03-04"_s), "x");
    // Here the first name is taken by a file and not by a folder. With it the folder holds five
    // entries: three shares of iici, the plain file and this share.
    QCOMPARE(*Share::save(dir.path(), none, u"mac"_s, {}, u"2025-03-04"_s, u"x"_s),
             dir.filePath(u"Ordune share mac 2025-03-04 (2)"_s));
    // Only the shares and the file: no temporary folder is left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 5);
}

// The hidden folders of killed share saves go; the user's own folders and links stay.
void TestShare::staleSharesAreCleared()
{
    QTemporaryDir dir;
    // The name a save uses for its hidden work folder: the fixed prefix and a UUID. The second
    // folder below has the prefix but no UUID, so it counts as the user's.
    const QString killed = u".ordune-share-0f8c2d4e-1a2b-4c3d-8e9f-001122334455"_s;
    FileFixtures::writeFile(dir.filePath(killed + u"/photos/top.jpg"_s), "half a photo");
    FileFixtures::writeFile(dir.filePath(u".ordune-share-not-a-uuid/keep.txt"_s), "the user's");
    FileFixtures::writeFile(dir.filePath(u"elsewhere/keep.txt"_s), "the user's");
    // The link's name fits the pattern in full, yet it points to a folder of the user's. Neither
    // the link nor what it leads to may be removed.
    QVERIFY(QFile::link(dir.filePath(u"elsewhere"_s),
                        dir.filePath(u".ordune-share-ffffffff-1a2b-4c3d-8e9f-001122334455"_s)));

    // Young leftovers may be a save going on now.
    QCOMPARE(Share::removeStaleShares(dir.path()), 0);
    // The second argument is the age a leftover must have, and 0 takes even those just made. The
    // result is the number of folders removed.
    QCOMPARE(Share::removeStaleShares(dir.path(), 0), 1);
    QVERIFY(!QFileInfo::exists(dir.filePath(killed)));
    QVERIFY(QFileInfo::exists(dir.filePath(u".ordune-share-not-a-uuid/keep.txt"_s)));
    QVERIFY(QFileInfo::exists(dir.filePath(u"elsewhere/keep.txt"_s)));
    QVERIFY(QFileInfo(dir.filePath(u".ordune-share-ffffffff-1a2b-4c3d-8e9f-001122334455"_s)).isSymLink());
}

void TestShare::saveLeavesOutPhotosItCannotClean()
{
    QTemporaryDir dir;
    write(dir.filePath(u"good.jpg"_s), jpeg());
    write(dir.filePath(u"really-heic.jpg"_s), "\0\0\0\x18"
                                              "ftypheic....");
    QList<Share::Item> items = Share::gather(
        u"iici"_s, {}, {}, {}, {},
        {dir.filePath(u"really-heic.jpg"_s), dir.filePath(u"good.jpg"_s), dir.filePath(u"missing.png"_s)}, {});
    // A missing file still gives an item: whether a picture can be read and cleaned is settled
    // when the share is saved.
    QCOMPARE(items.size(), 3);
    // The list is passed so that save can change it. Photos it could not clean come back unticked,
    // and the share itself still succeeds.
    const auto saved = Share::save(dir.path(), items, u"iici"_s, {}, u"2025-03-04"_s, u"x"_s);
    QVERIFY(saved);
    QCOMPARE(items[0].chosen, false);
    QCOMPARE(items[1].chosen, true);
    QCOMPARE(items[2].chosen, false);
    // The good photo keeps number 2. The numbers are not closed up after one is left out, so a
    // photo's name in the share still matches its label on screen.
    QCOMPARE(QDir(*saved + u"/photos"_s).entryList(QDir::Files), QStringList{u"iici-2.jpg"_s});
    const QByteArray text = readAll(*saved + u"/submission.json"_s);
    QVERIFY(text.contains("{\"file\": \"photos/iici-2.jpg\"}\n  ]\n}"));
    QVERIFY(!text.contains("iici-1"));

    // The only photo left out: no photos folder at all.
    items = Share::gather(u"iici"_s, {}, {}, {}, {}, {dir.filePath(u"really-heic.jpg"_s)}, {});
    // Saved on the same day into the same folder, so this share gets a new name beside the first
    // one.
    const auto second = Share::save(dir.path(), items, u"iici"_s, {}, u"2025-03-04"_s, u"x"_s);
    QVERIFY(second);
    QVERIFY(!QFileInfo::exists(*second + u"/photos"_s));
}

// A phone's HEIC picture kept beside a log is offered like any other photo, and shared as a JPEG
// turned upright, without the camera's notes.
void TestShare::heicBesideALogIsSharedUprightWithoutNotes()
{
    // Writing the test picture needs a HEIF encoder, which not every system has; without it the
    // test is skipped and does not fail.
    if (const QString why = HeifFixture::unavailable(); !why.isEmpty())
        QSKIP(qPrintable(why));
    QTemporaryDir dir;
    const QString log = dir.filePath(u"logs/iici-1.json"_s);
    const QString photos = ShareBoard::photosFolder(log);
    QVERIFY(QDir().mkpath(photos));
    // Upright it is wide, red at the top left and blue at the bottom right; it is stored turned a
    // quarter to the left, marked to be turned back.
    QImage upright(300, 200, QImage::Format_RGB32);
    upright.fill(QColor(128, 128, 128));
    QPainter paint(&upright);
    paint.fillRect(0, 0, 75, 50, QColor(220, 20, 20));
    paint.fillRect(225, 150, 75, 50, QColor(20, 20, 220));
    paint.end();
    const QByteArray serial = "CAMERA-SERIAL-4417";
    // The length is given because the bytes contain zeros, which would otherwise end the string.
    // They form a TIFF header whose directory is empty, and the serial follows as plain text that
    // is easy to search for.
    const QByteArray exif = QByteArray("II*\0\x08\0\0\0\0\0", 10) + serial;
    const QString heic = photos + u"/2025-03-04-top.heic"_s;
    QVERIFY(
        HeifFixture::write(upright.transformed(QTransform().rotate(-90)), heic, heif_orientation_rotate_90_cw, exif));
    // Shows that the serial really is in the source. Otherwise finding none in the shared picture
    // would prove nothing.
    QVERIFY(readAll(heic).contains(serial));

    QList<Share::Item> items = Share::gather(u"iici"_s, {}, {}, {}, {}, ShareBoard::photos({{log, BoardLog()}}), {});
    QCOMPARE(items.size(), 1);
    QCOMPARE(items[0].label, u"Photo 1 (2025-03-04-top.heic)"_s);
    QCOMPARE(items[0].file(), u"photos/iici-1.jpg"_s);
    // A HEIC photo starts ticked like a JPEG; saving it must not change that, which is checked
    // again after the save.
    QVERIFY(items[0].chosen);

    QList<Share::LeftOut> leftOut;
    const auto saved = Share::save(dir.path(), items, u"iici"_s, {}, u"2025-03-04"_s, u"x"_s, &leftOut);
    QVERIFY2(saved, qPrintable(saved ? QString() : saved.error()));
    QVERIFY(leftOut.isEmpty());
    QVERIFY(items[0].chosen);
    const QByteArray shared = readAll(*saved + u"/photos/iici-1.jpg"_s);
    QVERIFY(shared.startsWith("\xff\xd8\xff"));
    QVERIFY(!shared.contains(serial));
    QVERIFY(!shared.contains("Exif"));
    QImage seen;
    QVERIFY(seen.loadFromData(shared, "JPEG"));
    // 300 by 200 again shows that the quarter turn was applied to the pixels; the stored picture
    // is 200 by 300.
    QCOMPARE(seen.size(), upright.size());
    // Both encodings lose some detail, so a colour may be off by up to 39 in each channel. The
    // three colours compared lie much further apart than that.
    const auto near = [&seen](int x, int y, QColor want) {
        const QColor got = seen.pixelColor(x, y);
        return qAbs(got.red() - want.red()) < 40 && qAbs(got.green() - want.green()) < 40
               && qAbs(got.blue() - want.blue()) < 40;
    };
    // The points lie well inside the coloured corners, away from blurred edges. Red and blue would
    // change places if the picture were turned half round, and the grey point at the top right
    // rules out a mirrored one.
    QVERIFY(near(30, 20, QColor(220, 20, 20)));
    QVERIFY(near(270, 180, QColor(20, 20, 220)));
    QVERIFY(near(270, 20, QColor(128, 128, 128)));
    QVERIFY(readAll(*saved + u"/submission.json"_s).contains("{\"file\": \"photos/iici-1.jpg\"}"));
}

void TestShare::photosOfOtherFormatsAreLeftOutForWhatTheyAre_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("words");
    // The rows come from the shared list of formats, so a format added there is tested here
    // without further change.
    for (const OtherFormats::Format &format : OtherFormats::all())
        QTest::newRow(format.name) << format.bytes << format.words;
}

// A photo of another format under a picture's name is left out, and the notice says what it is in
// the words of every other screen.
void TestShare::photosOfOtherFormatsAreLeftOutForWhatTheyAre()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, words);
    QTemporaryDir dir;
    // The name says JPEG for every format, so the content alone can tell what the file is.
    write(dir.filePath(u"top.jpg"_s), bytes);
    QList<Share::Item> items = Share::gather(u"iici"_s, {}, {}, {}, {}, {dir.filePath(u"top.jpg"_s)}, {});
    QList<Share::LeftOut> leftOut;
    const auto saved = Share::save(dir.path(), items, u"iici"_s, {}, u"2025-03-04"_s, u"x"_s, &leftOut);
    QVERIFY(saved);
    QCOMPARE(leftOut.size(), 1);
    // The notice takes the common sentence and changes its beginning to fit after the name of the
    // photo: "That picture is" becomes "it is".
    QCOMPARE(leftOut[0].reason, QString(words).replace(u"That picture is"_s, u"it is"_s));
    QVERIFY(!items[0].chosen);
}

void TestShare::saveFailureLeavesNothing()
{
    QTemporaryDir dir;
    write(dir.filePath(u"not a folder"_s), "x");
    QList<Share::Item> items = Share::gather(u"iici"_s, {}, {}, {}, {{u"A1"_s, u"pass"_s, {}}}, {}, {});
    // The target is a plain file, so no folder can be made in it. The error has to carry a message
    // for the user.
    const auto failed = Share::save(dir.filePath(u"not a folder"_s), items, u"iici"_s, {}, u"2025-03-04"_s, u"x"_s);
    QVERIFY(!failed);
    QVERIFY(!failed.error().isEmpty());
    // A board name with "../" would put the share outside the chosen folder, so save refuses it.
    const auto escaped = Share::save(dir.path(), items, u"../iici"_s, {}, u"2025-03-04"_s, u"x"_s);
    QVERIFY(!escaped);
    // After both failures the folder holds just the file put there at the start; hidden entries
    // are listed too, so a forgotten work folder would show up.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{u"not a folder"_s});
}

void TestShare::nothingPrivateLeavesTheMachine()
{
    // Seed every free text with this machine's own names, home path, addresses and times.
    const QStringList names = MachineNames::all();
    QStringList secrets;
    // Names shorter than three characters are not removed by scrub, and they would turn up by
    // chance in the bytes, so they are left out of the search.
    for (const QString &name : names) {
        if (name.trimmed().size() >= 3)
            secrets << name.trimmed();
    }
    const QString home = QDir::homePath();
    // A home folder of "/" is skipped, because a lone slash also stands in "photos/iici-1.jpg".
    if (home.size() > 1)
        secrets << home;
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QHostAddress::IPv4Protocol)
            secrets << address.toString();
    }
    // Fixed examples make sure there is something to find even on a machine without a network or
    // with very short names.
    secrets << u"10.0.0.42"_s << u"23:59:58"_s << u"/home/someone/x.bin"_s;
    // The secrets are joined by " and " so that each stands alone. The end adds a time with "pm"
    // and a longer path under the home folder.
    const QString seeded = secrets.join(u" and "_s) + u" at 7:45 pm in "_s + home + u"/roms/a.bin"_s;

    QTemporaryDir dir;
    write(dir.filePath(u"photo.jpg"_s), jpeg());
    const BoardLog log(u"serial"_s, u"F1"_s, u"820-0001"_s, u"iici"_s,
                       {{u"2025-03-04"_s, u"note"_s, 1, {}, seeded, {}, {}}});
    const Reading reading{u"2025-03-04"_s, u"A1"_s, u"U5"_s, u"meter"_s, u"5.0"_s, u"V"_s, {}, u"pass"_s, seeded};
    const Schematic::Link link{u"U1.1"_s, u"U2.2"_s, u"meter"_s, seeded, u"2025-03-04"_s, {}, {}};
    QList<Share::Item> items = Share::gather(u"iici"_s, {log}, {reading}, {link}, {{u"A1"_s, u"fail"_s, seeded}},
                                             {dir.filePath(u"photo.jpg"_s)}, names);
    // A flagged item would start unticked and its text would not reach the share, so the search
    // below would pass without having tested it.
    for (const Share::Item &item : items)
        QVERIFY2(item.flagged.isEmpty(), qPrintable(item.label));
    // The share gets a folder of its own, apart from the source photo.
    const QDir out(dir.filePath(u"out"_s));
    QVERIFY(QDir().mkpath(out.path()));
    const auto saved = Share::save(out.path(), items, u"iici"_s, u"820-0001"_s, u"2025-03-04"_s, u"Ordune 1.2"_s);
    QVERIFY(saved);

    QDirIterator files(*saved, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    int count = 0;
    while (files.hasNext()) {
        const QByteArray bytes = readAll(files.next());
        ++count;
        for (const QString &secret : secrets) {
            // Compared once as written and once in small letters, because a host or user name may
            // have changed case on its way.
            QVERIFY2(!bytes.contains(secret.toUtf8()), qPrintable(files.filePath() + u" holds "_s + secret));
            QVERIFY2(!bytes.toLower().contains(secret.toLower().toUtf8()),
                     qPrintable(files.filePath() + u" holds "_s + secret));
        }
    }
    // The JSON and the photo, nothing more. The count also guards against a search that passes
    // because it found no files.
    QCOMPARE(count, 2);
}

// The text is what someone typed and the secrets are what a reader could recover from it, in plain
// spelling. The test then looks for each secret in many forms, not just in the one typed.
void TestShare::privateFormsNeverLeave_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("secrets");

    // The board's key, however it is written, wherever it is written.
    const QStringList key{u"F91234567"_s};
    const QList<std::pair<QString, QString>> keyForms = {{u"spaced"_s, u"F9 123 4567"_s},
                                                         {u"dashed"_s, u"F9-123-4567"_s},
                                                         {u"dashed in lower case"_s, u"f9-123-4567"_s},
                                                         {u"full-width"_s, u"Ｆ９１２３４５６７"_s},
                                                         {u"with a zero-width space"_s, u"F9\u200B1234567"_s}};
    // Five spellings in three fields give fifteen rows. The fields belong to a log entry, a
    // reading and a connection, so each of these kinds of record is cleaned with the log's key.
    for (const QString &field : {u"note"_s, u"where"_s, u"link note"_s}) {
        for (const auto &[form, text] : keyForms)
            QTest::addRow("key %s in a %s", qPrintable(form), qPrintable(field)) << field << text << key;
    }
    QTest::newRow("key as a part id") << u"parts"_s << u"f9-123-4567"_s << key;
    QTest::newRow("key in a test run's detail") << u"detail"_s << u"F9.123.4567"_s << key;
    QTest::newRow("key in a connection's how") << u"link how"_s << u"F9/123/4567"_s << key;
    // The board number is not part of an item; it goes into the head of the submission and is
    // cleaned by Share::boardNumber.
    QTest::newRow("key as the board number") << u"board number"_s << u"F91234567"_s << key;
    QTest::newRow("key after a % and a hex digit") << u"note"_s << u"%1F91234567"_s << key;

    // Lines of the labels, with a prefix or separators of their own, confirmed or not read.
    QTest::newRow("serial line with S/N") << u"label line"_s << u"S/N F9 123 4568"_s << QStringList{u"F91234568"_s};
    QTest::newRow("serial line with SERIAL")
        << u"label line"_s << u"SERIAL F9-123-4569"_s << QStringList{u"F91234569"_s};
    // This number is not the log's own key, and no word marks it as a serial. It has to be
    // recognised from its shape on the label, and it then goes from the capture's summary too.
    QTest::newRow("serial line without prefix") << u"label line"_s << u"F9 123 4570"_s << QStringList{u"F91234570"_s};
    // A line the user could not read still shows most of a serial. The question mark at its end
    // must not keep it from being treated as one.
    QTest::newRow("serial line not read") << u"unread label line"_s << u"S/N F9I2345?"_s << QStringList{u"F9I2345"_s};
    QTest::newRow("serial line in groups") << u"label line"_s << u"C02X K1AB JG5J"_s << QStringList{u"C02XK1ABJG5J"_s};
    QTest::newRow("serial line with full stops") << u"label line"_s << u"F9.123.4571"_s << QStringList{u"F91234571"_s};
    QTest::newRow("barcode line") << u"unread label line"_s << u"*C02XK1ABJG5K*"_s << QStringList{u"C02XK1ABJG5K"_s};

    // The machine's names in the forms real text takes.
    const QStringList robert{u"Robert Wälti"_s};
    QTest::newRow("name decomposed") << u"note"_s << u"by Robert Wa\u0308lti"_s << robert;
    QTest::newRow("name in full-width letters") << u"reading note"_s << u"by Ｒｏｂｅｒｔ Ｗäｌｔｉ"_s << robert;
    QTest::newRow("name with a zero-width joiner") << u"link note"_s << u"by Rob\u200Dert Wälti"_s << robert;
    QTest::newRow("name with a soft hyphen") << u"detail"_s << u"by Robert Wäl\u00ADti"_s << robert;
    QTest::newRow("name joined by nothing") << u"note"_s << u"RobertWälti"_s << robert;
    QTest::newRow("name joined by an underscore") << u"where"_s << u"Robert_Wälti"_s << robert;
    QTest::newRow("name joined by a dash") << u"link how"_s << u"Robert-Wälti"_s << robert;
    QTest::newRow("name joined by a full stop") << u"note"_s << u"Robert.Wälti"_s << robert;
    QTest::newRow("name URL-encoded") << u"note"_s << u"Robert%20W%C3%A4lti"_s << robert;
    // The slashes are encoded as %2F, so the text does not look like a home path as it stands; the
    // login has to go all the same.
    QTest::newRow("login in a URL-encoded path")
        << u"note"_s << u"%2Fhome%2Frwalti%2Fa.bin"_s << QStringList{u"rwalti"_s};
    QTest::newRow("name after a % and a hex digit")
        << u"reading note"_s << u"%1benchbox-7"_s << QStringList{u"benchbox-7"_s};
    QTest::newRow("curly apostrophe") << u"note"_s << u"on Bob’s Bench"_s << QStringList{u"Bob's Bench"_s};
    QTest::newRow("full case folding") << u"note"_s << u"JÜRGEN WEISS"_s << QStringList{u"Jürgen Weiß"_s};

    // Times and addresses joined to words.
    const QStringList time{u"10:30"_s};
    // The secret is the time alone: the date beside it may stay.
    QTest::newRow("time in a date and time") << u"note"_s << u"2026-12-17T10:30:00Z"_s << time;
    QTest::newRow("time joined to a word") << u"reading note"_s << u"met at10:30"_s << time;
    QTest::newRow("time with an h") << u"link note"_s << u"10:30h"_s << time;
    QTest::newRow("hardware address joined by an underscore")
        << u"note"_s << u"mac_00-1A-2B-3C-4D-5F"_s << QStringList{u"00-1A-2B-3C-4D-5F"_s};
    QTest::newRow("IPv6 joined by an underscore") << u"where"_s << u"addr_fe80::1"_s << QStringList{u"fe80::1"_s};
    QTest::newRow("IPv6 joined to a letter")
        << u"note"_s << u"x2001::8a2e:370:7334"_s << QStringList{u"2001::8a2e:370:7334"_s};
    QTest::newRow("hardware address in dotted groups")
        << u"detail"_s << u"001A.2B3C.4D5E"_s << QStringList{u"001A.2B3C.4D5E"_s};
}

// Every item is ticked, as a user may tick a flagged one, and the share folder is searched byte by
// byte for each secret in every form a program could write it, and in every spelling a reader would
// take for it.
void TestShare::privateFormsNeverLeave()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QStringList, secrets);
    const Board board = boardWith(field, text);
    QList<Share::Item> items = gathered(board);
    // Ticking everything keeps an unticked item from hiding its text from the search, so the
    // cleaning alone has to hold.
    for (Share::Item &item : items)
        item.chosen = true;
    QTemporaryDir dir;
    // The board number is cleaned separately and passed in, because save receives it as an
    // argument and not as an item.
    const auto saved = Share::save(dir.path(), items, u"iici"_s, Share::boardNumber(board.logs, spelledNames),
                                   u"2026-12-17"_s, u"Ordune 1.2"_s);
    QVERIFY(saved);
    const QByteArray bytes = readAll(*saved + u"/submission.json"_s);
    // Proves that the file was read. An empty result would satisfy the searches that follow.
    QVERIFY(bytes.contains("\"board\": \"iici\""));
    const QByteArray lower = bytes.toLower();
    // The same content once more as a parser sees it, with the escapes decoded. The raw bytes show
    // what stands in the file, the parsed texts what a program would read from it.
    const QStringList texts = textsOf(QJsonDocument::fromJson(bytes).object());
    QVERIFY(!texts.isEmpty());
    for (const QString &secret : secrets) {
        // Looks for the secret in each form it could be written in. Both sides are in small
        // letters, so case cannot hide it.
        for (const QByteArray &form : SharedForms::written(secret))
            QVERIFY2(!lower.contains(form.toLower()), qPrintable(secret + u" as "_s + QString::fromLatin1(form)));
        // Both texts are brought to one plain spelling before they are compared, so a secret that
        // is just spaced, joined or spelled differently is still found.
        for (const QString &shared : texts) {
            QVERIFY2(!SharedForms::canonical(shared).contains(SharedForms::canonical(secret)),
                     qPrintable(secret + u" in "_s + shared));
        }
    }
}

// The counterpart of privateFormsNeverLeave: useful facts must not be removed by mistake. The
// third column is a piece of the written submission.
void TestShare::writtenAsTheyStand_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shared");
    QTest::newRow("pin of a chip whose marking was read") << u"pin"_s << u"UE8.3"_s << u"\"a\": \"UE8.3\""_s;
    // The expected text is the summary of the default capture. The serial in it goes, while the
    // two chip markings confirmed beside it stay.
    QTest::newRow("chip markings a capture confirmed")
        << u"note"_s << u"swapped MC68030RC16"_s << u"Read and confirmed: [removed]; UE8; MC68030RC16."_s;
    QTest::newRow("part numbers, pins and markings")
        << u"note"_s << u"820-0281-A, 341S0241, UK12.25, 68030"_s << u"820-0281-A, 341S0241, UK12.25, 68030"_s;
    QTest::newRow("a word no name is part of")
        << u"link note"_s << u"movement of the crystal"_s << u"movement of the crystal"_s;
    // The piece looked for does not come from the note but from the default part that boardWith
    // gives the entry.
    QTest::newRow("a part the note names") << u"note"_s << u"UE8 replaced"_s << u"\"parts\": \"ue8\""_s;
}

void TestShare::writtenAsTheyStand()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, shared);
    QList<Share::Item> items = gathered(boardWith(field, text));
    const QString submission = Share::submission(items, u"iici"_s, {}, u"2026-12-17"_s, u"Ordune 1.2"_s);
    QVERIFY2(submission.contains(shared), qPrintable(submission));
    // The text as typed must be there too, so a row fails if any part of it was replaced.
    QVERIFY2(submission.contains(text), qPrintable(submission));
}

// Runs without a GUI application, which is enough because pictures are painted and encoded in
// memory. The moc output is included below because the class with Q_OBJECT is defined in this
// source file and not in a header.
QTEST_GUILESS_MAIN(TestShare)
#include "tst_share.moc"
