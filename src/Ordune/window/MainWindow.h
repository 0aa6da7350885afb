#pragma once

#include <QColor>
#include <QMargins>
#include <QPalette>

#include "model/Model.h"
#include "window/WindowPanels.h"

#include <QMainWindow>

class Appearance;
class MainView;
class QAction;
class QMessageBox;

// A window of Ordune, its content (MainView) at least 1180 by 640: the Save command (Ctrl+S), New
// Window (further windows of the same model and settings, each with its own close guard), the
// alert that shows the model's notice, the window's tint from the settings record, and the guard
// that asks "Save this work?" before the window closes (by its close button, Close or Quit) while
// the work is at risk; a window asked to close while a work folder is written asks nothing of the
// work being written, and closes once the writes are done and the work is safe. Asked to close while
// its Share screen saves a share, the window asks whether to stop the save: it then closes once the
// save has stopped, or stays open while the save goes on.
// The window hands its panels to every screen it shows and asks through them for its own commands.
// Its size, place and column widths are kept in the user's settings when it closes and come back
// with it.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // Names the program and its maker for the system, so that the window's settings file lands in
    // the program's own folder. Called once, before the window is made.
    static void nameApplication();

    // The least size of the window's content: `wanted` (1180 × 640 points, wider where the screens'
    // titles need it), but never more than fits the
    // screen's area for windows (the screen less its panels) once the window's own bars and frame
    // (`chrome`) are taken off. The window's first size fits there too, frame and all.
    static QSize leastSize(const QSize &available, const QSize &chrome, const QSize &wanted = QSize(1180, 640));

    // The accent as the window's highlight, which also draws the keyboard focus ring: darkened on
    // a light palette, lightened on a dark one, until it stands at least 3 : 1 against every surface
    // of the palette (window, base, button, alternate base).
    static QColor focusSafe(const QColor &accent, const QPalette &palette);
    // The contrast ratio of two colours by their relative luminance, 1 to 21.
    static double contrast(const QColor &a, const QColor &b);

    MainWindow(AppModel &model, Appearance &look, QWidget *parent = nullptr);
    // The window asking through `panels` (a test's) in place of the desktop's own.
    MainWindow(AppModel &model, Appearance &look, Panels &panels, QWidget *parent = nullptr);
    ~MainWindow() override;

    MainView *view() const { return m_view; }
    QAction *saveAction() const { return m_save; }
    // The alert titled "Ordune" while it shows the model's notice; null otherwise.
    QMessageBox *alert() const { return m_alert; }

    // Opens a further window on the same model and settings; it is deleted when it closes.
    MainWindow *newWindow();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The window asking through `panels`, or through the desktop's own where there are none.
    MainWindow(AppModel &model, Appearance &look, Panels *panels, QWidget *parent);

    // The margins of the frame the desktop put round the window; none before it is framed.
    QMargins frameMargins() const;
    void fitLeastSize();
    // Fits the least size, then the window with its frame, to the screen's area for windows.
    void fitOnScreen();
    void fitSoon();
    bool mayClose();
    // Asks whether to stop the share being saved, if any, and stops it: false when the user keeps
    // it going.
    bool mayStopShare();
    // True while this window's Share screen saves a share.
    bool sharing() const;
    // Quit: closes every window, each through its own guard.
    static void quitAll();
    void closeWhenWritten();
    void showNotice();
    void refreshTint();
    void restoreShape();
    void keepShape() const;

    AppModel &m_model;
    Appearance &m_look;
    WindowPanels m_desktopPanels{this};
    Panels &m_panels; // the desktop's, or the ones the window was given
    MainView *m_view;
    QAction *m_save;
    QMessageBox *m_alert = nullptr;
    QMargins m_fittedFrame; // the frame the window was last fitted with
    bool m_fitting = false;
    // What the window does once the work folder under way is written and the share being saved has
    // stopped: it was asked to close, or to quit.
    enum class AfterWrite { none, close, quit };
    AfterWrite m_closeAfterWrite = AfterWrite::none;
    // The share asked to stop had been saved before it could stop: the window stays open, its notice
    // saying where.
    bool m_shareKept = false;
    static inline bool s_quitting = false;
};
