#pragma once

#include <QStringView>

#include <array>
#include <cstdint>
#include <span>

// The type of the printed tag and card, measured. Their documents name "Helvetica, Arial,
// sans-serif", which the machine that opens them resolves to Helvetica, Arial, Liberation Sans,
// Nimbus Sans or DejaVu Sans. Helvetica sets text exactly as wide as Nimbus Sans and Arial as
// Liberation Sans, so the three faces tabled here cover all five: a text measured here is at least
// as wide, and reaches at least as far above and below its baseline, as in any of them. Widths
// and heights are in font units of 2048 to the em, rounded up. Pure functions.
namespace OrduneKit::Cards::Type {

constexpr int unitsPerEm = 2048;

// The characters whose advances are tabled, in the order of the tables: printable ASCII, Latin-1,
// the Greek capital omega, the dashes, quotes, bullets and ellipsis of U+2010 to U+2027, and the
// ohm sign. Every other character counts as a whole em, or as wide as `widerInFaces` or
// `widerElsewhere` say.
struct Range
{
    char32_t first;
    char32_t last;
};
constexpr std::array<Range, 5> tabled = {
    {{0x20, 0x7E}, {0xA0, 0xFF}, {0x3A9, 0x3A9}, {0x2010, 0x2027}, {0x2126, 0x2126}}};
constexpr int tabledCount = 95 + 96 + 1 + 24 + 1;

// A character that no table holds and that a font sets wider than an em, with its advance there.
struct Wide
{
    char32_t c;
    int advance;
};
// The characters outside the tables that one of the faces sets wider than an em, with the widest
// face's advance, in code point order: where a face lacks one, the face that has it draws it.
extern const std::span<const Wide> widerInFaces;
// Characters that no face draws and that the font drawing them in their place sets wider than an
// em: the two-em and three-em dashes, as wide as their names.
constexpr std::array<Wide, 2> widerElsewhere = {{{0x2E3A, 2 * unitsPerEm}, {0x2E3B, 3 * unitsPerEm}}};

// The place of a character in a face's advances; -1 when it is not tabled.
constexpr int slot(char32_t c)
{
    int before = 0;
    for (const Range &range : tabled) {
        if (c >= range.first && c <= range.last)
            return before + int(c - range.first);
        before += int(range.last - range.first) + 1;
    }
    return -1;
}
static_assert(slot(0x2126) == tabledCount - 1);

// The faces, in the order of `faces`.
constexpr std::array<const char *, 3> families = {"Liberation Sans", "Nimbus Sans", "DejaVu Sans"};

// One face: the farthest its regular and bold fonts reach above and below the baseline (the fonts'
// own ascent and descent, or a tabled character's ink where that reaches farther), and the regular
// font's advance of each tabled character (a whole em where the face has no glyph for it, as
// another font then draws it).
struct Face
{
    int ascent;
    int descent;
    std::array<std::uint16_t, tabledCount> advances;
};
extern const std::array<Face, families.size()> faces;

// The advance of the text in the face that sets it widest; a mark that combines with the character
// before it adds nothing.
qint64 advance(QStringView text);

// The largest size, at most `largest` and at least 1, at which advances of `units` fit `room`.
int fitting(qint64 units, int room, int largest);

// How far the tallest face reaches above and below the baseline at a size, rounded out.
int above(int size);
int below(int size);

} // namespace OrduneKit::Cards::Type
