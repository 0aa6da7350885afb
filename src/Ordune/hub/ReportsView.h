#pragma once

#include <QStackedWidget>

class AppModel;
class QVBoxLayout;

// The Reports screen: the test ROM's results of the current power-on, in words, grouped by test
// stage (A, B, C). Read-only; it redraws whenever the model's reports change. Test ids of any other
// stage letter are listed nowhere.
class ReportsView : public QStackedWidget
{
    Q_OBJECT

public:
    explicit ReportsView(AppModel &model, QWidget *parent = nullptr);

private:
    void refresh();

    AppModel &m_model;
    QWidget *m_empty;
    QVBoxLayout *m_list;
    QWidget *m_rows = nullptr;
};
