#include "OrduneKit/hub/TcpModule.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

using namespace Qt::StringLiterals;

namespace OrduneKit::TcpModule {

const Calls *calls(QString *problem)
{
    struct Loaded
    {
        const Calls *calls = nullptr;
        QString problem;
    };
    // The module beside the installed program (lib/ordune), else the one of this build.
    static const Loaded loaded = [] {
        Loaded result;
        QStringList paths;
        if (QCoreApplication::instance())
            paths.append(QCoreApplication::applicationDirPath() + u"/../lib/ordune/"_s
                         + QStringLiteral(ORDUNE_NETWORK_MODULE_NAME));
        paths.append(QStringLiteral(ORDUNE_NETWORK_MODULE_BUILT));
        result.problem = u"The network module is not installed"_s;
        for (const QString &path : paths) {
            if (!QFileInfo::exists(path))
                continue;
            QLibrary library(path);
            using Entry = const Calls *(*)();
            if (const auto entry = reinterpret_cast<Entry>(library.resolve("ordune_tcp_calls"))) {
                result.calls = entry();
                return result;
            }
            result.problem = library.errorString();
        }
        return result;
    }();
    if (!loaded.calls && problem)
        *problem = loaded.problem;
    return loaded.calls;
}

} // namespace OrduneKit::TcpModule
