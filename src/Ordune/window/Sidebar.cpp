#include "window/Sidebar.h"

#include "window/AddBoardSheet.h"
#include "model/Appearance.h"
#include "model/Model.h"
#include "look/Theme.h"

#include "OrduneKit/shell/Release.h"
#include "OrduneKit/shell/SidebarWords.h"
#include "OrduneKit/library/WorkKinds.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using OrduneKit::HubLink;

namespace {

QFormLayout *form()
{
    auto *layout = new QFormLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    layout->setRowWrapPolicy(QFormLayout::DontWrapRows);
    return layout;
}

QLabel *heading(const QString &title, QWidget *parent)
{
    QLabel *label = Theme::label(title, Theme::TextStyle::caption, parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    Theme::paint(label, Theme::secondary());
    return label;
}

// A labelled row of a form; returns the value's label.
QLabel *row(QFormLayout *layout, const QString &title, QWidget *parent)
{
    QLabel *name = Theme::label(title, Theme::TextStyle::body, parent);
    QLabel *value = Theme::text(QString(), Theme::TextStyle::body, parent);
    layout->addRow(name, value);
    return value;
}

} // namespace

Sidebar::Sidebar(AppModel &model, Appearance &look, QWidget *parent)
    : QWidget(parent),
      m_model(model),
      m_look(look)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);

    // Board.
    QLabel *boardHeading = heading(u"Board"_s, this);
    column->addWidget(boardHeading);
    m_picker = new QComboBox(this);
    boardHeading->setBuddy(m_picker);
    m_picker->setAccessibleName(u"Board"_s);
    m_picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_picker->setMinimumContentsLength(12);
    column->addWidget(m_picker);
    connect(m_picker, &QComboBox::activated, this,
            [this](int index) { m_model.setBoardID(m_picker->itemData(index).toString()); });
    auto *boardButtons = new QHBoxLayout;
    auto *add = new QPushButton(u"Add a Board…"_s, this);
    m_remove = new QPushButton(u"Remove"_s, this);
    m_remove->setToolTip(u"Remove this board. Only boards added on this machine can be removed."_s);
    boardButtons->addWidget(add);
    boardButtons->addWidget(m_remove);
    boardButtons->addStretch();
    column->addLayout(boardButtons);
    connect(add, &QPushButton::clicked, this, [this] {
        // A fresh sheet each time, over the window.
        auto *sheet = new AddBoardSheet(m_model, m_look, window());
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->open();
    });
    connect(m_remove, &QPushButton::clicked, this, &Sidebar::confirmRemove);
    m_facts = new QWidget(this);
    auto *facts = form();
    m_facts->setLayout(facts);
    m_cpu = row(facts, u"CPU"_s, m_facts);
    m_fpu = row(facts, u"FPU"_s, m_facts);
    column->addWidget(m_facts);

    // Hub.
    column->addSpacing(8);
    column->addWidget(heading(u"Hub"_s, this));
    auto *status = new QHBoxLayout;
    status->setSpacing(6);
    m_stateDot = new QLabel(this);
    m_stateWords = Theme::text(QString(), Theme::TextStyle::callout, this);
    status->addWidget(m_stateDot, 0, Qt::AlignVCenter);
    status->addWidget(m_stateWords, 1);
    column->addLayout(status);
    m_greeting = new QWidget(this);
    auto *greeting = form();
    m_greeting->setLayout(greeting);
    m_firmware = row(greeting, u"Firmware"_s, m_greeting);
    m_serial = row(greeting, u"Serial"_s, m_greeting);
    m_fitted = row(greeting, u"Fitted"_s, m_greeting);
    column->addWidget(m_greeting);
    auto *address = form();
    m_host = new QLineEdit(this);
    m_host->setAccessibleName(u"Address"_s);
    m_host->setFixedWidth(130);
    m_port = new QLineEdit(this);
    m_port->setAccessibleName(u"Port"_s);
    m_port->setFixedWidth(70);
    address->addRow(u"Address"_s, m_host);
    address->addRow(u"Port"_s, m_port);
    column->addLayout(address);
    // Typed or set through the accessible text alike; the model's own changes come back equal.
    connect(m_host, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text != m_model.host())
            m_model.setHost(text);
    });
    connect(m_port, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text != m_model.port())
            m_model.setPort(text);
    });
    m_connect = new QPushButton(this);
    column->addWidget(m_connect, 0, Qt::AlignLeft);
    connect(m_connect, &QPushButton::clicked, this, [this] {
        if (m_model.linkState().kind == HubLink::State::Kind::connected)
            m_model.disconnectFromHub();
        else
            m_model.connectToHub();
    });
    QLabel *hint = Theme::text(OrduneKit::Release::hubHint, Theme::TextStyle::caption, this);
    Theme::paint(hint, Theme::secondary());
    column->addWidget(hint);

    // This start-up.
    m_startup = new QWidget(this);
    auto *startup = new QVBoxLayout(m_startup);
    startup->setContentsMargins(0, 8, 0, 0);
    startup->addWidget(heading(u"This start-up"_s, m_startup));
    auto *counts = form();
    m_passed = row(counts, u"Passed"_s, m_startup);
    m_failed = row(counts, u"Failed"_s, m_startup);
    m_skipped = row(counts, u"Skipped"_s, m_startup);
    startup->addLayout(counts);
    column->addWidget(m_startup);
    column->addStretch();

    connect(&m_model, &AppModel::libraryChanged, this, &Sidebar::refreshBoards);
    connect(&m_model, &AppModel::boardIDChanged, this, &Sidebar::refreshBoards);
    connect(&m_look, &Appearance::styleChanged, this, &Sidebar::refreshBoards);
    connect(&m_model, &AppModel::linkStateChanged, this, &Sidebar::refreshLink);
    connect(&m_model, &AppModel::portChanged, this, &Sidebar::refreshLink);
    connect(&m_model, &AppModel::hostChanged, this, &Sidebar::refreshLink);
    connect(&m_model, &AppModel::helloChanged, this, &Sidebar::refreshHello);
    connect(&m_model, &AppModel::reportsChanged, this, &Sidebar::refreshCounts);
    refreshBoards();
    refreshLink();
    refreshHello();
    refreshCounts();
}

