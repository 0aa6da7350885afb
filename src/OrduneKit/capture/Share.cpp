#include "OrduneKit/capture/Share.h"

#include "OrduneKit/capture/Capture.h"
#include "OrduneKit/capture/CaptureWork.h"
#include "OrduneKit/capture/PictureNotes.h"
#include "OrduneKit/capture/SpelledText.h"
#include "OrduneKit/core/Files.h"
#include "OrduneKit/core/Json.h"
#include "OrduneKit/core/PictureFile.h"
#include "OrduneKit/core/Text.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace OrduneKit::Share {

namespace {

// Fixed patterns: \d, \s and \b take all of Unicode, as they do for the texts typed on any system.
QRegularExpression pattern(const QString &p)
{
    return QRegularExpression(p, QRegularExpression::UseUnicodePropertiesOption);
}

const QList<QRegularExpression> &pathPatterns()
{
    static const QList<QRegularExpression> patterns = {
        pattern(u"/Users/[^\\s/]+(?:/[^\\s]*)?"_s),
        pattern(u"/home/[^\\s/]+(?:/[^\\s]*)?"_s),
        pattern(u"[A-Za-z]:\\\\Users\\\\[^\\s\\\\]+(?:\\\\[^\\s]*)?"_s),
        pattern(u"/Volumes/[^\\s]+"_s),
        // Removable media on Linux.
        pattern(u"/run/media/[^\\s]+"_s),
        pattern(u"/media/[^\\s]+"_s),
        pattern(u"/mnt/[^\\s]+"_s),
    };
    return patterns;
}

// The fixed patterns of the cleaning and of the flags, compiled once for the life of the process.
struct Patterns
{
    // The hexadecimal patterns below never start or end inside a longer run of hexadecimal digits;
    // one joined to a word (a letter, a digit or "_" right before or after it) counts only when it
    // holds a decimal digit, so that words are not taken for addresses.

