#include "hub/ReportsView.h"

#include "model/Model.h"
#include "look/Theme.h"

#include "OrduneKit/hub/Wording.h"

#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using OrduneKit::RomReport;
using OrduneKit::TestResult;

ReportsView::ReportsView(AppModel &model, QWidget *parent)
    : QStackedWidget(parent)
    , m_model(model)
    , m_empty(Theme::emptyState(Theme::drawnSymbol(Theme::Symbol::list),
                                u"No reports yet"_s, u"Ordune ROM's results appear here as the Mac starts."_s))
{
    addWidget(m_empty);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget;
    m_list = new QVBoxLayout(page);
    m_list->setContentsMargins(20, 16, 20, 16);
    m_list->addStretch();
    scroll->setWidget(page);
    addWidget(scroll);

    connect(&m_model, &AppModel::reportsChanged, this, &ReportsView::refresh);
    refresh();
}

void ReportsView::refresh()
{
    const QMap<QString, RomReport> reports = m_model.reports();
    const QStringList order = m_model.reportOrder();
    if (reports.isEmpty()) {
        setCurrentIndex(0);
        return;
    }
    setCurrentIndex(1);

    delete m_rows;
    m_rows = new QWidget;
    auto *column = new QVBoxLayout(m_rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    QFont id = Theme::font(Theme::TextStyle::body);
    id.setWeight(QFont::DemiBold);

    for (const QChar stage : {u'A', u'B', u'C'}) {
        QStringList ids;
        for (const QString &test : order) {
            if (test.startsWith(stage) && reports.contains(test))
                ids << test;
        }
        if (ids.isEmpty())
            continue;
        QLabel *header = Theme::label(Theme::stageName(stage), Theme::TextStyle::headline, m_rows);
        header->setContentsMargins(0, column->count() ? 12 : 0, 0, 2);
        column->addWidget(header);

        for (const QString &test : ids) {
            const RomReport report = reports.value(test);
            auto *row = new QWidget(m_rows);
            row->setObjectName(u"report-"_s + test);
            auto *line = new QGridLayout(row);
            line->setContentsMargins(0, 2, 0, 2);
            line->setHorizontalSpacing(10);
            line->setVerticalSpacing(2);
            auto *icon = new QLabel(row);
            icon->setPixmap(Theme::resultSymbol(report.result));
            line->addWidget(icon, 0, 0, Qt::AlignTop);
            QLabel *name = Theme::label(test, Theme::TextStyle::body, row);
            name->setFont(id);
            name->setFixedWidth(36);
            line->addWidget(name, 0, 1, Qt::AlignTop | Qt::AlignLeft);
            auto *title = new Theme::LineLimitedLabel(m_model.title(test), 2, row);
            line->addWidget(title, 0, 2);

            QString sentence;
            QColor colour = Theme::secondary();
            if (const auto detail = OrduneKit::Wording::detail(report)) {
                sentence = *detail;
                if (report.result == TestResult::pass)
                    colour = Theme::pass();
                else if (report.result == TestResult::fail)
                    colour = Theme::fail();
            } else if (report.result == TestResult::skipped) {
                sentence = u"Skipped: something it needs failed first."_s;
            }
            if (!sentence.isEmpty()) {
                QLabel *words = Theme::text(sentence, Theme::TextStyle::callout, row);
                Theme::paint(words, colour);
                line->addWidget(words, 1, 2);
            }
            line->setColumnStretch(2, 1);
            column->addWidget(row);
        }
    }
    m_list->insertWidget(0, m_rows);
}
