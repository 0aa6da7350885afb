#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// Text as the share compares names and serials in it, however they were spelled: in compatibility
// form (NFKC, so full-width letters and ligatures are plain ones and a letter with a separate mark
// is the composed letter), fully case folded ("WEISS" and "Weiß" are alike), every apostrophe
// written as ' and every dash as -, and without zero-width characters and soft hyphens. Pure
// functions; usable from any thread.
namespace OrduneKit::SpelledText {

// The text folded as above.
QString folded(QStringView text);

// A text folded as above. Each unit of `text` knows the span of the original it came from:
// [from, to).
struct Folded
{
    QString text;
    QList<qsizetype> from;
    QList<qsizetype> to;
};

// How a fold takes "%" and two hexadecimal digits: `decoded`, every run of such URL escapes
// ("%C3%A4") that spells UTF-8 decoded first; `asWritten`, as the characters they are. A text need
// not be URL-encoded to hold them ("%1F91234567"), so a search of it looks in both.
enum class Escapes { decoded, asWritten };

// The folded form of `original`, each user-perceived character folded on its own so that every
// unit maps back to whole characters of the original.
Folded fold(const QString &original, Escapes escapes = Escapes::decoded);

} // namespace OrduneKit::SpelledText
