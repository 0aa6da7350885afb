#pragma once

#include "OrduneKit/boardlog/BoardLog.h"
#include "OrduneKit/core/Result.h"
#include "OrduneKit/schematic/Schematic.h"
#include "OrduneKit/walk/Readings.h"

#include <QDebug>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>
#include <utility>

// Sharing what the bench learnt about one board: free text cleaned of private details and checked
// for what cannot be cut out safely, the records turned into share items, and the share folder
// that holds exactly what would be sent. Nothing is sent anywhere. Pure functions except save();
// any thread, one call at a time for each list of items.
namespace OrduneKit::Share {

// The note on serial numbers, shown on the share screen and the Settings screen's sharing card.
inline const QString serialsNote =
    QStringLiteral("Serials stay on this machine. Sharing them may come in a later version.");
inline const QString notSent = QStringLiteral("Nothing is sent from this version. Save to a Folder… writes exactly "
                                              "what would be sent, so it can be checked first.");
inline const QString never = QStringLiteral("Never, in Settings.");
inline const QString nothing = QStringLiteral("Nothing of this kind on this machine for this board.");

// What scrub() puts in place of what it removes.
inline const QString removed = QStringLiteral("[removed]");

// The warning under a picture of the board's labels, which shows the serial number.
inline const QString serialPicture =
    QStringLiteral("This picture shows the serial label. Tick it only if you mean to share the serial.");

// ---- Redaction and flags

// The text with home-folder paths, mounted-volume paths, network addresses (IPv6 in every text
// form, with or without a zone; IPv4; hardware addresses joined by colons or dashes, or in three
// dotted groups of four), times of day, the given names and the given keys replaced by
// "[removed]". Addresses and times go also when joined to a word ("mac_00-1A-…", "at10:30"), but
// a hexadecimal form joined to a word only when it holds a digit. Paths under `home` (the user's
// own home folder, when it is more than "/") go too, each up to the next white space.
// Names and keys are matched however they are spelled (SpelledText: compatibility forms, full case
// folding, zero-width characters and soft hyphens left out, URL escapes decoded, and also taken as
// written, so that a "%" and a hexadecimal digit before a name or key hide none of it), and only
// what they matched is replaced: the rest of the text stays as it was written. A name's words may
// be joined by any run of white space, "_", "-" and ".", or by nothing; a key's characters by any
// run of white space, dashes, full stops and slashes. A key never matches as part of a longer
// number: a digit, or a decimal point with a digit beyond it, beside a digit at its edge ("0.8912",
// "F912345678"); a letter beside it does not stop it. A name or key of fewer than three characters
// (after trimming; for a key, beside its separators) is never removed; longer ones are removed
// wherever they occur, all in one pass, names first, in list order. Nothing is ever replaced inside
// a "[removed]" already there, and cleaning the result again changes nothing. An unpaired surrogate
// in the text stands as U+FFFD. Never fails.
QString scrub(const QString &text, const QStringList &machineNames, const QStringList &keys, const QString &home);
QString scrub(const QString &text, const QStringList &machineNames, const QString &home);
// With no keys, and the home folder of QDir::homePath().
QString scrub(const QString &text, const QStringList &machineNames);

// The kinds of private detail found in the text, each at most once, in the order "an email
// address", "a phone number", "a street address". A phone number is ten digits or more, each but
// the last followed by at most one separator or by a closing parenthesis and a space; the digits
// of a mail address, a date, a hexadecimal number and a network address of four numbers do not
// count. An unpaired surrogate does not hide them. Meant for the text as it was written, before it
// is cleaned.
QStringList flags(const QString &text);

// The serials, barcodes and tag keys that the logs hold: each log's key; every line of an entry's
// capture that says it is a serial or a barcode ("S/N …", "SN: …", "SERIAL …", "Serial No. …",
// "*…*"), confirmed or not read, as the value after those words; and every line that names one
// board among those the capture read off the label shot or classed as a serial label or a barcode
// (BoardLog::labels), or, for an entry written before captures kept those, among the values it
// confirmed. The label shot also shows a supply's rating, revisions, part numbers and dates, and a
// key is removed wherever it is spelled, so a line names one board only when it is:
// - the value after a serial label's words or between a barcode's asterisks, with a digit, of three
//   characters or more, and not a number printed on every board of a model (a board number, a
//   maker's part number, a reference or a date code, as Capture::classify() tells them); or
// - a line shaped like a serial: without its spaces, full stops and slashes and in upper case, a key
//   a log can hold (BoardLog::readableKey()); not printed on every board of a model; at least eight
//   letters and digits, three of them digits at least, or ten digits when it has no letter (a date
//   has eight); and not a rating, whose words with a digit are all quantities with a unit
//   ("DC 12V 2A", "100-240VAC").
// So "8912", "+5V", "REV 3", "12V 2A", "UE8", "9012A" and "2024-05-01" are no keys, while
// "F9 123 4567", "C02X K1AB JG5J" and "2107 1234 5678" are. Shared text never carries a key.
QStringList boardKeys(const QList<BoardLog> &logs);

// The first board number that a log gives, cleaned like free text with the names and the
// boardKeys() of the logs; empty for none.
QString boardNumber(const QList<BoardLog> &logs, const QStringList &machineNames);

// True for a picture that a capture kept of the board's labels by its name (the date, "-" and the
// label shot's id in any letter case, then anything but a letter or a digit), which shows the
// serial number.
bool showsSerial(const QString &photo);

// The warning sentence for the phrases of flags(); empty for none.
QString flagWords(const QStringList &phrases);

// ---- Share items

// One kind of item: its id, its section title and what it shares.
struct Kind
{
    QString id;
    QString title;
    QString words;
};

// "logs", "data", "schematic", "photos", in this order.
const QList<Kind> &kinds();

// One thing that could be shared.
struct Item
{
    QUuid id;                                  // fresh for every item made
    QString kind;                              // one of kinds()
    QString label;                             // one line shown beside its tick
    QList<std::pair<QString, QString>> fields; // what is written, in this order
    QStringList flagged;                       // the phrases of flags() found in its free text
    std::optional<QString> source;             // the picture file (photo items only)
    bool showsSerial = false;                  // a picture of the board's labels
    bool chosen = true;

