#pragma once

#include <QDebug>
#include <QList>
#include <QString>

#include <optional>
#include <span>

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
// floor of the recording; loud stretches closer than 40 ms are joined, and stretches of 40 ms or
// more are beeps. Too short a recording (under ten windows), a rate under 200 per second or not a
// finite positive number, silence and steady noise all give no beeps.
QList<Beep> detect(std::span<const double> samples, double rate);

// The pattern of the first burst of the beeps (bursts are parted by 1.5 s of silence or more) and
// how many bursts anywhere in the list have that same pattern; none when there are no beeps.
std::optional<BeepPattern> pattern(const QList<Beep> &beeps);

// The pattern text of one burst of one or more beeps: letters when the lengths fall apart into
// long and short ones (the longest at least 1.8 times the shortest, cut at the widest ratio between
// neighbouring lengths), else the sizes of the groups of beeps, a new group starting after a gap of
// at least twice the smallest gap and at least 0.25 s.
QString oneRun(const QList<Beep> &burst);

} // namespace Beeps

} // namespace OrduneKit
