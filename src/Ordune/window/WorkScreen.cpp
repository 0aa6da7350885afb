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
#include "photos/BoardView.h"
#include "schematic/SchematicView.h"
#include "walk/DiodeView.h"
#include "walk/RepairView.h"

using namespace Qt::StringLiterals;

namespace WorkScreen {

namespace {

using Make = QWidget *(*)(AppModel &model, Appearance &look);

// Screen id to screen, in the order of the screens' table.
const QList<std::pair<QString, Make>> &table()
{
    static const QList<std::pair<QString, Make>> screens = {
        {u"repair"_s, [](AppModel &model, Appearance &) -> QWidget * { return new RepairView(model); }},
        {u"board"_s, [](AppModel &model, Appearance &) -> QWidget * { return new BoardView(model, model.captures()); }},
        {u"reports"_s, [](AppModel &model, Appearance &) -> QWidget * { return new ReportsView(model); }},
        {u"startup"_s, [](AppModel &model, Appearance &) -> QWidget * { return new StartupView(model); }},
        {u"capture"_s,
         [](AppModel &model, Appearance &look) -> QWidget * { return new CaptureView(model, look, model.captures()); }},
        {u"log"_s, [](AppModel &model, Appearance &) -> QWidget * { return new BoardLogView(model, model.captures()); }},
        {u"schematic"_s, [](AppModel &model, Appearance &) -> QWidget * { return new SchematicView(model); }},
        {u"share"_s, [](AppModel &model, Appearance &look) -> QWidget * { return new ShareView(model, look); }},
        {u"listen"_s, [](AppModel &model, Appearance &) -> QWidget * { return new ListenView(model); }},
        {u"diode"_s, [](AppModel &model, Appearance &) -> QWidget * { return new DiodeView(model); }},
        {u"lights"_s, [](AppModel &model, Appearance &) -> QWidget * { return new LightsView(model); }},
    };
    return screens;
}

} // namespace

QStringList ids()
{
    QStringList list;
    for (const auto &[id, make] : table())
        list.append(id);
    return list;
}

QWidget *make(const QString &id, AppModel &model, Appearance &look)
{
    for (const auto &[screenID, build] : table()) {
        if (screenID == id)
            return build(model, look);
    }
    return nullptr;
}

} // namespace WorkScreen
