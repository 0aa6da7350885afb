#include "OrduneKit/beeps/Beeps.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace Qt::StringLiterals;

namespace OrduneKit {

QDebug operator<<(QDebug debug, const Beep &beep)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "Beep(" << beep.start << ", " << beep.length << ')';
    return debug;
}

QDebug operator<<(QDebug debug, const BeepPattern &pattern)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "BeepPattern(" << pattern.code << ", " << pattern.repeats << ')';
    return debug;
}

namespace {

constexpr double windowSeconds = 0.01;
constexpr qint64 shortestRecording = 10; // windows
// A sound is a beep when it lasts 35 ms or more, and two sounds are one beep when 35 ms or less
// of quiet parts them: halfway between three windows' worth, which is dropped or joins, and four,
// which is kept or parts. Both are measured on the sound itself, not counted in whole windows, so
// that a sound's place among the windows does not change the answer.
constexpr double shortestBeep = 3.5;  // windows
constexpr double longestJoin = 3.5;   // windows
constexpr qint64 spanOfShortest = 5;  // the most windows that a sound of shortestBeep touches
constexpr qint64 burstSilence = 1500; // ms
constexpr qint64 groupGap = 250;      // ms

// The element at the p-th percentile of n values: index (n - 1) × p / 100, rounded to the nearest
// index with halves to even. Worked in whole numbers, so 28.5 is exactly a half.
qsizetype percentileIndex(qsizetype n, qint64 p)
{
    const qint64 scaled = qint64(n - 1) * p;
    qint64 index = scaled / 100;
    const qint64 rest = scaled % 100;
    if (rest > 50 || (rest == 50 && index % 2 == 1))
        ++index;
    return qsizetype(index);
}

// How much of a window a steady sound at `level` fills, from 0 to 1. A window's loudness is the
// root of its mean squared difference, so a sound filling a share of it lifts the mean square above
// the quiet floor's by that share of the sound's own. Outside the windows, nothing.
class Fill
{
public:
    Fill(const std::vector<double> &energy, double floor)
        : m_energy(energy),
          m_floor(floor * floor)
    {
    }

