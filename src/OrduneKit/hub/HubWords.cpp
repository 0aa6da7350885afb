#include "OrduneKit/hub/HubWords.h"

#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace OrduneKit::HubWords {

QString slotName(quint8 slot)
{
    switch (std::min<quint8>(slot, 3)) {
    case 0:
        return u"Ordune ROM"_s;
    case 1:
        return u"the Mac's own ROM"_s;
    case 2:
        return u"the ROM disk"_s;
    default:
        return u"the spare slot"_s;
    }
}

QString cardWords(const CardRecord &card)
{
    QString line = card.name.isEmpty() ? u"No name"_s : card.name;
    line += u", "_s + card.className() + u" card, maker "_s;
    line += QString::asprintf("%04X", unsigned(card.maker)) + u", product "_s
            + QString::asprintf("%04X", unsigned(card.product));
    line += u", revision "_s + QString::number(card.revision);
    if (!card.serial.isEmpty())
        line += u", serial "_s + card.serial;
    QStringList power;
    if (card.needs5V())
        power << u"5 V, "_s + QString::number(card.mA) + u" mA"_s;
    if (card.needs3V3())
        power << u"3.3 V above 50 mA"_s;
    if (!power.isEmpty())
        line += u". Power: "_s + power.join(u"; "_s);
    return line;
}

} // namespace OrduneKit::HubWords
