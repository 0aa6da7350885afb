#pragma once

#include "OrduneKit/schematic/SchematicLocal.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class AppModel;
class Panels;
class QComboBox;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QStackedWidget;
class QTableView;
class TextRows;

// The Schematic screen: the current board's schematic merged with the technician's own
// connections, searched and browsed by net and part, exported as CSV or a KiCad netlist, and grown
// by the connection builder. Every drawing reads the board's connections file again; the merge is
// kept until the board's block or the connections change. Main thread only.
class SchematicView : public QWidget
{
    Q_OBJECT

public:
    // The exports ask for their files through `panels`, which must outlive the screen.
    SchematicView(AppModel &model, Panels &panels, QWidget *parent = nullptr);
    ~SchematicView() override;

    // The schematic as the screen last drew it.
    const OrduneKit::Schematic &schematic() const { return *m_schematic; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *makeBuilder();
    // Reads the connections file, merges when something changed, and draws everything.
    void refresh();
    void drawBrowser();
    // Gives the Signal mode's sheet column the width of its widest name, or what the pins' list
    // can spare beside the other columns when that is less (the names then elided).
    void fitSheetColumn();
    void setMode(const QString &mode);
    void netSelected();
    void pinPressed(const QModelIndex &index);
    void netPressed(const QModelIndex &index);
    void add();
    void exportText(const QString &text, const QString &name, const QString &filter);

    AppModel &m_model;
    Panels &m_panels;
    OrduneKit::SchematicCache m_cache;
    const OrduneKit::Schematic *m_schematic;
    QList<OrduneKit::Schematic::Link> m_local; // the connections file as last read

    // What the screen shows; it lives as long as the screen, whatever board is chosen.
    QString m_mode = QStringLiteral("list");
    std::optional<QString> m_net;
    std::optional<QString> m_part;
    bool m_drawing = false;

    QLabel *m_title;
    QPushButton *m_listButton;
    QPushButton *m_signalButton;
    QWidget *m_browse;
    QLabel *m_empty;
    QLabel *m_sourceLine;
    QLabel *m_troubles;
    QLineEdit *m_query;
    QStackedWidget *m_modes;
    QTableView *m_netList;
    TextRows *m_netRows;
    QLabel *m_netHeading;
    QTableView *m_signalList;
    TextRows *m_signalRows;
    QLabel *m_nothing;
    QWidget *m_partColumn;
    QLabel *m_partHeading;
    QTableView *m_partList;
    TextRows *m_partRows;
    QLineEdit *m_from;
    QLineEdit *m_to;
    QComboBox *m_how;
    QLineEdit *m_note;
};
