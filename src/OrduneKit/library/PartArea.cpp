#include "OrduneKit/library/PartArea.h"

#include "OrduneKit/core/Json.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace OrduneKit {

bool PartArea::decode(const QJsonValue &value, PartArea &out, Json::Problem &p)
{
    if (!value.isObject())
        return p.expected("an object"_L1);
    const QJsonObject o = value.toObject();
    if (!(Json::required(o, "photo"_L1, out.photo, p) && Json::required(o, "x"_L1, out.x, p)
          && Json::required(o, "y"_L1, out.y, p) && Json::required(o, "w"_L1, out.w, p)
          && Json::required(o, "h"_L1, out.h, p)))
        return false;
    const QJsonValue checked = o.value("checked"_L1);
    out.checked = checked.isString() ? std::optional<QString>(checked.toString()) : std::nullopt;
    return true;
}

Result<PartArea> PartArea::fromJson(const QJsonValue &value)
{
    PartArea area;
    Json::Problem problem;
    if (!decode(value, area, problem))
        return fail(problem.text());
    return area;
}

QJsonObject PartArea::toJson() const
{
    QJsonObject o{{u"photo"_s, photo}, {u"x"_s, x}, {u"y"_s, y}, {u"w"_s, w}, {u"h"_s, h}};
    if (checked)
        o.insert(u"checked"_s, *checked);
    return o;
}

namespace {

// One axis of clamping: the side first, then the leading edge so that the side fits.
void clampAxis(double &start, double &side)
{
    side = side > 1 ? 1 : (side >= 0.005 ? side : 0.005);
    start = std::min(start > 0 ? start : 0, 1 - side);
}

} // namespace

PartArea PartArea::clamped() const
{
    PartArea area = *this;
    clampAxis(area.x, area.w);
    clampAxis(area.y, area.h);
    return area;
}

bool PartArea::isSane() const
{
    return x >= 0 && y >= 0 && w > 0.002 && h > 0.002 && x + w <= 1.0001 && y + h <= 1.0001;
}

} // namespace OrduneKit
