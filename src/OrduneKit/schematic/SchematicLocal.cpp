#include "OrduneKit/schematic/SchematicLocal.h"

#include "OrduneKit/core/AppFolder.h"
#include "OrduneKit/core/Files.h"
#include "OrduneKit/core/Json.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

using namespace Qt::StringLiterals;

namespace OrduneKit {

namespace SchematicLocal {

Result<File> File::fromJson(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return fail(error.errorString());
    if (!document.isObject())
        return fail(u"expected an object"_s);
    Json::Problem problem;
    File file;
    const QJsonObject o = document.object();
    QJsonValue links;
    if (!Json::present(o, "links"_L1, links, problem))
        return fail(problem.text());
    if (!Json::arrayOf(links, file.links, problem, Schematic::Link::decode))
        return fail(problem.at("links"_L1).text());
    return file;
}

QByteArray File::toJson() const
{
    QJsonArray array;
    for (const Schematic::Link &link : links)
        array.append(link.toJson());
    return QJsonDocument(QJsonObject{{u"links"_s, array}}).toJson(QJsonDocument::Indented);
}

QString url(const QString &board)
{
    return AppFolder::path(AppFolder::Kind::connections, board);
}

QList<Schematic::Link> load(const QString &path)
{
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    Result<File> read = File::fromJson(file.readAll());
    return read ? std::move(read).value().links : QList<Schematic::Link>();
}

Result<QString> save(const QString &board, const QList<Schematic::Link> &links)
{
    const QString path = url(board);
    if (path.isEmpty())
        return fail(u"This board's name cannot name a connections file."_s);

    // A file that is there but does not read as connections holds something the technician may
    // still want; move it out of the way instead of writing over it.
    QString note;
    if (QFileInfo::exists(path)) {
        QFile file(path);
        const bool readable = file.open(QIODevice::ReadOnly) && File::fromJson(file.readAll()).has_value();
        file.close();
        if (!readable) {
            const Result<QString> moved = Files::moveAside(path);
            if (!moved)
                return fail(moved.error());
            note = u"The old connections file would not read, so it was moved aside as "_s
                 + QFileInfo(moved.value()).fileName() + u"."_s;
        }
    }

    const Result<void> written = Files::writeAtomically(path, File{links}.toJson());
    if (!written)
        return fail(written.error());
    return note;
}

} // namespace SchematicLocal

const Schematic &SchematicCache::schematic(const std::optional<SchematicRaw> &raw,
                                           const QList<Schematic::Link> &local)
{
    if (!m_built || m_raw != raw || m_local != local) {
        m_schematic = Schematic(raw, local);
        m_raw = raw;
        m_local = local;
        m_built = true;
    }
    return m_schematic;
}

} // namespace OrduneKit
