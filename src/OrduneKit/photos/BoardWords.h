#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace OrduneKit {

// The words and choices of the Board screen: the entries of its Show picker, which one is chosen,
// the long edge typed for the straightened layout, and the sentence under the view. Pure.
namespace BoardWords {

// One entry of the Show picker: its title and the value it stands for ("" for the map, "layout"
// for the straightened layout, a photo's name for that photo).
struct ShowEntry
{
    QString title;
    QString value;

    bool operator==(const ShowEntry &) const = default;
};

inline const QString layoutValue = QStringLiteral("layout");

// "Map", then "Layout" when the board has a layout that loads, then each photo under its own name.
QList<ShowEntry> showEntries(bool hasLayout, const QStringList &photos);

// The value chosen in the picker: "layout" while the layout is chosen and loads, else the photo on
// show, else "" (the map).
QString shownValue(bool showLayout, bool hasLayout, const std::optional<QString> &photoName);

// The long edge as the field shows it: up to six significant digits, no trailing zeros ("254" for
// 254.0, "254.5"); empty without one.
QString longEdgeText(std::optional<double> longMM);

// The long edge typed in the field: blanks and tabs at both ends go and a decimal comma counts as
// a point; none unless the rest reads as a finite number above 0.
std::optional<double> longEdge(const QString &typed);

// The sentence under the view.
QString layoutFooter(const QString &photo);
QString mapFooter();
QString placingFooter();
// "7 parts placed, 3 of them on this computer." for 7 boxed parts, 3 of them the user's;
// "0 parts placed." without boxes.
QString placedFooter(qsizetype inForce, qsizetype usersOwn);

} // namespace BoardWords

} // namespace OrduneKit
