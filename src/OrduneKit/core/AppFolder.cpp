#include "OrduneKit/core/AppFolder.h"

#include "OrduneKit/core/Files.h"

using namespace Qt::StringLiterals;

namespace OrduneKit::AppFolder {

bool perBoard(Kind kind)
{
    switch (kind) {
    case Kind::layout:
    case Kind::readings:
    case Kind::diodeSets:
    case Kind::connections:
    case Kind::areasBackup:
    case Kind::capture:
        return true;
    case Kind::settings:
    case Kind::workPointer:
    case Kind::photos:
    case Kind::logs:
    case Kind::userBoards:
        return false;
    }
    return false;
}

QString path(Kind kind, const QString &boardID)
{
    if (perBoard(kind) && !Files::isPlainFileName(boardID))
        return {};
    const QString folder = Files::appFolder() + u'/';
    switch (kind) {
    case Kind::layout:
        return folder + u"layout-"_s + boardID + u".json"_s;
    case Kind::readings:
        return folder + u"readings-"_s + boardID + u".json"_s;
    case Kind::diodeSets:
        return folder + u"diode-"_s + boardID + u".json"_s;
    case Kind::connections:
        return folder + u"schematic-"_s + boardID + u".json"_s;
    case Kind::areasBackup:
        return folder + u"areas-"_s + boardID + u".json"_s;
    case Kind::capture:
        return folder + u"capture/"_s + boardID;
    case Kind::settings:
        return folder + u"ui.json"_s;
    case Kind::workPointer:
        return folder + u"work-file.json"_s;
    case Kind::photos:
        return folder + u"photos"_s;
    case Kind::logs:
        return folder + u"logs"_s;
    case Kind::userBoards:
        return folder + u"boards"_s;
    }
    return {};
}

} // namespace OrduneKit::AppFolder
