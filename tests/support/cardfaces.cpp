// Writes src/OrduneKit/boardlog/CardFaces.cpp, the measures of the faces the printed tag and card
// are laid out for, from the fonts installed here (Debian's fonts-liberation, fonts-urw-base35 and
// fonts-dejavu-core). Run it again when the tabled characters or the fonts change:
//
//     QT_QPA_PLATFORM=offscreen build/tests/ordune_cardfaces > src/OrduneKit/boardlog/CardFaces.cpp
//     clang-format -i src/OrduneKit/boardlog/CardFaces.cpp
#include "support/TypeFaces.h"

#include <QGuiApplication>
#include <QTextStream>

#include <map>

int main(int argc, char *argv[])
{
    const QGuiApplication application(argc, argv);
    QTextStream out(stdout);
    QTextStream errors(stderr);
    out << "// The measures of the faces the printed tag and card are laid out for, written by\n"
           "// tests/support/cardfaces.cpp from the installed fonts: run it again rather than editing them.\n"
           "#include \"OrduneKit/boardlog/CardType.h\"\n\n"
           "namespace OrduneKit::Cards::Type {\n\n"
           "const std::array<Face, families.size()> faces = {{\n";
    for (const char *family : OrduneKit::Cards::Type::families) {
        const std::optional<TestTypeFaces::Face> measured = TestTypeFaces::measured(family);
        if (!measured) {
            errors << family << " is not installed (scripts/install-deps.sh installs it).\n";
            return 1;
        }
        out << "    // " << family << "\n    {" << measured->ascent << ", " << measured->descent << ", {";
        for (std::size_t i = 0; i < measured->advances.size(); ++i)
            out << (i == 0 ? "" : ", ") << measured->advances[i];
        out << "}},\n";
    }
    out << "}};\n\n";
    // The characters outside the tables that a face sets wider than an em, at the widest.
    std::map<char32_t, int> wider;
    for (const char *family : OrduneKit::Cards::Type::families) {
        for (const OrduneKit::Cards::Type::Wide &measured : TestTypeFaces::untabledAdvances(family)) {
            if (measured.advance > OrduneKit::Cards::Type::unitsPerEm)
                wider[measured.c] = std::max(wider[measured.c], measured.advance);
        }
    }
    out << "namespace {\nconstexpr Wide widerList[] = {\n";
    for (const auto &[c, advance] : wider)
        out << "    {0x" << QString::number(uint(c), 16).toUpper() << ", " << advance << "},\n";
    out << "};\n} // namespace\n\nconst std::span<const Wide> widerInFaces = widerList;\n\n"
           "} // namespace OrduneKit::Cards::Type\n";
    return 0;
}
