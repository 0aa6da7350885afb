#include "window/WorkScreen.h"

#include "model/Appearance.h"
#include "model/Model.h"
#include "hub/ReportsView.h"
#include "hub/StartupView.h"
#include "capture/ShareView.h"
#include "model/CaptureStore.h"
#include "photos/BoardView.h"

using namespace Qt::StringLiterals;

namespace WorkScreen {

bool exists(const QString &id)
{
    return id == u"board"_s || id == u"reports"_s || id == u"startup"_s || id == u"share"_s;
}

QWidget *make(const QString &id, AppModel &model, Appearance &look)
{
    if (id == u"board"_s)
        return new BoardView(model, CaptureStore::shared());
    if (id == u"reports"_s)
        return new ReportsView(model);
    if (id == u"startup"_s)
        return new StartupView(model);
    if (id == u"share"_s)
        return new ShareView(model, look);
    return nullptr;
}

} // namespace WorkScreen
