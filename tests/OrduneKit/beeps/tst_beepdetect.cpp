#include "OrduneKit/beeps/Beeps.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

using namespace OrduneKit;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(QList<OrduneKit::Beep>)

namespace {

// A recording of `seconds` at `rate` holding a 1050 Hz tone of amplitude 0.5 during each of the
// given spans (start and length in seconds), silence elsewhere. Every 10 ms of that tone ends on
// a zero crossing, so a tone's edges add no click to the window after it.
std::vector<double> tones(double rate, double seconds, const QList<Beep> &spans, double noise = 0)
{
    std::vector<double> samples(size_t(std::llround(seconds * rate)), 0.0);
    QRandomGenerator random(7);
    for (double &s : samples)
        s = noise * (random.generateDouble() * 2 - 1);
    for (const Beep &span : spans) {
        const auto first = size_t(std::llround(span.start * rate));
        const auto last = std::min(samples.size(), size_t(std::llround((span.start + span.length) * rate)));
        for (size_t i = first; i < last; ++i)
            samples[i] += 0.5 * std::sin(2 * std::numbers::pi * 1050 * double(i - first) / rate);
    }
    return samples;
}

// A burst of beeps starting at `at`: lengths in order, and the silence after each but the last.
QList<Beep> burst(double at, const QList<double> &lengths, const QList<double> &gaps)
{
    QList<Beep> beeps;
    for (qsizetype i = 0; i < lengths.size(); ++i) {
        beeps.append(Beep{at, lengths.at(i)});
        if (i < gaps.size())
            at += lengths.at(i) + gaps.at(i);
    }
    return beeps;
}

} // namespace

class TestBeepDetect : public QObject
{
    Q_OBJECT

private slots:
    void detect_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QList<Beep>>("played");
        QTest::addColumn<double>("noise");
        QTest::addColumn<QList<Beep>>("heard");

