#pragma once

#include "look/Card.h"

#include <QString>

#include <optional>

class AppModel;
class Panels;

// The Settings screen's "For Makers" card: the makers' technical reference ("MAKERS.md" of the
// library), shown folded under a disclosure and saved as a plain-text copy on request. The screen
// shows it only when the release switch says so. Main thread only.
class MakersCard : public Card
{
    Q_OBJECT

public:
    // The copy's save panel comes from `panels`, which must outlive the card.
    MakersCard(AppModel &model, Panels &panels, QWidget *parent = nullptr);

    // Asks where to save a copy of the text; cancelling writes and says nothing.
    void save(const QString &text);
    // Writes the copy as UTF-8 in one atomic replace; the notice says "Saved." or why it was not.
    void saveCopy(const QString &path, const QString &text);

private:
    void refresh();

    AppModel &m_model;
    Panels &m_panels;
    QWidget *m_body = nullptr;
    bool m_open = false;
};
