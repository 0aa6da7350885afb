#include "OrduneKit/boardlog/CardType.h"
#include "OrduneKit/boardlog/Cards.h"
#include "OrduneKit/boardlog/QR.h"
#include "support/TypeFaces.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>
#include <QXmlStreamReader>

using namespace OrduneKit;
using namespace Qt::StringLiterals;

namespace {

BoardLog::Entry entry(const QString &date, const QString &kind, const QString &text, const QStringList &parts = {},
                      qint64 hand = 1)
{
    BoardLog::Entry e;
    e.date = date;
    e.kind = kind;
    e.text = text;
    e.parts = parts;
    e.hand = hand;
    return e;
}

// A log as the cards read it; the chain is not theirs to check.
BoardLog logOf(const QString &keyKind, const QString &key, const QString &number = {}, const QString &model = {},
               const QList<BoardLog::Entry> &entries = {})
{
    BoardLog log;
    log.keyKind = keyKind;
    log.key = key;
    log.boardNumber = number;
    log.model = model;
    log.entries = entries;
    return log;
}

struct Shown
{
    int y = 0;
    QString text;
    bool operator==(const Shown &) const = default;
};

// The text elements of a document as an XML reader sees them; fails the test on malformed XML.
QList<Shown> textsOf(const QString &document, QString *error)
{
    QList<Shown> out;
    QXmlStreamReader reader(document);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == "text"_L1) {
            const int y = reader.attributes().value("y"_L1).toInt();
            out.append({y, reader.readElementText()});
        }
    }
    if (reader.hasError())
        *error = reader.errorString();
    return out;
}

// The document drawn at print size for a reader: 12 pixels a millimetre (about 300 per inch).
QImage printed(const QString &document, QSize millimetres)
{
    QSvgRenderer renderer(document.toUtf8());
    QImage image(millimetres * 12, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

QString keyOf(int length)
{
    QString key;
    for (int i = 0; i < length; ++i)
        key += u"0123456789ABCDEFGHJKMNPQRSTVWXYZ-"_s.at(i % 33);
    return key;
}

// A text element as drawn: where, how large, and what.
struct Drawn
{
    int x = 0;
    int y = 0;
    int size = 0;
    bool bold = false;
    QString text;
};

QList<Drawn> drawnTexts(const QString &document)
{
    QList<Drawn> out;
    QXmlStreamReader reader(document);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == "text"_L1) {
            const QXmlStreamAttributes a = reader.attributes();
            Drawn drawn{a.value("x"_L1).toInt(),
                        a.value("y"_L1).toInt(),
                        a.value("font-size"_L1).toInt(),
                        a.value("font-weight"_L1) == "bold"_L1,
                        {}};
            drawn.text = reader.readElementText();
            out.append(drawn);
        }
    }
    return out;
}

// The family list the documents name, which fontconfig resolves to one of the fonts installed here.
const QStringList documentFamilies{u"Helvetica"_s, u"Arial"_s, u"sans-serif"_s};

// The families the labels are laid out for that are installed here, each as its own list, after the
// documents' own list.
QList<QStringList> familiesToMeasure()
{
    QList<QStringList> out{documentFamilies};
    for (const char *family : Cards::Type::families) {
        if (TestTypeFaces::installed(QString::fromLatin1(family), false))
            out.append({QString::fromLatin1(family)});
    }
    return out;
}

// The box a text takes up as the first installed font of the families lays it out: from its x, as
// wide as the text is set (shaped, with any font the families lack a character for), measured at
// the size of a table's unit so that no pixel grid rounds it; from the font's ascent above the
// baseline to its descent below at the text's size.
QRectF boxOf(const Drawn &drawn, const QStringList &families)
{
    struct Measures
    {
        QFontMetricsF large;
        QRawFont raw;
    };
    static QHash<QString, Measures> fonts;
    const QString key = families.join(u',') + u'/' + QString::number(drawn.size) + (drawn.bold ? u"b"_s : u""_s);
    auto found = fonts.find(key);
    if (found == fonts.end()) {
        QFont font;
        font.setFamilies(families);
        font.setBold(drawn.bold);
        font.setPixelSize(Cards::Type::unitsPerEm);
        const QFontMetricsF large(font);
        font.setPixelSize(std::max(drawn.size, 1));
        found = fonts.insert(key, {large, QRawFont::fromFont(font)});
    }
    const qreal width = found->large.horizontalAdvance(drawn.text) * drawn.size / Cards::Type::unitsPerEm;
    const QRawFont &raw = found->raw;
    return QRectF(drawn.x, drawn.y - raw.ascent(), width, raw.ascent() + raw.descent());
}

// The code's square with its quiet zone of four modules (two of them drawn inside it); empty for a
// key too long for a symbol.
QRectF codeZone(const BoardLog &log, bool card)
{
    const std::optional<QR::Symbol> symbol = QR::encode(Cards::payload(log));
    if (!symbol)
        return {};
    const int side = card ? 220 : 100;
    const QPoint at = card ? QPoint(600, 30) : QPoint(10, 10);
    const int width = Cards::qrPath(Cards::payload(log), at.x(), at.y(), side).width;
    const int module = width / int(symbol->size() + 4);
    return QRectF(at, QSizeF(width, width)).adjusted(-2 * module, -2 * module, 2 * module, 2 * module);
}

