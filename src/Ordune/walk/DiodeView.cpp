#include "walk/DiodeView.h"

#include "look/Theme.h"
#include "model/BoardFiles.h"
#include "model/Model.h"

#include "OrduneKit/core/Text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using OrduneKit::DiodeSet;
using OrduneKit::DiodeSheet;
namespace Diode = OrduneKit::Diode;

namespace {

QLabel *secondary(const QString &words, Theme::TextStyle style, QWidget *parent)
{
    QLabel *label = Theme::text(words, style, parent);
    Theme::paint(label, Theme::secondary());
    return label;
}

QHBoxLayout *row(QVBoxLayout *column)
{
    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    column->addLayout(line);
    return line;
}

// Fills a picker of sets, keeping what the user sees unchanged when nothing differs.
void fillSets(QComboBox *box, const QList<DiodeSet> &sets, int chosen, bool withNothing)
{
    const QSignalBlocker quiet(box);
    box->clear();
    if (withNothing)
        box->addItem(u"Nothing"_s, -1);
    for (qsizetype i = 0; i < sets.size(); ++i)
        box->addItem(DiodeSheet::choiceTitle(sets.at(i)), int(i));
    box->setCurrentIndex(box->findData(chosen));
}

} // namespace

DiodeView::DiodeView(AppModel &model, QWidget *parent)
    : QWidget(parent),
      m_model(model)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    outer->addWidget(scroll);
    // As wide as the screen allows up to its limit, at the leading edge.
    QVBoxLayout *column = Theme::screenColumn(scroll, 900, 12);
    QWidget *body = column->parentWidget();

    m_title = Theme::text(QString(), Theme::TextStyle::title2, body);
    column->addWidget(m_title);
    column->addWidget(secondary(Diode::how, Theme::TextStyle::body, body));

    // A new set: its name, whether it is known good, and the probe on ground.
    QHBoxLayout *line = row(column);
    m_name = new QLineEdit(body);
    m_name->setPlaceholderText(u"New set's name, such as Shop board 1"_s);
    m_name->setAccessibleName(u"New set's name"_s);
    m_name->setMinimumWidth(220);
    m_name->setMaximumWidth(260);
    line->addWidget(Theme::fieldLabel(u"New set"_s, m_name, body));
    line->addWidget(m_name);
    m_good = new QCheckBox(u"Known good"_s, body);
    m_good->setAccessibleName(m_good->text());
    line->addWidget(m_good);
    m_probe = new QComboBox(body);
    for (const Diode::Choice &probe : Diode::probes())
        m_probe->addItem(probe.words, probe.id);
    m_probe->setAccessibleName(u"Probe on ground"_s);
    m_probe->setMaximumWidth(200);
    line->addWidget(Theme::fieldLabel(u"Probe on ground"_s, m_probe, body));
    line->addWidget(m_probe);
    QPushButton *make = Theme::button(u"New Set"_s, body);
    line->addWidget(make);
    line->addStretch(1);
    connect(make, &QPushButton::clicked, this, &DiodeView::newSet);
    connect(m_name, &QLineEdit::returnPressed, this, &DiodeView::newSet);

    // The set on show and the set to compare it with.
    line = row(column);
    QLabel *setLabel = Theme::label(u"Set"_s, Theme::TextStyle::body, body);
    m_set = new QComboBox(body);
    m_set->setAccessibleName(setLabel->text());
    m_set->setMaximumWidth(280);
    m_set->setMinimumContentsLength(12);
    setLabel->setBuddy(m_set);
    line->addWidget(setLabel);
    line->addWidget(m_set);
    QLabel *compareLabel = Theme::label(u"Compare with"_s, Theme::TextStyle::body, body);
    m_compare = new QComboBox(body);
    m_compare->setAccessibleName(compareLabel->text());
    m_compare->setMaximumWidth(300);
    m_compare->setMinimumContentsLength(12);
    compareLabel->setBuddy(m_compare);
    line->addWidget(compareLabel);
    line->addWidget(m_compare);
    m_delete = Theme::button(u"Delete This Set"_s, body);
    line->addWidget(m_delete);
    line->addStretch(1);
    connect(m_set, &QComboBox::activated, this, [this] {
        m_sheet.setCurrent(m_set->currentData().toInt());
        refresh();
    });
    connect(m_compare, &QComboBox::activated, this, [this] {
        m_sheet.setReference(m_compare->currentData().toInt());
        refreshTable();
    });
    connect(m_delete, &QPushButton::clicked, this, &DiodeView::confirmDelete);

    // The part that narrows the table.
    line = row(column);
    QLabel *partLabel = Theme::label(u"Part"_s, Theme::TextStyle::body, body);
    m_part = new QLineEdit(body);
    m_part->setPlaceholderText(u"J12"_s);
    m_part->setAccessibleName(partLabel->text());
    m_part->setMaximumWidth(90);
    partLabel->setBuddy(m_part);
    line->addWidget(partLabel);
    line->addWidget(m_part);
    QPushButton *connectors = Theme::button(u"Connectors"_s, body);
    connectors->setMaximumWidth(140);
    m_connectors = new QMenu(connectors);
    connectors->setMenu(m_connectors);
    line->addWidget(connectors);
    line->addWidget(
        secondary(u"A connector from the schematic, or any part's reference."_s, Theme::TextStyle::caption, body), 1);
    connect(m_part, &QLineEdit::textChanged, this, &DiodeView::refreshTable);

    // The comparison block of the set on show, or what to do first.
    m_start = Theme::label(u"Make a set to start."_s, Theme::TextStyle::headline, body);
    column->addWidget(m_start);
    m_table = new QWidget(body);
    auto *tableColumn = new QVBoxLayout(m_table);
    tableColumn->setContentsMargins(0, 0, 0, 0);
    tableColumn->setSpacing(8);
    m_header = Theme::text(QString(), Theme::TextStyle::headline, m_table);
    tableColumn->addWidget(m_header);
    m_note = Theme::text(Diode::noPins, Theme::TextStyle::body, m_table);
    tableColumn->addWidget(m_note);
    auto *gridBox = new QWidget(m_table);
    m_grid = new QGridLayout(gridBox);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(12);
    m_grid->setVerticalSpacing(4);
    const QStringList titles{u"Pin"_s, u"Name"_s, u"Reading"_s, u"Good board"_s, QString()};
    for (int i = 0; i < titles.size(); ++i)
        m_grid->addWidget(secondary(titles.at(i), Theme::TextStyle::caption, gridBox), 0, i, Qt::AlignLeft);
    m_grid->setColumnStretch(5, 1);
    tableColumn->addWidget(gridBox, 0, Qt::AlignLeft);
    column->addWidget(m_table);

    // A pin typed with its reading.
    line = row(column);
    QLabel *pinLabel = Theme::label(u"Add a pin"_s, Theme::TextStyle::body, body);
    m_pin = new QLineEdit(body);
    m_pin->setPlaceholderText(u"Pin, such as J12.3"_s);
    m_pin->setAccessibleName(u"Pin"_s);
    m_pin->setMaximumWidth(140);
    pinLabel->setBuddy(m_pin);
    m_value = new QLineEdit(body);
    m_value->setPlaceholderText(u"0.512 or OL"_s);
    m_value->setAccessibleName(u"Reading"_s);
    m_value->setMaximumWidth(100);
    QPushButton *addButton = Theme::button(u"Add"_s, body);
    line->addWidget(pinLabel);
    line->addWidget(m_pin);
    line->addWidget(Theme::fieldLabel(u"Reading"_s, m_value, body));
    line->addWidget(m_value);
    line->addWidget(addButton);
    line->addStretch(1);
    column->addStretch(1);
    connect(m_value, &QLineEdit::returnPressed, this, &DiodeView::add);
    connect(addButton, &QPushButton::clicked, this, &DiodeView::add);

    connect(&m_model, &AppModel::boardIDChanged, this, [this] {
        if (isVisible())
            reload();
        else
            refresh();
    });
    connect(&m_model, &AppModel::libraryChanged, this, &DiodeView::refresh);
    // Sets written by the Diode screen of another window: this one's would be stale, and its next
    // write would put back what that one changed.
    connect(&m_model.files(), &BoardFiles::diodeSetsChanged, this, [this](const QString &board) {
        if (!m_writing && board == m_sheet.loadedFor())
            follow();
    });
    refresh();
}