    // Four to eight groups of hexadecimal digits joined by colons: a full IPv6 address, or a
    // hardware address of six pairs.
    QRegularExpression colonGroups =
        pattern(u"(?<![0-9A-Fa-f])(?:[0-9A-Fa-f]{1,4}:){3,7}[0-9A-Fa-f]{1,4}(?![0-9A-Fa-f])"_s);
    // A whole run of what an IPv6 text is made of, holding a colon; the run is then checked as an
    // address.
    QRegularExpression ipv6Run = pattern(u"(?<![0-9A-Fa-f:.])[0-9A-Fa-f:.]*:[0-9A-Fa-f:.]*"_s);
    // Six pairs of hexadecimal digits joined by dashes: a hardware address as some systems write it.
    QRegularExpression dashedHardware =
        pattern(u"(?<![0-9A-Fa-f])[0-9A-Fa-f]{2}(?:-[0-9A-Fa-f]{2}){5}(?![0-9A-Fa-f])"_s);
    // Three groups of four hexadecimal digits joined by full stops: a hardware address as network
    // switches write it.
    QRegularExpression dottedHardware =
        pattern(u"(?<![0-9A-Fa-f.])[0-9A-Fa-f]{4}(?:\\.[0-9A-Fa-f]{4}){2}(?![0-9A-Fa-f]|\\.[0-9A-Fa-f])"_s);
    // Four groups of one to three digits joined by full stops, also when a letter or an underscore
    // stands right before or after it (a host name run into its address).
    QRegularExpression ipv4 = pattern(u"(?<!\\d)(?:\\d{1,3}\\.){3}\\d{1,3}(?!\\d)"_s);
    // Hours and minutes, with seconds and AM or PM when given; also when a letter stands right before
    // or after it ("T10:30:00Z", "at10:30", "10:30h"), never inside a longer number.
    QRegularExpression timeOfDay =
        pattern(u"(?<!\\d)\\d{1,2}:\\d{2}(?::\\d{2})?(?:\\s?[AaPp][Mm](?![\\p{L}\\p{N}_]))?(?!\\d)"_s);
    QRegularExpression email = pattern(u"[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,}"_s);
    // Ten digits or more, each but the last followed by at most one separator, or by a closing
    // parenthesis and a space together ("(555) 123-4567").
    QRegularExpression phone = pattern(u"(?:\\+?\\d(?:\\)\\s|[\\s()./-])?){9,}\\d"_s);
    // Numbers that are not phone numbers: a date, hexadecimal numbers, and a network address of four
    // numbers up to 255 (the cleaning takes it out; flags look at the text as it was written).
    QRegularExpression notPhone = pattern(u"\\b\\d{4}-\\d{2}-\\d{2}\\b|\\$[0-9A-Fa-f]+|\\b0x[0-9A-Fa-f]+"
                                          "|(?<![0-9.])(?:(?:25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])\\.){3}"
                                          "(?:25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])(?![0-9]|\\.[0-9])"_s);
    QRegularExpression street =
        pattern(u"\\b\\d{1,5}\\s+(?:[A-Z][a-z]+\\s+){1,3}"
                "(?:Street|St|Road|Rd|Avenue|Ave|Lane|Ln|Drive|Dr|Boulevard|Blvd|Court|Ct|Way|Place|Pl)\\b\\.?"_s);
};

const Patterns &fixed()
{
    static const Patterns patterns;
    return patterns;
}

// The phrases of flags(), in the order in which they are tested.
const QStringList &phrases()
{
    static const QStringList list = {u"an email address"_s, u"a phone number"_s, u"a street address"_s};
    return list;
}

// Every match, leftmost first and without overlap, replaced by the literal text.
QString replaceAll(const QString &text, const QRegularExpression &re, const QString &with)
{
    QString out;
    qsizetype last = 0;
    auto it = re.globalMatch(text);
    if (!it.hasNext())
        return text;
    while (it.hasNext()) {
        const auto m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += with;
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

// The text with every unpaired surrogate as U+FFFD. Qt's regular expressions match nothing at all
// in text that is not well-formed UTF-16, which any JSON file can hold ("\udXXX").
QString wellFormed(const QString &text)
{
    QString out = text;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i].isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            out[i] = QChar::ReplacementCharacter;
    }
    return out;
}

using Span = std::pair<qsizetype, qsizetype>; // [start, end)

// Where a pattern next matches at or after `from`, or nothing.
using Finder = std::function<std::optional<Span>(const QString &, qsizetype)>;

Finder finder(const QRegularExpression &re)
{
    return [&re](const QString &text, qsizetype from) -> std::optional<Span> {
        const QRegularExpressionMatch m = re.match(text, from);
        if (!m.hasMatch())
            return std::nullopt;
        return Span{m.capturedStart(), m.capturedEnd()};
    };
}

bool inWord(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// True when the span of the text stands right beside a letter, a digit or "_".
bool joined(const QString &text, qsizetype start, qsizetype end)
{
    return (start > 0 && inWord(text[start - 1])) || (end < text.size() && inWord(text[end]));
}

bool holdsDigit(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The matches of a hexadecimal pattern, leaving out those joined to a word that hold no digit.
Finder hexFinder(const QRegularExpression &re)
{
    return [&re](const QString &text, qsizetype from) -> std::optional<Span> {
        for (qsizetype at = from; at < text.size();) {
            const QRegularExpressionMatch m = re.match(text, at);
            if (!m.hasMatch())
                return std::nullopt;
            const qsizetype start = m.capturedStart();
            const qsizetype end = m.capturedEnd();
            if (!joined(text, start, end) || holdsDigit(QStringView(text).mid(start, end - start)))
                return Span{start, end};
            at = start + 1;
        }
        return std::nullopt;
    };
}

// Every match of `find`, leftmost first and without overlap, replaced by the marker, never inside
// a marker already in the text: a match that reaches into a marker takes the whole marker with it,
// and one that lies wholly inside markers is passed over. So every replacement removes at least
// one character that was not a marker.
QString redact(const QString &text, const Finder &find)
{
    QList<Span> marks;
    for (qsizetype at = text.indexOf(removed); at >= 0; at = text.indexOf(removed, at + removed.size()))
        marks.append({at, at + removed.size()});

    QString out;
    qsizetype last = 0;
    qsizetype from = 0;
    while (from < text.size()) {
        const std::optional<Span> match = find(text, from);
        if (!match)
            break;
        const auto [start, end] = *match;
        qsizetype s = start;
        qsizetype e = end;
        qsizetype inMarks = 0;
        // The markers are in order and apart: start at the first one that ends after the match starts.
        auto mark = std::upper_bound(marks.cbegin(), marks.cend(), start,
                                     [](qsizetype at, const Span &m) { return at < m.second; });
        for (; mark != marks.cend() && mark->first < end; ++mark) {
            inMarks += std::min(end, mark->second) - std::max(start, mark->first);
            s = std::min(s, mark->first);
            e = std::max(e, mark->second);
        }
        if (inMarks >= end - start) {
            from = start + 1;
            continue;
        }
        out += QStringView(text).mid(last, s - last);
        out += removed;
        last = e;
        from = e;
    }
    if (last == 0)
        return text;
    out += QStringView(text).mid(last);
    return out;
}

bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Groups of one to four hexadecimal digits joined by colons; the last may be a dotted IPv4 address
// (two groups' worth) when `tailV4`. Gives the number of groups, or -1 when the text is not that.
int hexGroups(QStringView text, bool tailV4)
{
    if (text.isEmpty())
        return 0;
    const QList<QStringView> groups = text.split(u':');
    int count = 0;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const QStringView g = groups[i];
        if (tailV4 && i + 1 == groups.size() && g.contains(u'.')) {
            const QList<QStringView> parts = g.split(u'.');
            if (parts.size() != 4)
                return -1;
            for (const QStringView part : parts) {
                bool ok = false;
                if (part.isEmpty() || part.size() > 3
                    || !std::all_of(part.begin(), part.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })
                    || part.toInt(&ok) > 255 || !ok)
                    return -1;
            }
            count += 2;
            continue;
        }
        if (g.isEmpty() || g.size() > 4 || !std::all_of(g.begin(), g.end(), isHex))
            return -1;
        ++count;
    }
    return count;
}

// True for an IPv6 address in any of its text forms (full, compressed with one "::", with an IPv4
// tail), holding at least one digit: "::" alone names no machine.
bool isIpv6(QStringView text)
{
    if (!std::any_of(text.begin(), text.end(), isHex))
        return false;
    const qsizetype gap = text.indexOf(u"::");
    if (gap < 0)
        return hexGroups(text, true) == 8;
    if (text.indexOf(u"::", gap + 1) >= 0)
        return false;
    const int left = hexGroups(text.left(gap), false);
    const int right = hexGroups(text.mid(gap + 2), true);
    return left >= 0 && right >= 0 && left + right <= 7;
}

// The next IPv6 address in any text form, with its zone ("%eth0") when it has one. Full stops and a
// single colon at the end of a run close a sentence, not the address.
std::optional<Span> findIpv6(const QString &text, qsizetype from)
{
    const auto inZone = [](QChar c) {
        return c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.' || c == u'~';
    };
    for (qsizetype at = from; at < text.size();) {
        const QRegularExpressionMatch m = fixed().ipv6Run.match(text, at);
        if (!m.hasMatch())
            return std::nullopt;
        const qsizetype start = m.capturedStart();
        const qsizetype runEnd = m.capturedEnd();
        qsizetype end = runEnd;
        while (end > start && text[end - 1] == u'.')
            --end;
        if (end - start >= 2 && text[end - 1] == u':' && text[end - 2] != u':')
            --end;
        const QStringView run = QStringView(text).mid(start, end - start);
        // Joined to a word, only an address with a digit and two groups counts: "std::vector" and
        // "Foo::Bar" are words.
        const bool word =
            joined(text, start, end) && (!holdsDigit(run) || run.split(u':', Qt::SkipEmptyParts).size() < 2);
        if (!word && isIpv6(run)) {
            if (end == runEnd && end + 1 < text.size() && text[end] == u'%') {
                qsizetype z = end + 1;
                while (z < text.size() && inZone(text[z]))
                    ++z;
                while (z > end + 1 && text[z - 1] == u'.')
                    --z;
                if (z > end + 1)
                    end = z;
            }
            return Span{start, end};
        }
        at = std::max(runEnd, start + 1);
    }
    return std::nullopt;
}

// One pattern for all the names, in list order, to be matched in folded text (SpelledText); none
// when no name is long enough. A name's words may be joined by any run of white space, "_", "-" and
// ".", or by nothing. A name of fewer than three characters is left out: it would take away too
// much.
std::optional<QRegularExpression> namesPattern(const QStringList &names)
{
    static const QRegularExpression space(u"\\s+"_s, QRegularExpression::UseUnicodePropertiesOption);
    QStringList alternatives;
    for (const QString &name : names) {
        const QString trimmed = wellFormed(name).trimmed();
        if (Text::characterCount(trimmed) < 3)
            continue;
        QStringList words = SpelledText::folded(trimmed).split(space, Qt::SkipEmptyParts);
        for (QString &word : words)
            word = QRegularExpression::escape(word);
        if (!words.isEmpty())
            alternatives << words.join(u"[\\s_.\\-]*"_s);
    }
    if (alternatives.isEmpty())
        return std::nullopt;
    return pattern(u"(?:"_s + alternatives.join(u'|') + u')');
}

// What may stand between a key's characters: any run of white space, "-", "." and "/".
const QRegularExpression &keySeparators()
{
    static const QRegularExpression separators(u"[\\s./-]+"_s, QRegularExpression::UseUnicodePropertiesOption);
    return separators;
}

// True when the span of the text is part of a longer number: a digit at its edge has a digit, or a
// decimal point with a digit beyond it, beside it. The hexadecimal digit of a "%" escape ("%1") is
// no part of a number.
bool inLongerNumber(const QString &text, qsizetype start, qsizetype end)
{
    const auto digit = [&text](qsizetype i) { return i >= 0 && i < text.size() && text[i].isDigit(); };
    const auto at = [&text](qsizetype i, QChar c) { return i >= 0 && i < text.size() && text[i] == c; };
    if (digit(start) && ((digit(start - 1) && !at(start - 2, u'%')) || (at(start - 1, u'.') && digit(start - 2))))
        return true;
    return digit(end - 1) && (digit(end) || (at(end, u'.') && digit(end + 1)));
}

// The keys as the cleaning looks for them: each folded (SpelledText) and without its separators,
// with its place in the list. A key of fewer than three characters is left out. A key matches
// where its characters stand in the folded text in order, joined by separators or by nothing, and
// not as part of a longer number (inLongerNumber); a key's own characters are never separators, so
// leaving the separators out of the text as well makes each match a plain run of the key's
// characters. Looking each run up by its length keeps the cost of a text to its length times the
// number of different key lengths, however many keys the logs hold.
class KeyTable
{
public:
    explicit KeyTable(const QStringList &keys)
    {
        for (const QString &key : keys) {
            const QString bare = SpelledText::folded(wellFormed(key)).remove(keySeparators());
            if (Text::characterCount(bare) >= 3)
                m_bare << bare;
        }
        for (qsizetype i = 0; i < m_bare.size(); ++i) {
            const QStringView bare = m_bare[i];
            // The first in list order wins where two keys are spelled alike.
            if (!m_place.contains(bare))
                m_place.insert(bare, i);
            if (!m_lengths.contains(bare.size()))
                m_lengths << bare.size();
        }
    }
    // The table refers into its own list.
    KeyTable(const KeyTable &) = delete;
    KeyTable &operator=(const KeyTable &) = delete;