// The label's content set in the one family, its text lines in turn red, green and blue, on no
// background and with no border: a pixel's colours tell whose ink it holds, and no two lines in a
// row share a colour.
QString colouredBody(const QString &document, const QString &family)
{
    static const QRegularExpression frame(uR"re(^<svg [^>]*><rect [^>]*/>(.*)</svg>\n$)re"_s,
                                          QRegularExpression::DotMatchesEverythingOption);
    QString body = frame.match(document).captured(1);
    body.replace(u"font-family=\"Helvetica, Arial, sans-serif\""_s, u"font-family=\"%1\""_s.arg(family));
    // Escaped text holds no quotes, so these are the text elements' own fills, in order.
    const QString black = u"fill=\"#000\">"_s;
    const std::array<QString, 3> colours{u"fill=\"#f00\">"_s, u"fill=\"#0f0\">"_s, u"fill=\"#00f\">"_s};
    qsizetype at = 0;
    for (std::size_t line = 0; (at = body.indexOf(black, at)) >= 0; ++line, at += black.size())
        body.replace(at, black.size(), colours.at(line % 3));
    return body;
}

// One document of labels of one size, each on a tile 2 mm larger all round, stacked.
QString sheetOf(const QStringList &bodies, QSize label)
{
    const int w = label.width() + 40, h = label.height() + 40;
    const auto n = int(bodies.size());
    QString out =
        u"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1mm\" height=\"%2mm\" viewBox=\"0 0 %3 %4\">"_s.arg(w / 10)
            .arg(h * n / 10)
            .arg(w)
            .arg(h * n);
    for (int k = 0; k < n; ++k)
        out += u"<svg x=\"0\" y=\"%1\" width=\"%2\" height=\"%3\" viewBox=\"-20 -20 %2 %3\">"_s.arg(k * h).arg(w).arg(h)
               + bodies.at(k) + u"</svg>"_s;
    return out + u"</svg>\n"_s;
}

// What is wrong with the ink of a label drawn as the tile'th of a sheet by colouredBody(): ink
// outside the label, a line's ink on the code or its quiet zone, or the ink of two lines touching
// (in one pixel or two side by side or corner to corner). Empty when nothing is.
QString inkFault(const QImage &sheet, int tile, QSize label, const QRectF &code, const QList<Drawn> &texts)
{
    const double scale = sheet.width() / (label.width() + 40.0);
    const double top = tile * (label.height() + 40.0);
    const int first = std::max(0, int(std::ceil(top * scale - 0.5)));
    const int last = std::min(sheet.height(), int(std::ceil((top + label.height() + 40) * scale - 0.5)));
    // The line of each colour whose baseline is nearest.
    const auto lineNear = [&](int colours, double y) {
        QStringList near;
        for (int colour = 0; colour < 3; ++colour) {
            if (!(colours & (1 << colour)))
                continue;
            const Drawn *best = nullptr;
            for (qsizetype i = colour; i < texts.size(); i += 3) {
                if (!best || std::abs(texts.at(i).y - y) < std::abs(best->y - y))
                    best = &texts.at(i);
            }
            near << u"\"%1\""_s.arg(best ? best->text : QString());
        }
        return near.join(u" and "_s);
    };
    std::vector<uchar> above(std::size_t(sheet.width())), here(std::size_t(sheet.width()));
    for (int row = first; row < last; ++row) {
        const QRgb *pixels = reinterpret_cast<const QRgb *>(sheet.constScanLine(row));
        const double y = (row + 0.5) / scale - top - 20;
        for (int column = 0; column < sheet.width(); ++column) {
            const QRgb p = pixels[column];
            const auto c = std::size_t(column);
            here[c] = uchar((qRed(p) ? 1 : 0) | (qGreen(p) ? 2 : 0) | (qBlue(p) ? 4 : 0));
            const int around = here[c] | (column > 0 ? here[c - 1] : 0)
                               | (row > first ? above[c] | (column > 0 ? above[c - 1] : 0) : 0);
            if (around == 0 && qAlpha(p) == 0)
                continue;
            const double x = (column + 0.5) / scale - 20;
            const QString where = u"at (%1, %2)"_s.arg(qRound(x)).arg(qRound(y));
            if (qAlpha(p) > 0 && !QRectF(QPointF(0, 0), label).contains(x, y))
                return u"ink outside the label "_s + where;
            if (here[c] && code.contains(x, y))
                return lineNear(here[c], y) + u" on the code or its quiet zone "_s + where;
            if ((around & (around - 1)) != 0)
                return lineNear(around, y) + u" touch "_s + where;
        }
        std::swap(above, here);
    }
    return {};
}

