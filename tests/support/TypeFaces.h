#pragma once

#include "OrduneKit/boardlog/CardType.h"

#include <QFont>
#include <QRawFont>
#include <QString>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

// The printed labels' faces as the fonts installed here measure them, in the units and with the
// rounding of the tables the labels are laid out with (OrduneKit/boardlog/CardType.h).
namespace TestTypeFaces {

using Face = OrduneKit::Cards::Type::Face;

// The font of the family, or none when the family is not installed (fontconfig would draw another).
inline std::optional<QRawFont> installed(const QString &family, bool bold)
{
    QFont font;
    font.setFamilies({family});
    font.setBold(bold);
    font.setPixelSize(OrduneKit::Cards::Type::unitsPerEm);
    QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid() || raw.familyName() != family)
        return std::nullopt;
    return raw;
}

// The face measured at 2048 pixels to the em, so that a pixel is a table's unit; none when the
// family or its bold font is not installed.
inline std::optional<Face> measured(const char *family)
{
    using namespace OrduneKit::Cards;
    Face face{0, 0, {}};
    const auto roundUp = [](qreal units) { return int(std::ceil(units - 1e-6)); };
    for (const bool bold : {false, true}) {
        const std::optional<QRawFont> raw = installed(QString::fromLatin1(family), bold);
        if (!raw)
            return std::nullopt;
        face.ascent = std::max(face.ascent, roundUp(raw->ascent()));
        face.descent = std::max(face.descent, roundUp(raw->descent()));
        for (const Type::Range &range : Type::tabled) {
            for (char32_t c = range.first; c <= range.last; ++c) {
                if (!raw->supportsCharacter(c)) {
                    face.advances[std::size_t(Type::slot(c))] = Type::unitsPerEm;
                    continue;
                }
                const QList<quint32> glyph = raw->glyphIndexesForString(QString::fromUcs4(&c, 1));
                const QRectF ink = raw->boundingRect(glyph.value(0));
                face.ascent = std::max(face.ascent, roundUp(-ink.top()));
                face.descent = std::max(face.descent, roundUp(ink.bottom()));
                if (!bold)
                    face.advances[std::size_t(Type::slot(c))] =
                        std::uint16_t(roundUp(raw->advancesForGlyphIndexes(glyph).value(0).x()));
            }
        }
    }
    return face;
}

// The characters outside the tables that the family's regular font has, with their advances at
// 2048 pixels to the em rounded up, in code point order; marks that combine with the character
// before them are left out, as they take no room of their own. Empty when it is not installed.
inline std::vector<OrduneKit::Cards::Type::Wide> untabledAdvances(const char *family)
{
    using namespace OrduneKit::Cards;
    std::vector<Type::Wide> out;
    const std::optional<QRawFont> raw = installed(QString::fromLatin1(family), false);
    if (!raw)
        return out;
    for (char32_t c = 0x20; c <= 0x10FFFF; ++c) {
        if (Type::slot(c) >= 0 || !raw->supportsCharacter(c) || QChar::category(c) == QChar::Mark_NonSpacing
            || QChar::category(c) == QChar::Mark_Enclosing)
            continue;
        const QList<quint32> glyph = raw->glyphIndexesForString(QString::fromUcs4(&c, 1));
        if (glyph.size() != 1)
            continue;
        out.push_back({c, int(std::ceil(raw->advancesForGlyphIndexes(glyph).value(0).x() - 1e-6))});
    }
    return out;
}

} // namespace TestTypeFaces
