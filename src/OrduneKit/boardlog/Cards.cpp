#include "OrduneKit/boardlog/Cards.h"

#include "OrduneKit/boardlog/QR.h"
#include "OrduneKit/core/Text.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace OrduneKit::Cards {

namespace {

// A text element; its content is escaped here.
QString textElement(int x, int y, int size, bool bold, const QString &content)
{
    return u"<text x=\"%1\" y=\"%2\" font-family=\"Helvetica, Arial, sans-serif\" font-size=\"%3\" "
           "font-weight=\"%4\" fill=\"#000\">"_s
               .arg(x)
               .arg(y)
               .arg(size)
               .arg(bold ? u"bold"_s : u"normal"_s)
        + escape(content) + u"</text>"_s;
}

bool allowedInXml(char32_t c)
{
    if (c < 0x20)
        return c == 0x09 || c == 0x0A || c == 0x0D;
    return c != 0xFFFE && c != 0xFFFF;
}

// A card line of at most 64 characters as the reader counts them: a longer one keeps 63 and "…".
QString cut(const QString &line)
{
    if (line.size() <= 64 || Text::characterCount(line) <= 64)
        return line;
    return Text::leftCharacters(line, 63) + u'…';
}

} // namespace

QString payload(const BoardLog &log)
{
    return u"ordune:"_s + log.keyKind + u':' + log.key;
}

QString escape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A surrogate pair is one character outside the basic plane, which XML allows; a surrogate
        // on its own is no character at all.
        if (c.isSurrogate()) {
            if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                out += c;
                out += text.at(++i);
            }
            continue;
        }
        if (!allowedInXml(c.unicode()))
            continue;
        switch (c.unicode()) {
        case u'&':
            out += u"&amp;"_s;
            break;
        case u'<':
            out += u"&lt;"_s;
            break;
        case u'>':
            out += u"&gt;"_s;
            break;
        case u'"':
            out += u"&quot;"_s;
            break;
        default:
            out += c;
        }
    }
    return out;
}

Path qrPath(const QString &text, int x, int y, int side)
{
    const QR::Symbol symbol = QR::encode(text).value_or(QR::Symbol());
    const auto n = static_cast<int>(symbol.size());
    const int c = side / (n + 4);
    QString data;
    const QString module = u"h%1v%1h-%1z"_s.arg(c);
    for (int row = 0; row < n; ++row) {
        for (int column = 0; column < n; ++column) {
            if (symbol[row][column])
                data += u'M' + QString::number(x + (column + 2) * c) + u' ' + QString::number(y + (row + 2) * c) + module;
        }
    }
    return {u"<path d=\""_s + data + u"\" fill=\"#000\"/>"_s, (n + 4) * c};
}

QString svg(int width, int height, const QString &body)
{
    return u"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1mm\" height=\"%2mm\" viewBox=\"0 0 %3 %4\">"
           "<rect width=\"%3\" height=\"%4\" fill=\"#fff\" stroke=\"#999\" stroke-width=\"2\"/>"_s
               .arg(width / 10)
               .arg(height / 10)
               .arg(width)
               .arg(height)
        + body + u"</svg>\n"_s;
}

QString tagSVG(const BoardLog &log)
{
    const Path qr = qrPath(payload(log), 10, 10, 100);
    const int x = qr.width + 20;
    return svg(300, 120, qr.element + textElement(x, 50, 28, true, u"ORDUNE"_s) + textElement(x, 90, 30, false, log.key));
}

QString cardSVG(const BoardLog &log)
{
    QString body = qrPath(payload(log), 600, 30, 220).element;
    body += textElement(40, 80, 42, true, u"Ordune board log"_s);

    const QString words = BoardLog::keyWords().value(log.keyKind);
    body += textElement(40, 130, 34, false, (words.isEmpty() ? log.keyKind : words) + u' ' + log.key);

    QStringList board;
    if (!log.boardNumber.isEmpty())
        board << log.boardNumber;
    if (!log.model.isEmpty())
        board << log.model;
    body += textElement(40, 172, 30, false, board.isEmpty() ? u"Board number not read"_s : board.join(u" · "_s));

    body += textElement(40, 214, 30, false,
                        u"Hand %1 · %2 entries"_s.arg(log.hand()).arg(log.entries.size()));

    const qsizetype first = std::max<qsizetype>(0, log.entries.size() - 5);
    for (qsizetype i = first; i < log.entries.size(); ++i) {
        const BoardLog::Entry &e = log.entries[i];
        const QString what = e.text.isEmpty() ? e.parts.join(u", "_s) : e.text;
        const QString line = e.date + u' ' + BoardLog::kindTitle(e.kind) + u": "_s + what;
        body += textElement(40, 290 + 40 * static_cast<int>(i - first), 26, false, cut(line));
    }

    body += textElement(40, 520, 22, false, u"The whole log is a file. Import it in Ordune to see every entry."_s);
    return svg(850, 550, body);
}

} // namespace OrduneKit::Cards
