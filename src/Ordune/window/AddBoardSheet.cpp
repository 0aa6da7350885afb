#include "window/AddBoardSheet.h"

#include "model/Appearance.h"
#include "model/Model.h"
#include "look/Theme.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using OrduneKit::WorkSection;

AddBoardSheet::AddBoardSheet(AppModel &model, Appearance &look, QWidget *parent)
    : QDialog(parent),
      m_model(model)
{
    setWindowTitle(u"Add a Board"_s);
    // The window's colours, its tint and readable placeholders, hold on the sheet over it too.
    setAttribute(Qt::WA_WindowPropagation);
    setWindowModality(Qt::WindowModal);
    setFixedWidth(460);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(10);
    column->addWidget(Theme::label(u"Add a Board"_s, Theme::TextStyle::headline, this));

    auto *form = new QFormLayout;
    auto field = [this](const QString &placeholder) {
        auto *edit = new QLineEdit(this);
        edit->setPlaceholderText(placeholder);
        return edit;
    };
    m_name = field(u"ASUS P5Q, or Amiga 500 rev 6A"_s);
    m_number = field(u"As printed on the board, if any"_s);
    m_cpu = field(u"Such as 68000 or Core 2 Duo"_s);
    m_clock = field(u"Whole MHz, if known"_s);
    m_kind = new QComboBox(this);
    form->addRow(u"Name"_s, m_name);
    form->addRow(u"Board number"_s, m_number);
    form->addRow(u"CPU"_s, m_cpu);
    form->addRow(u"Clock"_s, m_clock);
    form->addRow(u"Kind of work"_s, m_kind);
    column->addLayout(form);

    // The catalogue is read afresh for every sheet; the custom section is never offered.
    const QList<WorkSection> sections = m_model.workSections();
    for (const WorkSection &section : sections) {
        if (section.custom)
            continue;
        for (const WorkSection::Kind &kind : section.kinds)
            m_kind->addItem(section.title + u" › "_s + kind.title, section.id + u"/"_s + kind.id);
    }
    m_kindValue = defaultKind(OrduneKit::WorkKinds::clean(look.style().work, sections), sections);
    m_kind->setCurrentIndex(m_kind->findData(m_kindValue));
    connect(m_kind, &QComboBox::activated, this,
            [this](int index) { m_kindValue = m_kind->itemData(index).toString(); });

    QLabel *caption = Theme::text(u"It is kept on this machine, and starts with no chips and no repair walk."_s,
                                  Theme::TextStyle::caption, this);
    Theme::paint(caption, Theme::secondary());
    column->addWidget(caption);
    m_why = Theme::text(QString(), Theme::TextStyle::body, this);
    Theme::paint(m_why, Theme::fail());
    m_why->hide();
    column->addWidget(m_why);

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QDialogButtonBox::Cancel);
    QPushButton *addButton = buttons->addButton(u"Add"_s, QDialogButtonBox::AcceptRole);
    addButton->setDefault(true);
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(addButton, &QPushButton::clicked, this, &AddBoardSheet::add);
}

QString AddBoardSheet::defaultKind(const OrduneKit::WorkChoices &choice, const QList<WorkSection> &sections)
{
    for (const WorkSection &section : sections) {
        if (section.custom || section.kinds.isEmpty())
            continue;
        const OrduneKit::WorkChoice chosen = choice.value(section.id);
        if (!chosen.on)
            continue;
        const QStringList ticked = chosen.kinds.value_or(QStringList());
        QString kind = section.kinds.first().id;
        for (const WorkSection::Kind &k : section.kinds) {
            if (ticked.contains(k.id)) {
                kind = k.id;
                break;
            }
        }
        return section.id + u"/"_s + kind;
    }
    return u"motherboards/x86"_s;
}

QString AddBoardSheet::kind() const
{
    return m_kindValue;
}

QString AddBoardSheet::why() const
{
    return m_why->text();
}

void AddBoardSheet::add()
{
    const QStringList pieces = m_kindValue.split(u'/', Qt::SkipEmptyParts);
    const QString section = pieces.value(0);
    const QString kind = pieces.value(1);
    const std::optional<QString> message =
        m_model.addBoard(m_name->text(), m_number->text(), m_cpu->text(), m_clock->text(), section, kind);
    if (message) {
        m_why->setText(*message);
        m_why->setVisible(!message->isEmpty());
        return;
    }
    accept();
}
