#pragma once

#include <QString>
#include <QStringList>

class AppModel;
class Appearance;
class Panels;
class QWidget;

// The screen router of the main window: builds the screen of one tab by its screen id (compared
// exactly). Each screen is built in its initial state from the shared model (and, where it needs
// them, the settings holder and the window's panels).
namespace WorkScreen {

// The ids of the screens it builds, in the order of its table (OrduneStyle::screenIDs(), which the
// window's test holds it to).
QStringList ids();

// The screen for the id, or null for an id that names no screen.
QWidget *make(const QString &id, AppModel &model, Appearance &look, Panels &panels);

} // namespace WorkScreen
