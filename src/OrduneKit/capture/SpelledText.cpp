#include "OrduneKit/capture/SpelledText.h"

#include "OrduneKit/core/Text.h"

#include <QByteArray>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <numeric>

namespace OrduneKit::SpelledText {

namespace {

// Characters that take no room: zero-width spaces and joiners, the word joiner and its kin, the
// byte-order mark, the soft hyphen and the combining grapheme joiner.
bool ignorable(char32_t c)
{
    return c == 0x00AD || c == 0x034F || c == 0x180E || (c >= 0x200B && c <= 0x200D) || (c >= 0x2060 && c <= 0x2064)
           || c == 0xFEFF;
}

bool apostrophe(QChar c)
{
    return c == u'\u2018' || c == u'\u2019' || c == u'\u201B' || c == u'\u02BC';
}

bool escapeAt(const QString &text, qsizetype i)
{
    return i + 2 < text.size() && text[i] == u'%' && Text::hexDigit(text[i + 1]) >= 0
           && Text::hexDigit(text[i + 2]) >= 0;
}

// The length of the well-formed UTF-8 sequence at `at`, or 0 when there is none.
qsizetype sequenceLength(const QByteArray &bytes, qsizetype at)
{
    const auto b = [&](qsizetype i) { return quint8(bytes[i]); };
    const quint8 lead = b(at);
    qsizetype length = 0;
    quint8 low = 0x80;
    quint8 high = 0xBF;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (at + length > bytes.size() || b(at + 1) < low || b(at + 1) > high)
        return 0;
    for (qsizetype i = at + 2; i < at + length; ++i) {
        if (b(i) < 0x80 || b(i) > 0xBF)
            return 0;
    }
    return length;
}

// The text with its URL escapes decoded where they spell UTF-8, and for each unit the span of
// the original it stands for. An escape that spells nothing stays as it was written.
Folded decoded(const QString &original)
{
    Folded out;
    out.text.reserve(original.size());
    out.from.reserve(original.size());
    out.to.reserve(original.size());
    const auto append = [&out](QChar c, qsizetype from, qsizetype to) {
        out.text.append(c);
        out.from.append(from);
        out.to.append(to);
    };
    for (qsizetype i = 0; i < original.size();) {
        if (!escapeAt(original, i)) {
            append(original[i], i, i + 1);
            ++i;
            continue;
        }
        QByteArray bytes;
        QList<qsizetype> at;
        for (; escapeAt(original, i); i += 3) {
            bytes.append(char(Text::hexDigit(original[i + 1]) * 16 + Text::hexDigit(original[i + 2])));
            at.append(i);
        }
        for (qsizetype k = 0; k < bytes.size();) {
            const qsizetype length = sequenceLength(bytes, k);
            if (length == 0) {
                for (qsizetype u = at[k]; u < at[k] + 3; ++u)
                    append(original[u], u, u + 1);
                ++k;
                continue;
            }
            for (const QChar c : QString::fromUtf8(bytes.constData() + k, length))
                append(c, at[k], at[k + length - 1] + 3);
            k += length;
        }
    }
    return out;
}

// The text as it stands, each unit for itself.
Folded asWritten(const QString &original)
{
    Folded out{original, QList<qsizetype>(original.size()), QList<qsizetype>(original.size())};
    std::iota(out.from.begin(), out.from.end(), qsizetype(0));
    std::iota(out.to.begin(), out.to.end(), qsizetype(1));
    return out;
}

} // namespace

QString folded(QStringView text)
{
    QString kept;
    kept.reserve(text.size());
    bool ascii = true;
    for (const char32_t c : text.toUcs4()) {
        if (ignorable(c))
            continue;
        ascii = ascii && c < 0x80;
        if (QChar::requiresSurrogates(c)) {
            kept.append(QChar(QChar::highSurrogate(c)));
            kept.append(QChar(QChar::lowSurrogate(c)));
        } else {
            kept.append(QChar(char16_t(c)));
        }
    }
    if (ascii)
        return kept.toLower();
    // Upper then lower case is full case folding but for a few letters it folds further (dotless i
    // to i), which can only match more.
    QString out =
        kept.normalized(QString::NormalizationForm_KC).toUpper().toLower().normalized(QString::NormalizationForm_KC);
    for (QChar &c : out) {
        if (apostrophe(c))
            c = u'\'';
        else if (c.category() == QChar::Punctuation_Dash)
            c = u'-';
    }
    return out;
}

Folded fold(const QString &original, Escapes escapes)
{
    const Folded plain = escapes == Escapes::decoded ? decoded(original) : asWritten(original);
    const bool ascii = std::all_of(plain.text.cbegin(), plain.text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii) {
        // Every character stands alone: no marks join it.
        return {plain.text.toLower(), plain.from, plain.to};
    }
    Folded out;
    out.text.reserve(plain.text.size());
    out.from.reserve(plain.text.size());
    out.to.reserve(plain.text.size());
    const auto append = [&out](const QString &units, qsizetype from, qsizetype to) {
        out.text.append(units);
        for (qsizetype k = 0; k < units.size(); ++k) {
            out.from.append(from);
            out.to.append(to);
        }
    };
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, plain.text);
    for (qsizetype start = 0; start < plain.text.size();) {
        qsizetype end = characters.toNextBoundary();
        if (end <= start)
            end = plain.text.size();
        const QChar first = plain.text[start];
        if (end == start + 1 && first.unicode() < 0x80) {
            out.text.append(first.toLower());
            out.from.append(plain.from[start]);
            out.to.append(plain.to[start]);
            start = end;
            continue;
        }
        append(folded(QStringView(plain.text).mid(start, end - start)), plain.from[start], plain.to[end - 1]);
        start = end;
    }
    return out;
}

} // namespace OrduneKit::SpelledText
