// Free text cleaned before it is shared. Text is built from the input with this machine's names,
// the board's keys and addresses seeded into it, each standing between two separators, also in the
// forms real text takes (other spellings of names and keys, addresses and times joined to words);
// unpaired surrogates and markers already written come in too, and so does a "%" and a hexadecimal
// digit right before a seeded value. No seeded value is left standing between separators, no name
// or key after a "%" and a hexadecimal digit either, and cleaning the cleaned text changes nothing.
#include "FuzzSupport.h"

#include "OrduneKit/capture/Share.h"

#include <QStringList>

using namespace OrduneKit;
using namespace Qt::StringLiterals;

namespace {

const QStringList &names()
{
    static const QStringList list = {u"Workshop Mac"_s, u"benchbox"_s, u"tove"_s, u"Tove  Lindqvist"_s,
                                     u"Jürgen Weiß"_s};
    return list;
}

const QStringList &keys()
{
    static const QStringList list = {u"F91234567"_s, u"VX-7K2M9Q4R"_s};
    return list;
}

// The forms real text takes of the names and keys.
const QStringList &spelledForms()
{
    static const QStringList list = {u"F9 123 4567"_s,
                                     u"f9-123-4567"_s,
                                     u"Ｆ９１２３４５６７"_s,
                                     u"F9\u200B1234567"_s,
                                     u"vx 7k2m 9q4r"_s,
                                     u"Tove_Lindqvist"_s,
                                     u"ToveLindqvist"_s,
                                     u"Tove%20Lindqvist"_s,
                                     u"Ｔｏｖｅ Ｌｉｎｄｑｖｉｓｔ"_s,
                                     u"To\u00ADve Lind\u200Dqvist"_s,
                                     u"Ju\u0308rgen Weiß"_s,
                                     u"JÜRGEN WEISS"_s};
    return list;
}

// The names and keys in every form seeded, matched however they are spelled.
const QStringList &spelled()
{
    static const QStringList list = names() + keys() + spelledForms();
    return list;
}

const QStringList &seeded()
{
    static const QStringList list =
        names() + QStringList{u"10.20.30.40"_s,           u"fe80::1ff:fe23:4567:890a%eth0"_s,
                              u"2001:db8::42"_s,          u"::1"_s,
                              u"::ffff:10.0.0.7"_s,       u"00-1A-2B-3C-4D-5F"_s,
                              u"00:1a:2b:3c:4d:5e"_s,     u"2001:0db8:0000:0000:0000:0000:0000:0042"_s,
                              u"/home/tove/roms/a.bin"_s, u"/srv/benchhome/x"_s,
                              u"C:\\Users\\tove\\a.txt"_s}
        + keys()
        + spelledForms()
        // Addresses and times in the forms real text takes.
        + QStringList{u"mac_00-1A-2B-3C-4D-5F"_s,
                      u"addr_fe80::1"_s,
                      u"x2001::8a2e:370:7334"_s,
                      u"001A.2B3C.4D5E"_s,
                      u"2026-12-17T10:30:00Z"_s,
                      u"at10:30"_s,
                      u"10:30h"_s};
    return list;
}

// What may stand on either side of a seeded value without making it part of a longer word or number.
const QString separators = u" \n\t,;()\"!=<>"_s;

const QString hexDigits = u"0123456789ABCDEFabcdef"_s;

// The text of the input: ASCII as it is, other bytes as characters of their own, and the bytes
// from 0xF0 a seeded value between two separators: the byte picks the separators and the case,
// the next byte the value. The byte 0xE6 puts "%" and a hexadecimal digit (by the next byte) in
// place of the separator before the seeded value that follows.
QString textOf(const QByteArray &bytes)
{
    QString text;
    QString escape; // "%" and a hexadecimal digit for the next seeded value, or empty
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = quint8(bytes[i]);
        if (b >= 0xF0) {
            const QChar separator = separators[((b - 0xF0) >> 1) % separators.size()];
            const QString &value = seeded()[i + 1 < bytes.size() ? quint8(bytes[++i]) % seeded().size() : 0];
            // Names and addresses may come in either case; paths keep theirs.
            const bool path = value.contains(u'/') || value.contains(u'\\');
            const QString cased = (b & 1) && !path ? value.toUpper() : value;
            text += (escape.isEmpty() ? QString(separator) : escape) + cased + separator;
            escape.clear();
            continue;
        }
        if (b == 0xE6) {
            escape = u'%' + hexDigits[i + 1 < bytes.size() ? quint8(bytes[++i]) % hexDigits.size() : 0];
            continue;
        }
        switch (b) {
        case 0xE0:
            text += QChar(0xD800);
            break; // unpaired surrogates
        case 0xE1:
            text += QChar(0xDC00);
            break;
        case 0xE2:
            text += Share::removed;
            break;
        case 0xE3:
            text += QChar(0x00A0);
            break; // white space beyond ASCII
        case 0xE4:
            text += QChar(0xFF11);
            break; // a digit beyond ASCII
        case 0xE5:
            text += u"  "_s;
            break;
        default:
            text += QChar(char16_t(b));
            break; // ASCII and Latin-1
        }
    }
    return text;
}

// True when `value` stands in the text between separators (or the text's ends), ignoring letter
// case, with no marker inside it; with `afterEscape`, also when a "%" and a hexadecimal digit stand
// before it in place of a separator.
bool standsIn(const QString &text, const QString &value, bool afterEscape = false)
{
    for (qsizetype at = text.indexOf(value, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(value, at + 1, Qt::CaseInsensitive)) {
        const qsizetype end = at + value.size();
        const bool escaped = afterEscape && at >= 2 && text[at - 2] == u'%' && hexDigits.contains(text[at - 1]);
        const bool before = at == 0 || separators.contains(text[at - 1]) || escaped;
        const bool after = end == text.size() || separators.contains(text[end]);
        if (before && after)
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = textOf(Fuzz::bytes(data, size));
    const QString once = Share::scrub(text, names(), keys(), u"/srv/benchhome"_s);
    (void)Share::flags(text);
    for (const QString &value : seeded()) {
        FUZZ_CHECK(!standsIn(once, value, spelled().contains(value)));
        // A name whose spaces were doubled or changed is the same name.
        if (names().contains(value))
            FUZZ_CHECK(!standsIn(once, value.simplified()));
    }
    FUZZ_CHECK(Share::scrub(once, names(), keys(), u"/srv/benchhome"_s) == once);
    return 0;
}
