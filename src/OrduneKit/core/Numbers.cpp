#include "OrduneKit/core/Numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace OrduneKit::Numbers {

namespace {

// The exact decimal value of a finite double above zero: the whole number `digits` (no leading
// zeros) divided by 10 to the power `scale`.
struct Exact
{
    std::string digits;
    int scale = 0;
};

// A whole number of any size in limbs of nine decimal digits, least significant first.
using Big = std::vector<std::uint32_t>;
constexpr std::uint64_t limbBase = 1000000000;

void multiply(Big &big, std::uint32_t factor)
{
    std::uint64_t carry = 0;
    for (std::uint32_t &limb : big) {
        const std::uint64_t product = std::uint64_t(limb) * factor + carry;
        limb = std::uint32_t(product % limbBase);
        carry = product / limbBase;
    }
    while (carry != 0) {
        big.push_back(std::uint32_t(carry % limbBase));
        carry /= limbBase;
    }
}

// Multiplies by base to the power `times`, in steps of at most `chunk` (base^chunk below 2^32).
void multiplyPower(Big &big, std::uint32_t base, int times, int chunk)
{
    std::uint32_t step = 1;
    for (int i = 0; i < chunk; ++i)
        step *= base;
    for (; times >= chunk; times -= chunk)
        multiply(big, step);
    std::uint32_t last = 1;
    for (int i = 0; i < times; ++i)
        last *= base;
    if (last != 1)
        multiply(big, last);
}

Exact exact(double x)
{
    // x = mantissa × 2^exponent with a whole mantissa of at most 53 bits.
    int exponent = 0;
    const double fraction = std::frexp(x, &exponent);
    auto mantissa = std::uint64_t(std::ldexp(fraction, 53));
    exponent -= 53;
    while ((mantissa & 1) == 0 && exponent < 0) {
        mantissa >>= 1;
        ++exponent;
    }
    Big big{std::uint32_t(mantissa % limbBase)};
    for (std::uint64_t high = mantissa / limbBase; high != 0; high /= limbBase)
        big.push_back(std::uint32_t(high % limbBase));
    Exact out;
    if (exponent >= 0) {
        multiplyPower(big, 2, exponent, 29);
    } else {
        // m / 2^n = m × 5^n / 10^n: the digits of m × 5^n with the point n places from the right.
        multiplyPower(big, 5, -exponent, 13);
        out.scale = -exponent;
    }
    out.digits = std::to_string(big.back());
    for (auto limb = big.rbegin() + 1; limb != big.rend(); ++limb) {
        const std::string nine = std::to_string(*limb);
        out.digits += std::string(9 - nine.size(), '0') + nine;
    }
    return out;
}

// Cuts `digits` to its first `keep` digits, rounding by the digits dropped: up above a half, down
// below it, and to the even last digit on an exact half. The result may be one digit longer (a
// carry out of the first digit).
std::string rounded(const std::string &digits, size_t keep)
{
    if (digits.size() <= keep)
        return digits + std::string(keep - digits.size(), '0');
    std::string kept = digits.substr(0, keep);
    const char first = digits[keep];
    const bool restZero = digits.find_first_not_of('0', keep + 1) == std::string::npos;
    const bool lastOdd = !kept.empty() && (kept.back() - '0') % 2 == 1;
    const bool up = first > '5' || (first == '5' && (!restZero || lastOdd));
    if (!up)
        return kept;
    for (auto digit = kept.rbegin(); digit != kept.rend(); ++digit) {
        if (*digit != '9') {
            ++*digit;
            return kept;
        }
        *digit = '0';
    }
    return '1' + kept;
}

std::optional<QString> special(double value)
{
    if (std::isnan(value))
        return u"nan"_s;
    if (std::isinf(value))
        return value < 0 ? u"-inf"_s : u"inf"_s;
    return std::nullopt;
}

QString signedText(bool negative, const std::string &text)
{
    const bool allZero = text.find_first_of("123456789") == std::string::npos;
    return QString::fromLatin1((negative && !allZero ? "-" : "") + text);
}

std::string withoutTrailingZeros(std::string text)
{
    if (text.find('.') == std::string::npos)
        return text;
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.')
        text.pop_back();
    return text;
}

} // namespace

QString fixed(double value, int decimals)
{
    if (const std::optional<QString> text = special(value))
        return *text;
    const auto places = size_t(std::clamp(decimals, 0, 100));
    const double x = std::fabs(value);
    Exact e = x == 0 ? Exact{"0", 0} : exact(x);
    const auto scale = size_t(e.scale);
    // At least one digit before the point, so that the cut below never reaches into it.
    if (e.digits.size() < scale + 1)
        e.digits.insert(0, scale + 1 - e.digits.size(), '0');
    const std::string kept = rounded(e.digits, e.digits.size() - scale + places);
    std::string whole = kept.substr(0, kept.size() - places);
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
    const std::string text = places == 0 ? whole : whole + '.' + kept.substr(kept.size() - places);
    return signedText(std::signbit(value), text);
}

QString general(double value, int significant)
{
    if (const std::optional<QString> text = special(value))
        return *text;
    const int precision = std::clamp(significant, 1, 17);
    const double x = std::fabs(value);
    if (x == 0)
        return u"0"_s;
    const Exact e = exact(x);
    std::string digits = rounded(e.digits, size_t(precision));
    // The power of ten of the first digit, after rounding (a carry adds a digit).
    int power = int(e.digits.size()) - 1 - e.scale;
    if (digits.size() > size_t(precision)) {
        ++power;
        digits.pop_back();
    }
    if (power >= -4 && power < precision) {
        // C writes these with the plain form, at precision - 1 - power decimals, which rounds at the
        // same place as the significant digits above.
        const QString plain = fixed(value, precision - 1 - power);
        return QString::fromLatin1(withoutTrailingZeros(plain.toStdString()));
    }
    std::string text = withoutTrailingZeros(digits.substr(0, 1) + '.' + digits.substr(1));
    const std::string powerDigits = std::to_string(std::abs(power));
    text += std::string(power < 0 ? "e-" : "e+") + (powerDigits.size() < 2 ? "0" : "") + powerDigits;
    return signedText(std::signbit(value), text);
}

} // namespace OrduneKit::Numbers