// Runs the commands, several at a time; their standard output, or a failure's text, in order.
QList<QByteArray> runAll(const QString &program, const QList<QStringList> &arguments)
{
    QList<QByteArray> out(arguments.size());
    const qsizetype atOnce = std::max(2, QThread::idealThreadCount());
    for (qsizetype first = 0; first < arguments.size(); first += atOnce) {
        std::vector<std::unique_ptr<QProcess>> running;
        for (qsizetype i = first; i < std::min(arguments.size(), first + atOnce); ++i) {
            running.push_back(std::make_unique<QProcess>());
            running.back()->start(program, arguments.at(i));
        }
        for (qsizetype i = 0; i < qsizetype(running.size()); ++i) {
            QProcess &process = *running[std::size_t(i)];
            if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
                out[first + i] = "did not finish: " + process.readAllStandardError();
            else
                out[first + i] =
                    process.readAllStandardOutput()
                    + (process.exitCode() == 0 ? QByteArray() : "exit " + QByteArray::number(process.exitCode()));
        }
    }
    return out;
}

} // namespace

QDebug operator<<(QDebug debug, const Shown &shown)
{
    return debug << shown.y << shown.text;
}

class TestCards : public QObject
{
    Q_OBJECT

private slots:
    void tagIsExactlyTheseBytes();
    void qrSizeByVersion_data();
    void qrSizeByVersion();
    void cardLines_data();
    void cardLines();
    void everyDocumentIsWellFormed();
    void aReaderDecodesThePrintedCode_data();
    void aReaderDecodesThePrintedCode();
    void everyKeyFitsAndEveryCodeReads();
    void typeTablesCoverTheFonts();
    void wideCharactersStayOnTheCard_data();
    void wideCharactersStayOnTheCard();
};

void TestCards::tagIsExactlyTheseBytes()
{
    const BoardLog log = logOf(u"tag"_s, u"VX-ABCDEFGH"_s);
    QCOMPARE(Cards::payload(log), u"ordune:tag:VX-ABCDEFGH"_s);

    const QString tag = Cards::tagSVG(log);
    const QString head =
        u"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30mm\" height=\"12mm\" viewBox=\"0 0 300 120\">"
        "<rect width=\"300\" height=\"120\" fill=\"#fff\" stroke=\"#999\" stroke-width=\"2\"/>"
        "<path d=\"M16 16h3v3h-3zM19 16h3v3h-3z"_s;
    // At 30 units the key would run past the tag's edge; 25 is the largest size at which it fits.
    const QString tail = u"\" fill=\"#000\"/>"
                         "<text x=\"107\" y=\"50\" font-family=\"Helvetica, Arial, sans-serif\" font-size=\"28\" "
                         "font-weight=\"bold\" fill=\"#000\">ORDUNE</text>"
                         "<text x=\"107\" y=\"90\" font-family=\"Helvetica, Arial, sans-serif\" font-size=\"25\" "
                         "font-weight=\"normal\" fill=\"#000\">VX-ABCDEFGH</text></svg>\n"_s;
    QVERIFY2(tag.startsWith(head), qPrintable(tag.left(300)));
    QVERIFY2(tag.endsWith(tail), qPrintable(tag.right(400)));

    const QString card = Cards::cardSVG(log);
    QVERIFY(card.startsWith(u"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"85mm\" height=\"55mm\" "
                            "viewBox=\"0 0 850 550\"><rect width=\"850\" height=\"550\" "_s));
    QVERIFY(card.contains(u"<path d=\"M614 44h7v7h-7z"_s)); // 7-unit modules from (600, 30)
    QVERIFY(card.endsWith(u"</text></svg>\n"_s));
}

void TestCards::qrSizeByVersion_data()
{
    QTest::addColumn<int>("bytes");
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("module"); // 0: no symbol
    QTest::addColumn<int>("width");

    QTest::newRow("tag, version 1") << 14 << 100 << 4 << 100;
    QTest::newRow("tag, version 2") << 26 << 100 << 3 << 87;
    QTest::newRow("tag, version 3") << 42 << 100 << 3 << 99;
    QTest::newRow("tag, version 4") << 62 << 100 << 2 << 74;
    QTest::newRow("tag, too long") << 63 << 100 << 0 << 100;
    QTest::newRow("card, version 1") << 1 << 220 << 8 << 200;
    QTest::newRow("card, version 2") << 15 << 220 << 7 << 203;
    QTest::newRow("card, version 3") << 27 << 220 << 6 << 198;
    QTest::newRow("card, version 4") << 43 << 220 << 5 << 185;
    QTest::newRow("card, too long") << 200 << 220 << 0 << 220;
}

void TestCards::qrSizeByVersion()
{
    QFETCH(int, bytes);
    QFETCH(int, side);
    QFETCH(int, module);
    QFETCH(int, width);

    const Cards::Path path = Cards::qrPath(QString(bytes, u'k'), 10, 10, side);
    QCOMPARE(path.width, width);
    if (module == 0) {
        QCOMPARE(path.element, u"<path d=\"\" fill=\"#000\"/>"_s);
    } else {
        // The first finder's top-left module, two modules in from the corner.
        const int at = 10 + 2 * module;
        QVERIFY2(path.element.startsWith(u"<path d=\"M%1 %1h%2v%2h-%2z"_s.arg(at).arg(module)),
                 qPrintable(path.element.left(60)));
    }
}