void DiodeView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_sheet.loadedFor() != m_model.boardID() || m_sheet.loadedFor().isEmpty())
        reload();
}

void DiodeView::reload()
{
    m_sheet.load(m_model.boardID(), m_model.files().diodeSets(m_model.boardID()));
    refresh();
}

void DiodeView::follow()
{
    // The set on show and the one compared with stay chosen, by name, when they are still there,
    // and so do the cells typed into the set on show but not stored yet.
    const auto nameAt = [this](int index) {
        return index >= 0 && index < m_sheet.sets().size() ? m_sheet.sets().at(index).name : QString();
    };
    const auto indexOf = [this](const QString &name) {
        for (qsizetype i = 0; i < m_sheet.sets().size(); ++i) {
            if (!name.isEmpty() && m_sheet.sets().at(i).name == name)
                return int(i);
        }
        return -1;
    };
    const QString shown = nameAt(m_sheet.current());
    const QString compared = nameAt(m_sheet.reference());
    const QMap<QString, QString> typed = m_sheet.edits();
    m_sheet.load(m_sheet.loadedFor(), m_model.files().diodeSets(m_sheet.loadedFor()));
    if (const int at = indexOf(shown); at >= 0) {
        m_sheet.setCurrent(at);
        for (auto cell = typed.cbegin(); cell != typed.cend(); ++cell)
            m_sheet.edit(cell.key(), cell.value());
    }
    if (const int at = indexOf(compared); at >= 0)
        m_sheet.setReference(at);
    refresh();
}

