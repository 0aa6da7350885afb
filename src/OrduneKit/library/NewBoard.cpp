#include "OrduneKit/library/NewBoard.h"

#include "OrduneKit/core/Files.h"
#include "OrduneKit/core/Text.h"
#include "OrduneKit/library/Boards.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

using namespace Qt::StringLiterals;

namespace OrduneKit::NewBoard {

namespace {

constexpr qsizetype maxNameCharacters = 60;
constexpr qsizetype maxCpuCharacters = 60;
constexpr qsizetype maxNumberCharacters = 40;
constexpr qsizetype maxIDCharacters = 32;

bool isAsciiLetterOrDigit(const QString &character)
{
    if (character.size() != 1)
        return false;
    const char16_t c = character.at(0).unicode();
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

void dropTrailingDashes(QString &id)
{
    while (id.endsWith(u'-'))
        id.chop(1);
}

// The whole MHz that a checked clock text reads as; 0 when it is empty or holds digits other than
// ASCII ones (which the check lets through but which are no number here).
qint64 clockValue(const QString &clock)
{
    bool ok = false;
    for (QChar c : clock) {
        if (c < u'0' || c > u'9')
            return 0;
    }
    const qint64 value = clock.toLongLong(&ok);
    return ok ? value : 0;
}

} // namespace

bool isBoardID(const QString &id)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(u"[a-z0-9][a-z0-9-]{0,31}"_s));
    return pattern.match(id).hasMatch();
}

QString modelID(const QString &name)
{
    const QString lower = name.toLower();
    QString id;
    bool lastWasDash = false;
    // Walk whole characters, so that a letter with a combining mark counts as one non-ASCII character.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, lower);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1 && end > start; end = finder.toNextBoundary()) {
        const QString character = lower.mid(start, end - start);
        start = end;
        if (isAsciiLetterOrDigit(character)) {
            id.append(character);
            lastWasDash = false;
        } else if (!id.isEmpty() && !lastWasDash) {
            id.append(u'-');
            lastWasDash = true;
        }
    }
    dropTrailingDashes(id);
    id.truncate(maxIDCharacters);
    dropTrailingDashes(id);
    return id;
}

Made make(const QString &name, const QString &number, const QString &cpu, const QString &clock, const QString &section,
          const QString &kind, const QList<WorkSection> &sections, const QSet<QString> &taken, const QString &date)
{
    const QString boardName = Text::leftCharacters(name.trimmed(), maxNameCharacters);
    if (boardName.isEmpty())
        return {std::nullopt, std::nullopt, u"Give the board a name, such as ASUS P5Q or Amiga 500 rev 6A."_s};

    const QString id = modelID(boardName);
    if (!isBoardID(id))
        return {std::nullopt, std::nullopt, u"The name needs a letter or a digit."_s};
    if (taken.contains(id))
        return {std::nullopt, std::nullopt, u"There is a board called that already ("_s + id + u")."_s};

    const auto chosen = std::find_if(sections.cbegin(), sections.cend(),
                                     [&](const WorkSection &s) { return s.id == section && !s.custom; });
    const bool kindFound = chosen != sections.cend()
                           && std::any_of(chosen->kinds.cbegin(), chosen->kinds.cend(),
                                          [&](const WorkSection::Kind &k) { return k.id == kind; });
    if (!kindFound)
        return {std::nullopt, std::nullopt, u"Choose what kind of work the board is."_s};

    static const QRegularExpression digits(QRegularExpression::anchoredPattern(u"\\d{1,5}"_s),
                                           QRegularExpression::UseUnicodePropertiesOption);
    const QString clockText = Text::trimSpacesAndTabs(clock);
    if (!clockText.isEmpty() && !digits.match(clockText).hasMatch())
        return {std::nullopt, std::nullopt, u"Type the clock in whole MHz, such as 33, or leave it empty."_s};

    const QString boardNumber = Text::leftCharacters(number.trimmed(), maxNumberCharacters);
    const QString processor = Text::leftCharacters(cpu.trimmed(), maxCpuCharacters);

    QJsonArray numbers;
    if (!boardNumber.isEmpty())
        numbers.append(boardNumber);
    const QJsonObject board{
        {u"format"_s, 1},
        {u"model"_s, id},
        {u"names"_s, QJsonArray{boardName}},
        {u"work"_s, QJsonObject{{u"section"_s, section}, {u"kind"_s, kind}}},
        {u"board_numbers"_s, numbers},
        {u"filled"_s, u"Added on this machine by its owner, "_s + date + u". Nothing here is checked yet."_s},
        {u"cpu"_s, processor},
        {u"fpu"_s, QString()},
        {u"clock_mhz"_s, clockText.isEmpty() ? 0 : clockValue(clockText)},
        {u"ordune_rom"_s, false},
        {u"chips"_s, QJsonObject()},
        {u"connections"_s, QJsonObject()},
        {u"known_faults"_s, QJsonArray()},
        {u"fault_tree"_s, QJsonArray()},
    };
    return {QJsonDocument(board).toJson(QJsonDocument::Indented), id, std::nullopt};
}

Result<void> save(const QString &folder, const QString &id, const QByteArray &data)
{
    if (!isBoardID(id))
        return fail(u"\"%1\" is not a board id."_s.arg(id));
    return Files::writeAtomically(QDir(folder).filePath(id + u".json"_s), data);
}

bool remove(const QString &folder, const QString &id)
{
    if (!isBoardID(id))
        return false;
    const QString path = QDir(folder).filePath(id + u".json"_s);
    if (!QFileInfo(path).isFile())
        return false;
    return QFile::remove(path);
}

namespace {

// The limit as every text about it words it.
QString theLimit()
{
    return u"Ordune loads at most "_s + QString::number(Library::maxBoards)
           + u" boards, the library's and your own together"_s;
}

} // namespace

std::optional<QString> noRoom(qsizetype boards)
{
    if (boards < Library::maxBoards)
        return std::nullopt;
    return u"There is no room for another board: "_s + theLimit()
           + u", and holds that many. Remove one of your own boards first."_s;
}

QString leftOutWords(const QStringList &files, const QString &folder)
{
    constexpr qsizetype named = 10;
    const qsizetype count = files.size();
    QString list = files.mid(0, named).join(u", "_s);
    if (count > named)
        list += u" and "_s + QString::number(count - named) + u" more"_s;
    return theLimit() + u", so "_s + QString::number(count) + u" of your board files "_s
           + (count == 1 ? u"was"_s : u"were"_s) + u" left out, the last by file name: "_s + list + u". "_s
           + (count == 1 ? u"It stays"_s : u"They stay"_s) + u" in "_s + QDir::toNativeSeparators(folder) + u'.';
}

} // namespace OrduneKit::NewBoard
