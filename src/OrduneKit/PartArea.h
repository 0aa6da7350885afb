#pragma once

#include "OrduneKit/Result.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace OrduneKit {

namespace Json {
class Problem;
}

// A part's rectangle on a photo, in fractions of the upright photo before any turn, straightening or
// crop: origin at the top-left, y downwards.
struct PartArea
{
    QString photo; // file name of the photo
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
    std::optional<QString> checked; // the note that the position was checked; none for the user's boxes

    bool operator==(const PartArea &) const = default;

    // "photo" (string) and "x", "y", "w", "h" (numbers) are required; "checked" is kept when it is a
    // string and read as none otherwise.
    static Result<PartArea> fromJson(const QJsonValue &value);
    static bool decode(const QJsonValue &value, PartArea &out, Json::Problem &p);
    // The five required keys always, "checked" only when present.
    QJsonObject toJson() const;
};

} // namespace OrduneKit
