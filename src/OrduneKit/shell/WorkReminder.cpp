#include "OrduneKit/shell/WorkReminder.h"

namespace OrduneKit {

std::optional<QString> WorkReminder::text() const
{
    if (!hasWork)
        return std::nullopt;
    if (writing)
        return saving;
    if (!hasFile)
        return backupOK ? needFile : urgent;
    if (!dirty)
        return std::nullopt;
    if (!backupOK)
        return urgent;
    return autosave ? fileFailed : autosaveOff;
}

} // namespace OrduneKit
