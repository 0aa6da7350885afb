#pragma once

#include <QChar>
#include <QMap>
#include <QStackedWidget>
#include <QString>

#include "OrduneKit/hub/Frames.h"

class AppModel;
class QLabel;
class QVBoxLayout;
namespace Theme {
class LineLimitedLabel;
}

// The Reports screen: the test ROM's results of the current power-on, in words, grouped by test
// stage (A, B, C). Read-only; it follows the model's reports and the library's titles, changing
// only the rows whose report changed. Test ids of any other stage letter are listed nowhere.
class ReportsView : public QStackedWidget
{
    Q_OBJECT

public:
    explicit ReportsView(AppModel &model, QWidget *parent = nullptr);

private:
    // One test's row, kept while the test has a report.
    struct Row
    {
        QWidget *widget = nullptr;
        QLabel *icon = nullptr;
        Theme::LineLimitedLabel *title = nullptr;
        QLabel *words = nullptr;
        std::optional<OrduneKit::TestResult> result;
    };

    void refresh();
    Row &row(const QString &test);
    void fill(Row &row, const QString &test, const OrduneKit::RomReport &report);

    AppModel &m_model;
    QWidget *m_empty;
    QVBoxLayout *m_column;
    QMap<QChar, QLabel *> m_headers;
    QMap<QString, Row> m_rows;
    bool m_moreQueued = false; // a refresh for rows not yet made is waiting in the event loop
};
