// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace ormasto {

/* Thrown by StrToInt and StrToFloat for a text that is no number by their rules. */
class ConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/* The decimal separator of the regional settings, one process-wide setting; '.' until set.
   Texts carry it as UTF-8. */
void SetDecimalSeparator(char32_t separator);
char32_t DecimalSeparator();

/* Decimal digits, "-" in front of a negative number. */
std::string IntToStr(int value);

/* General format: 15 significant digits, a 16th digit of 5 or more rounding up; fixed form
   for decimal exponents -3..15, otherwise d,dddE-n without a plus sign. */
std::string FloatToStr(double value);

/* Leading blanks, an optional sign, then decimal digits or a hexadecimal number after
   "$", "x", "X", "0x" or "0X" (at most 8 digits, a 32-bit pattern); nothing may follow. */
int StrToInt(std::string_view text);

/* Blanks around, an optional sign, a mantissa with the decimal separator and an optional
   exponent; too large for a double is an error. */
double StrToFloat(std::string_view text);

} // namespace ormasto
