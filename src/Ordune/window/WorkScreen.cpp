#include "window/WorkScreen.h"

#include "model/Appearance.h"
#include "model/CaptureStore.h"
#include "model/Model.h"
#include "beeps/LightsView.h"
#include "beeps/ListenView.h"
#include "boardlog/BoardLogView.h"
#include "capture/CaptureView.h"
#include "capture/ShareView.h"
#include "hub/ReportsView.h"
#include "hub/StartupView.h"
#include "schematic/SchematicView.h"

using namespace Qt::StringLiterals;

namespace WorkScreen {

bool exists(const QString &id)
{
    static const QStringList built = {
        u"reports"_s,
        u"startup"_s,
        u"capture"_s,
        u"log"_s,
        u"schematic"_s,
        u"share"_s,
        u"listen"_s,
        u"lights"_s,
    };
    return built.contains(id);
}

QWidget *make(const QString &id, AppModel &model, Appearance &look)
{
    if (id == u"reports"_s)
        return new ReportsView(model);
    if (id == u"startup"_s)
        return new StartupView(model);
    if (id == u"capture"_s)
        return new CaptureView(model, look, CaptureStore::shared());
    if (id == u"log"_s)
        return new BoardLogView(model, CaptureStore::shared());
    if (id == u"schematic"_s)
        return new SchematicView(model);
    if (id == u"share"_s)
        return new ShareView(model, look);
    if (id == u"lights"_s)
        return new LightsView(model);
    if (id == u"listen"_s)
        return new ListenView(model);
    return nullptr;
}

} // namespace WorkScreen