void TestCards::cardLines_data()
{
    QTest::addColumn<BoardLog>("log");
    QTest::addColumn<QList<Shown>>("lines"); // from the key line (y 130) down

    const Shown footer{520, u"The whole log is a file. Import it in Ordune to see every entry."_s};

    QTest::newRow("no entries, nothing read") << logOf(u"serial"_s, u"C02X1Y"_s)
                                              << QList<Shown>{{130, u"Serial label C02X1Y"_s},
                                                              {172, u"Board number not read"_s},
                                                              {214, u"Hand 1 · 0 entries"_s},
                                                              footer};

    QTest::newRow("only a model") << logOf(u"barcode"_s, u"123-456"_s, {}, u"iici"_s)
                                  << QList<Shown>{{130, u"Barcode label 123-456"_s},
                                                  {172, u"iici"_s},
                                                  {214, u"Hand 1 · 0 entries"_s},
                                                  footer};

    QTest::newRow("only a board number, unknown key kind")
        << logOf(u"sticker"_s, u"ABC"_s, u"820-2595-A"_s)
        << QList<Shown>{{130, u"sticker ABC"_s}, {172, u"820-2595-A"_s}, {214, u"Hand 1 · 0 entries"_s}, footer};

    QList<BoardLog::Entry> twelve;
    for (int i = 1; i <= 12; ++i)
        twelve << entry(u"2024-05-%1"_s.arg(i, 2, 10, QChar(u'0')), u"repair"_s, u"Step %1."_s.arg(i), {},
                        i > 10 ? 2 : 1);
    QTest::newRow("twelve entries show the last five")
        << logOf(u"tag"_s, u"VX-ABCDEFGH"_s, u"820-2595-A"_s, u"iici"_s, twelve)
        << QList<Shown>{{130, u"Ordune tag VX-ABCDEFGH"_s},
                        {172, u"820-2595-A · iici"_s},
                        {214, u"Hand 2 · 12 entries"_s},
                        {290, u"2024-05-08 Repair: Step 8."_s},
                        {330, u"2024-05-09 Repair: Step 9."_s},
                        {370, u"2024-05-10 Repair: Step 10."_s},
                        {410, u"2024-05-11 Repair: Step 11."_s},
                        {450, u"2024-05-12 Repair: Step 12."_s},
                        footer};

    // "2024-05-01 Note: " is 17 characters; the note fills the rest.
    const QString fits = QString(47, u'x');
    const QString over = QString(48, u'x');
    const QString accents = QString(48, u'e').replace(u'e', u"e\u0301"_s); // 48 characters of two units
    QTest::newRow("line lengths, parts, unknown kinds and entities")
        << logOf(u"serial"_s, u"C02"_s, {}, {},
                 {entry(u"2024-05-01"_s, u"note"_s, fits), entry(u"2024-05-01"_s, u"note"_s, over),
                  entry(u"2024-05-01"_s, u"note"_s, accents),
                  entry(u"2024-05-02"_s, u"fault"_s, {}, {u"chip-u12"_s, u"chip-cuda"_s}),
                  entry(u"2024-05-03"_s, u"rework"_s, u"A & B <b>\"x\"'s"_s)})
        << QList<Shown>{{130, u"Serial label C02"_s},
                        {172, u"Board number not read"_s},
                        {214, u"Hand 1 · 5 entries"_s},
                        {290, u"2024-05-01 Note: "_s + fits},
                        {330, u"2024-05-01 Note: "_s + QString(46, u'x') + u'…'},
                        {370, u"2024-05-01 Note: "_s + QString(46, u'e').replace(u'e', u"e\u0301"_s) + u'…'},
                        {410, u"2024-05-02 Fault found: chip-u12, chip-cuda"_s},
                        {450, u"2024-05-03 rework: A & B <b>\"x\"'s"_s},
                        footer};

    // Entries wider than the card are set smaller, down to 20 units, and cut to fit at that size.
    QTest::newRow("forty W after the date and kind")
        << logOf(u"serial"_s, u"C02"_s, {}, {}, {entry(u"2024-05-01"_s, u"note"_s, QString(40, u'W'))})
        << QList<Shown>{{130, u"Serial label C02"_s},
                        {172, u"Board number not read"_s},
                        {214, u"Hand 1 · 1 entry"_s},
                        {290, u"2024-05-01 Note: "_s + QString(28, u'W') + u'…'},
                        footer};
    QTest::newRow("a real note cut to 63 characters")
        << logOf(u"serial"_s, u"C02"_s, {}, {},
                 {entry(u"2024-05-06"_s, u"repair"_s,
                        u"Replaced C12 and C13, both leaking; cleaned the corrosion under U4 and retested."_s)})
        << QList<Shown>{{130, u"Serial label C02"_s},
                        {172, u"Board number not read"_s},
                        {214, u"Hand 1 · 1 entry"_s},
                        {290, u"2024-05-06 Repair: Replaced C12 and C13, both leaking; cleaned …"_s},
                        footer};

    QTest::newRow("an entry with neither note nor parts")
        << logOf(u"serial"_s, u"C02"_s, {}, {}, {entry(u"2024-05-01"_s, u"tested"_s, {})})
        << QList<Shown>{{130, u"Serial label C02"_s},
                        {172, u"Board number not read"_s},
                        {214, u"Hand 1 · 1 entry"_s},
                        {290, u"2024-05-01 Tested: "_s},
                        footer};
}

