#pragma once

#include <QColor>
#include <QString>

#include <optional>

// The modal panels through which the program asks the user something: files to open and save,
// folders, colours and questions. The window hands its own (the desktop's dialogs over that window)
// to every screen that asks; the screen then gives the model the answer, so the model never asks,
// and tests answer for the user. Each call waits for the answer: the chosen path, or nothing when
// the user cancels.
class Panels
{
public:
    virtual ~Panels() = default;

    // An open panel for one existing file, showing the message, offering the file types of the
    // filter (such as "Board logs (*.json)", several separated by ";;"), and starting in `folder`
    // (empty: where the desktop's panel starts by itself).
    virtual std::optional<QString> openFile(const QString &message, const QString &filter,
                                            const QString &folder = {}) = 0;
    // A save panel in the user's documents folder, showing the message, with the proposed name in
    // its name field and the file types of the filter; a name typed without a suffix gets the
    // filter's first one.
    virtual std::optional<QString> saveFile(const QString &message, const QString &proposedName,
                                            const QString &filter) = 0;
    // A panel for an existing folder, showing the message, its accept button named `button`.
    virtual std::optional<QString> chooseFolder(const QString &message, const QString &button) = 0;
    // A panel for the work folder: its title, the button's text, the proposed name; folder
    // creation allowed. An existing folder may be chosen: the path is that folder itself.
    virtual std::optional<QString> chooseWorkFolder(const QString &title, const QString &button,
                                                    const QString &proposedName) = 0;
    // A colour panel titled `title`, starting at `colour`.
    virtual std::optional<QColor> chooseColour(const QColor &colour, const QString &title) = 0;
    // A question answered Yes (true) or No, titled by what it asks.
    virtual bool ask(const QString &title, const QString &question) = 0;
    // A question answered with one line of text, `text` filled in to start with, titled by what it asks.
    virtual std::optional<QString> askText(const QString &title, const QString &question, const QString &text) = 0;
};
