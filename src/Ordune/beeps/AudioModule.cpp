// The reader of recordings, built as a module of its own that the program loads the first time a
// recording is opened: FFmpeg's libraries take longer to load than the whole window takes to open,
// and most sessions never open a recording.
#include "beeps/AudioModule.h"

#include <QtGlobal>

// C linkage only keeps the name plain for the loader, which calls it with this very C++ type.
#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
#endif
extern "C" Q_DECL_EXPORT OrduneKit::Result<OrduneKit::HeardRecording>
ordune_hear_recording(const QString &path, OrduneKit::AudioFile::Seconds longest,
                      const std::function<bool(double)> &progress)
{
    return OrduneKit::AudioFile::hear(path, longest, progress);
}
#ifdef __clang__
#pragma clang diagnostic pop
#endif
