#include "hub/ReportsView.h"

#include "hub/ReportList.h"
#include "hub/ReportRowDelegate.h"
#include "look/Theme.h"
#include "model/Model.h"

#include <QResizeEvent>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

// The list of the Reports screen: stages and their tests in one column, on the window's ground
// with the page's margins. Every stage is unfolded, however its rows came: with the list's model
// (a screen made after a power-on), inserted, or after the model was emptied and filled again; each
// of those unfolds the stages' headings only, never the tests under them. Its rows wrap their words
// at its width, so a new width measures them again.
class ReportTree : public QTreeView
{
public:
    explicit ReportTree(QWidget *parent = nullptr)
        : QTreeView(parent)
    {
        setHeaderHidden(true);
        setRootIsDecorated(false);
        setIndentation(0);
        setItemsExpandable(false);
        setExpandsOnDoubleClick(false);
        setUniformRowHeights(false);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFrameShape(QFrame::NoFrame);
        setBackgroundRole(QPalette::Window);
        viewport()->setBackgroundRole(QPalette::Window);
        setViewportMargins(20, 16, 20, 16);
        setAccessibleName(u"Reports"_s);
    }

    void setModel(QAbstractItemModel *model) override
    {
        QTreeView::setModel(model);
        unfold(QModelIndex(), 0, model ? model->rowCount() - 1 : -1);
    }

    void reset() override
    {
        QTreeView::reset();
        unfold(QModelIndex(), 0, model() ? model()->rowCount() - 1 : -1);
    }

protected:
    void rowsInserted(const QModelIndex &parent, int first, int last) override
    {
        QTreeView::rowsInserted(parent, first, last);
        unfold(parent, first, last);
    }

    void resizeEvent(QResizeEvent *event) override
    {
        QTreeView::resizeEvent(event);
        if (event->size().width() != event->oldSize().width())
            scheduleDelayedItemsLayout();
    }

private:
    // Unfolds the stages' headings among the rows first to last of parent.
    void unfold(const QModelIndex &parent, int first, int last)
    {
        if (parent.isValid())
            return;
        for (int row = first; row <= last; ++row)
            expand(model()->index(row, 0));
    }
};

} // namespace

ReportsView::ReportsView(AppModel &model, QWidget *parent)
    : QStackedWidget(parent),
      m_model(model),
      m_list(new ReportList(model, this)),
      m_view(new ReportTree)
{
    addWidget(Theme::emptyState(Theme::Symbol::list, u"No reports yet"_s,
                                u"Ordune ROM's results appear here as the Mac starts."_s));
    m_view->setItemDelegate(new ReportRowDelegate(m_view));
    m_view->setModel(m_list);
    addWidget(m_view);
    connect(&m_model, &AppModel::reportsChanged, this, &ReportsView::refresh);
    // Titles come from the library's test table, which a reload may change.
    connect(&m_model, &AppModel::libraryChanged, m_list, &ReportList::retitle);
    refresh();
}

void ReportsView::refresh()
{
    m_list->refresh();
    setCurrentIndex(m_model.reports().isEmpty() ? 0 : 1);
}
