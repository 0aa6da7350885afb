#include "window/MainView.h"

#include "model/Appearance.h"
#include "settings/SettingsView.h"
#include "model/Model.h"
#include "window/Sidebar.h"
#include "look/AppStyle.h"
#include "look/Theme.h"
#include "window/WorkQuestions.h"
#include "window/WorkScreen.h"

#include "OrduneKit/shell/OrduneStyle.h"
#include "OrduneKit/shell/WorkReminder.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using OrduneKit::OrduneStyle;

MainView::MainView(AppModel &model, Appearance &look, Panels &panels, QWidget *parent)
    : QWidget(parent),
      m_model(model),
      m_look(look),
      m_panels(panels)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_banner = new QWidget(this);
    m_banner->setObjectName(u"saveReminder"_s);
    m_banner->setAutoFillBackground(true);
    auto *bannerRow = new QHBoxLayout(m_banner);
    bannerRow->setContentsMargins(12, 8, 12, 8);
    bannerRow->setSpacing(12);
    m_bannerText = Theme::text(QString(), Theme::TextStyle::callout, m_banner);
    bannerRow->addWidget(m_bannerText, 1);
    bannerRow->addSpacing(8);
    QPushButton *save = Theme::button(u"Save…"_s, m_banner);
    bannerRow->addWidget(save, 0, Qt::AlignVCenter);
    connect(save, &QPushButton::clicked, this, [this] { WorkQuestions::save(m_model, m_panels); });
    column->addWidget(m_banner);

    auto *split = m_split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    auto *sideScroll = new QScrollArea(split);
    sideScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sideScroll->setWidget(new Sidebar(m_model, m_look));
    Theme::pageScroll(sideScroll);
    sideScroll->setMinimumWidth(250);
    split->addWidget(sideScroll);

    m_detail = new QStackedWidget(split);
    m_tabs = new QTabWidget(m_detail);
    m_tabs->setDocumentMode(true);
    // Titles are never cut short: where the row is too narrow for all of them, it scrolls.
    m_tabs->setElideMode(Qt::ElideNone);
    m_tabs->setUsesScrollButtons(true);
    m_settings = new QWidget(m_tabs);
    m_settings->setObjectName(u"settings"_s);
    auto *settingsLayout = new QVBoxLayout(m_settings);
    settingsLayout->setContentsMargins(0, 0, 0, 0);
    m_detail->addWidget(m_tabs);
    split->addWidget(m_detail);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({270, 910});
    column->addWidget(split, 1);

    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        fill(index);
        const QString id = m_tabs->tabBar()->tabData(index).toString();
        if (!id.isEmpty() && id != m_model.tab())
            m_model.setTab(id);
    });
    connect(&m_model, &AppModel::tabChanged, this, &MainView::showTab);
    connect(&m_model, &AppModel::libraryChanged, this, &MainView::refreshDetail);
    // The reminder follows the work, its file state and the board it belongs to.
    connect(&m_model, &AppModel::localAreasChanged, this, &MainView::refreshBanner);
    connect(&m_model, &AppModel::workStateChanged, this, &MainView::refreshBanner);
    connect(&m_model, &AppModel::boardIDChanged, this, &MainView::refreshBanner);
    connect(&m_look, &Appearance::styleChanged, this, [this] {
        refreshBanner();
        if (m_look.style().order != m_builtOrder)
            rebuildTabs();
        else
            refreshTabLooks();
    });

    // The gear and the banner's wash are drawn in the palette's colours: they follow a dark look.
    Theme::followPalette(this, [this] {
        m_tabs->setTabIcon(m_tabs->indexOf(m_settings), settingsIcon());
        refreshBanner();
    });

    rebuildTabs();
    refreshDetail();
    refreshBanner();
}

int MainView::leastWidth() const
{
    const int sidebar = m_split->widget(0)->minimumWidth() + m_split->handleWidth();
    return std::max(1180, sidebar + AppStyle::leastTabRow(*m_tabs->tabBar()));
}

QIcon MainView::settingsIcon() const
{
    // The size of every other tab's icon on this desktop.
    return QIcon(
        Theme::drawnSymbol(Theme::Symbol::gear, style()->pixelMetric(QStyle::PM_TabBarIconSize, nullptr, m_tabs)));
}