    bool isEmpty() const { return m_bare.isEmpty(); }

    // Where a key matches in the folded text, by where it starts, leftmost first; at each start the
    // match of the key first in list order.
    QList<Span> matches(const QString &folded) const
    {
        if (m_bare.isEmpty())
            return {};
        // The text without separators, each unit with its place in the text.
        QString bare;
        QList<qsizetype> at;
        qsizetype last = 0;
        const auto keep = [&](qsizetype to) {
            for (qsizetype i = last; i < to; ++i) {
                bare += folded[i];
                at << i;
            }
        };
        for (auto it = keySeparators().globalMatch(folded); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            keep(m.capturedStart());
            last = m.capturedEnd();
        }
        keep(folded.size());

        QList<qsizetype> best(bare.size(), -1);
        QList<qsizetype> bestLength(bare.size(), 0);
        for (const qsizetype length : m_lengths) {
            for (qsizetype i = 0; i + length <= bare.size(); ++i) {
                const auto found = m_place.constFind(QStringView(bare).mid(i, length));
                if (found != m_place.cend() && (best[i] < 0 || *found < best[i])
                    && !inLongerNumber(folded, at[i], at[i + length - 1] + 1)) {
                    best[i] = *found;
                    bestLength[i] = length;
                }
            }
        }
        QList<Span> spans;
        for (qsizetype i = 0; i < bare.size(); ++i) {
            if (best[i] >= 0)
                spans.append({at[i], at[i + bestLength[i] - 1] + 1});
        }
        return spans;
    }

private:
    QStringList m_bare;
    QHash<QStringView, qsizetype> m_place;
    QList<qsizetype> m_lengths;
};

// Everything scrub() takes out of text, ready to clean many texts with the same names and keys.
class Cleaner
{
public:
    Cleaner(const QStringList &names, const QStringList &keys, const QString &home)
        : m_names(namesPattern(names)),
          m_keys(keys)
    {
        // The user's own home folder wherever it is (such as /root or /var/home/…), as a whole path
        // component, up to the next white space.
        const QString cleanHome = QDir::cleanPath(wellFormed(home));
        if (cleanHome.size() > 1 && cleanHome.startsWith(u'/'))
            m_home = pattern(QRegularExpression::escape(cleanHome) + u"(?=/|\\s|$)[^\\s]*"_s);
    }