void TestCards::cardLines()
{
    QFETCH(BoardLog, log);
    QFETCH(QList<Shown>, lines);

    QString error;
    const QList<Shown> shown = textsOf(Cards::cardSVG(log), &error);
    QCOMPARE(error, QString());
    QCOMPARE(shown.first(), (Shown{80, u"Ordune board log"_s}));
    QCOMPARE(shown.mid(1), lines);

    // Every line lies on the card in each font it is laid out for.
    const QList<Drawn> drawn = drawnTexts(Cards::cardSVG(log));
    for (const QStringList &families : familiesToMeasure()) {
        for (const Drawn &text : drawn)
            QVERIFY2(QRectF(0, 0, 850, 550).contains(boxOf(text, families)),
                     qPrintable(u"\"%1\" at size %2 runs off the card in "_s.arg(text.text).arg(text.size)
                                + families.join(u", "_s)));
    }
}

void TestCards::everyDocumentIsWellFormed()
{
    QString nasty;
    for (char16_t c = 0; c < 0x20; ++c)
        nasty += QChar(c);
    nasty += u"\"quotes\" & 'apostrophes' <tag> ]]> &amp; \uFFFE\uFFFF end"_s;

    const BoardLog log =
        logOf(nasty, nasty, nasty, nasty, {entry(nasty, nasty, nasty, {nasty}), entry(nasty, u"note"_s, {}, {nasty})});
    QString kept;
    for (const QChar c : nasty) {
        if (c >= u' ' || c == u'\t' || c == u'\n' || c == u'\r')
            kept += c;
    }
    kept.remove(u'\uFFFE').remove(u'\uFFFF');
    // A reader hands back a carriage return as a line feed.
    const QString read = QString(kept).replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');

    for (const QString &document : {Cards::tagSVG(log), Cards::cardSVG(log)}) {
        QString error;
        const QList<Shown> shown = textsOf(document, &error);
        QCOMPARE(error, QString());
        QVERIFY(!shown.isEmpty());
        // The key is drawn on its own on the tag, on as many lines as fit; everything else the reader
        // gets back as written.
        QString tagKey;
        for (const Shown &s : shown.mid(1))
            tagKey += s.text;
        QVERIFY2(
            tagKey == read
                || std::any_of(shown.cbegin(), shown.cend(), [&](const Shown &s) { return s.text.contains(read); }),
            qPrintable(document));
    }
    QCOMPARE(Cards::escape(u"a&b<c>d\"e'f"_s), u"a&amp;b&lt;c&gt;d&quot;e'f"_s);
    // A character outside the basic plane stays; halves of one on their own go.
    const QString clef = u"𝄞"_s;
    QCOMPARE(Cards::escape(clef + clef.at(0) + u'x' + clef.at(1) + clef), clef + u'x' + clef);
}

void TestCards::aReaderDecodesThePrintedCode_data()
{
    QTest::addColumn<QString>("keyKind");
    QTest::addColumn<int>("keyLength");
    QTest::addColumn<bool>("card");

    // ordune:serial: is 14 bytes, so these keys make symbols of versions 1 to 4. On the card the key
    // line runs under the code once the key passes about 16 characters, so the card is read with the
    // keys of real boards (serial labels and tag numbers of up to a dozen characters).
    QTest::newRow("tag, version 1") << u"tag"_s << 3 << false;
    QTest::newRow("tag, version 2") << u"serial"_s << 12 << false;
    QTest::newRow("tag, version 3") << u"barcode"_s << 27 << false;
    QTest::newRow("tag, version 4") << u"serial"_s << 48 << false;
    QTest::newRow("card, version 1") << u"tag"_s << 3 << true;
    QTest::newRow("card, version 2, a tag number") << u"tag"_s << 11 << true;
    QTest::newRow("card, version 2, a long serial") << u"serial"_s << 12 << true;
}

void TestCards::aReaderDecodesThePrintedCode()
{
    QFETCH(QString, keyKind);
    QFETCH(int, keyLength);
    QFETCH(bool, card);

    const QString zbarimg = QStandardPaths::findExecutable(u"zbarimg"_s);
    if (zbarimg.isEmpty())
        QSKIP("zbarimg (Debian's zbar-tools) is not installed, so no reader can check the printed code.");

    const BoardLog log = logOf(keyKind, keyOf(keyLength), u"820-2595-A"_s, u"iici"_s,
                               {entry(u"2024-05-01"_s, u"received"_s, u"Came in a box of parts."_s)});
    const QString document = card ? Cards::cardSVG(log) : Cards::tagSVG(log);
    const QImage image = printed(document, card ? QSize(85, 55) : QSize(30, 12));
    QTemporaryDir dir;
    const QString file = dir.filePath(u"printed.png"_s);
    QVERIFY(image.save(file));

    QProcess reader;
    reader.start(zbarimg, {u"--quiet"_s, u"--raw"_s, u"-Sdisable"_s, u"-Sqrcode.enable"_s, file});
    QVERIFY(reader.waitForFinished(30000));
    QCOMPARE(reader.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(reader.readAllStandardOutput()).trimmed(), Cards::payload(log));
}

