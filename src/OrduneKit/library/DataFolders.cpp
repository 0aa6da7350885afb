#include "OrduneKit/library/DataFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace OrduneKit::DataFolders {

QStringList named()
{
    QStringList folders;
    if (QCoreApplication::instance()) {
        const QString resources = QCoreApplication::applicationDirPath() + u"/../share/ordune"_s;
        if (QFileInfo(resources).isDir())
            folders.append(QDir::cleanPath(resources + u"/Data"_s));
    }
    folders.append(QDir::current().absoluteFilePath(u"Data"_s));
    return folders;
}

QString sourceTree()
{
    return QStringLiteral(ORDUNE_BUILD_DATA);
}

QStringList standard()
{
    return named() << sourceTree();
}

} // namespace OrduneKit::DataFolders
