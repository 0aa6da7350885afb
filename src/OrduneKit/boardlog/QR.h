#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

// The QR Code of a board's tag and card: a small encoder of our own for one subset of QR Code
// Model 2 only. Byte mode (the text as its UTF-8 bytes, no ECI header), error-correction level M,
// versions 1 to 4 (21 to 33 modules, at most 62 bytes), and always mask pattern 000: no mask is
// chosen by penalty score, and readers decode the symbol all the same because its format
// information names the mask. Pure functions; the arithmetic tables are built once and shared, so
// every function may be called from any thread.
namespace OrduneKit::QR {

// A symbol: rows from top to bottom, each row's modules from left to right, true for dark. Square,
// of side 4 * version + 17.
using Symbol = QList<QList<bool>>;

// Level M block layout of one version: all blocks of a version have the same size.
struct Blocks
{
    int dataPerBlock = 0;
    int count = 0;
    int eccPerBlock = 0;
};

// The most text bytes version 4 holds.
constexpr int maxBytes = 62;

// The block layout of a version from 1 to 4.
Blocks blocks(int version);

// The alignment-pattern centre coordinates of a version from 1 to 4 (none for version 1).
QList<int> align(int version);

// Arithmetic in GF(256) with the primitive polynomial 0x11D: exp[i] is 2^i for i below 255 and
// repeats for 255 to 511; log[2^i] is i, log[0] is 0 (never used).
struct Tables
{
    std::array<std::uint8_t, 512> exp{};
    std::array<std::uint8_t, 256> log{};
};
const Tables &tables();

// The product of two field elements.
std::uint8_t multiply(std::uint8_t a, std::uint8_t b);

// The smallest version whose data codewords hold `count` bytes with the mode indicator, the count
// and the terminator (count + 2 codewords), so at most 14, 26, 42 and 62 bytes; none when even
// version 4 is too small or the count is negative.
std::optional<int> version(qsizetype count);

// The final codeword sequence for the bytes at a version: data codewords (mode, count, bytes,
// terminator, padding) and the error-correction codewords of each block, interleaved. The bytes
// must fit the version.
QList<std::uint8_t> codewords(const QByteArray &bytes, int version);

// The `count` Reed-Solomon error-correction codewords of one block, highest degree first.
QList<std::uint8_t> ecc(const QList<std::uint8_t> &data, int count);

// The 15-bit format information of a 5-bit value (level bits and mask number).
int formatBits(int data);

// The symbol of the bytes; none when they are more than 62.
std::optional<Symbol> encodeBytes(const QByteArray &bytes);

// The symbol of the text, taken as its UTF-8 bytes; none when it has more than 62 bytes.
std::optional<Symbol> encode(const QString &text);

} // namespace OrduneKit::QR