std::optional<QString> DiodeView::write()
{
    m_writing = true;
    const OrduneKit::Result<QString> saved = m_model.files().saveDiodeSets(m_sheet.loadedFor(), m_sheet.sets());
    m_writing = false;
    return DiodeSheet::savedNotice(saved);
}

void DiodeView::tell(const std::optional<QString> &notice)
{
    if (notice)
        m_model.setNotice(*notice);
}

void DiodeView::refresh()
{
    const std::optional<OrduneKit::BoardProfile> board = m_model.board();
    m_title->setText(DiodeSheet::title(board ? &*board : nullptr));
    fillSets(m_set, m_sheet.sets(), m_sheet.current(), false);
    refreshConnectors();
    refreshTable();
}

void DiodeView::refreshConnectors()
{
    m_connectors->clear();
    const std::optional<OrduneKit::BoardProfile> board = m_model.board();
    for (const Diode::Connector &connector : Diode::connectors(board ? &*board : nullptr)) {
        const QString ref = connector.ref;
        m_connectors->addAction(ref + u"  "_s + connector.name, this, [this, ref] { m_part->setText(ref); });
    }
}

DiodeView::RowWidgets &DiodeView::rowAt(int index)
{
    while (m_rows.size() <= index) {
        QWidget *box = m_grid->parentWidget();
        const int gridRow = int(m_rows.size()) + 1;
        RowWidgets widgets;
        widgets.pin = Theme::label(QString(), Theme::TextStyle::body, box);
        widgets.pin->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        widgets.name = Theme::label(QString(), Theme::TextStyle::body, box);
        Theme::paint(widgets.name, Theme::secondary());
        widgets.cell = new QLineEdit(box);
        widgets.cell->setFixedWidth(80);
        // The row's pin names its reading.
        widgets.pin->setBuddy(widgets.cell);
        widgets.ref = Theme::label(QString(), Theme::TextStyle::body, box);
        widgets.verdict = Theme::label(QString(), Theme::TextStyle::body, box);
        const int at = int(m_rows.size());
        // Typing goes into the pending texts and redraws nothing; Return stores the cell.
        connect(widgets.cell, &QLineEdit::textEdited, this, [this, at](const QString &text) {
            if (at < m_shownPins.size())
                m_sheet.edit(m_shownPins.at(at), text);
        });
        connect(widgets.cell, &QLineEdit::returnPressed, this, [this, at] { commit(at); });
        m_grid->addWidget(widgets.pin, gridRow, 0, Qt::AlignLeft);
        m_grid->addWidget(widgets.name, gridRow, 1, Qt::AlignLeft);
        m_grid->addWidget(widgets.cell, gridRow, 2, Qt::AlignLeft);
        m_grid->addWidget(widgets.ref, gridRow, 3, Qt::AlignLeft);
        m_grid->addWidget(widgets.verdict, gridRow, 4, Qt::AlignLeft);
        m_rows.append(widgets);
    }
    return m_rows[index];
}

