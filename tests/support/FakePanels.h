#pragma once

#include "window/Panels.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Answers the program's panels for the user from queues filled beforehand, and keeps what each
// panel asked. A panel with no answer waiting is cancelled; a question with none is answered No.
class FakePanels : public Panels
{
public:
    enum class Kind { open, save, folder, workFolder, colour, ask, askText };

    struct Asked
    {
        Kind kind;
        QString message;  // the message, title or question
        QString proposed; // the proposed name, the text filled in, the folder an open panel starts in,
                          // or the colour a colour panel starts at
        QString filter;   // the file types offered, or the accept button's text
        QString title;    // a question's title
    };

    // Paths for the file and folder panels, in the order they are asked.
    QList<std::optional<QString>> paths;
    // Colours for the colour panels.
    QList<std::optional<QColor>> colours;
    // Yes (true) or No for the questions.
    QList<bool> answers;
    // Lines for the questions answered in words.
    QList<std::optional<QString>> lines;

    QList<Asked> asked;

    // What the panels of that kind showed, in order.
    QStringList messages(Kind kind) const
    {
        QStringList shown;
        for (const Asked &a : asked) {
            if (a.kind == kind)
                shown.append(a.message);
        }
        return shown;
    }
    qsizetype count(Kind kind) const { return messages(kind).size(); }

    std::optional<QString> openFile(const QString &message, const QString &filter, const QString &folder = {}) override
    {
        return path({Kind::open, message, folder, filter, QString()});
    }
    std::optional<QString> saveFile(const QString &message, const QString &proposedName, const QString &filter) override
    {
        return path({Kind::save, message, proposedName, filter, QString()});
    }
    std::optional<QString> chooseFolder(const QString &message, const QString &button) override
    {
        return path({Kind::folder, message, QString(), button, QString()});
    }
    std::optional<QString> chooseWorkFolder(const QString &title, const QString &button,
                                            const QString &proposedName) override
    {
        return path({Kind::workFolder, title, proposedName, button, QString()});
    }
    std::optional<QColor> chooseColour(const QColor &colour, const QString &title) override
    {
        asked.append({Kind::colour, title, colour.name(QColor::HexRgb).toUpper(), QString(), QString()});
        return colours.isEmpty() ? std::nullopt : colours.takeFirst();
    }
    bool ask(const QString &title, const QString &question) override
    {
        asked.append({Kind::ask, question, QString(), QString(), title});
        return !answers.isEmpty() && answers.takeFirst();
    }
    std::optional<QString> askText(const QString &title, const QString &question, const QString &text) override
    {
        asked.append({Kind::askText, question, text, QString(), title});
        return lines.isEmpty() ? std::nullopt : lines.takeFirst();
    }

private:
    std::optional<QString> path(const Asked &what)
    {
        asked.append(what);
        return paths.isEmpty() ? std::nullopt : paths.takeFirst();
    }
};
