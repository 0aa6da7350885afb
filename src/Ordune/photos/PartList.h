#pragma once

#include "OrduneKit/library/BoardParts.h"
#include "OrduneKit/photos/PartListWords.h"

#include <QList>
#include <QMap>
#include <QScrollArea>
#include <QWidget>

class AppModel;
class QListWidget;
class QListWidgetItem;
class QVBoxLayout;

// The scrolling block that holds the chosen part's detail: as tall as its content, at least 1 and
// at most 340 points; taller content scrolls inside.
class ChosenBlock : public QScrollArea
{
    Q_OBJECT

public:
    explicit ChosenBlock(QWidget *detail, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void measure();

    QWidget *m_content;
};

// The column at the right of the Board screen: the chosen part's detail above a list of the
// suspects (with the repair walk's suspects that are no part of the board, in words) and of every
// part. Choosing a row chooses the part in the model; choosing a part elsewhere selects its row.
// The detail's "Remove the Box" removes the user's box of the part. Main thread.
class PartList : public QWidget
{
    Q_OBJECT

public:
    explicit PartList(AppModel *model, QWidget *parent = nullptr);

    // The board's parts in list order, their states (a part without one is untested) and whether
    // the screen is placing part boxes; the history comes from the model.
    void setContent(const QList<OrduneKit::BoardPart> &parts, const QMap<QString, OrduneKit::PartState> &states,
                    bool placing);

    QListWidget *list() const { return m_list; }
    // The chosen part's block, or null when no part of the list is chosen.
    ChosenBlock *chosenBlock() const { return m_block; }
    // The texts of the chosen part's detail from top to bottom (for the screen's tests too).
    QStringList detailTexts() const;

private:
    void rebuildList();
    void rebuildDetail();
    void showSelection();
    QWidget *row(const OrduneKit::BoardPart &part);
    QWidget *detail(const OrduneKit::BoardPart &part);

    AppModel *m_model;
    QVBoxLayout *m_column;
    ChosenBlock *m_block = nullptr;
    QWidget *m_divider = nullptr;
    QListWidget *m_list;
    QList<OrduneKit::BoardPart> m_parts;
    QMap<QString, OrduneKit::PartState> m_states;
    bool m_placing = false;
    OrduneKit::PartListWords::History m_history;
    QMap<QString, OrduneKit::PartArea> m_areas;
    bool m_selecting = false;
};