    QString clean(const QString &text) const;

private:
    // The matches of the names and the keys in one pass, names first where both start alike.
    Finder secretsFinder() const;

    std::optional<QRegularExpression> m_home;
    std::optional<QRegularExpression> m_names;
    KeyTable m_keys;
};

// The names and keys are matched in the folded text (SpelledText::fold), and their matches given as
// spans of the original text. A text that holds URL escapes is searched both with them decoded and
// as it was written: "%1F" before a key may be an escape, or a "%" and a digit that end the word
// before it. Each folded text and the keys' matches in it are made once for each text searched.
Finder Cleaner::secretsFinder() const
{
    struct View
    {
        SpelledText::Folded folded;
        QList<Span> keys;
    };
    struct Searched
    {
        QString original;
        QList<View> views;
    };
    auto last = std::make_shared<std::optional<Searched>>();
    return [this, last](const QString &text, qsizetype from) -> std::optional<Span> {
        if (!*last || (*last)->original != text) {
            Searched searched{text, {}};
            for (const SpelledText::Escapes escapes :
                 {SpelledText::Escapes::decoded, SpelledText::Escapes::asWritten}) {
                SpelledText::Folded folded = SpelledText::fold(text, escapes);
                // Without an escape decoded the two are the same.
                if (!searched.views.isEmpty() && folded.text == searched.views.first().folded.text)
                    break;
                QList<Span> keys = m_keys.matches(folded.text);
                searched.views.append({std::move(folded), std::move(keys)});
                if (!text.contains(u'%'))
                    break;
            }
            *last = std::move(searched);
        }
        // Names first where a name and a key start alike, each from the first view that has it.
        std::optional<Span> names;
        std::optional<Span> keys;
        const auto earlier = [](std::optional<Span> &found, const Span &span) {
            if (!found || span.first < found->first)
                found = span;
        };
        for (const View &view : (*last)->views) {
            const SpelledText::Folded &folded = view.folded;
            const auto original = [&folded](const Span &span) {
                return Span{folded.from[span.first], folded.to[span.second - 1]};
            };
            const qsizetype at =
                std::lower_bound(folded.from.cbegin(), folded.from.cend(), from) - folded.from.cbegin();
            if (m_names) {
                const QRegularExpressionMatch m = m_names->match(folded.text, at);
                if (m.hasMatch() && m.capturedEnd() > m.capturedStart())
                    earlier(names, original({m.capturedStart(), m.capturedEnd()}));
            }
            const auto key = std::lower_bound(view.keys.cbegin(), view.keys.cend(), at,
                                              [](const Span &span, qsizetype start) { return span.first < start; });
            if (key != view.keys.cend())
                earlier(keys, original(*key));
        }
        if (keys && (!names || keys->first < names->first))
            return keys;
        return names;
    };
}

// Cut at every space, drop empty pieces, join with one space.
QString singleSpaced(const QString &text)
{
    return text.split(u' ', Qt::SkipEmptyParts).join(u' ');
}

QString Cleaner::clean(const QString &text) const
{
    // Each pass works on the result of the one before. Removing one thing can lay bare another (a
    // name run into a time); passes go on until one changes nothing, so cleaning a cleaned text
    // changes nothing. Each change removes characters that were not markers, so this ends.
    const std::optional<Finder> secrets = m_names || !m_keys.isEmpty() ? std::optional(secretsFinder()) : std::nullopt;
    QString out = wellFormed(text);
    for (;;) {
        QString next = out;
        for (const auto &re : pathPatterns())
            next = redact(next, finder(re));
        if (m_home)
            next = redact(next, finder(*m_home));
        next = redact(next, findIpv6);
        next = redact(next, hexFinder(fixed().colonGroups));
        next = redact(next, hexFinder(fixed().dashedHardware));
        next = redact(next, hexFinder(fixed().dottedHardware));
        next = redact(next, finder(fixed().ipv4));
        next = redact(next, finder(fixed().timeOfDay));
        if (secrets)
            next = redact(next, *secrets);
        if (next == out)
            return out;
        out = std::move(next);
    }
}

} // namespace

QString scrub(const QString &text, const QStringList &machineNames, const QStringList &keys, const QString &home)
{
    return Cleaner(machineNames, keys, home).clean(text);
}

QString scrub(const QString &text, const QStringList &machineNames, const QString &home)
{
    return scrub(text, machineNames, {}, home);
}