QColor Sidebar::stateColor(const HubLink::State &state)
{
    switch (state.kind) {
    case HubLink::State::Kind::idle:
        return Theme::secondary();
    case HubLink::State::Kind::connecting:
        return Theme::brass();
    case HubLink::State::Kind::connected:
        return Theme::pass();
    case HubLink::State::Kind::failed:
        return Theme::fail();
    }
    return Theme::secondary();
}

void Sidebar::refreshBoards()
{
    QList<OrduneKit::BoardProfile> boards;
    if (const auto &library = m_model.library())
        boards = library->boards;
    const auto clean = OrduneKit::WorkKinds::clean(m_look.style().work, m_model.workSections());
    const QString current = m_model.boardID();
    const auto shown = OrduneKit::WorkKinds::boardsFor(clean, boards, current);

    const QSignalBlocker quiet(m_picker);
    m_picker->clear();
    for (const auto &board : shown)
        m_picker->addItem(board.name(), board.model);
    m_picker->setCurrentIndex(m_picker->findData(current));
    refreshBoard();
}

void Sidebar::refreshBoard()
{
    const auto board = m_model.board();
    m_remove->setVisible(board && board->isLocal);
    m_facts->setVisible(board.has_value());
    if (board) {
        m_cpu->setText(OrduneKit::SidebarWords::cpuWords(board->cpu, board->clockMHz));
        m_fpu->setText(board->fpu);
    }
}

void Sidebar::refreshLink()
{
    const HubLink::State state = m_model.linkState();
    m_stateDot->setPixmap(Theme::dot(stateColor(state), 9));
    m_stateWords->setText(OrduneKit::SidebarWords::stateWords(state, m_model.port()));
    if (m_host->text() != m_model.host())
        m_host->setText(m_model.host());
    if (m_port->text() != m_model.port())
        m_port->setText(m_model.port());
    if (state.kind == HubLink::State::Kind::connected) {
        m_connect->setText(u"Disconnect"_s);
        m_connect->setShortcut(QKeySequence());
    } else {
        m_connect->setText(u"Connect"_s);
        m_connect->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    }
}

void Sidebar::refreshHello()
{
    const auto hello = m_model.hello();
    m_greeting->setVisible(hello.has_value());
    if (hello) {
        m_firmware->setText(hello->firmware);
        m_serial->setText(QString::asprintf("%08X", unsigned(hello->serial)));
        m_fitted->setText(OrduneKit::SidebarWords::fitted(*hello));
    }
}

void Sidebar::refreshCounts()
{
    m_startup->setVisible(!m_model.reports().isEmpty());
    const auto counts = m_model.passCount();
    m_passed->setText(QString::number(counts.pass));
    m_failed->setText(QString::number(counts.fail));
    m_skipped->setText(QString::number(counts.skipped));
}

void Sidebar::confirmRemove()
{
    const auto board = m_model.board();
    QMessageBox ask(QMessageBox::Warning, u"Remove a Board"_s, QString(), QMessageBox::NoButton, window());
    ask.setTextFormat(Qt::PlainText);
    ask.setText(u"Remove "_s + (board ? board->name() : QString()) + u"?"_s);
    ask.setInformativeText(
        u"Its board file on this machine goes. Its readings, diode sets and logs stay. This cannot be undone."_s);
    QPushButton *remove = ask.addButton(u"Remove"_s, QMessageBox::DestructiveRole);
    ask.addButton(QMessageBox::Cancel);
    ask.setDefaultButton(QMessageBox::Cancel);
    ask.exec();
    if (ask.clickedButton() == remove)
        m_model.removeBoard(m_model.boardID());
}