// Every key the log allows (3 to 64 of A to Z, 0 to 9 and "-"), of every kind and length, drawn
// as librsvg draws for print: the key's text lies inside the tag and clear of the code, no text of
// the card crosses the code or its quiet zone of four modules, no two lines meet, no ink falls
// outside either label, and a barcode reader decodes each label's code to exactly the log's QR
// text (or, for a key too long for a symbol, finds none). The widest keys (all "W") are the
// serial labels. The lines are measured in the font the documents' family list gives here and in
// each font they are laid out for, and each label is drawn again in each of the free ones with
// its lines' ink told apart.
void TestCards::everyKeyFitsAndEveryCodeReads()
{
    const QString rsvg = QStandardPaths::findExecutable(u"rsvg-convert"_s);
    const QString zbarimg = QStandardPaths::findExecutable(u"zbarimg"_s);
    if (rsvg.isEmpty() || zbarimg.isEmpty())
        QSKIP("rsvg-convert (librsvg2-bin) or zbarimg (zbar-tools) is not installed; scripts/install-deps.sh installs "
              "both.");
    const QList<QStringList> measuredIn = familiesToMeasure();
    if (measuredIn.size() != 1 + qsizetype(Cards::Type::families.size()))
        QSKIP("Liberation Sans, Nimbus Sans or DejaVu Sans is not installed; scripts/install-deps.sh installs them "
              "(fonts-liberation, fonts-urw-base35, fonts-dejavu-core).");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    struct Printed
    {
        BoardLog log;
        bool card;
        QString document;
        QString file;
    };
    QList<Printed> all;
    // The card shows the last five, two of them too wide for it at the entries' usual size.
    QList<BoardLog::Entry> entries;
    for (int i = 1; i <= 4; ++i)
        entries << entry(u"2024-05-0%1"_s.arg(i), u"repair"_s, u"Replaced C%1."_s.arg(i));
    entries << entry(u"2024-05-05"_s, u"note"_s, QString(40, u'W'))
            << entry(u"2024-05-06"_s, u"repair"_s,
                     u"Replaced C12 and C13, both leaking; cleaned the corrosion under U4 and retested."_s);
    for (const QString &kind : BoardLog::keyKinds()) {
        for (int length = 3; length <= 64; ++length) {
            const QString key = kind == u"serial"_s    ? QString(length, u'W')
                                : kind == u"barcode"_s ? keyOf(length)
                                                       : QString(keyOf(length + 7)).mid(7);
            QVERIFY(BoardLog::readableKey(key));
            const BoardLog log = logOf(kind, key, u"820-2595-A"_s, u"iici"_s, entries);
            for (const bool card : {false, true}) {
                const QString file = dir.filePath(u"%1-%2-%3"_s.arg(kind).arg(length).arg(card ? u"card"_s : u"tag"_s));
                all.append({log, card, card ? Cards::cardSVG(log) : Cards::tagSVG(log), file});
            }
        }
    }
    const auto labelSize = [](bool card) { return card ? QSize(850, 550) : QSize(300, 120); };
    // Each label is drawn at 600 pixels per inch for the tag and 300 for the card (over four pixels
    // a module); on the sheets at half that, a pixel still under 0.2 mm.
    const auto rendering = [](bool card, int dpi, const QString &file) {
        const QString dots = QString::number(card ? dpi / 2 : dpi);
        return QStringList{u"-d"_s, dots, u"-p"_s, dots, file + u".svg"_s, u"-o"_s, file + u".png"_s};
    };

    // Each label as it is, on a canvas 2 mm larger all round and transparent outside the label.
    QList<QStringList> renders;
    static const QRegularExpression root(
        uR"re(^<svg xmlns="([^"]*)" width="(\d+)mm" height="(\d+)mm" viewBox="0 0 (\d+) (\d+)">)re"_s);
    for (const Printed &printed : all) {
        const QRegularExpressionMatch m = root.match(printed.document);
        QVERIFY(m.hasMatch());
        const int w = m.captured(4).toInt(), h = m.captured(5).toInt();
        QString widened = printed.document;
        widened.replace(
            0, m.capturedLength(),
            u"<svg xmlns=\"%1\" width=\"%2mm\" height=\"%3mm\" viewBox=\"%4 %5 %6 %7\">"_s.arg(m.captured(1))
                .arg(w / 10 + 4)
                .arg(h / 10 + 4)
                .arg(-20)
                .arg(-20)
                .arg(w + 40)
                .arg(h + 40));
        QFile svg(printed.file + u".svg"_s);
        QVERIFY(svg.open(QIODevice::WriteOnly) && svg.write(widened.toUtf8()) > 0);
        svg.close();
        renders.append(rendering(printed.card, 600, printed.file));
    }
    // Each label again in each free font it is laid out for, its lines coloured, sixteen labels a sheet.
    struct Sheet
    {
        QString family;
        bool card;
        QList<qsizetype> labels;
        QString file;
    };
    QList<Sheet> sheets;
    for (const char *family : Cards::Type::families) {
        for (const bool card : {false, true}) {
            for (qsizetype i = 0; i < all.size(); ++i) {
                if (all.at(i).card != card)
                    continue;
                if (sheets.isEmpty() || sheets.last().family != QLatin1StringView(family) || sheets.last().card != card
                    || sheets.last().labels.size() == 16)
                    sheets.append(
                        {QString::fromLatin1(family), card, {}, dir.filePath(u"sheet-%1"_s.arg(sheets.size()))});
                sheets.last().labels.append(i);
            }
        }
    }
    for (const Sheet &sheet : std::as_const(sheets)) {
        QStringList bodies;
        for (const qsizetype i : sheet.labels)
            bodies << colouredBody(all.at(i).document, sheet.family);
        QFile svg(sheet.file + u".svg"_s);
        QVERIFY(svg.open(QIODevice::WriteOnly) && svg.write(sheetOf(bodies, labelSize(sheet.card)).toUtf8()) > 0);
        svg.close();
        renders.append(rendering(sheet.card, 300, sheet.file));
    }
    const QList<QByteArray> rendered = runAll(rsvg, renders);
    for (const QByteArray &failure : rendered)
        QVERIFY2(failure.isEmpty(), failure.constData());
    QList<QStringList> reads;
    for (const Printed &printed : std::as_const(all))
        reads.append({u"--quiet"_s, u"--raw"_s, u"-Sdisable"_s, u"-Sqrcode.enable"_s, printed.file + u".png"_s});
    const QList<QByteArray> decoded = runAll(zbarimg, reads);

    for (qsizetype i = 0; i < all.size(); ++i) {
        const Printed &printed = all.at(i);
        const BoardLog &log = printed.log;
        const QString what = u"%1 of the %2 key %3"_s.arg(printed.card ? u"card"_s : u"tag"_s, log.keyKind, log.key);
        const QByteArray payload = Cards::payload(log).toUtf8();
        const bool symbol = QR::encode(Cards::payload(log)).has_value();
        // zbarimg ends with status 4 when it finds no symbol.
        QVERIFY2(decoded.at(i) == (symbol ? payload + '\n' : QByteArray("exit 4")),
                 qPrintable(what + u": "_s + QString::fromUtf8(decoded.at(i))));

        // No ink beyond the label's edge (its grey border is a unit either side of it).
        QImage image(printed.file + u".png"_s);
        QVERIFY(!image.isNull());
        image = image.convertToFormat(QImage::Format_ARGB32);
        const QSize label = labelSize(printed.card);
        const double scale = image.width() / (label.width() + 40.0);
        const QRectF inside(QPointF(20 - 1.5, 20 - 1.5) * scale,
                            QPointF(label.width() + 20 + 1.5, label.height() + 20 + 1.5) * scale);
        for (int y = 0; y < image.height(); ++y) {
            const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(line[x]) > 0 && !inside.contains(x + 0.5, y + 0.5))
                    QFAIL(qPrintable(u"ink outside the label at (%1, %2) on the "_s.arg(x).arg(y) + what));
            }
        }

        const QRectF code = codeZone(log, printed.card);
        QString keyText;
        const QList<Drawn> texts = drawnTexts(printed.document);
        for (const QStringList &families : measuredIn) {
            const QString in = u" in "_s + families.join(u", "_s);
            QList<QRectF> boxes;
            for (const Drawn &drawn : texts) {
                const QRectF box = boxOf(drawn, families);
                for (const QRectF &other : std::as_const(boxes))
                    QVERIFY2(!box.intersects(other),
                             qPrintable(u"\"%1\" meets the line above it on the "_s.arg(drawn.text) + what + in));
                boxes.append(box);
                QVERIFY2(QRectF(0, 0, label.width(), label.height()).contains(box),
                         qPrintable(u"\"%1\" at %2 %3 size %4 runs off the "_s.arg(drawn.text)
                                        .arg(drawn.x)
                                        .arg(drawn.y)
                                        .arg(drawn.size)
                                    + what + in));
                QVERIFY2(!box.intersects(code),
                         qPrintable(u"\"%1\" crosses the code of the "_s.arg(drawn.text) + what + in));
            }
        }
        for (const Drawn &drawn : texts) {
            if (!printed.card && drawn.text != u"ORDUNE"_s)
                keyText += drawn.text;
        }
        // Every character of the key is printed, on the tag on its own.
        if (printed.card) {
            QString all;
            for (const Drawn &drawn : texts)
                all += drawn.text;
            QVERIFY2(all.contains(log.key), qPrintable(what));
        } else {
            QCOMPARE(keyText, log.key);
        }
    }

    for (const Sheet &sheet : std::as_const(sheets)) {
        QImage image(sheet.file + u".png"_s);
        QVERIFY2(!image.isNull(), qPrintable(sheet.file));
        image = image.convertToFormat(QImage::Format_ARGB32);
        for (qsizetype k = 0; k < sheet.labels.size(); ++k) {
            const Printed &printed = all.at(sheet.labels.at(k));
            const QString fault = inkFault(image, int(k), labelSize(printed.card), codeZone(printed.log, printed.card),
                                           drawnTexts(printed.document));
            QVERIFY2(fault.isEmpty(),
                     qPrintable(fault
                                + u" on the %1 of the %2 key %3 in "_s.arg(printed.card ? u"card"_s : u"tag"_s,
                                                                           printed.log.keyKind, printed.log.key)
                                + sheet.family));
        }
    }
}

