#include "window/MainWindow.h"

#include "capture/ShareView.h"
#include "model/Appearance.h"
#include "model/CaptureStore.h"
#include "window/MainView.h"
#include "window/WorkQuestions.h"
#include "model/Model.h"
#include "look/AppStyle.h"
#include "look/Theme.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QLayout>
#include <QMenuBar>
#include <QMessageBox>
#include <QMoveEvent>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <QSettings>
#include <QSplitter>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

MainWindow::MainWindow(AppModel &model, Appearance &look, QWidget *parent)
    : MainWindow(model, look, nullptr, parent)
{
}

MainWindow::MainWindow(AppModel &model, Appearance &look, Panels &panels, QWidget *parent)
    : MainWindow(model, look, &panels, parent)
{
}

// The desktop's panels are a member: they are named only here, once the window's members before
// them are made, never by a constructor that hands on to this one.
MainWindow::MainWindow(AppModel &model, Appearance &look, Panels *panels, QWidget *parent)
    : QMainWindow(parent),
      m_model(model),
      m_look(look),
      m_panels(panels ? *panels : m_desktopPanels),
      m_view(new MainView(model, look, m_panels, this))
{
    setWindowTitle(u"Ordune"_s);
    fitLeastSize();
    setCentralWidget(m_view);

    QMenu *file = menuBar()->addMenu(u"&File"_s);
    QAction *another = file->addAction(u"New Window"_s);
    another->setShortcut(QKeySequence::New);
    connect(another, &QAction::triggered, this, &MainWindow::newWindow);
    m_save = file->addAction(u"Save…"_s);
    m_save->setShortcut(QKeySequence::Save);
    connect(m_save, &QAction::triggered, this, [this] { WorkQuestions::save(m_model, m_panels); });
    file->addSeparator();
    QAction *quit = file->addAction(u"Quit"_s);
    // The desktop's own key for Quit, and Ctrl+Q wherever the desktop names none or another.
    QList<QKeySequence> quitKeys = QKeySequence::keyBindings(QKeySequence::Quit);
    if (!quitKeys.contains(QKeySequence(Qt::CTRL | Qt::Key_Q)))
        quitKeys.append(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setShortcuts(quitKeys);
    quit->setMenuRole(QAction::QuitRole);
    // Quitting closes every window, each through its own guard, and stops at the first that stays
    // open; the application ends with its last window.
    connect(quit, &QAction::triggered, this, &MainWindow::quitAll);

    const auto refreshSave = [this] { m_save->setEnabled(m_model.hasWork()); };
    connect(&m_model, &AppModel::localAreasChanged, this, refreshSave);
    connect(&m_model, &AppModel::boardIDChanged, this, refreshSave);
    connect(&m_model, &AppModel::noticeChanged, this, &MainWindow::showNotice);
    connect(&m_model, &AppModel::workStateChanged, this, &MainWindow::closeWhenWritten);
    connect(&m_look, &Appearance::styleChanged, this, &MainWindow::refreshTint);
    connect(&m_look, &Appearance::saveFailed, this,
            [this](const QString &why) { m_model.setNotice(u"The settings could not be saved: "_s + why); });
    connect(&m_model.captures(), &CaptureStore::saveFailed, this,
            [this](const QString &why) { m_model.setNotice(u"The capture could not be saved: "_s + why); });
    m_save->setEnabled(m_model.hasWork());
    refreshTint();
    restoreShape();
    showNotice();
}

MainWindow::~MainWindow()
{
    // The alert goes with the window; that is no answer to the notice.
    for (QMessageBox *alert : findChildren<QMessageBox *>(u"notice"_s))
        QObject::disconnect(alert, nullptr, this, nullptr);
}

MainWindow *MainWindow::newWindow()
{
    auto *window = new MainWindow(m_model, m_look);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window;
}

void MainWindow::quitAll()
{
    s_quitting = true;
    QApplication::closeAllWindows();
    s_quitting = false;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // While the work on show is being written nothing is asked of it: that write is the save the
    // question would offer. A share being saved is asked about.
    if ((!m_model.writingCurrent() && !mayClose()) || !mayStopShare()) {
        event->ignore();
        return;
    }
    // The work folders being written are finished first, and the share asked to stop has stopped;
    // the window closes (or the quit goes on) then, unless the work is still at risk.
    if (m_model.writing() || sharing()) {
        m_closeAfterWrite = s_quitting ? AfterWrite::quit : AfterWrite::close;
        event->ignore();
        return;
    }
    keepShape();
    event->accept();
}

void MainWindow::closeWhenWritten()
{
    if (m_closeAfterWrite == AfterWrite::none || m_model.writing() || sharing())
        return;
    const AfterWrite after = std::exchange(m_closeAfterWrite, AfterWrite::none);
    // Not from within the model's signal (the window may be deleted when it closes), and once the
    // write's outcome is all told.
    QMetaObject::invokeMethod(
        this,
        [this, after] {
            // A write that failed leaves the work at risk: the window stays open, the notice saying why.
            // So does a share saved before it could stop, the notice saying where.
            if (std::exchange(m_shareKept, false) || m_view->reminder())
                return;
            if (after == AfterWrite::quit)
                quitAll();
            else
                close();
        },
        Qt::QueuedConnection);
}

QSize MainWindow::leastSize(const QSize &available, const QSize &chrome, const QSize &wanted)
{
    return QSize(std::max(0, std::min(wanted.width(), available.width() - chrome.width())),
                 std::max(0, std::min(wanted.height(), available.height() - chrome.height())));
}

double MainWindow::contrast(const QColor &a, const QColor &b)
{
    return AppStyle::contrast(a, b);
}

QColor MainWindow::focusSafe(const QColor &accent, const QPalette &palette)
{
    return AppStyle::focusSafe(accent, palette);
}

QMargins MainWindow::frameMargins() const
{
    const QWindow *handle = windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

void MainWindow::fitLeastSize()
{
    // The least size is the content's; the menu bar and the window's frame come round it.
    const QScreen *on = screen();
    if (!on)
        return;
    const QMargins frame = frameMargins();
    const QSize chrome(frame.left() + frame.right(), frame.top() + frame.bottom() + menuBar()->sizeHint().height());
    const QSize least = leastSize(on->availableGeometry().size(), chrome, QSize(m_view->leastWidth(), 640));
    if (m_view->minimumSize() != least) {
        m_view->setMinimumSize(least);
        // A window already shown grows to its new least size, within the screen.
        if (isVisible())
            fitSoon();
    }
}

void MainWindow::fitOnScreen()
{
    m_fitting = false;
    const QScreen *on = screen();
    if (!on || !isVisible())
        return;
    m_fittedFrame = frameMargins();
    fitLeastSize();
    if (isMaximized() || isFullScreen())
        return;
    // The whole window, frame and all, inside the screen's area for windows: made smaller where it
    // is larger, then moved in where it stands out.
    const QRect room = on->availableGeometry();
    const QSize frame(m_fittedFrame.left() + m_fittedFrame.right(), m_fittedFrame.top() + m_fittedFrame.bottom());
    const QSize least = layout() ? layout()->totalMinimumSize() : QSize();
    const QSize fitting = size().expandedTo(least).boundedTo(room.size() - frame);
    if (fitting != size())
        resize(fitting);
    const QSize outer = size() + frame;
    const QPoint at = frameGeometry().topLeft();
    const QPoint inside(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() + 1 - outer.width())),
                        std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() + 1 - outer.height())));
    if (inside != at)
        move(inside);
}

