#include "window/WorkScreen.h"

#include "model/Appearance.h"
#include "model/Model.h"
#include "hub/ReportsView.h"
#include "hub/StartupView.h"
#include "walk/DiodeView.h"
#include "walk/RepairView.h"

using namespace Qt::StringLiterals;

namespace WorkScreen {

bool exists(const QString &id)
{
    return id == u"repair"_s || id == u"reports"_s || id == u"startup"_s || id == u"diode"_s;
}

QWidget *make(const QString &id, AppModel &model, Appearance &look)
{
    Q_UNUSED(look);
    if (id == u"repair"_s)
        return new RepairView(model);
    if (id == u"reports"_s)
        return new ReportsView(model);
    if (id == u"startup"_s)
        return new StartupView(model);
    if (id == u"diode"_s)
        return new DiodeView(model);
    return nullptr;
}

} // namespace WorkScreen