    double operator()(qint64 k, double level) const
    {
        if (k < 0 || k >= qint64(m_energy.size()))
            return 0.0;
        const double e = m_energy[size_t(k)];
        return std::clamp((e * e - m_floor) / (level * level - m_floor), 0.0, 1.0);
    }

private:
    const std::vector<double> &m_energy;
    double m_floor;
};

// The level that a sound in the windows [from, to) holds through two neighbouring windows: the
// largest, over the neighbours, of the quieter of the two (the one window's own for one). A sound
// lasting three windows or more fills two neighbours whole, wherever it falls among them; a
// shorter one may fill only one.
double heldLevel(const std::vector<double> &energy, qint64 from, qint64 to)
{
    if (to - from == 1)
        return energy[size_t(from)];
    double best = 0;
    for (qint64 k = from; k + 1 < to; ++k)
        best = std::max(best, std::min(energy[size_t(k)], energy[size_t(k + 1)]));
    return best;
}

// The loudest level of a sound as long as the shortest beep: of every five neighbouring windows
// (the most that such a sound touches), the level held there, where the windows that a sound at
// that level fills add up to a shortest beep. A shorter sound never does: at the level it holds,
// what it fills adds up to its length, or to three windows at most where it fills no two
// neighbours whole.
double loudestBeep(const std::vector<double> &energy, qint64 n, const Fill &fill, double floor)
{
    double best = 0;
    for (qint64 start = 0; start + spanOfShortest <= n; ++start) {
        const double level = heldLevel(energy, start, start + spanOfShortest);
        if (level <= std::max(best, floor))
            continue;
        double filled = 0;
        for (qint64 k = start; k < start + spanOfShortest; ++k)
            filled += fill(k, level);
        if (filled >= shortestBeep)
            best = level;
    }
    return best;
}

double nthSmallest(std::vector<double> &values, qsizetype index)
{
    const auto at = values.begin() + index;
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

// Seconds of a window index, to the millisecond.
double windowTime(qint64 index)
{
    return std::nearbyint(double(index) * windowSeconds * 1000.0) / 1000.0;
}

qint64 ms(double seconds)
{
    return std::llround(seconds * 1000.0);
}

} // namespace

namespace Beeps {

QList<Beep> detect(std::span<const double> samples, double rate)
{
    Detector detector(rate);
    detector.add(samples);
    return detector.beeps();
}

Detector::Detector(double rate)
{
    if (!std::isfinite(rate) || !(rate > 0))
        return;
    const double perWindow = rate * windowSeconds;
    // A window longer than any recording could be: nothing to find.
    if (perWindow >= double(std::numeric_limits<qint64>::max()) / 16)
        return;
    const auto w = qint64(perWindow);
    if (w >= 2)
        m_window = w;
}

void Detector::add(std::span<const double> samples)
{
    if (samples.empty())
        return;
    if (m_count == 0)
        m_previous = samples[0];
    m_count += qint64(samples.size());
    if (m_window == 0)
        return;
    // Loudness of each window: the RMS of the sample-to-sample difference, which a PC speaker's
    // tone lifts far above hum and a slow drift of the microphone's level.
    const double *p = samples.data();
    const double *const end = p + samples.size();
    while (p != end) {
        const double *const stop = p + std::min(qint64(end - p), m_window - m_filled);
        m_filled += stop - p;
        for (; p != stop; ++p) {
            const double d = *p - m_previous;
            m_sum += d * d;
            m_previous = *p;
        }
        if (m_filled == m_window) {
            m_energy.push_back(std::sqrt(m_sum / double(m_window)));
            m_sum = 0;
            m_filled = 0;
        }
    }
}

QList<Beep> Detector::beeps() const
{
    if (m_window == 0 || m_count / shortestRecording < m_window)
        return {};
    const auto n = qint64(m_energy.size());
    std::vector<double> energy = m_energy;
    energy.push_back(0.0);

    std::vector<double> sorted(energy.begin(), energy.end() - 1);
    const double p20 = nthSmallest(sorted, percentileIndex(qsizetype(n), 20));
    const Fill fill(energy, p20);
    // The level of the beeps: the 95th percentile, or where beeps fill less than a twentieth of the
    // recording and so leave that on the quiet floor or on a beep's fading edge, the loudest level
    // of a sound as long as the shortest beep. A sound is then a beep or not by its own length and
    // loudness, whatever the silence around it.
    const double loud =
        std::max(nthSmallest(sorted, percentileIndex(qsizetype(n), 95)), loudestBeep(energy, n, fill, p20));
    const auto heard = [p20](double level) { return level >= 0.0001 && level >= 4 * p20; };
    if (!heard(loud))
        return {};
    const double threshold = (loud - p20) * 0.35 + p20;

    // Loud runs as [start, end) window indexes, with where the sound in them starts and ends, in
    // windows: the windows at its edges that it fills in part, at the level it holds, move its
    // edges from the run's into them. The extra quiet window closes a beep still sounding at the end
    // of the recording.
    struct Run
    {
        qint64 start;
        qint64 end;
        double from;
        double to;
    };
    std::vector<Run> runs;
    qint64 open = -1; // none open
    for (qint64 k = 0; k <= n; ++k) {
        if (energy[size_t(k)] > threshold) {
            if (open < 0)
                open = k;
        } else if (open >= 0) {
            const double level = heldLevel(energy, open, k);
            const Run run{open, k, double(open + 1) - fill(open, level) - fill(open - 1, level),
                          double(k - 1) + fill(k - 1, level) + fill(k, level)};
            if (!runs.empty() && run.from - runs.back().to <= longestJoin) {
                runs.back().end = run.end;
                runs.back().to = run.to;
            } else {
                runs.push_back(run);
            }
            open = -1;
        }
    }

    QList<Beep> beeps;
    for (const Run &run : runs) {
        if (run.to - run.from >= shortestBeep)
            beeps.append(Beep{windowTime(run.start), windowTime(run.end - run.start)});
    }
    return beeps;
}

std::optional<BeepPattern> pattern(const QList<Beep> &beeps)
{
    if (beeps.isEmpty())
        return std::nullopt;
    // Times are whole milliseconds, so the silences are compared in them: a silence of exactly
    // 1.5 s parts bursts whatever the rounding of the seconds.
    QList<QList<Beep>> bursts{{beeps.first()}};
    for (qsizetype i = 1; i < beeps.size(); ++i) {
        const Beep &before = beeps.at(i - 1);
        if (ms(beeps.at(i).start) - (ms(before.start) + ms(before.length)) >= burstSilence)
            bursts.append(QList<Beep>());
        bursts.last().append(beeps.at(i));
    }
    const QString code = oneRun(bursts.first());
    int repeats = 0;
    for (const QList<Beep> &burst : std::as_const(bursts)) {
        if (oneRun(burst) == code)
            ++repeats;
    }
    return BeepPattern{code, repeats};
}

QString oneRun(const QList<Beep> &burst)
{
    if (burst.isEmpty())
        return QString();
    // Lengths in whole milliseconds; products are taken in long double, exact far beyond any
    // recording, so equal ratios tie exactly.
    using Wide = long double;
    std::vector<qint64> lengths;
    for (const Beep &beep : burst)
        lengths.push_back(ms(beep.length));
    std::vector<qint64> sorted = lengths;
    std::sort(sorted.begin(), sorted.end());

    std::vector<bool> longBeep(lengths.size(), false);
    const qint64 shortest = sorted.front();
    const qint64 longest = sorted.back();
    bool anyLong = false;
    if (Wide(longest) * 5 >= Wide(shortest) * 9) { // longest ≥ 1.8 × shortest
        // The cut is the geometric mean of the neighbours with the widest ratio; kept squared.
        Wide cutSquared = Wide(longest) * Wide(longest);
        qint64 bestNum = 0;
        qint64 bestDen = 1;
        for (size_t i = 0; i + 1 < sorted.size(); ++i) {
            const qint64 a = sorted[i];
            const qint64 b = sorted[i + 1];
            if (a > 0 && Wide(b) * Wide(bestDen) > Wide(bestNum) * Wide(a)) {
                cutSquared = Wide(a) * Wide(b);
                bestNum = b;
                bestDen = a;
            }
        }
        for (size_t i = 0; i < lengths.size(); ++i) {
            longBeep[i] = Wide(lengths[i]) * Wide(lengths[i]) >= cutSquared;
            anyLong = anyLong || longBeep[i];
        }
    }
    if (anyLong) {
        QStringList letters;
        for (const bool isLong : longBeep)
            letters.append(isLong ? u"L"_s : u"S"_s);
        return letters.join(u'-');
    }

    std::vector<qint64> gaps;
    for (qsizetype i = 1; i < burst.size(); ++i) {
        const Beep &before = burst.at(i - 1);
        gaps.push_back(ms(burst.at(i).start) - (ms(before.start) + ms(before.length)));
    }
    if (gaps.empty())
        return u"1"_s;
    const qint64 smallest = *std::min_element(gaps.begin(), gaps.end());
    QList<int> groups{1};
    for (const qint64 gap : gaps) {
        if (Wide(gap) >= Wide(smallest) * 2 && gap >= groupGap)
            groups.append(1);
        else
            ++groups.last();
    }
    QStringList counts;
    for (const int group : std::as_const(groups))
        counts.append(QString::number(group));
    return counts.join(u'-');
}

} // namespace Beeps

} // namespace OrduneKit
