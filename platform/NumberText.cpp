// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

namespace ormasto {

namespace {

// Turns numbers into text and text into numbers by one set of rules, with a decimal separator that
// can be set. FloatToStr gets rounded digits and an exponent from RoundTo15 as a Decimal and only
// lays them out; StrToFloat goes the other way, rewriting its text into the form that from_chars
// reads. Both take the separator from this plain variable, so it must be set while no other thread
// converts; the integer functions do not use it. A text that breaks the rules ends in Unreadable,
// which throws.
char32_t separator = U'.';

// The first byte's high bits give the length of the sequence, and each further byte carries six
// bits below 0x80: U+066B becomes D9 AB.
std::string Utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// -1 marks a character that is no hexadecimal digit; StrToInt rejects the text on it.
int HexValue(char c) {
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Quotes at most the first 64 bytes, so that a very long input does not end up whole in the
// message.
[[noreturn]] void Unreadable(std::string_view text) {
    throw ConvertError("'" + std::string(text.substr(0, 64)) + "' is not a valid number");
}

/* The significant digits of |value| rounded to 15, a tie rounding up, without trailing
   zeros, and the exponent E with |value| = 0.digits * 10^E. */
struct Decimal {
    std::string digits;
    // 123.4 has the digits "1234" and exponent 3; 0.05 has "5" and -1.
    int exponent = 0;
};

Decimal ParseScientific(const char* first, const char* last) {
    Decimal d;
    const char* e = std::find(first, last, 'e');
    for (const char* p = first; p != e; ++p)
        if (*p != '.')
            d.digits += *p;
    int e10 = 0;
    // from_chars accepts a minus sign but no plus, so the '+' that to_chars writes is skipped.
    std::from_chars(*(e + 1) == '+' ? e + 2 : e + 1, last, e10);
    // The point moves in front of the first digit: "1.25e+02" is 0.125 * 10^3, hence 3.
    d.exponent = e10 + 1;
    return d;
}

// Needs a positive finite value; FloatToStr deals with zero, infinities, NaN and the sign
// beforehand.
Decimal RoundTo15(double magnitude) {
    char buf[64];
    // The precision counts the digits after the point, so 14 gives 15 significant digits.
    auto r = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, 14);
    Decimal d = ParseScientific(buf, r.ptr);

    // to_chars rounds an exact tie to even; the rule rounds it up. A tie is a value whose
    // exact expansion ends in a 5 at the 16th digit.
    char wide[64];
    // An exact tie has just 16 significant digits, so this rounding reproduces it and must end in
    // 5. Other values skip the costly full expansion.
    r = std::to_chars(wide, wide + sizeof wide, magnitude, std::chars_format::scientific, 15);
    const Decimal sixteen = ParseScientific(wide, r.ptr);
    if (sixteen.digits.back() == '5') {
        char exact[1100];
        // No double has as many as 1000 significant digits, so this expansion is exact and the
        // zeros checked after the 16th digit prove a tie.
        r = std::to_chars(exact, exact + sizeof exact, magnitude, std::chars_format::scientific,
                          1000);
        const Decimal full = ParseScientific(exact, r.ptr);
        const bool tie = full.digits.find_first_not_of('0', 16) == std::string::npos;
        // Only a tie that to_chars rounded down may be raised, or it would go up twice:
        // 1000000000000.125 came out ending in .12 and becomes .13, while 1000000000000.375 is
        // already .38.
        const bool roundedDown =
            d.digits == sixteen.digits.substr(0, 15) && d.exponent == sixteen.exponent;
        if (tie && roundedDown) {
            int i = 14;
            while (i >= 0 && d.digits[i] == '9')
                d.digits[i--] = '0';
            if (i >= 0) {
                ++d.digits[i];
            } else {
                d.digits.insert(d.digits.begin(), '1');
                d.digits.pop_back();
                ++d.exponent;
            }
        }
    }
    // The value is not zero, so at least the leading digit remains; FloatToStr reads digits[0]
    // without a check.
    d.digits.erase(d.digits.find_last_not_of('0') + 1);
    return d;
}

} // namespace

void SetDecimalSeparator(char32_t c) {
    separator = c;
}

char32_t DecimalSeparator() {
    return separator;
}

std::string IntToStr(int value) {
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string FloatToStr(double value) {
    if (value != value)
        return "NAN";
    if (value == std::numeric_limits<double>::infinity())
        return "INF";
    if (value == -std::numeric_limits<double>::infinity())
        return "-INF";
    // -0 compares equal to 0 and so loses its sign here.
    if (value == 0)
        return "0";

    const Decimal d = RoundTo15(value < 0 ? -value : value);
    const int n = static_cast<int>(d.digits.size());
    const int E = d.exponent;
    const std::string sep = Utf8(separator);

    std::string out;
    if (value < 0)
        out += '-';
    // E counts the digits before the separator. 0.00012 has E = -3 and stays fixed; 0.000012 has E
    // = -4 and becomes 1.2E-5. At the upper end 10^15 has E = 16 and becomes 1E15.
    if (E >= -3 && E <= 15) {
        if (E <= 0) {
            out.append("0").append(sep).append(-E, '0').append(d.digits);
        } else if (n <= E) {
            // Whole number: the zeros that RoundTo15 stripped come back, so "12" with E = 4 gives
            // 1200.
            out.append(d.digits).append(E - n, '0');
        } else {
            out.append(d.digits, 0, E).append(sep).append(d.digits, E);
        }
    } else {
        out += d.digits[0];
        if (n > 1)
            out.append(sep).append(d.digits, 1);
        // The layout has one digit before the separator where Decimal has none, hence E - 1.
        out.append("E").append(IntToStr(E - 1));
    }
    return out;
}

int StrToInt(std::string_view text) {
    std::size_t pos = text.find_first_not_of(' ');
    if (pos == std::string_view::npos)
        Unreadable(text);
    bool negative = false;
    if (text[pos] == '+' || text[pos] == '-') {
        negative = text[pos] == '-';
        ++pos;
    }
    const std::string_view rest = text.substr(pos);
    std::size_t prefix = 0;
    // The sign has already been passed, so it stands before the prefix: "-$10" is -16.
    if (!rest.empty() && (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X'))
        prefix = 1;
    else if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X'))
        prefix = 2;

    const std::string_view digits = rest.substr(prefix);
    if (digits.empty())
        Unreadable(text);

    if (prefix > 0) {
        std::uint32_t value = 0;
        int significant = 0;
        for (char c : digits) {
            const int v = HexValue(c);
            if (v < 0)
                Unreadable(text);
            // Leading zeros do not count towards the 8 digits, so "$000000001F" still reads as 31.
            if (significant > 0 || v != 0)
                ++significant;
            if (significant > 8)
                Unreadable(text);
            value = value * 16 + static_cast<std::uint32_t>(v);
        }
        // Unsigned negation wraps and cannot overflow: "$FFFFFFFF" is -1 and "-$FFFFFFFF" is 1.
        if (negative)
            value = 0u - value;
        return static_cast<int>(value);
    }

    // The negative side reaches one further. Checking after every digit keeps the 64-bit value far
    // from overflow, however long the text.
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t value = 0;
    for (char c : digits) {
        if (!IsDigit(c))
            Unreadable(text);
        value = value * 10 + (c - '0');
        if (value > limit)
            Unreadable(text);
    }
    return static_cast<int>(negative ? -value : value);
}

double StrToFloat(std::string_view text) {
    const std::size_t begin = text.find_first_not_of(' ');
    if (begin == std::string_view::npos)
        Unreadable(text);
    const std::string_view body = text.substr(begin, text.find_last_not_of(' ') - begin + 1);
    const std::string sep = Utf8(separator);

    std::size_t pos = 0;
    std::string normal;
    // from_chars takes no leading plus, so only a minus is copied.
    if (body[pos] == '+' || body[pos] == '-') {
        if (body[pos] == '-')
            normal += '-';
        ++pos;
    }
    std::string intDigits;
    std::string fracDigits;
    while (pos < body.size() && IsDigit(body[pos]))
        intDigits += body[pos++];
    // Compared as a whole, since the separator can take several bytes in UTF-8.
    if (body.substr(pos, sep.size()) == sep) {
        pos += sep.size();
        while (pos < body.size() && IsDigit(body[pos]))
            fracDigits += body[pos++];
    }
    // Digits on one side of the separator are enough; a separator alone is not a number.
    if (intDigits.empty() && fracDigits.empty())
        Unreadable(text);

    // The decimal exponent, saturated: enough to tell an overflow from an underflow.
    std::int64_t exponent = 0;
    std::string exponentText;
    if (pos < body.size() && (body[pos] == 'e' || body[pos] == 'E')) {
        ++pos;
        bool negativeExponent = false;
        if (pos < body.size() && (body[pos] == '+' || body[pos] == '-')) {
            negativeExponent = body[pos] == '-';
            ++pos;
        }
        while (pos < body.size() && IsDigit(body[pos])) {
            exponent = std::min<std::int64_t>(exponent * 10 + (body[pos] - '0'), 1'000'000'000);
            ++pos;
        }
        if (negativeExponent)
            exponent = -exponent;
    }
    if (pos != body.size())
        Unreadable(text);

    // With ',' as separator, "-,5e3" becomes "-0.5e3", independent of the setting.
    normal +=
        (intDigits.empty() ? "0" : intDigits) + "." + fracDigits + "e" + std::to_string(exponent);
    double value = 0;
    const auto r = std::from_chars(normal.data(), normal.data() + normal.size(), value);
    if (r.ec == std::errc::result_out_of_range) {
        // Beyond the double's range: too large is an error, too small reads as zero.
        const std::size_t lead = intDigits.find_first_not_of('0');
        // The same exponent as in Decimal, found from the first nonzero digit: "1e400" gives 1 +
        // 400 = 401, too large; "0.001e-400" gives -400 - 2 = -402, too small.
        const std::int64_t magnitude =
            lead != std::string::npos
                ? static_cast<std::int64_t>(intDigits.size() - lead) + exponent
                : exponent - static_cast<std::int64_t>(fracDigits.find_first_not_of('0'));
        if (magnitude > 0) {
            // The text of the largest double, rounded up to 15 digits, lies just above it and
            // still reads as that double, so that every shown value can be typed back.
            long double wide = 0;
            const auto w = std::from_chars(normal.data(), normal.data() + normal.size(), wide);
            // The bound is the largest double as FloatToStr shows it: 1.79769313486232E308 is
            // accepted, 1.79769313486233E308 is not.
            if (w.ec != std::errc() || std::fabs(wide) > 1.79769313486232e308L)
                Unreadable(text);
            return normal[0] == '-' ? -std::numeric_limits<double>::max()
                                    : std::numeric_limits<double>::max();
        }
        return normal[0] == '-' ? -0.0 : 0.0;
    }
    if (r.ec != std::errc() || r.ptr != normal.data() + normal.size())
        Unreadable(text);
    return value;
}

} // namespace ormasto