void MainWindow::fitSoon()
{
    if (m_fitting)
        return;
    m_fitting = true;
    QMetaObject::invokeMethod(this, &MainWindow::fitOnScreen, Qt::QueuedConnection);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    fitLeastSize();
    fitSoon();
    if (QWindow *handle = windowHandle())
        connect(handle, &QWindow::screenChanged, this, &MainWindow::fitSoon, Qt::UniqueConnection);
}

void MainWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    // The desktop frames a window after it is shown: once its frame is known, or changes, the
    // window is fitted again with it. A window the user moves stays where it is put.
    if (isVisible() && frameMargins() != m_fittedFrame)
        fitSoon();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (isVisible() && frameMargins() != m_fittedFrame)
        fitSoon();
}

void MainWindow::changeEvent(QEvent *event)
{
    // The desktop's font, given or changed after the window is made, decides the least width.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitLeastSize();
    // The desktop's new colours (a dark look, or a platform theme's once the program runs).
    if (event->type() == QEvent::ApplicationPaletteChange)
        refreshTint();
    QMainWindow::changeEvent(event);
}

void MainWindow::nameApplication()
{
    QCoreApplication::setOrganizationName(u"Ordune"_s);
    QCoreApplication::setApplicationName(u"Ordune"_s);
}

void MainWindow::restoreShape()
{
    const QSettings settings;
    restoreGeometry(settings.value(u"window/geometry"_s).toByteArray());
    m_view->splitter()->restoreState(settings.value(u"window/columns"_s).toByteArray());
}

