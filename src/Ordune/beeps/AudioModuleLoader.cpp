#include "beeps/AudioModule.h"

#include "OrduneKit/core/LateLibrary.h"

#include <QMutex>

using namespace Qt::StringLiterals;
using namespace OrduneKit;

namespace {

using ReadFunction = Result<MonoRecording> (*)(const QString &, qint64, const std::function<bool(double)> &);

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
            const QList<QFunctionPointer> functions =
                programModule(QStringLiteral(ORDUNE_AUDIO_MODULE_NAME), QStringLiteral(ORDUNE_AUDIO_MODULE_BUILT),
                              {"ordune_read_recording"}, problem);
            if (!functions.isEmpty())
                function = reinterpret_cast<ReadFunction>(functions.first());
        }
    }
    if (!function)
        return fail(u"Ordune's reader of recordings is missing from this installation"_s
                    + (problem.isEmpty() ? QString() : u" ("_s + problem + u')'));
    return function(path, maxFrames, progress);
}

} // namespace AudioModule
