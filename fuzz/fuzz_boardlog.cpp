// A board log: a file read as it is (input starting with "{"), or a log written through the
// checks of its own methods from the input's lines. A log that loads, or that was made, saves and
// loads back as the same log.
#include "FuzzSupport.h"

#include "OrduneKit/boardlog/BoardLog.h"

#include <QRegularExpression>

using namespace OrduneKit;

namespace {
void roundTrip(const BoardLog &log)
{
    if (log.problem())
        return;
    const QString fileName = log.fileName();
    FUZZ_CHECK(fileName.isEmpty() || !fileName.contains(QLatin1Char('/')));
    const QString again = QDir(Fuzz::folder()).filePath(QStringLiteral("again.json"));
    if (!log.save(again))
        return;
    const Result<BoardLog> reread = BoardLog::load(again);
    if (BoardLog::keyKinds().contains(log.keyKind))
        FUZZ_CHECK(reread.has_value() && reread.value() == log);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = Fuzz::bytes(data, size);
    if (bytes.startsWith('{')) {
        const Result<BoardLog> log = BoardLog::load(Fuzz::writeFile(QStringLiteral("log.json"), bytes));
        if (log)
            roundTrip(log.value());
        return 0;
    }
    // Key kind, key, board number, model; then entries of four lines: date, kind, text, parts.
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    if (lines.size() < 4)
        return 0;
    BoardLog log(lines[0], lines[1], lines[2], lines[3]);
    // The constructor checks nothing; the screen takes only keys of this shape.
    static const QRegularExpression keyShape(QRegularExpression::anchoredPattern(QStringLiteral("[A-Z0-9-]{3,64}")));
    if (!BoardLog::keyKinds().contains(log.keyKind) || !keyShape.match(log.key).hasMatch())
        return 0;
    for (qsizetype at = 4; at + 3 < lines.size(); at += 4)
        (void)log.add(lines[at], lines[at + 1], lines[at + 2], lines[at + 3].split(QLatin1Char(',')));
    roundTrip(log);
    return 0;
}
