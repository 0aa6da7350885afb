#pragma once

#include <QColor>

#include <cstdlib>

// Comparing drawn pixels with the colours they were meant to have.
namespace TestPixels {

// True when each of the red, green and blue parts differs by at most `tolerance`.
inline bool near(QColor a, QColor b, int tolerance = 8)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace TestPixels
