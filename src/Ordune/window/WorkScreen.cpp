#include "window/WorkScreen.h"

#include "model/Appearance.h"
#include "model/Model.h"
#include "hub/ReportsView.h"
#include "hub/StartupView.h"
#include "schematic/SchematicView.h"

using namespace Qt::StringLiterals;

namespace WorkScreen {

bool exists(const QString &id)
{
    return id == u"reports"_s || id == u"startup"_s || id == u"schematic"_s;
}

QWidget *make(const QString &id, AppModel &model, Appearance &look)
{
    Q_UNUSED(look);
    if (id == u"reports"_s)
        return new ReportsView(model);
    if (id == u"startup"_s)
        return new StartupView(model);
    if (id == u"schematic"_s)
        return new SchematicView(model);
    return nullptr;
}

} // namespace WorkScreen