void DiodeView::refreshTable()
{
    const bool anySet = m_sheet.shown() != nullptr;
    m_delete->setEnabled(anySet);
    fillSets(m_compare, m_sheet.sets(), m_sheet.reference(), true);
    m_start->setVisible(!anySet);
    m_table->setVisible(anySet);
    if (!anySet)
        return;

    const std::optional<OrduneKit::BoardProfile> board = m_model.board();
    const DiodeSheet::Table table = m_sheet.table(board ? &*board : nullptr, m_part->text());
    m_header->setVisible(table.header.has_value());
    m_header->setText(table.header.value_or(QString()));
    m_note->setVisible(table.note.has_value());

    m_shownPins.clear();
    for (qsizetype i = 0; i < table.rows.size(); ++i) {
        const DiodeSheet::Row &row = table.rows.at(i);
        RowWidgets &widgets = rowAt(int(i));
        m_shownPins.append(row.pin);
        widgets.pin->setText(row.pin);
        widgets.name->setText(row.name);
        if (widgets.cell->text() != row.cell)
            widgets.cell->setText(row.cell);
        // Each cell is told apart by its pin.
        widgets.cell->setAccessibleName(u"Reading for "_s + row.pin);
        widgets.cell->setAccessibleDescription(row.pin);
        widgets.ref->setText(row.ref);
        widgets.verdict->setText(row.words);
        Theme::paint(widgets.verdict, row.verdict.isEmpty()      ? Theme::secondary()
                                      : row.verdict == u"same"_s ? Theme::pass()
                                                                 : Theme::fail());
        for (QWidget *w : {static_cast<QWidget *>(widgets.pin), static_cast<QWidget *>(widgets.name),
                           static_cast<QWidget *>(widgets.cell), static_cast<QWidget *>(widgets.ref),
                           static_cast<QWidget *>(widgets.verdict)})
            w->setVisible(true);
    }
    // Rows no longer needed are kept hidden for the next time the table grows.
    for (qsizetype i = table.rows.size(); i < m_rows.size(); ++i) {
        const RowWidgets &widgets = m_rows.at(i);
        for (QWidget *w : {static_cast<QWidget *>(widgets.pin), static_cast<QWidget *>(widgets.name),
                           static_cast<QWidget *>(widgets.cell), static_cast<QWidget *>(widgets.ref),
                           static_cast<QWidget *>(widgets.verdict)})
            w->setVisible(false);
    }
}

void DiodeView::newSet()
{
    DiodeSheet::Outcome out = m_sheet.newSet(m_name->text(), OrduneKit::Text::today(), m_good->isChecked(),
                                             m_probe->currentData().toString());
    if (out.done) {
        out.notice = write();
        m_name->clear();
        refresh();
    }
    tell(out.notice);
}

void DiodeView::add()
{
    DiodeSheet::Outcome out = m_sheet.add(m_pin->text(), m_value->text());
    if (out.done) {
        out.notice = write();
        m_value->clear();
        refreshTable();
    }
    tell(out.notice);
}

void DiodeView::commit(int row)
{
    if (row >= m_shownPins.size())
        return;
    const QString pin = m_shownPins.at(row);
    const QString next = row + 1 < m_shownPins.size() ? m_shownPins.at(row + 1) : QString();
    DiodeSheet::Outcome out = m_sheet.commit(pin);
    if (out.done) {
        out.notice = write();
        refreshTable();
    }
    tell(out.notice);
    if (!out.done && out.notice)
        return;
    // On to the next pin's cell, so a whole connector can be typed from the keyboard.
    const qsizetype to = next.isEmpty() ? -1 : m_shownPins.indexOf(next);
    if (to >= 0) {
        m_rows.at(to).cell->setFocus(Qt::TabFocusReason);
        m_rows.at(to).cell->selectAll();
    }
}

void DiodeView::confirmDelete()
{
    if (!m_sheet.shown())
        return;
    auto *box = new QMessageBox(QMessageBox::Warning, u"Delete a Diode Set"_s, m_sheet.deleteTitle(),
                                QMessageBox::Cancel, this);
    box->setObjectName(u"confirmDelete"_s);
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(u"Its readings go too. This cannot be undone."_s);
    QPushButton *remove = box->addButton(u"Delete"_s, QMessageBox::DestructiveRole);
    box->setDefaultButton(QMessageBox::Cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(remove, &QPushButton::clicked, this, [this] {
        DiodeSheet::Outcome out = m_sheet.deleteSet();
        if (out.done)
            out.notice = write();
        refresh();
        tell(out.notice);
    });
    box->open();
}
