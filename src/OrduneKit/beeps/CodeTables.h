#pragma once

#include "OrduneKit/core/Json.h"
#include "OrduneKit/core/Result.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QList>
#include <QString>
#include <QStringList>

// What the beep-code and POST-code tables share: a library file {"families": [...]} of families
// decoded one by one, read from the first data folder that holds one.
namespace OrduneKit::CodeTables {

// The families of a table file's bytes, or the file's name, the key path and what was wrong there.
template<typename Family, typename Decode>
Result<QList<Family>> decode(const QByteArray &bytes, const QString &fileName, Decode decodeFamily)
{
    using namespace Qt::StringLiterals;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return fail(fileName + u": not JSON: "_s + error.errorString());
    Json::Problem p;
    if (!doc.isObject()) {
        p.expected("an object"_L1);
        return fail(p.text(fileName));
    }
    QList<Family> families;
    QJsonValue value;
    if (!Json::present(doc.object(), "families"_L1, value, p))
        return fail(p.text(fileName));
    if (!Json::arrayOf(value, families, p, decodeFamily)) {
        p.at("families"_L1);
        return fail(p.text(fileName));
    }
    return families;
}

// The families of the table file at `path`; none when it is missing, a folder, unreadable or
// does not decode.
template<typename Family, typename Decode>
QList<Family> load(const QString &path, Decode decodeFamily)
{
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        return {};
    Result<QList<Family>> decoded = decode<Family>(file.readAll(), QFileInfo(path).fileName(), decodeFamily);
    return decoded ? std::move(decoded).value() : QList<Family>();
}

// The families of the table file `name` in the first data folder that holds such a file, in
// folder order. That file is the only one read: when it holds no families, or cannot be read or
// decoded, the answer is none, and a table further down the list never stands in for it. A folder
// in the file's place is no file.
template<typename Family, typename Decode>
QList<Family> firstFound(const QStringList &dataFolders, const QString &name, Decode decodeFamily)
{
    for (const QString &folder : dataFolders) {
        const QString path = QDir(folder).filePath(name);
        if (QFileInfo(path).isFile())
            return load<Family>(path, decodeFamily);
    }
    return {};
}

} // namespace OrduneKit::CodeTables
