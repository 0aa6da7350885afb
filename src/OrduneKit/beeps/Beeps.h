#pragma once

#include "OrduneKit/core/Result.h"

#include <QByteArray>
#include <QDebug>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <span>
#include <vector>

namespace OrduneKit {

// One beep heard in a recording, in seconds from the recording's first sample. Both fields are
// whole milliseconds.
struct Beep
{
    double start = 0;
    double length = 0;

    bool operator==(const Beep &) const = default;
};

QDebug operator<<(QDebug debug, const Beep &beep);

// What a recording's beeps say: the pattern of the first burst and how many bursts had that same
// pattern (the first included).
struct BeepPattern
{
    QString code;
    int repeats = 0;

    bool operator==(const BeepPattern &) const = default;
};

QDebug operator<<(QDebug debug, const BeepPattern &pattern);

struct PostFamily;

// One BIOS maker's list of beep codes, as the library file "beeps.json" holds it.
struct BeepFamily
{
    // One entry of the list.
    struct Code
    {
        QString pattern;                    // a pattern text, compared exactly (see Beeps)
        QString means;                      // what the beeps mean
        std::optional<QString> note;        // a remark shown with a hit
        std::optional<QStringList> sources; // ids into the library's "sources.json"
        std::optional<qint64> trust;        // 1 to 5; absent or another number reads as not checked

        bool operator==(const Code &) const = default;
    };

    QString id;                  // the family's key, chosen in the screen's "BIOS maker" picker
    QString title;               // the name shown for the family
    QString style;               // "phoenix4" works out four-group codes from the POST list; other values do nothing
    std::optional<QString> note; // kept, not shown
    QList<Code> codes;           // in file order

    bool operator==(const BeepFamily &) const = default;
};

// One hit of a lookup.
struct BeepMatch
{
    QString family; // the family's id
    QString title;  // the family's title
    QString means;  // the entry's meaning, or the one the four-group rule worked out
    QString note;   // the entry's note, the rule's note, or empty
    std::optional<qint64> trust;
    QStringList sources;

    bool operator==(const BeepMatch &) const = default;
};

QDebug operator<<(QDebug debug, const BeepMatch &match);

// The beeps of a PC board's BIOS, from a recording to a pattern text.
//
// A pattern text is either letters, one per beep, "L" for long and "S" for short, joined by "-"
// (L-S-S), or the number of beeps in each group of short beeps joined by "-" (1-3-3; a single
// group is its number alone, such as 3, and a lone beep is "1"). Patterns are compared as exact
// texts. All functions are pure and may be called from any thread.
namespace Beeps {

// The beeps in a mono recording (amplitudes at full scale ±1) at `rate` samples per second, in
// time order, never overlapping. The recording is cut into 10 ms windows whose loudness is the
// RMS of the sample-to-sample difference; a window is loud when it stands well above the quiet
// floor of the recording, measured against the loudest twentieth of the windows or, where beeps
// are rarer than that, against the loudest sound as long as the shortest beep, so that a lone beep
// is heard in a recording of any length. A sound's own start and end are found within the windows
// at its edges from how much of them it fills; sounds parted by 35 ms of quiet or less are joined,
// and a sound of 35 ms or more is a beep, a shorter one (a click) is not, wherever they fall among
// the windows. A beep starts and ends on the windows it sounds in. Too short a recording (under ten
// windows), a rate under 200 per second or not a finite positive number, silence and steady noise
// all give no beeps.
QList<Beep> detect(std::span<const double> samples, double rate);

// The same detection fed a recording a piece at a time, as it is decoded: it keeps one number per
// 10 ms window, so a recording of any length takes little memory. beeps() gives what detect()
// gives for all the samples added so far.
class Detector
{
public:
    explicit Detector(double rate);

    void add(std::span<const double> samples);
    QList<Beep> beeps() const;
    // How many samples were added.
    qint64 count() const { return m_count; }

private:
    qint64 m_window = 0; // samples per window; 0 when the rate gives no beeps
    std::vector<double> m_energy;
    double m_sum = 0;
    qint64 m_filled = 0;
    double m_previous = 0;
    qint64 m_count = 0;
};

// The pattern of the first burst of the beeps (bursts are parted by 1.5 s of silence or more) and
// how many bursts anywhere in the list have that same pattern; none when there are no beeps.
std::optional<BeepPattern> pattern(const QList<Beep> &beeps);

// The pattern text of one burst of one or more beeps: letters when the lengths fall apart into
// long and short ones (the longest at least 1.8 times the shortest, cut at the widest ratio between
// neighbouring lengths), else the sizes of the groups of beeps, a new group starting after a gap of
// at least twice the smallest gap and at least 0.25 s.
QString oneRun(const QList<Beep> &burst);

inline const QString nothing =
    QStringLiteral("No beeps were heard. Hold the microphone near the board's speaker, and record from switch-on.");
inline const QString noMatch =
    QStringLiteral("Not in Ordune's tables for that pattern. Try another BIOS maker, or the board maker's manual.");
inline const QString noAward =
    QStringLiteral("Award BIOS codes are not in the tables yet: no source has been read for them.");

// The root record of "beeps.json".
struct File
{
    QList<BeepFamily> families;
};

// Decodes the content of a "beeps.json": an object whose "families" is an array of families
// ("id", "title", "style" and "codes" required, "note" optional), each code with a required
// "pattern" and "means" and optional "note", "sources" (strings) and "trust" (a whole number);
// null counts as absent for optional keys, other keys are ignored. Any bad value fails the whole
// file; the error names `fileName` and the key path.
Result<File> decode(const QByteArray &bytes, const QString &fileName);

// The families of the file at `path`, in file order; empty when it cannot be read or decoded.
QList<BeepFamily> load(const QString &path);

// The families of "beeps.json" in the first of the data folders, in order, whose file gives a
// non-empty list (a missing, unreadable or undecodable file, or one with no families, gives way to
// the next); `fallback`, when given, is read only when none of the folders holds the file. Read
// afresh on every call.
QList<BeepFamily> families(const QStringList &dataFolders, const QString &fallback = QString());
// The same over the library's data folders: the resource folder's "Data", then "Data" under the
// current directory, and the source tree's "Data" only when neither of those holds the file.
QList<BeepFamily> families();

// The pattern text of what the technician typed: a number (3), groups (1-3-3, "1 3 3", "1,3,3";
// each 1 to 20), or long and short beeps ("1 long 2 short", "long short short": 1 to 12 beeps in
// all). None when the text is none of these.
std::optional<QString> typed(const QString &text);

// The POST test point (0 to 255) of a four-group pattern whose groups are each 1 to 4: each group
// less one, as two bits, first group highest (1-2-2-3 gives 0x16). None for any other pattern.
std::optional<int> phoenixPoint(const QString &pattern);

// The hits of a pattern in the families, in family order and then entry order; only in the family
// whose id is `only` when it is given. A pattern of short beeps only also matches its count
// ("S-S-S" and "3" are the same code). A family of style "phoenix4" that does not list a four-group
// pattern gives one hit worked out from the POST list of the POST family "phoenix4".
QList<BeepMatch> match(const QString &pattern, const QList<BeepFamily> &families, const std::optional<QString> &only,
                       const QList<PostFamily> &post);

// One line of words for a pattern heard `repeats` times: "1 long, 2 short, heard 3 times",
// "1-3-3 (groups of short beeps)", "3 short beeps"; the text of `nothing` for no pattern.
QString words(const std::optional<QString> &pattern, int repeats);

} // namespace Beeps

} // namespace OrduneKit
