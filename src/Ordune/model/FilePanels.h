#pragma once

#include <QString>

#include <optional>

// The open and save panels the model shows, behind an interface so that the model runs without
// widgets and tests can answer for the user. Each call is modal and returns the chosen path, or
// nothing when the user cancels.
class FilePanels
{
public:
    virtual ~FilePanels() = default;

    // A panel for the work folder: its title, the button's text, the proposed name; folder
    // creation allowed. An existing folder may be chosen: the path is that folder itself.
    virtual std::optional<QString> chooseWorkFolder(const QString &title, const QString &button,
                                                    const QString &proposedName) = 0;
    // An open panel for one photo, limited to JPEG, PNG and HEIC pictures, showing the message.
    virtual std::optional<QString> choosePhoto(const QString &message) = 0;
};