void MainWindow::keepShape() const
{
    QSettings settings;
    settings.setValue(u"window/geometry"_s, saveGeometry());
    settings.setValue(u"window/columns"_s, m_view->splitter()->saveState());
}

bool MainWindow::mayClose()
{
    const std::optional<QString> reminder = m_view->reminder();
    if (!reminder)
        return true;
    QMessageBox ask(QMessageBox::Warning, u"Save Before Closing"_s, u"Save this work?"_s, QMessageBox::NoButton, this);
    ask.setTextFormat(Qt::PlainText);
    ask.setInformativeText(*reminder);
    QPushButton *save = ask.addButton(u"Save…"_s, QMessageBox::AcceptRole);
    QPushButton *dontSave = ask.addButton(u"Don't Save"_s, QMessageBox::DestructiveRole);
    QPushButton *cancel = ask.addButton(u"Cancel"_s, QMessageBox::RejectRole);
    ask.setDefaultButton(save);
    ask.setEscapeButton(cancel);
    ask.exec();
    if (ask.clickedButton() == dontSave)
        return true;
    if (ask.clickedButton() != save)
        return false;
    // Saved, and only then when nothing is at risk any more: a write under way is waited for.
    return WorkQuestions::save(m_model, m_panels) && (m_model.writing() || !m_view->reminder());
}

bool MainWindow::sharing() const
{
    const ShareView *share = m_view->findChild<ShareView *>();
    return share && share->saving();
}

bool MainWindow::mayStopShare()
{
    ShareView *share = m_view->findChild<ShareView *>();
    if (!share || !share->saving())
        return true;
    const QString question =
        u"A share is still being saved in "_s + QDir::toNativeSeparators(*share->savingTo())
        + (s_quitting ? u". Stop saving it and quit?"_s : u". Stop saving it and close this window?"_s)
        + u" Nothing of it will stay in that folder."_s;
    if (!m_panels.ask(u"Stop Saving the Share"_s, question))
        return false;
    m_shareKept = false;
    connect(
        share, &ShareView::saveEnded, this,
        [this](bool kept) {
            m_shareKept = kept;
            closeWhenWritten();
        },
        Qt::SingleShotConnection);
    // A screen that goes first stops its save, and leaves nothing of it.
    connect(share, &QObject::destroyed, this, &MainWindow::closeWhenWritten,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    share->cancelSave();
    return true;
}

void MainWindow::showNotice()
{
    const std::optional<QString> notice = m_model.notice();
    if (!notice) {
        if (m_alert)
            m_alert->close();
        return;
    }
    if (!m_alert) {
        // The notice asks nothing, unlike every question, which is titled by what it asks: it is
        // titled by the program that speaks.
        m_alert = new QMessageBox(QMessageBox::Information, u"Ordune"_s, QString(), QMessageBox::Ok, this);
        m_alert->setObjectName(u"notice"_s);
        m_alert->setTextFormat(Qt::PlainText);
        m_alert->setAttribute(Qt::WA_DeleteOnClose);
        // However the alert goes, the notice goes with it. The alert is let go of the moment it
        // is answered, not when it is deleted later, so that a notice set in between gets an alert
        // of its own rather than the closing one.
        QMessageBox *shown = m_alert;
        const auto gone = [this, shown] {
            if (m_alert != shown)
                return;
            m_alert = nullptr;
            if (m_model.notice())
                m_model.setNotice(std::nullopt);
        };
        connect(m_alert, &QDialog::finished, this, gone);
        connect(m_alert, &QObject::destroyed, this, gone);
        m_alert->setText(*notice);
        m_alert->open();
        return;
    }
    // A later message replaces one the user has not dismissed yet.
    m_alert->setText(*notice);
}

void MainWindow::refreshTint()
{
    // From the desktop's palette as it is now, which the window's own colours are made from.
    QPalette tinted = QApplication::palette(this);
    tinted.setColor(QPalette::Highlight, focusSafe(Theme::colour(m_look.style().accent()), tinted));
    // A field's placeholder often says what to type ("Date, YYYY-MM-DD"): it is read like any text.
    tinted.setColor(QPalette::PlaceholderText, AppStyle::readable(tinted.color(QPalette::PlaceholderText), tinted));
    setPalette(tinted);
}
