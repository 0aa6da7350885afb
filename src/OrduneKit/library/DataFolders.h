#pragma once

#include <QStringList>

// Where the program looks for its board library ("Data"): the library itself, its pictures, the
// kinds-of-work catalogue and the makers' reference all come from the same folders, in this order.
namespace OrduneKit::DataFolders {

// The standard candidates in search order: "Data" in the installed resource folder
// (<program folder>/../share/ordune, when it exists), "Data" under the current directory, then the
// source tree's "Data" this build was made from, so that a program run from anywhere in the build
// tree finds its library. A candidate counts only when it holds "TESTS.md".
QStringList standard();

// The two named candidates of standard(), without the source tree's "Data".
QStringList named();
// The source tree's "Data" this build was made from: the last of standard().
QString sourceTree();

} // namespace OrduneKit::DataFolders
