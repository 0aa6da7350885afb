#include "beeps/AudioModule.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QMutex>

using namespace Qt::StringLiterals;
using namespace OrduneKit;

namespace {

using ReadFunction = Result<MonoRecording> (*)(const QString &, qint64, const std::function<bool(double)> &);

// The module beside the installed program (lib/ordune), else the one of this build.
QStringList candidates()
{
    QStringList paths;
    if (QCoreApplication::instance())
        paths.append(QCoreApplication::applicationDirPath() + u"/../lib/ordune/"_s + QStringLiteral(ORDUNE_AUDIO_MODULE_NAME));
    paths.append(QStringLiteral(ORDUNE_AUDIO_MODULE_BUILT));
    return paths;
}

} // namespace

namespace AudioModule {

Result<MonoRecording> read(const QString &path, qint64 maxFrames, const std::function<bool(double)> &progress)
{
    static QMutex loading;
    static ReadFunction function = nullptr;
    static QString problem;
    {
        const QMutexLocker locked(&loading);
        if (!function) {
            for (const QString &candidate : candidates()) {
                if (!QFileInfo::exists(candidate))
                    continue;
                QLibrary module(candidate);
                function = reinterpret_cast<ReadFunction>(module.resolve("ordune_read_recording"));
                if (function)
                    break;
                problem = module.errorString();
            }
        }
    }
    if (!function)
        return fail(u"Ordune's reader of recordings is missing from this installation"_s
                    + (problem.isEmpty() ? QString() : u" ("_s + problem + u')'));
    return function(path, maxFrames, progress);
}

} // namespace AudioModule