// The tables the labels are laid out with hold each free font installed here: at least its
// ascent, descent and advances, those of the characters outside the tables too, so that they
// still do after the tabled characters change.
void TestCards::typeTablesCoverTheFonts()
{
    using namespace Cards::Type;
    for (std::size_t f = 0; f < families.size(); ++f) {
        const std::optional<TestTypeFaces::Face> measured = TestTypeFaces::measured(families.at(f));
        if (!measured) {
            qWarning("%s is not installed, so its table is not checked.", families.at(f));
            continue;
        }
        const Face &tabled = faces.at(f);
        QVERIFY2(tabled.ascent >= measured->ascent && tabled.descent >= measured->descent, families.at(f));
        for (char32_t c = 0; c <= 0x2126; ++c) {
            if (slot(c) < 0)
                continue;
            const auto at = std::size_t(slot(c));
            QVERIFY2(tabled.advances.at(at) >= measured->advances.at(at),
                     qPrintable(u"%1 in %2"_s.arg(QString::fromUcs4(&c, 1), QLatin1StringView(families.at(f)))));
        }
        // A character outside the tables is counted at least as wide as the face sets it.
        for (const Wide &measuredWide : TestTypeFaces::untabledAdvances(families.at(f))) {
            QVERIFY2(advance(QString::fromUcs4(&measuredWide.c, 1)) >= measuredWide.advance,
                     qPrintable(u"U+%1 in %2"_s.arg(uint(measuredWide.c), 4, 16, QChar(u'0'))
                                    .arg(QLatin1StringView(families.at(f)))));
        }
    }
}

