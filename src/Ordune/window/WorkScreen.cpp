#include "window/WorkScreen.h"

#include "boardlog/BoardLogView.h"
#include "model/Appearance.h"
#include "model/CaptureStore.h"
#include "model/Model.h"
#include "hub/ReportsView.h"
#include "hub/StartupView.h"

using namespace Qt::StringLiterals;

namespace WorkScreen {

bool exists(const QString &id)
{
    return id == u"reports"_s || id == u"startup"_s || id == u"log"_s;
}

QWidget *make(const QString &id, AppModel &model, Appearance &look)
{
    Q_UNUSED(look);
    if (id == u"reports"_s)
        return new ReportsView(model);
    if (id == u"startup"_s)
        return new StartupView(model);
    if (id == u"log"_s)
        return new BoardLogView(model, CaptureStore::shared());
    return nullptr;
}

} // namespace WorkScreen