    // The value of the first "file" field, if any.
    std::optional<QString> file() const;
    // The warning shown under the item: the words for its flags, or serialPicture for a picture
    // of the labels; empty for none.
    QString warning() const;
};

QDebug operator<<(QDebug debug, const Item &item);

// One result of the test ROM as it is shared: "pass", "fail" or "skipped", with its worded detail.
struct TestRun
{
    QString test;
    QString result;
    QString detail;
};

// How the caller runs a long piece of work, such as a gathering: `spread` calls body(i) for every i
// from 0 to count - 1, on as many threads at once as it likes, and returns once every call begun has
// returned, true when every call was made and false when it left some out because the work is no
// longer wanted; `cancelled` answers true once the work is no longer wanted. Either may be empty:
// the calls are then made one after another on the calling thread, and the work is always wanted.
struct Workers
{
    std::function<bool(qsizetype count, const std::function<void(qsizetype)> &body)> spread;
    std::function<bool()> cancelled;

    // True once the work is no longer wanted.
    bool stopped() const { return cancelled && cancelled(); }
    // Calls body(i) for every i from 0 to count - 1 through `spread`, or one after another on this
    // thread, leaving out those not begun once the work is no longer wanted. True when every call
    // was made.
    bool forEach(qsizetype count, const std::function<void(qsizetype)> &body) const;
};

// The items for one board, in this order: test runs, log entries (log after log), readings,
// added connections, photos (numbered from 1 by their place in `photos`; only .jpg, .jpeg, .png,
// .heic and .heif give one). Every field is scrubbed with the names and with boardKeys() of the logs; the free
// text (a test run's detail, an entry's text, a reading's place and note, a link's note and how)
// is flagged as it was written, and the items whose free text is flagged start unticked. So do the
// pictures of the labels, known by their name (showsSerial()) or by their bytes being those of a
// picture a capture kept for the label shot (BoardLog::labels). Reads only the photos whose size
// is that of such a picture. The log entries, most of the work, are cleaned a batch at a time
// through `workers`; `progress`, when given, is told how many of them are done, from 0 to all of
// them, never two calls at once and never fewer than before, from whichever thread cleaned them.
// Once `workers` says the work is no longer wanted, it stops at its next batch or photo and gives
// back a list cut short, for the caller to drop.
using GatherProgress = std::function<void(qsizetype done, qsizetype total)>;
QList<Item> gather(const QString &model, const QList<BoardLog> &logs, const QList<Reading> &readings,
                   const QList<Schematic::Link> &links, const QList<TestRun> &reports, const QStringList &photos,
                   const QStringList &machineNames, const GatherProgress &progress = {}, const Workers &workers = {});

// "Ordune share " + model + " " + date: the first name tried for a share folder.
QString folderName(const QString &model, const QString &date);

// The whole text of "submission.json": the header, then the chosen items of each kind.
QString submission(const QList<Item> &items, const QString &model, const QString &boardNumber, const QString &date,
                   const QString &app);

// Removes from `folder` the hidden folders of share saves that were killed before they finished
// (".ordune-share-" and a UUID) where neither the folder nor anything in it changed in the last
// `age` seconds; links are left alone. Returns the number removed.
int removeStaleShares(const QString &folder, qint64 age = 60);

// A chosen photo that a save left out, and why: its label, and the reason as a sentence that ends
// in a full stop.
struct LeftOut
{
    QString label;
    QString reason;
};

// Told how many of a save's chosen photos are done; answers false to give the save up. Called on
// the thread the save runs on.
using SaveProgress = std::function<bool(qsizetype done, qsizetype total)>;

// What a save that was given up gives as its error.
inline const QString saveGivenUp = QStringLiteral("The save was given up.");

// Writes a new share folder inside `folder`, first removing killed saves' leftovers there
// (removeStaleShares): the chosen photos without camera notes in "photos",
// and "submission.json". The folder is built under a temporary name beside its final one and
// renamed into place at the end, so a failure, or a save given up through `progress`, leaves
// nothing behind. Every chosen photo is checked with PictureFile::header() before it is read, so it
// is held to the bounds of every other picture; a HEIF picture is decoded upright and saved as a
// JPEG (PictureNotes::jpegForSending). One that is missing, cannot be read, is refused by that
// check, or cannot be turned upright or decoded is unticked in `items`, left out and added to
// `leftOut` (when given) with the reason. Returns the new folder's path, or a
// description of what could not be written (saveGivenUp when given up). `model` must be one plain
// file-name component. Reads and writes files on the calling thread; call it off the window's
// thread, since a turned photo is decoded whole.
Result<QString> save(const QString &folder, QList<Item> &items, const QString &model, const QString &boardNumber,
                     const QString &date, const QString &app, QList<LeftOut> *leftOut = nullptr,
                     const SaveProgress &progress = {});

} // namespace OrduneKit::Share
