#include "model/SoundInput.h"

#include "OrduneKit/core/LateLibrary.h"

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

const Module &module()
{
    static const Module loaded = [] {
        Module m;
        if (const auto functions = OrduneKit::programFunctions<OpenFunction, CloseFunction>(
                QStringLiteral(ORDUNE_SOUND_MODULE_NAME), QStringLiteral(ORDUNE_SOUND_MODULE_BUILT),
                {"ordune_open_sound_input", "ordune_close_sound_input"}, m.problem))
            std::tie(m.open, m.close) = *functions;
        return m;
    }();
    return loaded;
}

class ComputerInput : public Microphone
{
public:
    Opened open(QObject *owner, int framesPerBuffer, std::function<void()> stopped) override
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

    void close(QObject *owner, QObject *source) override
    {
        if (source && module().close)
            module().close(owner, source);
    }
};

} // namespace

Microphone &computer()
{
    static ComputerInput input;
    return input;
}

} // namespace SoundInput
