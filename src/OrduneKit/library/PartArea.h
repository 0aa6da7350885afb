#pragma once

#include "OrduneKit/core/Result.h"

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

    // The same area moved and sized into its photo: each side limited to 0.005…1 first, then the
    // left and top edges to 0…(1 − side). The photo and the checked note stay.
    PartArea clamped() const;
    // True when x ≥ 0, y ≥ 0, w > 0.002, h > 0.002, x + w ≤ 1.0001 and y + h ≤ 1.0001.
    bool isSane() const;

    // "photo" (string) and "x", "y", "w", "h" (numbers) are required; "checked" is kept when it is a
    // string and read as none otherwise.
    static Result<PartArea> fromJson(const QJsonValue &value);
    static bool decode(const QJsonValue &value, PartArea &out, Json::Problem &p);
    // The five required keys always, "checked" only when present.
    QJsonObject toJson() const;
};

} // namespace OrduneKit
