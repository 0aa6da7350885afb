#pragma once

#include <QStringList>

#include <optional>

namespace OrduneKit {

// The user's choice for one section of the kinds-of-work catalogue.
struct WorkChoice
{
    bool on = false;
    std::optional<QStringList> kinds; // ticked kind ids; normal sections only
    std::optional<QStringList> names; // kinds typed in by the user; the custom section only

    bool operator==(const WorkChoice &) const = default;
};

} // namespace OrduneKit