std::optional<QString> MainView::reminder() const
{
    OrduneKit::WorkReminder reminder;
    reminder.hasWork = m_model.hasWork();
    reminder.hasFile = m_model.hasFile();
    reminder.backupOK = m_model.backupOK();
    reminder.autosave = m_look.style().autosave;
    reminder.dirty = m_model.dirty();
    reminder.writing = m_model.writingCurrent();
    return reminder.text();
}

void MainView::refreshBanner()
{
    const std::optional<QString> text = reminder();
    m_banner->setVisible(text.has_value());
    if (!text)
        return;
    m_bannerText->setText(*text);
    QColor ground = Theme::colour(OrduneStyle::brass);
    ground.setAlphaF(0.22f);
    QPalette palette = m_banner->palette();
    // The brass wash is laid over the window's own background.
    const QColor base = palette.color(QPalette::Window);
    palette.setColor(QPalette::Window, QColor::fromRgbF(float(base.redF() * 0.78 + ground.redF() * 0.22),
                                                        float(base.greenF() * 0.78 + ground.greenF() * 0.22),
                                                        float(base.blueF() * 0.78 + ground.blueF() * 0.22)));
    m_banner->setPalette(palette);
}

void MainView::refreshDetail()
{
    const std::optional<QString> error = m_model.loadError();
    if (!error) {
        m_detail->setCurrentWidget(m_tabs);
        return;
    }
    // Made the first time the library fails, which is seldom.
    if (!m_failure) {
        QWidget *failure = Theme::emptyState(Theme::Symbol::warning, u"Ordune cannot start"_s, QString(), m_detail);
        // The empty state's last label is the description: the reason the library did not load.
        m_failure = failure->findChildren<QLabel *>().last();
        m_detail->addWidget(failure);
    }
    m_failure->setText(*error);
    m_detail->setCurrentWidget(m_failure->parentWidget());
}

void MainView::rebuildTabs()
{
    const QSignalBlocker quiet(m_tabs);
    while (m_tabs->count() > 0) {
        QWidget *screen = m_tabs->widget(0);
        m_tabs->removeTab(0);
        if (screen != m_settings)
            delete screen;
    }
    m_builtOrder = m_look.style().order;
    for (const QString &id : m_builtOrder) {
        // Each tab starts as an empty page; its screen is built the first time it is shown.
        auto *page = new QWidget;
        page->setObjectName(id);
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        const int index = m_tabs->addTab(page, OrduneStyle::title(id));
        m_tabs->tabBar()->setTabData(index, id);
    }
    const int last = m_tabs->addTab(m_settings, settingsIcon(), u"Settings"_s);
    m_tabs->tabBar()->setTabData(last, u"settings"_s);
    refreshTabLooks();
    showTab();
    fill(m_tabs->currentIndex());
}

void MainView::fill(int index)
{
    QWidget *page = m_tabs->widget(index);
    if (!page || !page->layout()->isEmpty())
        return;
    // Settings, like every screen, is built the first time it is shown; it then lives as long as the view.
    if (page == m_settings) {
        page->layout()->addWidget(new SettingsView(m_model, m_look, m_panels, page));
        return;
    }
    if (QWidget *screen = WorkScreen::make(page->objectName(), m_model, m_look, m_panels))
        page->layout()->addWidget(screen);
}

void MainView::refreshTabLooks()
{
    for (int i = 0; i < m_tabs->count(); ++i) {
        if (m_tabs->widget(i) != m_settings)
            m_tabs->setTabIcon(i, Theme::tabDot(m_look.style().color(m_tabs->tabBar()->tabData(i).toString())));
    }
}

void MainView::showTab()
{
    const QString id = m_model.tab();
    for (int i = 0; i < m_tabs->count(); ++i) {
        if (m_tabs->tabBar()->tabData(i).toString() == id) {
            m_tabs->setCurrentIndex(i);
            return;
        }
    }
    // A screen this build does not have stays in the model only until the window says which
    // screen it shows instead, so that the model's tab is always the one on show.
    if (m_tabs->currentIndex() >= 0)
        m_model.setTab(m_tabs->tabBar()->tabData(m_tabs->currentIndex()).toString());
}