        const QList<Beep> none;
        const QList<Beep> tone{{0.5, 0.3}};
        QTest::newRow("one tone in 3 s") << 44100.0 << 3.0 << tone << 0.0 << tone;
        QTest::newRow("one tone in 10 s is still heard") << 44100.0 << 10.0 << tone << 0.0 << tone;
        QTest::newRow("a 0.2 s beep in 10 s of hiss")
            << 44100.0 << 10.0 << QList<Beep>{{4.0, 0.2}} << 0.002 << QList<Beep>{{4.0, 0.2}};
        QTest::newRow("a 0.2 s beep in an hour")
            << 8000.0 << 3600.0 << QList<Beep>{{1800.0, 0.2}} << 0.0 << QList<Beep>{{1800.0, 0.2}};
        QTest::newRow("silence") << 44100.0 << 3.0 << none << 0.0 << none;
        QTest::newRow("steady noise") << 44100.0 << 3.0 << none << 0.2 << none;
        QTest::newRow("a click of three windows in 10 s")
            << 44100.0 << 10.0 << QList<Beep>{{5.0, 0.03}} << 0.002 << none;
        // A sound longer than three windows is a beep, however rare: a 50 ms click is heard as one,
        // in a long recording as in a short one.
        QTest::newRow("a 50 ms sound in 10 s of faint noise")
            << 44100.0 << 10.0 << QList<Beep>{{5.0, 0.05}} << 0.002 << QList<Beep>{{5.0, 0.05}};
        QTest::newRow("a 50 ms sound across six windows")
            << 44100.0 << 10.0 << QList<Beep>{{5.005, 0.05}} << 0.002 << QList<Beep>{{5.0, 0.06}};
        QTest::newRow("a 90 ms sound in 10 s")
            << 44100.0 << 10.0 << QList<Beep>{{5.0, 0.09}} << 0.002 << QList<Beep>{{5.0, 0.09}};
        QTest::newRow("a 0.1 s beep in 10 s")
            << 44100.0 << 10.0 << QList<Beep>{{5.0, 0.1}} << 0.002 << QList<Beep>{{5.0, 0.1}};
        QTest::newRow("a 0.2 s beep and a 50 ms sound in 10 s")
            << 44100.0 << 10.0 << QList<Beep>{{2.0, 0.05}, {5.0, 0.2}} << 0.002 << QList<Beep>{{2.0, 0.05}, {5.0, 0.2}};
        QTest::newRow("no samples") << 44100.0 << 0.0 << none << 0.0 << none;
        QTest::newRow("under ten windows") << 44100.0 << 0.099 << QList<Beep>{{0.0, 0.099}} << 0.0 << none;
        QTest::newRow("rate 199") << 199.0 << 30.0 << tone << 0.0 << none;
        QTest::newRow("rate not a number") << std::nan("") << 3.0 << tone << 0.0 << none;
        QTest::newRow("rate infinite") << std::numeric_limits<double>::infinity() << 3.0 << tone << 0.0 << none;
        QTest::newRow("rate negative") << -44100.0 << 3.0 << tone << 0.0 << none;
        QTest::newRow("rate too large for a window") << 1e300 << 3.0 << tone << 0.0 << none;
        QTest::newRow("from the first window, to the end")
            << 44100.0 << 3.0 << QList<Beep>{{0.0, 0.4}, {2.5, 0.5}} << 0.0 << QList<Beep>{{0.0, 0.4}, {2.5, 0.5}};
        QTest::newRow("a beep cut off past the last whole window")
            << 44100.0 << 3.005 << QList<Beep>{{2.5, 0.505}} << 0.0 << QList<Beep>{{2.5, 0.5}};
        QTest::newRow("three quiet windows join")
            << 44100.0 << 3.0 << burst(0.5, {0.2, 0.2}, {0.03}) << 0.0 << QList<Beep>{{0.5, 0.43}};
        QTest::newRow("four quiet windows part")
            << 44100.0 << 3.0 << burst(0.5, {0.2, 0.2}, {0.04}) << 0.0 << QList<Beep>{{0.5, 0.2}, {0.74, 0.2}};
        QTest::newRow("three loud windows are dropped, four kept")
            << 44100.0 << 3.0 << QList<Beep>{{0.5, 0.3}, {1.5, 0.03}, {2.0, 0.04}} << 0.0
            << QList<Beep>{{0.5, 0.3}, {2.0, 0.04}};
        // The tone starts on sample 11000, the first of window 50, which starts at 0.4989 s.
        QTest::newRow("22050 per second: windows of 220 samples count as 10 ms")
            << 22050.0 << 3.0 << QList<Beep>{{11000 / 22050.0, 0.3}} << 0.0 << QList<Beep>{{0.5, 0.3}};
    }

    void detect()
    {
        QFETCH(double, rate);
        QFETCH(double, seconds);
        QFETCH(QList<Beep>, played);
        QFETCH(double, noise);
        QFETCH(QList<Beep>, heard);
        const double sampleRate = std::isfinite(rate) && rate > 0 && rate < 1e6 ? rate : 44100.0;
        const std::vector<double> samples = tones(sampleRate, seconds, played, noise);
        QCOMPARE(Beeps::detect(samples, rate), heard);
    }

    // A short sound is a beep or not by its own length alone: the same sounds in silence give the
    // same beeps whatever silence surrounds them. Every sound lasting more than three windows is a
    // beep, a lone one or three 0.12 s apart, in recordings from a second to ten minutes.
    void shortSoundsAtEveryLength_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QList<Beep>>("played");

        for (const double seconds : {1.0, 3.0, 10.0, 30.0, 600.0}) {
            for (const double length : {0.05, 0.06, 0.08, 0.1, 0.2}) {
                const QList<Beep> three = burst(0.0, {length, length, length}, {0.12, 0.12});
                const double span = three.last().start + length;
                // Centred, on a window's edge.
                const double at = std::round((seconds - span) / 2 * 100) / 100;
                QList<Beep> shifted;
                for (const Beep &b : three)
                    shifted.append(Beep{std::round((b.start + at) * 1000) / 1000, b.length});
                const QByteArray name =
                    QByteArray::number(seconds) + " s, " + QByteArray::number(length * 1000) + " ms";
                QTest::newRow(name + ", one") << seconds << QList<Beep>{{at, length}};
                QTest::newRow(name + ", three") << seconds << shifted;
            }
        }
    }

    void shortSoundsAtEveryLength()
    {
        QFETCH(double, seconds);
        QFETCH(QList<Beep>, played);
        // 8000 samples a second keep ten minutes quick to make and to hear.
        const std::vector<double> samples = tones(8000, seconds, played);
        QCOMPARE(Beeps::detect(samples, 8000), played);
    }

    // A sound is a beep or not by its length, wherever it falls in the 10 ms windows: one shorter
    // than the shortest beep (35 ms, between three windows' worth, which is dropped, and four, which
    // is kept) is never a beep, a longer one always is. Each sound is played at ten offsets across
    // a window, alone in 3 s of silence or of faint hiss, and 0.47 s before a burst of one long and
    // two short beeps, whose pattern a click must not change.
    void aSoundIsABeepByItsLengthAlone_data()
    {
        QTest::addColumn<double>("length"); // ms
        QTest::addColumn<bool>("beep");

        for (const double length : {20.0, 22.9, 25.0, 25.7, 27.6, 30.0, 33.0})
            QTest::addRow("%g ms is no beep", length) << length << false;
        for (const double length : {37.0, 40.0})
            QTest::addRow("%g ms is a beep", length) << length << true;
    }

    void aSoundIsABeepByItsLengthAlone()
    {
        QFETCH(double, length);
        QFETCH(bool, beep);
        const QList<Beep> lss = burst(0, {0.5, 0.2, 0.2}, {0.2, 0.2});
        for (int step = 0; step < 10; ++step) {
            const double at = 1.0 + step * 0.001;
            const Beep click{at, length / 1000};
            for (const double noise : {0.0, 0.002}) {
                const QByteArray where =
                    QByteArray::number(step) + " ms into a window, noise " + QByteArray::number(noise);
                const QList<Beep> alone = Beeps::detect(tones(44100, 3, {click}, noise), 44100);
                QVERIFY2(alone.size() == (beep ? 1 : 0), where);
                if (beep)
                    continue;
                QList<Beep> played{click};
                for (const Beep &b : lss)
                    played.append(Beep{b.start + at + click.length + 0.47, b.length});
                QVERIFY2(Beeps::pattern(Beeps::detect(tones(44100, 3, played, noise), 44100))
                             == (BeepPattern{u"L-S-S"_s, 1}),
                         where);
            }
        }
    }

    // The same holds for the silence between two sounds: a gap of 30 ms or less joins them, one of
    // 40 ms or more parts them, halfway between at every offset.
    void aGapJoinsByItsLengthAlone_data()
    {
        QTest::addColumn<double>("gap"); // ms
        QTest::addColumn<int>("beeps");

        QTest::newRow("25 ms joins") << 25.0 << 1;
        QTest::newRow("33 ms joins") << 33.0 << 1;
        QTest::newRow("37 ms parts") << 37.0 << 2;
        QTest::newRow("45 ms parts") << 45.0 << 2;
    }

    void aGapJoinsByItsLengthAlone()
    {
        QFETCH(double, gap);
        QFETCH(int, beeps);
        for (int step = 0; step < 10; ++step) {
            const QList<Beep> played = burst(1.0 + step * 0.001, {0.2, 0.2}, {gap / 1000});
            QVERIFY2(Beeps::detect(tones(44100, 3, played), 44100).size() == beeps,
                     QByteArray::number(step) + " ms into a window");
        }
    }

    // Fed a piece at a time, as a file is decoded, detection finds what it finds in the whole,
    // wherever the pieces part the 10 ms windows.
    void inPieces_data()
    {
        QTest::addColumn<qsizetype>("piece");
        QTest::newRow("one sample") << qsizetype(1);
        QTest::newRow("7 samples") << qsizetype(7);
        QTest::newRow("a window less one") << qsizetype(479);
        QTest::newRow("a window") << qsizetype(480);
        QTest::newRow("a window and one") << qsizetype(481);
        QTest::newRow("an MP3 frame") << qsizetype(1152);
        QTest::newRow("all at once") << qsizetype(480000);
    }

    void inPieces()
    {
        QFETCH(qsizetype, piece);
        const QList<Beep> lss = burst(0.2, {0.5, 0.2, 0.2}, {0.2, 0.2});
        QList<Beep> played;
        for (double at : {0.0, 2.9, 5.8})
            for (const Beep &b : lss)
                played.append(Beep{b.start + at, b.length});
        // Noise makes every window's loudness depend on the sample before it.
        const std::vector<double> samples = tones(48000, 10.004, played, 0.01);
        Beeps::Detector detector(48000);
        for (size_t at = 0; at < samples.size(); at += size_t(piece))
            detector.add(std::span<const double>(samples).subspan(at, std::min(size_t(piece), samples.size() - at)));
        QCOMPARE(detector.count(), qint64(samples.size()));
        const QList<Beep> whole = Beeps::detect(samples, 48000);
        QCOMPARE(whole.size(), 9);
        QCOMPARE(detector.beeps(), whole);
    }

    void pattern_data()
    {
        QTest::addColumn<QList<Beep>>("beeps");
        QTest::addColumn<QString>("code"); // empty: no pattern
        QTest::addColumn<int>("repeats");

        const QList<Beep> lss = burst(0, {0.5, 0.2, 0.2}, {0.2, 0.2});
        QTest::newRow("no beeps") << QList<Beep>() << QString() << 0;
        QTest::newRow("one beep") << QList<Beep>{{1, 0.3}} << u"1"_s << 1;
        QTest::newRow("L-S-S") << lss << u"L-S-S"_s << 1;
        QTest::newRow("S-L") << burst(0, {0.2, 0.5}, {0.2}) << u"S-L"_s << 1;
        QTest::newRow("three equal") << burst(0, {0.2, 0.2, 0.2}, {0.2, 0.2}) << u"3"_s << 1;
        QTest::newRow("groups 2-3-3") << burst(0, QList<double>(8, 0.1), {0.1, 0.4, 0.1, 0.1, 0.4, 0.1, 0.1})
                                      << u"2-3-3"_s << 1;
        QTest::newRow("a gap under 0.25 s joins") << burst(0, QList<double>(4, 0.1), {0.05, 0.2, 0.05}) << u"4"_s << 1;
        QTest::newRow("lengths within 1.8 never give letters")
            << burst(0, {0.3, 0.17, 0.3, 0.17}, {0.1, 0.5, 0.1}) << u"2-2"_s << 1;
        QTest::newRow("exactly 1.8 gives letters") << burst(0, {0.18, 0.1}, {0.1}) << u"L-S"_s << 1;
        QTest::newRow("widest ratio cuts: three lengths")
            << burst(0, {0.1, 0.3, 0.35, 0.1}, {0.1, 0.1, 0.1}) << u"S-L-L-S"_s << 1;
        QTest::newRow("equal ratios: the lowest pair cuts") << burst(0, {0.1, 0.2, 0.4}, {0.1, 0.1}) << u"S-L-L"_s << 1;
        QTest::newRow("two bursts 2 s apart") << lss + burst(3.3, {0.5, 0.2, 0.2}, {0.2, 0.2}) << u"L-S-S"_s << 2;
        QTest::newRow("exactly 1.5 s parts bursts") << burst(0.3, {0.5}, {}) + burst(2.3, {0.5}, {}) << u"1"_s << 2;
        QTest::newRow("1.49 s does not") << burst(0.3, {0.2}, {}) + burst(1.99, {0.2}, {}) << u"2"_s << 1;
        QTest::newRow("A, B, A") << lss + burst(3.3, {0.2}, {}) + burst(6, {0.5, 0.2, 0.2}, {0.2, 0.2}) << u"L-S-S"_s
                                 << 2;
    }

    void pattern()
    {
        QFETCH(QList<Beep>, beeps);
        QFETCH(QString, code);
        QFETCH(int, repeats);
        const std::optional<BeepPattern> heard = Beeps::pattern(beeps);
        if (code.isEmpty())
            QCOMPARE(heard, std::nullopt);
        else
            QCOMPARE(heard, (BeepPattern{code, repeats}));
    }

    // The whole way from sound to pattern, as the Listen screen runs it.
    void recordingToPattern()
    {
        const QList<Beep> lss = burst(0.2, {0.5, 0.2, 0.2}, {0.2, 0.2});
        QList<Beep> played;
        for (double at : {0.0, 2.9, 5.8})
            for (const Beep &b : lss)
                played.append(Beep{b.start + at, b.length});
        const std::vector<double> samples = tones(48000, 10, played, 0.01);
        QCOMPARE(Beeps::pattern(Beeps::detect(samples, 48000)), (BeepPattern{u"L-S-S"_s, 3}));
    }
};

QTEST_GUILESS_MAIN(TestBeepDetect)
#include "tst_beepdetect.moc"
