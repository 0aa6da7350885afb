#pragma once

#include <QString>

class AppModel;
class Appearance;
class QWidget;

// The screen router of the main window: builds the screen of one tab by its screen id (compared
// exactly). Each screen is built in its initial state from the shared model (and, where it needs
// it, the settings holder).
namespace WorkScreen {

// Whether this build has a screen for the id; a screen it does not have yet gets no tab.
bool exists(const QString &id);

// The screen for the id, or null when this build has no such screen yet.
QWidget *make(const QString &id, AppModel &model, Appearance &look);

} // namespace WorkScreen
