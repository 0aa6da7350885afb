#include "hub/CardPanel.h"

#include "model/Model.h"
#include "look/Theme.h"

#include "OrduneKit/hub/HubWords.h"
#include "OrduneKit/shell/CaptureFolders.h"
#include "OrduneKit/walk/Readings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using OrduneKit::CardReading;
using OrduneKit::CardRecord;

CardPanel::CardPanel(AppModel &model, QWidget *parent)
    : Card(parent)
    , m_model(model)
    , m_pretend(new QPushButton(u"Plug In the Pretend Card"_s, this))
{
    add(Theme::label(u"Card on the port"_s, Theme::TextStyle::headline, this));
    m_pretend->setObjectName(u"pretendCard"_s);
    connect(m_pretend, &QPushButton::clicked, this, [this] { m_model.plugInPretendCard(); });
    add(m_pretend, Qt::AlignLeft);

    connect(&m_model, &AppModel::cardChanged, this, &CardPanel::refresh);
    connect(&m_model, &AppModel::linkStateChanged, this, &CardPanel::refresh);
    connect(&m_model, &AppModel::portChanged, this, &CardPanel::refresh);
    refresh();
}

void CardPanel::refresh()
{
    // The body is small and changes as a whole, so it is built afresh.
    delete m_body;
    m_body = new QWidget(this);
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    const std::optional<CardRecord> card = m_model.card();
    if (m_model.cardUnknown()) {
        QLabel *unknown = Theme::text(u"Unknown card: its ID chip does not hold a Ordune record, so the hub keeps "
                                      u"its power off."_s,
                                      Theme::TextStyle::body, m_body);
        Theme::paint(unknown, Theme::fail());
        column->addWidget(unknown);
    } else if (card) {
        column->addWidget(Theme::text(OrduneKit::HubWords::cardWords(*card), Theme::TextStyle::body, m_body));
        const QMap<quint8, CardReading> readings = m_model.cardReadings();
        for (auto it = readings.cbegin(); it != readings.cend(); ++it) {
            const CardReading reading = it.value();
            const QString place = reading.label.isEmpty() ? u"Channel "_s + QString::number(it.key()) : reading.label;
            auto *row = new QHBoxLayout;
            row->addWidget(Theme::text(QString::number(it.key()) + u". "_s + place + u": "_s
                                           + OrduneKit::Card::text(reading.unit, reading.value, reading.exponent),
                                       Theme::TextStyle::body, m_body),
                           1);
            auto *keepButton = new QPushButton(u"Keep as a Reading"_s, m_body);
            keepButton->setFont(Theme::font(Theme::TextStyle::caption));
            keepButton->setObjectName(u"keep-"_s + QString::number(it.key()));
            const CardRecord shown = *card;
            connect(keepButton, &QPushButton::clicked, this, [this, reading, shown] { keep(reading, shown); });
            row->addWidget(keepButton);
            column->addLayout(row);
        }
        const QStringList lines = m_model.cardLines();
        for (qsizetype i = std::max<qsizetype>(0, lines.size() - 6); i < lines.size(); ++i) {
            QLabel *line = Theme::text(lines.at(i), Theme::TextStyle::caption, m_body);
            Theme::paint(line, Theme::secondary());
            column->addWidget(line);
        }
    } else {
        QLabel *none = Theme::text(u"No card on the hub's port. A card sends its name and readings here when it is "
                                   u"plugged in."_s,
                                   Theme::TextStyle::callout, m_body);
        Theme::paint(none, Theme::secondary());
        column->addWidget(none);
    }
    this->column()->insertWidget(1, m_body);

    m_pretend->setVisible(m_model.linkState().kind == OrduneKit::HubLink::State::Kind::connected
                          && OrduneKit::HubLink::isSimulator(m_model.port()));
}

void CardPanel::keep(const CardReading &reading, const CardRecord &card)
{
    namespace Readings = OrduneKit::Readings;
    const QString name = card.name.isEmpty() ? u"Ordune card"_s : card.name;
    const auto made = Readings::fromCard(OrduneKit::CaptureFolders::today(), reading, name);
    if (!made.has_value()) {
        m_model.setNotice(made.error());
        return;
    }
    const QString file = OrduneKit::LocalReadings::url(m_model.boardID());
    QList<OrduneKit::Reading> kept = Readings::load(file);
    kept.append(made.value());
    const auto saved = Readings::save(file, kept);
    if (!saved.has_value()) {
        m_model.setNotice(u"Not kept: "_s + saved.error());
        return;
    }
    QString notice = u"Kept as a reading for this board: "_s + Readings::summary(made.value());
    // A readings file that would not load was moved aside first; say where it went.
    if (!saved.value().isEmpty())
        notice += u" "_s + saved.value();
    m_model.setNotice(notice);
}
