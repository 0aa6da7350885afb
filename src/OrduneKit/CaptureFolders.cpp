#include "OrduneKit/CaptureFolders.h"

#include "OrduneKit/Files.h"

#include <QDate>

using namespace Qt::StringLiterals;

namespace OrduneKit::CaptureFolders {

QString capture(const QString &model)
{
    return Files::appFolder() + u"/capture/"_s + model;
}

QString today()
{
    // QDate's own formatting is locale-free: Gregorian calendar, ASCII digits.
    return QDate::currentDate().toString(u"yyyy-MM-dd");
}

} // namespace OrduneKit::CaptureFolders
