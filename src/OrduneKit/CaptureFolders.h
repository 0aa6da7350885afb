#pragma once

#include <QString>

// The per-user folders of captures, and the system's date stamp.
namespace OrduneKit::CaptureFolders {

// The capture folder of one board model: "capture/" plus the board id in the application folder.
// The board id must be one plain file-name component (the library admits no other). Not created here.
QString capture(const QString &model);

// Today's local date as "yyyy-MM-dd", with Western digits whatever the user's region.
QString today();

} // namespace OrduneKit::CaptureFolders
