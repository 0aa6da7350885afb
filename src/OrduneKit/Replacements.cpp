#include "OrduneKit/Replacements.h"

#include "OrduneKit/Json.h"

using namespace Qt::StringLiterals;

namespace OrduneKit {

std::optional<Replacement> Replacement::read(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    const auto text = [&](QLatin1StringView key) { return o.value(key).toString(); };
    Replacement r;
    r.kind = text("kind"_L1);
    r.part = text("part"_L1);
    r.fits = text("fits"_L1);
    r.needs = text("needs"_L1);
    r.note = text("note"_L1);
    Json::Problem ignored;
    if (!Json::stringList(o.value("sources"_L1), r.sources, ignored))
        r.sources.clear();
    qint64 trust = 0;
    if (Json::integer(o.value("trust"_L1), trust))
        r.trust = trust;
    r.checked = CheckedValue::read(o.value("checked"_L1));
    return r;
}

Result<Replacement> Replacement::fromJson(const QJsonValue &value)
{
    if (std::optional<Replacement> r = read(value))
        return std::move(*r);
    return fail(u"expected an object"_s);
}

} // namespace OrduneKit
