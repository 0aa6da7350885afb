#pragma once

#include "model/Model.h"

#include <QMainWindow>

class Appearance;
class MainView;
class QAction;
class QMessageBox;

// The one window, "Ordune", at least 1180 by 640: the content (MainView), the Save command
// (Ctrl+S), the one alert that shows the model's notice, the window's tint from the settings record,
// and the guard that asks "Save this work?" before the window closes (by its close button, Close or
// Quit) while the work is at risk. It also shows the model's open and save panels.
class MainWindow : public QMainWindow, public FilePanels
{
    Q_OBJECT

public:
    MainWindow(AppModel &model, Appearance &look, QWidget *parent = nullptr);
    ~MainWindow() override;

    MainView *view() const { return m_view; }
    QAction *saveAction() const { return m_save; }
    // The alert titled "Ordune" while it shows the model's notice; null otherwise.
    QMessageBox *alert() const { return m_alert; }

    std::optional<QString> chooseWorkFolder(const QString &title, const QString &button,
                                            const QString &proposedName) override;
    std::optional<QString> choosePhoto(const QString &message) override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool mayClose();
    void showNotice();
    void refreshTint();

    AppModel &m_model;
    Appearance &m_look;
    MainView *m_view;
    QAction *m_save;
    QMessageBox *m_alert = nullptr;
};
