#include "hub/StartupView.h"

#include "look/Card.h"
#include "hub/CardPanel.h"
#include "model/Model.h"
#include "look/Theme.h"

#include "OrduneKit/hub/HubWords.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using OrduneKit::HubLink;
using OrduneKit::StartChoice;

StartupView::StartupView(AppModel &model, QWidget *parent)
    : QScrollArea(parent)
    , m_model(model)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    auto *page = new QWidget;
    auto *outer = new QHBoxLayout(page);
    outer->setContentsMargins(20, 20, 20, 20);
    auto *content = new QWidget(page);
    content->setMaximumWidth(760);
    // The column grows with the window up to 760 points; the rest stays empty.
    outer->addWidget(content, 1);
    outer->addStretch(0);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    column->addWidget(Theme::label(u"Start-up"_s, Theme::TextStyle::title2, content));

    // The next power-on.
    auto *next = new Card(content);
    next->add(Theme::label(u"At the next power-on"_s, Theme::TextStyle::headline, next));
    m_choices = new QButtonGroup(this);
    auto *choices = new QWidget(next);
    choices->setAccessibleName(u"Start"_s);
    auto *choiceColumn = new QVBoxLayout(choices);
    choiceColumn->setContentsMargins(0, 0, 0, 0);
    for (const StartChoice choice : OrduneKit::allStartChoices) {
        auto *button = new QRadioButton(OrduneKit::startChoiceWords(choice), choices);
        m_choices->addButton(button, int(choice));
        choiceColumn->addWidget(button);
    }
    next->add(choices);
    connect(m_choices, &QButtonGroup::idClicked, this, [this](int id) {
        if (const auto choice = OrduneKit::startChoiceFromRaw(quint8(id)))
            m_model.setChoice(*choice);
    });
    auto *buttons = new QHBoxLayout;
    m_send = new QPushButton(u"Send to the hub"_s, next);
    m_powerOn = new QPushButton(u"Switch the pretend Mac on"_s, next);
    m_powerOn->setDefault(true); // the prominent button of the card
    buttons->addWidget(m_send);
    buttons->addWidget(m_powerOn);
    buttons->addStretch();
    next->add(buttons);
    connect(m_send, &QPushButton::clicked, this, [this] { m_model.sendChoice(); });
    connect(m_powerOn, &QPushButton::clicked, this, [this] { m_model.simulatePowerOn(); });
    m_lastStart = Theme::text(QString(), Theme::TextStyle::callout, next);
    Theme::paint(m_lastStart, Theme::secondary());
    next->add(m_lastStart);
    column->addWidget(next);

    // The fault record.
    auto *record = new Card(content);
    record->add(Theme::label(u"Fault record"_s, Theme::TextStyle::headline, record));
    QLabel *keeps = Theme::text(u"The SIMM keeps the last 32 start-ups: how far each got."_s,
                                Theme::TextStyle::callout, record);
    Theme::paint(keeps, Theme::secondary());
    record->add(keeps);
    m_readRecord = new QPushButton(u"Read the record"_s, record);
    record->add(m_readRecord, Qt::AlignLeft);
    connect(m_readRecord, &QPushButton::clicked, this, [this] { m_model.askFaultRecord(); });
    m_recordRows = record->column();
    column->addWidget(record);

    column->addWidget(new CardPanel(m_model, content));

    // The Mac's diagnostic mode.
    auto *diagnostic = new Card(content);
    diagnostic->add(Theme::label(u"Apple's diagnostic mode"_s, Theme::TextStyle::headline, diagnostic));
    QLabel *presses = Theme::text(u"Presses the programmer's interrupt switch through the hub's lead, so Velmorand "
                                  u"can reach Apple's Test Manager on the bridge port."_s,
                                  Theme::TextStyle::callout, diagnostic);
    Theme::paint(presses, Theme::secondary());
    diagnostic->add(presses);
    m_interrupt = new QPushButton(u"Press interrupt"_s, diagnostic);
    diagnostic->add(m_interrupt, Qt::AlignLeft);
    connect(m_interrupt, &QPushButton::clicked, this, [this] { m_model.sendInterrupt(); });
    column->addWidget(diagnostic);
    column->addStretch();

    setWidget(page);

    connect(&m_model, &AppModel::choiceChanged, this, &StartupView::refreshChoice);
    connect(&m_model, &AppModel::linkStateChanged, this, &StartupView::refreshLink);
    connect(&m_model, &AppModel::portChanged, this, &StartupView::refreshLink);
    connect(&m_model, &AppModel::reportsChanged, this, &StartupView::refreshBootSlot);
    connect(&m_model, &AppModel::logChanged, this, &StartupView::refreshRecord);
    refreshChoice();
    refreshLink();
    refreshBootSlot();
    refreshRecord();
}

void StartupView::refreshChoice()
{
    if (QAbstractButton *button = m_choices->button(int(m_model.choice())))
        button->setChecked(true);
}

void StartupView::refreshLink()
{
    const bool connected = m_model.linkState().kind == HubLink::State::Kind::connected;
    m_send->setEnabled(connected);
    m_powerOn->setEnabled(connected);
    m_powerOn->setVisible(HubLink::isSimulator(m_model.port()));
    m_readRecord->setEnabled(connected);
    m_interrupt->setEnabled(connected);
}

void StartupView::refreshBootSlot()
{
    const std::optional<quint8> slot = m_model.bootSlot();
    m_lastStart->setVisible(slot.has_value());
    if (slot)
        m_lastStart->setText(u"The Mac last started from "_s + OrduneKit::HubWords::slotName(*slot) + u"."_s);
}

void StartupView::refreshRecord()
{
    delete m_record;
    m_record = new QWidget;
    auto *rows = new QVBoxLayout(m_record);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);

    const QList<OrduneKit::LogEntry> log = m_model.log();
    if (log.isEmpty()) {
        QLabel *empty = Theme::text(u"No start-ups in the record yet."_s, Theme::TextStyle::callout, m_record);
        Theme::paint(empty, Theme::secondary());
        rows->addWidget(empty);
    }
    // The newest start-up first.
    for (auto it = log.crbegin(); it != log.crend(); ++it) {
        const OrduneKit::LogEntry &entry = *it;
        auto *row = new QHBoxLayout;
        QLabel *boot = Theme::label(u"Start-up "_s + QString::number(entry.boot), Theme::TextStyle::body, m_record);
        row->addWidget(boot);
        row->addStretch();
        const QString line = entry.line(m_model.title(entry.test));
        QLabel *words = Theme::label(line, Theme::TextStyle::body, m_record);
        if (entry.test == u"A0"_s) {
            Theme::paint(words, Theme::secondary());
        } else {
            auto *icon = new QLabel(m_record);
            icon->setPixmap(Theme::resultSymbol(entry.result));
            row->addWidget(icon);
        }
        row->addWidget(words);
        rows->addLayout(row);
    }
    m_recordRows->addWidget(m_record);
}
