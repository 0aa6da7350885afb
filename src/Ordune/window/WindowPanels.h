#pragma once

#include "window/Panels.h"

class QWidget;

// The desktop's file and colour dialogs and message boxes, each modal over the window that owns these panels.
// Main thread only.
class WindowPanels : public Panels
{
public:
    explicit WindowPanels(QWidget *window)
        : m_window(window)
    {
    }

    std::optional<QString> openFile(const QString &message, const QString &filter, const QString &folder = {}) override;
    std::optional<QString> saveFile(const QString &message, const QString &proposedName,
                                    const QString &filter) override;
    std::optional<QString> chooseFolder(const QString &message, const QString &button) override;
    std::optional<QString> chooseWorkFolder(const QString &title, const QString &button,
                                            const QString &proposedName) override;
    std::optional<QColor> chooseColour(const QColor &colour, const QString &title) override;
    bool ask(const QString &title, const QString &question) override;
    std::optional<QString> askText(const QString &title, const QString &question, const QString &text) override;

private:
    QWidget *m_window;
};