QString scrub(const QString &text, const QStringList &machineNames)
{
    return scrub(text, machineNames, QDir::homePath());
}

QStringList flags(const QString &input)
{
    const QString text = wellFormed(input);
    QStringList found;
    if (fixed().email.match(text).hasMatch())
        found << phrases()[0];
    const QString working = replaceAll(replaceAll(text, fixed().email, u" "_s), fixed().notPhone, u" "_s);
    if (fixed().phone.match(working).hasMatch())
        found << phrases()[1];
    if (fixed().street.match(text).hasMatch())
        found << phrases()[2];
    return found;
}

namespace {

// The phrases of flags() found in any of the texts, in the order flags() gives them.
QStringList flagsOfAll(const QStringList &texts)
{
    QStringList all;
    for (const QString &text : texts)
        all += flags(text);
    QStringList found;
    for (const QString &phrase : phrases()) {
        if (all.contains(phrase))
            found << phrase;
    }
    return found;
}

} // namespace

QString flagWords(const QStringList &phrases)
{
    if (phrases.isEmpty())
        return {};
    QString words = phrases.last();
    if (phrases.size() > 1)
        words = phrases.first(phrases.size() - 1).join(u", "_s) + u" and "_s + phrases.last();
    return u"This looks like it has "_s + words + u" in it. Untick it, or change it where it was written."_s;
}

const QList<Kind> &kinds()
{
    static const QList<Kind> list = {
        {u"logs"_s, u"Logs"_s,
         u"Each test run with its results, and the board log's entries. The date stays; the time of day, "
         "names, paths, computer names and network addresses do not."_s},
        {u"data"_s, u"Data"_s, u"Your own measurements of this board."_s},
        {u"schematic"_s, u"Schematic"_s, u"Connections you added with the builder, with how each was found."_s},
        {u"photos"_s, u"Photos"_s, u"Pictures kept with this board's logs, re-saved without the camera's notes."_s},
    };
    return list;
}