void TestCards::wideCharactersStayOnTheCard_data()
{
    QTest::addColumn<BoardLog>("log");

    // None of the faces draws the two-em and three-em dashes, so another font does, as wide as
    // their names say; the faces that lack a character leave it to one that has it.
    const QString twoEm(1, QChar(0x2E3A));
    const QString threeEm(1, QChar(0x2E3B));
    QTest::newRow("a note of thirty three-em dashes")
        << logOf(u"serial"_s, u"C02"_s, {}, {}, {entry(u"2024-05-01"_s, u"note"_s, threeEm.repeated(30))});
    QTest::newRow("a note of forty two-em dashes")
        << logOf(u"serial"_s, u"C02"_s, {}, {}, {entry(u"2024-05-01"_s, u"note"_s, twoEm.repeated(40))});
    QTest::newRow("words between dashes")
        << logOf(u"serial"_s, u"C02"_s, {}, {},
                 {entry(u"2024-05-01"_s, u"repair"_s, u"Pads lifted "_s + threeEm.repeated(9) + u" see photo"_s)});
    QTest::newRow("a board number of three-em dashes") << logOf(u"serial"_s, u"C02"_s, threeEm.repeated(12));
    // Of the faces, only DejaVu Sans draws these, 1.42 and 1.74 em wide.
    QTest::newRow("a note of capital DZ with caron and per ten thousand signs")
        << logOf(u"serial"_s, u"C02"_s, {}, {},
                 {entry(u"2024-05-01"_s, u"note"_s, u"\u01C4"_s.repeated(20) + u"\u2031"_s.repeated(20))});
}

// A character that the faces lack is drawn by whatever font has it, which may set it wider than an
// em: each line still ends inside its room (beside the code, or the card less its margins), its
// width measured in each face installed here with the dashes at their own width.
void TestCards::wideCharactersStayOnTheCard()
{
    QFETCH(BoardLog, log);
    QList<QString> faces;
    for (const char *family : Cards::Type::families) {
        if (TestTypeFaces::installed(QString::fromLatin1(family), false))
            faces.append(QString::fromLatin1(family));
    }
    if (faces.isEmpty())
        QSKIP("None of Liberation Sans, Nimbus Sans and DejaVu Sans is installed; scripts/install-deps.sh installs "
              "them.");
    for (const Drawn &drawn : drawnTexts(Cards::cardSVG(log))) {
        QString rest = drawn.text;
        const qsizetype ems = 2 * rest.count(QChar(0x2E3A)) + 3 * rest.count(QChar(0x2E3B));
        rest.remove(QChar(0x2E3A)).remove(QChar(0x2E3B));
        const int end = drawn.y < 250 ? 580 : 810;
        for (const QString &family : std::as_const(faces)) {
            QFont font;
            font.setFamilies({family});
            font.setBold(drawn.bold);
            font.setPixelSize(Cards::Type::unitsPerEm);
            const qreal width = (QFontMetricsF(font).horizontalAdvance(rest) + qreal(ems) * Cards::Type::unitsPerEm)
                                * drawn.size / Cards::Type::unitsPerEm;
            QVERIFY2(drawn.x + width <= end, qPrintable(u"\"%1\" at size %2 ends at %3 in %4, past %5"_s.arg(drawn.text)
                                                            .arg(drawn.size)
                                                            .arg(drawn.x + width)
                                                            .arg(family)
                                                            .arg(end)));
        }
    }
}

QTEST_MAIN(TestCards)
#include "tst_cards.moc"
