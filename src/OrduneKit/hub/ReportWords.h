#pragma once

#include "OrduneKit/hub/Frames.h"

#include <QString>

#include <optional>

// The test ROM's detail bytes in plain English for the bench technician; the one place that knows
// what each test's detail bytes mean. Pure functions; usable from any thread.
namespace OrduneKit::ReportWords {

// One sentence for the report, or none when there is nothing to say (always none without detail
// bytes). Test ids are compared as whole texts: "A10" is not "A1".
std::optional<QString> detail(const RomReport &report);

// The distance 2^k bytes for address line k: "4 bytes", "4 KB", "64 MB". From k = 63 on, where the
// count no longer fits, it reads "2^k bytes".
QString offset(quint8 k);

} // namespace OrduneKit::ReportWords
