#include "OrduneKit/photos/BoardWords.h"

#include "OrduneKit/core/Numbers.h"
#include "OrduneKit/core/Text.h"

#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

namespace OrduneKit::BoardWords {

QList<ShowEntry> showEntries(bool hasLayout, const QStringList &photos)
{
    QList<ShowEntry> entries{{u"Map"_s, QString()}};
    if (hasLayout)
        entries.append({u"Layout"_s, layoutValue});
    for (const QString &photo : photos)
        entries.append({photo, photo});
    return entries;
}

QString shownValue(bool showLayout, bool hasLayout, const std::optional<QString> &photoName)
{
    if (showLayout && hasLayout)
        return layoutValue;
    return photoName.value_or(QString());
}

QString longEdgeText(std::optional<double> longMM)
{
    if (!longMM)
        return QString();
    return Numbers::general(*longMM);
}

std::optional<double> longEdge(const QString &typed)
{
    QString text = Text::trimSpacesAndTabs(typed);
    text.replace(u',', u'.');
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(value) || !(value > 0))
        return std::nullopt;
    return value;
}

QString layoutFooter(const QString &photo)
{
    return u"Drawn from the board's outline in "_s + photo
           + u" and the parts placed on it. Straightened, so it is to scale; the size is in millimetres once "
             "the long edge is measured."_s;
}

QString mapFooter()
{
    return u"Not to scale. The parts are grouped by kind; where each sits on the board comes from a photo of a "
           "real board, placed once (Add a Photo\u2026, then Place Parts)."_s;
}

QString placingFooter()
{
    return u"Choose a part in the list, then drag a box round it. Boxes are kept on this computer and marked "
           "not checked."_s;
}

QString placedFooter(qsizetype inForce, qsizetype usersOwn)
{
    QString text = Text::counted(inForce, u"part"_s, u"parts"_s) + u" placed"_s;
    if (usersOwn > 0)
        text += u", "_s + QString::number(usersOwn) + u" of them on this computer"_s;
    return text + u"."_s;
}

} // namespace OrduneKit::BoardWords
