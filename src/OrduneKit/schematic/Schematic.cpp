#include "OrduneKit/schematic/Schematic.h"

#include "OrduneKit/core/Json.h"

#include <QTextBoundaryFinder>
#include <QVarLengthArray>

#include <limits>

using namespace Qt::StringLiterals;

namespace OrduneKit {

namespace {

// One run of natural order: a number (the digits 0-9) or a stretch of other characters.
struct Run
{
    bool digits = false;
    qint64 value = 0; // digit runs; 0 when the number does not fit 64 bits
    QStringView text; // other runs
};

using Runs = QVarLengthArray<Run, 8>;

qint64 runValue(QStringView digits)
{
    qint64 value = 0;
    for (QChar c : digits) {
        const int d = c.unicode() - u'0';
        if (value > (std::numeric_limits<qint64>::max() - d) / 10)
            return 0;
        value = value * 10 + d;
    }
    return value;
}

bool isAscii(const QString &s)
{
    for (QChar c : s) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// Cuts a text into runs by user-perceived characters: a character is a digit only when it is one
// of 0-9 standing alone, so a digit carrying a combining mark belongs to a text run.
Runs runsOf(const QString &s)
{
    Runs runs;
    if (s.isEmpty())
        return runs;
    QVarLengthArray<qsizetype, 64> bounds; // start of every character, then the end
    if (isAscii(s)) {
        // Every ASCII character stands alone; CR LF would be one character but neither is a digit.
        for (qsizetype i = 0; i <= s.size(); ++i)
            bounds.append(i);
    } else {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
        bounds.append(0);
        for (qsizetype at = finder.toNextBoundary(); at != -1; at = finder.toNextBoundary())
            bounds.append(at);
    }
    const auto isDigit = [&](qsizetype k) {
        const qsizetype from = bounds[k];
        if (bounds[k + 1] - from != 1)
            return false;
        const char16_t c = s.at(from).unicode();
        return c >= u'0' && c <= u'9';
    };
    qsizetype start = 0;
    bool digit = isDigit(0);
    const qsizetype count = bounds.size() - 1;
    for (qsizetype k = 1; k <= count; ++k) {
        const bool next = k < count && isDigit(k);
        if (k < count && next == digit)
            continue;
        const QStringView text = QStringView(s).sliced(bounds[start], bounds[k] - bounds[start]);
        runs.append(digit ? Run{true, runValue(text), {}} : Run{false, 0, text});
        start = k;
        digit = next;
    }
    return runs;
}

// UTF-16 units ordered as the code points they encode: surrogates move above U+E000-U+FFFF.
char16_t codePointRank(char16_t u)
{
    if (u >= 0xE000)
        return char16_t(u - 0x800);
    if (u >= 0xD800)
        return char16_t(u + 0x2000);
    return u;
}

int compareByCodePoint(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x != y)
            return codePointRank(x) < codePointRank(y) ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool hasNonAscii(QStringView s)
{
    for (QChar c : s) {
        if (c.unicode() >= 0x80)
            return true;
    }
    return false;
}

// Text runs that are canonically equivalent (a precomposed letter and its decomposed form) count
// as equal; otherwise they compare by code point.
int compareText(QStringView a, QStringView b)
{
    if (a == b)
        return 0;
    if ((hasNonAscii(a) || hasNonAscii(b))
        && a.toString().normalized(QString::NormalizationForm_D)
               == b.toString().normalized(QString::NormalizationForm_D))
        return 0;
    return compareByCodePoint(a, b);
}

} // namespace

bool Schematic::natural(const QString &a, const QString &b)
{
    const Runs ra = runsOf(a);
    const Runs rb = runsOf(b);
    const qsizetype n = std::min(ra.size(), rb.size());
    for (qsizetype i = 0; i < n; ++i) {
        const Run &x = ra[i];
        const Run &y = rb[i];
        if (x.digits != y.digits)
            return x.digits; // a number sorts before text at the same place
        if (x.value != y.value)
            return x.value < y.value;
        if (!x.digits) {
            const int order = compareText(x.text, y.text);
            if (order != 0)
                return order < 0;
        }
    }
    return ra.size() < rb.size();
}

QString Schematic::js(const QString &s)
{
    static const char16_t hex[] = u"0123456789abcdef";
    QString out;
    out.reserve(s.size() + 2);
    out += u'"';
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (u < 0x20) {
            out += u"\\u00"_s;
            out += QChar(hex[u >> 4]);
            out += QChar(hex[u & 0xF]);
        } else if (u == u'"' || u == u'\\') {
            out += u'\\';
            out += c;
        } else {
            out += c;
        }
    }
    out += u'"';
    return out;
}

bool Schematic::Link::decode(const QJsonValue &value, Link &out, Json::Problem &p)
{
    if (!value.isObject())
        return p.expected("an object"_L1);
    const QJsonObject o = value.toObject();
    return Json::required(o, "a"_L1, out.a, p) && Json::required(o, "b"_L1, out.b, p)
        && Json::required(o, "how"_L1, out.how, p) && Json::optional(o, "note"_L1, out.note, p)
        && Json::optional(o, "date"_L1, out.date, p) && Json::optional(o, "trust"_L1, out.trust, p)
        && Json::optional(o, "sources"_L1, out.sources, p);
}

Result<Schematic::Link> Schematic::Link::fromJson(const QJsonValue &value)
{
    Link link;
    Json::Problem problem;
    if (!decode(value, link, problem))
        return fail(problem.text());
    return link;
}

QJsonObject Schematic::Link::toJson() const
{
    QJsonObject o{{u"a"_s, a}, {u"b"_s, b}, {u"how"_s, how}};
    if (note)
        o.insert(u"note"_s, *note);
    if (date)
        o.insert(u"date"_s, *date);
    if (trust)
        o.insert(u"trust"_s, *trust);
    if (sources)
        o.insert(u"sources"_s, QJsonArray::fromStringList(*sources));
    return o;
}

bool SchematicRaw::PartRaw::decode(const QJsonValue &value, PartRaw &out, Json::Problem &p)
{
    if (!value.isObject())
        return p.expected("an object"_L1);
    const QJsonObject o = value.toObject();
    return Json::optional(o, "part"_L1, out.part, p) && Json::optional(o, "sheet"_L1, out.sheet, p)
        && Json::optionalOf(o, "pins"_L1, out.pins, p, [](const QJsonValue &v, auto &pins, auto &q) {
               return Json::objectOf(v, pins, q, Json::string);
           });
}

bool SchematicRaw::NetRaw::decode(const QJsonValue &value, NetRaw &out, Json::Problem &p)
{
    Json::Problem ignored;
    out = NetRaw();
    if (value.isArray())
        return Json::stringList(value, out.pins, p);
    if (!value.isObject())
        return p.expected("an array of strings or an object"_L1);
    const QJsonObject o = value.toObject();
    if (!Json::stringList(o.value("pins"_L1), out.pins, ignored))
        out.pins.clear();
    qint64 trust = 0;
    if (Json::integer(o.value("trust"_L1), trust))
        out.trust = trust;
    QStringList sources;
    if (Json::stringList(o.value("sources"_L1), sources, ignored))
        out.sources = std::move(sources);
    return true;
}

bool SchematicRaw::decode(const QJsonValue &value, SchematicRaw &out, Json::Problem &p)
{
    if (!value.isObject())
        return p.expected("an object"_L1);
    const QJsonObject o = value.toObject();
    return Json::optional(o, "sources"_L1, out.sources, p)
        && Json::optional(o, "trust"_L1, out.trust, p)
        && Json::optional(o, "source_note"_L1, out.source_note, p)
        && Json::optionalOf(o, "parts"_L1, out.parts, p,
                            [](const QJsonValue &v, auto &parts, auto &q) {
                                return Json::objectOf(v, parts, q, PartRaw::decode);
                            })
        && Json::optionalOf(o, "nets"_L1, out.nets, p,
                            [](const QJsonValue &v, auto &nets, auto &q) {
                                return Json::objectOf(v, nets, q, NetRaw::decode);
                            })
        && Json::optionalOf(o, "links"_L1, out.links, p,
                            [](const QJsonValue &v, auto &links, auto &q) {
                                return Json::arrayOf(v, links, q, Schematic::Link::decode);
                            });
}

Result<SchematicRaw> SchematicRaw::fromJson(const QJsonValue &value)
{
    SchematicRaw raw;
    Json::Problem problem;
    if (!decode(value, raw, problem))
        return fail(problem.text());
    return raw;
}

} // namespace OrduneKit
