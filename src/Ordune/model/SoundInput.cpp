#include "model/SoundInput.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

using namespace Qt::StringLiterals;

namespace SoundInput {

namespace {

using OpenFunction = void (*)(QObject *, int, const std::function<void()> &, Opened &);
using CloseFunction = void (*)(QObject *, QObject *);

struct Module
{
    OpenFunction open = nullptr;
    CloseFunction close = nullptr;
    QString problem;
};

// The module beside the installed program (lib/ordune), else the one of this build.
const Module &module()
{
    static const Module loaded = [] {
        Module m;
        QStringList paths;
        if (QCoreApplication::instance())
            paths.append(QCoreApplication::applicationDirPath() + u"/../lib/ordune/"_s
                         + QStringLiteral(ORDUNE_SOUND_MODULE_NAME));
        paths.append(QStringLiteral(ORDUNE_SOUND_MODULE_BUILT));
        for (const QString &path : paths) {
            if (!QFileInfo::exists(path))
                continue;
            QLibrary library(path);
            m.open = reinterpret_cast<OpenFunction>(library.resolve("ordune_open_sound_input"));
            m.close = reinterpret_cast<CloseFunction>(library.resolve("ordune_close_sound_input"));
            if (m.open && m.close)
                return m;
            m.problem = library.errorString();
        }
        m.open = nullptr;
        m.close = nullptr;
        return m;
    }();
    return loaded;
}

} // namespace

Opened open(QObject *owner, int framesPerBuffer, std::function<void()> stopped)
{
    Opened opened;
    const Module &sound = module();
    if (!sound.open) {
        opened.problem = sound.problem;
        return opened;
    }
    sound.open(owner, framesPerBuffer, stopped, opened);
    return opened;
}

void close(QObject *owner, QObject *source)
{
    if (source && module().close)
        module().close(owner, source);
}

} // namespace SoundInput
