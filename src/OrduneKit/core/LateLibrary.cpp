#include "OrduneKit/core/LateLibrary.h"

#include <QCoreApplication>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace OrduneKit {

QList<QFunctionPointer> programModule(const QString &fileName, const QString &built,
                                      const QList<const char *> &functions, QString &problem)
{
    QStringList paths;
    if (QCoreApplication::instance())
        paths.append(QCoreApplication::applicationDirPath() + u"/../lib/ordune/"_s + fileName);
    paths.append(built);
    for (const QString &path : std::as_const(paths)) {
        if (!QFileInfo::exists(path))
            continue;
        QLibrary library(path);
        QList<QFunctionPointer> found;
        for (const char *name : functions) {
            const QFunctionPointer function = library.resolve(name);
            if (!function)
                break;
            found.append(function);
        }
        if (found.size() == functions.size())
            return found;
        problem = library.errorString();
    }
    return {};
}

} // namespace OrduneKit
