#include "OrduneKit/shell/CaptureFolders.h"

#include "OrduneKit/core/AppFolder.h"
#include "OrduneKit/core/Text.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace OrduneKit::CaptureFolders {

QString logs()
{
    return AppFolder::path(AppFolder::Kind::logs);
}

QString capture(const QString &model)
{
    return AppFolder::path(AppFolder::Kind::capture, model);
}

QList<std::pair<QString, BoardLog>> listLogs()
{
    const QDir folder(logs());
    QStringList names;
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (QFileInfo(name).suffix() == u"json")
            names.append(name);
    }
    std::stable_sort(names.begin(), names.end(), Text::codePointLess);

    QList<std::pair<QString, BoardLog>> found;
    for (const QString &name : names) {
        const QString path = folder.filePath(name);
        if (Result<BoardLog> log = BoardLog::load(path))
            found.append({path, std::move(log).value()});
    }
    return found;
}

} // namespace OrduneKit::CaptureFolders