namespace {

// The value a line of a label carries: without the asterisks of a barcode or the words before a
// serial number ("S/N", "SN", "SERIAL", "Serial No." and the like); none when the line is neither.
std::optional<QString> labelValue(const QString &line)
{
    static const QRegularExpression barcode(u"^\\*\\s*(.+?)\\s*\\*$"_s, QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression serial(
        u"^(?:S\\s*/\\s*N|SN(?=[\\s:#.])|SERIAL(?:\\s*(?:NO|NUMBER|NUM)\\b\\.?|\\s*#)?(?!\\p{L}))"
        "\\s*[:#.]?\\s*(\\S.*)$"_s,
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    const QString text = Capture::collapse(line.normalized(QString::NormalizationForm_KC));
    for (const QRegularExpression *re : {&barcode, &serial}) {
        const QRegularExpressionMatch m = re->match(text);
        if (m.hasMatch())
            return m.captured(1);
    }
    return std::nullopt;
}

// True for a value that may be a serial: it holds a digit, has three characters or more beside
// spaces, dashes, dots and slashes, and is not a number printed on every board of the model (a
// board number, a maker's part number, a reference or a date code).
bool mayBeSerial(const QString &value)
{
    static const QStringList printedOnEveryBoard = {u"board"_s, u"apple"_s, u"ref"_s, u"date"_s};
    return std::any_of(value.cbegin(), value.cend(), [](QChar c) { return c.isDigit(); })
           && Text::characterCount(QString(value).remove(keySeparators())) >= 3
           && !printedOnEveryBoard.contains(Capture::classify(value).kind);
}

// True for a line that names one board as its serial would, without the words of a serial label:
// see boardKeys().
bool namesOneBoard(const QString &line)
{
    // A quantity with its unit, or a few run together: "12V", "100-240VAC", "12V2A".
    static const QRegularExpression quantities(
        QRegularExpression::anchoredPattern(u"(?:\\d{1,4}(?:-\\d{1,4})?(?:VAC|VDC|VA|V|MA|A|W|HZ))+"_s));
    static const QRegularExpression space(u"\\s+"_s, QRegularExpression::UseUnicodePropertiesOption);
    const QString cleaned = QString(line).remove(u'.').remove(u'/');
    const QString key = BoardLog::cleanKey(cleaned);
    if (!BoardLog::readableKey(key) || !mayBeSerial(line))
        return false;
    const auto digits = std::count_if(key.cbegin(), key.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    const auto letters = std::count_if(key.cbegin(), key.cend(), [](QChar c) { return c >= u'A' && c <= u'Z'; });
    if (digits + letters < 8 || digits < 3 || (letters == 0 && digits < 10))
        return false;
    // A rating: every word that holds a digit is a quantity ("DC 12V 2A", "INPUT 100-240VAC").
    const QStringList words = cleaned.toUpper().split(space, Qt::SkipEmptyParts);
    return !std::all_of(words.cbegin(), words.cend(),
                        [](const QString &word) { return !holdsDigit(word) || quantities.match(word).hasMatch(); });
}

// The key a line gives: the value of a serial label or a barcode that may be a serial, or a line
// that names one board; none for any other line.
std::optional<QString> keyOf(const QString &line)
{
    if (const std::optional<QString> value = labelValue(line))
        return mayBeSerial(*value) ? value : std::nullopt;
    return namesOneBoard(line) ? std::optional(line) : std::nullopt;
}

} // namespace

QStringList boardKeys(const QList<BoardLog> &logs)
{
    QStringList keys;
    QSet<QString> known;
    const auto add = [&keys, &known](const QString &value) {
        const QString key = Capture::collapse(value);
        if (!key.isEmpty() && !known.contains(key)) {
            known.insert(key);
            keys << key;
        }
    };
    for (const BoardLog &log : logs) {
        add(log.key);
        for (const BoardLog::Entry &entry : log.entries) {
            const QStringList confirmed = CaptureWork::confirmedValues(entry.text);
            // A line that says it is a serial or a barcode is one, whatever shot it was read off
            // and whether or not it could be read.
            for (const QString &line : confirmed + CaptureWork::unreadLines(entry.text)) {
                if (const std::optional<QString> value = labelValue(line); value && mayBeSerial(*value))
                    add(*value);
            }
            // What the capture read off the labels, or took for a serial label or a barcode; for an
            // entry from before captures kept that, every value confirmed, under the same rule.
            const auto seen = log.labels.constFind(entry.hash);
            for (const QString &line : seen != log.labels.cend() ? seen->lines : confirmed) {
                if (const std::optional<QString> key = keyOf(line))
                    add(*key);
            }
        }
    }
    return keys;
}

QString boardNumber(const QList<BoardLog> &logs, const QStringList &machineNames)
{
    for (const BoardLog &log : logs) {
        if (!log.boardNumber.isEmpty())
            return Cleaner(machineNames, boardKeys(logs), QDir::homePath()).clean(log.boardNumber);
    }
    return {};
}

bool showsSerial(const QString &photo)
{
    static const QRegularExpression kept(
        u"^\\d{4}-\\d{2}-\\d{2}-"_s + QRegularExpression::escape(Capture::labelShot.toString()) + u"(?![A-Za-z0-9])"_s,
        QRegularExpression::CaseInsensitiveOption);
    return kept.match(QFileInfo(photo).completeBaseName()).hasMatch();
}

namespace {

// The pictures that the logs' captures kept for the label shot, by size in bytes.
QMultiHash<qint64, QString> labelPictures(const QList<BoardLog> &logs)
{
    QMultiHash<qint64, QString> pictures;
    for (const BoardLog &log : logs) {
        for (const BoardLog::Labels &labels : log.labels) {
            for (const auto &[bytes, sha256] : labels.pictures)
                pictures.insert(bytes, sha256);
        }
    }
    return pictures;
}

// True when the file holds the very bytes of one of the pictures. Only a file of the same size as
// one of them is read.
bool isOneOf(const QString &photo, const QMultiHash<qint64, QString> &pictures)
{
    QFile file(photo);
    if (!pictures.contains(file.size()) || !file.open(QIODevice::ReadOnly))
        return false;
    QCryptographicHash sha256(QCryptographicHash::Sha256);
    return sha256.addData(&file) && pictures.contains(file.size(), QString::fromLatin1(sha256.result().toHex()));
}

} // namespace

bool Workers::forEach(qsizetype count, const std::function<void(qsizetype)> &body) const
{
    if (spread)
        return spread(count, body);
    for (qsizetype i = 0; i < count; ++i) {
        if (stopped())
            return false;
        body(i);
    }
    return true;
}

std::optional<QString> Item::file() const
{
    for (const auto &[key, value] : fields) {
        if (key == u"file"_s)
            return value;
    }
    return std::nullopt;
}

QString Item::warning() const
{
    if (!flagged.isEmpty())
        return flagWords(flagged);
    return showsSerial ? serialPicture : QString();
}

QDebug operator<<(QDebug debug, const Item &item)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "Share::Item(" << item.kind << ", " << item.label << ", chosen " << item.chosen;
    if (!item.flagged.isEmpty())
        debug << ", flagged " << item.flagged;
    return debug << ')';
}

QList<Item> gather(const QString &model, const QList<BoardLog> &logs, const QList<Reading> &readings,
                   const QList<Schematic::Link> &links, const QList<TestRun> &reports, const QStringList &photos,
                   const QStringList &machineNames, const GatherProgress &progress, const Workers &workers)
{
    if (workers.stopped())
        return {};
    // The serials and keys of the board are removed like the names, in the same pass.
    const Cleaner cleaner(machineNames, boardKeys(logs), QDir::homePath());
    // A value that is already the cleaning of a text is kept as it is: cleaning a cleaned text
    // changes nothing.
    auto item = [&cleaner](const QString &kind, const QString &label, QList<std::pair<QString, QString>> fields,
                           const QStringList &flagged, const QStringList &cleaned = {}) {
        Item made;
        made.id = QUuid::createUuid();
        made.kind = kind;
        // Every field comes from a file the user can edit, not only the notes: each is cleaned.
        made.label = cleaner.clean(label);
        for (auto &[key, value] : fields) {
            if (!cleaned.contains(value))
                value = cleaner.clean(value);
        }
        made.fields = std::move(fields);
        made.flagged = flagged;
        made.chosen = flagged.isEmpty();
        return made;
    };
    QList<Item> items;
    auto make = [&](const QString &kind, const QString &label, QList<std::pair<QString, QString>> fields,
                    const QStringList &flagged, const QStringList &cleaned = {}) {
        items.append(item(kind, label, std::move(fields), flagged, cleaned));
        return &items.last();
    };

    // Flags come from the text as it was written: cleaning can leave a mail address that no longer
    // looks like one ("[removed]@example.org").
    for (const TestRun &run : reports) {
        const QString d = cleaner.clean(run.detail);
        QString label = u"Ordune test "_s + run.test + u": "_s + run.result;
        if (!d.isEmpty())
            label += u", "_s + d;
        make(u"logs"_s, label,
             {{u"type"_s, u"test"_s}, {u"test"_s, run.test}, {u"result"_s, run.result}, {u"detail"_s, d}},
             flags(run.detail), {d});
    }

    // The log entries, most of the work, are cleaned a batch at a time, each into its own place in
    // the list, on the threads the caller spreads them over.
    QList<const BoardLog::Entry *> entries;
    for (const BoardLog &log : logs) {
        for (const BoardLog::Entry &entry : log.entries)
            entries.append(&entry);
    }
    const qsizetype total = entries.size();
    const qsizetype first = items.size();
    items.resize(first + total);
    Item *places = items.data() + first;
    constexpr qsizetype batch = 64;
    QMutex telling;
    qsizetype told = 0;
    const auto cleanBatch = [&](qsizetype b) {
        const qsizetype from = b * batch;
        const qsizetype to = std::min(total, from + batch);
        for (qsizetype i = from; i < to; ++i) {
            const BoardLog::Entry &entry = *entries[i];
            const QString t = cleaner.clean(entry.text);
            places[i] = item(u"logs"_s, entry.date + u' ' + entry.kind + u": "_s + t,
                             {{u"type"_s, u"log"_s},
                              {u"date"_s, entry.date},
                              {u"kind"_s, entry.kind},
                              {u"parts"_s, entry.parts.join(u' ')},
                              {u"text"_s, t}},
                             flags(entry.text), {t});
        }
        if (!progress)
            return;
        // Batches end in any order: the count told only grows.
        const QMutexLocker locked(&telling);
        told += to - from;
        progress(told, total);
    };
    if (progress && total > 0)
        progress(0, total);
    if (!workers.forEach((total + batch - 1) / batch, cleanBatch))
        return items;

    for (const Reading &r : readings) {
        const QString n = cleaner.clean(r.note);
        const QString w = cleaner.clean(r.where);
        QString label = r.date + u' ' + r.test + u' ' + w + u": "_s + r.value;
        if (!r.unit.isEmpty())
            label += u' ' + r.unit;
        if (!r.state.isEmpty())
            label += u' ' + r.state;
        label += u" ("_s + r.result + u')';
        make(u"data"_s, singleSpaced(label),
             {{u"date"_s, r.date},
              {u"test"_s, r.test},
              {u"where"_s, w},
              {u"tool"_s, r.tool},
              {u"value"_s, r.value},
              {u"unit"_s, r.unit},
              {u"state"_s, r.state},
              {u"result"_s, r.result},
              {u"note"_s, n}},
             flagsOfAll({r.note, r.where}), {w, n});
    }
    for (const Schematic::Link &link : links) {
        const QString n = cleaner.clean(link.note.value_or(QString()));
        QString label = link.a + u" to "_s + link.b + u" ("_s + link.how + u')';
        if (!n.isEmpty())
            label += u": "_s + n;
        make(u"schematic"_s, label,
             {{u"date"_s, link.date.value_or(QString())},
              {u"a"_s, link.a},
              {u"b"_s, link.b},
              {u"how"_s, link.how},
              {u"note"_s, n}},
             flagsOfAll({link.note.value_or(QString()), link.how}), {n});
    }
    const QMultiHash<qint64, QString> labels = labelPictures(logs);
    for (qsizetype i = 0; i < photos.size() && !workers.stopped(); ++i) {
        const QFileInfo info(photos[i]);
        const QString ext = info.suffix().toLower();
        if (ext != u"jpg"_s && ext != u"jpeg"_s && ext != u"png"_s && ext != u"heic"_s && ext != u"heif"_s)
            continue;
        const QString number = QString::number(i + 1);
        Item *photo = make(
            u"photos"_s, u"Photo "_s + number + u" ("_s + info.fileName() + u')',
            {{u"file"_s, u"photos/"_s + model + u'-' + number + u'.' + (ext == u"png"_s ? u"png"_s : u"jpg"_s)}}, {});
        photo->source = photos[i];
        photo->showsSerial = showsSerial(photos[i]) || isOneOf(photos[i], labels);
        photo->chosen = !photo->showsSerial;
    }
    return items;
}

QString folderName(const QString &model, const QString &date)
{
    return u"Ordune share "_s + model + u' ' + date;
}

QString submission(const QList<Item> &items, const QString &model, const QString &boardNumber, const QString &date,
                   const QString &app)
{
    const auto js = [](const QString &s) { return Json::quoted(s); };
    QStringList lines;
    lines << u"{"_s;
    lines << u"  "_s + js(u"format"_s) + u": 1,"_s;
    lines << u"  "_s + js(u"made"_s) + u": "_s + js(date) + u',';
    lines << u"  "_s + js(u"app"_s) + u": "_s + js(app) + u',';
    lines << u"  "_s + js(u"board"_s) + u": "_s + js(model) + u',';
    lines << u"  "_s + js(u"board_number"_s) + u": "_s + js(boardNumber) + u',';
    lines << u"  "_s + js(u"serials"_s) + u": "_s + js(u"not shared"_s) + u',';
    const QList<Kind> &all = kinds();
    for (qsizetype k = 0; k < all.size(); ++k) {
        QStringList objects;
        for (const Item &item : items) {
            if (item.kind != all[k].id || !item.chosen)
                continue;
            QStringList pairs;
            for (const auto &[key, value] : item.fields)
                pairs << js(key) + u": "_s + js(value);
            objects << u"    {"_s + pairs.join(u", "_s) + u'}';
        }
        QString line = u"  "_s + js(all[k].id) + u": ["_s;
        if (!objects.isEmpty())
            line += u'\n' + objects.join(u",\n"_s) + u"\n  "_s;
        line += u']';
        if (k + 1 < all.size())
            line += u',';
        lines << line;
    }
    lines << u"}"_s;
    return lines.join(u'\n') + u'\n';
}

int removeStaleShares(const QString &folder, qint64 age)
{
    static const QRegularExpression pattern(
        u"^\\.ordune-share-[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"_s);
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-age);
    int removed = 0;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (entry.isSymLink() || !pattern.match(entry.fileName()).hasMatch())
            continue;
        // A save under way keeps changing the folder or what is in it; a killed one changes nothing.
        bool stale = entry.metadataChangeTime().toUTC() <= before;
        QDirIterator inside(entry.filePath(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
        while (stale && inside.hasNext()) {
            const QFileInfo file(inside.next());
            stale = file.metadataChangeTime().toUTC() <= before;
        }
        if (stale && QDir(entry.filePath()).removeRecursively())
            ++removed;
    }
    return removed;
}

Result<QString> save(const QString &folder, QList<Item> &items, const QString &model, const QString &boardNumber,
                     const QString &date, const QString &app, QList<LeftOut> *leftOut, const SaveProgress &progress)
{
    if (!Files::isPlainFileName(model))
        return fail(u"The board id \u201c"_s + model + u"\u201d cannot name a folder."_s);
    const QDir parent(folder);
    if (!parent.exists())
        return fail(u"The folder "_s + QDir::toNativeSeparators(folder) + u" does not exist."_s);

    // Built under a hidden temporary name beside the target and renamed into place at the end, so
    // the chosen folder never holds half a share. What a killed save left there goes first.
    removeStaleShares(folder);
    const QString temporary = parent.filePath(u".ordune-share-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces));
    const auto discard = [&] { QDir(temporary).removeRecursively(); };
    if (!QDir().mkpath(temporary + u"/photos"_s)) {
        discard();
        return fail(u"A new folder could not be made in "_s + QDir::toNativeSeparators(folder)
                    + u". Check that the folder exists and that you may write to it."_s);
    }

    QList<Item> updated = items;
    QList<LeftOut> left;
    const auto leave = [&left](Item &item, const QString &reason) {
        item.chosen = false;
        left.append({item.label, reason});
    };
    const qsizetype total = std::count_if(updated.cbegin(), updated.cend(),
                                          [](const Item &item) { return item.kind == u"photos"_s && item.chosen; });
    qsizetype done = 0;
    bool wrotePhoto = false;
    for (Item &item : updated) {
        if (item.kind != u"photos"_s || !item.chosen)
            continue;
        if (progress && !progress(done, total)) {
            discard();
            return fail(saveGivenUp);
        }
        ++done;
        const std::optional<QString> file = item.file();
        if (!item.source || !file || !Files::isPlainFileName(QFileInfo(*file).fileName())
            || !file->startsWith(u"photos/"_s) || file->count(u'/') != 1) {
            leave(item, u"it has no picture file."_s);
            continue;
        }
        // The same bounds as every other picture the program opens, before a byte is decoded.
        const QString named = QDir::toNativeSeparators(*item.source) + u": "_s;
        const auto why = [&named](const QString &error) {
            return error.startsWith(named) ? error.mid(named.size()) : error;
        };
        const Result<PictureFile::Header> header = PictureFile::header(*item.source);
        if (!header) {
            leave(item, why(header.error()));
            continue;
        }
        std::optional<QByteArray> clean;
        if (header->format == PictureFile::Header::Format::heif) {
            // Its notes and its turn are held apart from its picture, so it is decoded, upright, at
            // full size and saved anew.
            const Result<QImage> picture =
                PictureFile::load(*item.source, std::max(header->upright.width(), header->upright.height()));
            if (!picture) {
                leave(item, why(picture.error()));
                continue;
            }
            clean = PictureNotes::jpegForSending(*picture);
        } else {
            QFile in(*item.source);
            if (!in.open(QIODevice::ReadOnly)) {
                leave(item, in.errorString() + u'.');
                continue;
            }
            clean = PictureNotes::forSending(in.readAll());
        }
        if (!clean) {
            leave(item, u"it is damaged, or it could not be turned upright."_s);
            continue;
        }
        if (const Result<void> written = Files::writeFile(temporary + u'/' + *file, *clean); !written) {
            discard();
            return fail(u"The photo "_s + *file + u" could not be written: "_s + written.error());
        }
        wrotePhoto = true;
    }
    if (progress && !progress(done, total)) {
        discard();
        return fail(saveGivenUp);
    }

    const QByteArray text = submission(updated, model, boardNumber, date, app).toUtf8();
    if (const Result<void> written = Files::writeFile(temporary + u"/submission.json"_s, text); !written) {
        discard();
        return fail(u"submission.json could not be written: "_s + written.error());
    }
    if (!wrotePhoto)
        QDir(temporary).rmdir(u"photos"_s);

    // The first free name: the plain one, then " (2)", " (3)" and so on. A name taken between the
    // check and the rename makes the rename fail, and the next name is tried.
    const QString first = folderName(model, date);
    QString finalPath;
    for (int n = 1;; ++n) {
        const QString name = n == 1 ? first : first + u" ("_s + QString::number(n) + u')';
        finalPath = parent.filePath(name);
        if (QFileInfo::exists(finalPath))
            continue;
        if (QDir().rename(temporary, finalPath))
            break;
        if (!QFileInfo::exists(finalPath)) {
            discard();
            return fail(u"The share folder could not be put in place in "_s + QDir::toNativeSeparators(folder) + u'.');
        }
    }
    items = updated;
    if (leftOut)
        *leftOut = left;
    return finalPath;
}

} // namespace OrduneKit::Share
