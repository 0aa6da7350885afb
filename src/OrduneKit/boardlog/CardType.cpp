#include "OrduneKit/boardlog/CardType.h"

#include <QChar>
#include <QList>

#include <algorithm>

namespace OrduneKit::Cards::Type {

namespace {

int tallest(int Face::*extent)
{
    int most = 0;
    for (const Face &face : faces)
        most = std::max(most, face.*extent);
    return most;
}

// The advance of a character that no table holds: an em, or wider where a font sets it wider.
int untabled(char32_t c)
{
    const auto before = [](const Wide &wide, char32_t key) { return wide.c < key; };
    const auto inFaces = std::lower_bound(widerInFaces.begin(), widerInFaces.end(), c, before);
    int most = inFaces != widerInFaces.end() && inFaces->c == c ? inFaces->advance : unitsPerEm;
    for (const Wide &wide : widerElsewhere) {
        if (wide.c == c)
            most = std::max(most, wide.advance);
    }
    return most;
}

} // namespace

qint64 advance(QStringView text)
{
    std::array<qint64, std::tuple_size_v<decltype(faces)>> units{};
    for (const char32_t c : text.toUcs4()) {
        if (QChar::category(c) == QChar::Mark_NonSpacing || QChar::category(c) == QChar::Mark_Enclosing)
            continue;
        const int at = slot(c);
        for (std::size_t f = 0; f < units.size(); ++f)
            units[f] += at < 0 ? untabled(c) : faces[f].advances[std::size_t(at)];
    }
    return *std::max_element(units.cbegin(), units.cend());
}

int fitting(qint64 units, int room, int largest)
{
    if (units <= 0)
        return largest;
    return int(std::clamp<qint64>(qint64(room) * unitsPerEm / units, 1, largest));
}

int above(int size)
{
    static const int ascent = tallest(&Face::ascent);
    return (ascent * size + unitsPerEm - 1) / unitsPerEm;
}

int below(int size)
{
    static const int descent = tallest(&Face::descent);
    return (descent * size + unitsPerEm - 1) / unitsPerEm;
}

} // namespace OrduneKit::Cards::Type
