#include "OrduneKit/beeps/Lights.h"

#include "OrduneKit/core/Json.h"
#include "OrduneKit/core/Text.h"
#include "OrduneKit/library/WorkKinds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>

#include <limits>

using namespace Qt::StringLiterals;

namespace OrduneKit {

QDebug operator<<(QDebug debug, const PostMatch &m)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "PostMatch(" << m.family << ", " << m.title << ", " << m.means << ", " << m.stage << ", "
                    << m.kind << ", " << m.beeps << ", ";
    if (m.trust)
        debug << *m.trust;
    else
        debug << "no trust";
    debug << ", " << m.sources << ')';
    return debug;
}

namespace Lights {

namespace {

using Json::Problem;

bool decodeCode(const QJsonValue &value, PostFamily::Code &out, Problem &p)
{
    if (!value.isObject())
        return p.expected("an object"_L1);
    const QJsonObject o = value.toObject();
    return Json::required(o, "code"_L1, out.code, p) && Json::optional(o, "to"_L1, out.to, p)
        && Json::optional(o, "stage"_L1, out.stage, p) && Json::optional(o, "kind"_L1, out.kind, p)
        && Json::optional(o, "beeps"_L1, out.beeps, p) && Json::required(o, "means"_L1, out.means, p)
        && Json::optional(o, "sources"_L1, out.sources, p) && Json::optional(o, "trust"_L1, out.trust, p);
}

bool decodeFamily(const QJsonValue &value, PostFamily &out, Problem &p)
{
    if (!value.isObject())
        return p.expected("an object"_L1);
    const QJsonObject o = value.toObject();
    if (!Json::required(o, "id"_L1, out.id, p) || !Json::required(o, "title"_L1, out.title, p))
        return false;
    QJsonValue codes;
    if (!Json::present(o, "codes"_L1, codes, p))
        return false;
    if (!Json::arrayOf(codes, out.codes, p, decodeCode)) {
        p.at("codes"_L1);
        return false;
    }
    return true;
}

// The value of a digit 0-9, a-f or A-F; -1 for any other character.
int hexValue(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

} // namespace

Result<File> decode(const QByteArray &bytes, const QString &fileName)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return fail(fileName + u": not JSON: "_s + error.errorString());
    Problem p;
    if (!doc.isObject()) {
        p.expected("an object"_L1);
        return fail(p.text(fileName));
    }
    File file;
    QJsonValue families;
    if (!Json::present(doc.object(), "families"_L1, families, p))
        return fail(p.text(fileName));
    if (!Json::arrayOf(families, file.families, p, decodeFamily)) {
        p.at("families"_L1);
        return fail(p.text(fileName));
    }
    return file;
}

QList<PostFamily> load(const QString &path)
{
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        return {};
    Result<File> decoded = decode(file.readAll(), QFileInfo(path).fileName());
    return decoded ? std::move(decoded.value().families) : QList<PostFamily>();
}

QList<PostFamily> families(const QStringList &dataFolders)
{
    for (const QString &folder : dataFolders) {
        QList<PostFamily> found = load(QDir(folder).filePath(u"postcodes.json"_s));
        if (!found.isEmpty())
            return found;
    }
    return {};
}

QList<PostFamily> families() { return families(WorkKinds::dataFolders()); }

std::optional<QString> cleanCode(const QString &code)
{
    QString text = Text::trimHorizontalSpace(code).toUpper();
    if (text.startsWith(u"0X"_s))
        text.remove(0, 2);
    if (text.endsWith(u'H'))
        text.chop(1);
    // Any character other than the sixteen digits fails below, so counting UTF-16 units here
    // gives the same answer as counting characters.
    if (text.size() == 1)
        text.prepend(u'0');
    if (text.size() != 2)
        return std::nullopt;
    for (const QChar c : std::as_const(text)) {
        if (hexValue(c) < 0 || c.isLower())
            return std::nullopt;
    }
    return text;
}

qint64 bound(const QString &text)
{
    qsizetype i = 0;
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        i = 1;
    }
    if (i == text.size())
        return -1;
    // Accumulated as a negative number so that the most negative 64-bit value still fits.
    qint64 value = 0;
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    for (; i < text.size(); ++i) {
        const qint64 digit = hexValue(text.at(i));
        if (digit < 0)
            return -1;
        if (value < (lowest + digit) / 16)
            return -1;
        value = value * 16 - digit;
    }
    if (negative)
        return value;
    return value == lowest ? -1 : -value;
}

QList<PostMatch> lookup(const QString &code, const QList<PostFamily> &families, const std::optional<QString> &only)
{
    const std::optional<QString> clean = cleanCode(code);
    if (!clean)
        return {};
    const qint64 v = clean->toInt(nullptr, 16);
    QList<PostMatch> matches;
    for (const PostFamily &family : families) {
        if (only && family.id != *only)
            continue;
        for (const PostFamily::Code &entry : family.codes) {
            const qint64 low = bound(entry.code);
            const qint64 high = bound(entry.to.value_or(entry.code));
            if (low <= v && v <= high)
                matches.append(PostMatch{family.id, family.title, entry.means, entry.stage.value_or(QString()),
                                         entry.kind.value_or(QString()), entry.beeps.value_or(QString()),
                                         entry.trust, entry.sources.value_or(QStringList())});
        }
    }
    return matches;
}

} // namespace Lights

} // namespace OrduneKit
