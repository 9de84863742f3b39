// SPDX-License-Identifier: GPL-3.0-or-later
// The number readers on arbitrary bytes under either separator: a text is a number or a
// ConvertError, never anything else; and every finite double survives FloatToStr and
// StrToFloat to 15 significant digits.
#include "platform/NumberText.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace {

using namespace ormasto;

void Require(bool condition) {
    if (!condition)
        std::abort();
}

void CheckStrToInt(std::string_view text) {
    int value = 0;
    try {
        value = StrToInt(text);
    } catch (const ConvertError&) {
        return;
    }
    Require(StrToInt(IntToStr(value)) == value);
    // A plain decimal text means what the C library says it means.
    const std::string_view body = text.substr(text.find_first_not_of(' '));
    const std::string_view digits = body.substr(body[0] == '+' || body[0] == '-' ? 1 : 0);
    if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos)
        Require(std::strtoll(std::string(body).c_str(), nullptr, 10) == value);
}

void CheckStrToFloat(std::string_view text, char separator) {
    double value = 0;
    try {
        value = StrToFloat(text);
    } catch (const ConvertError&) {
        return;
    }
    Require(std::isfinite(value));
    // The C library rounds correctly too, once the separator is a point and the blanks gone.
    std::string plain(text);
    plain.erase(0, plain.find_first_not_of(' '));
    plain.erase(plain.find_last_not_of(' ') + 1);
    if (separator != '.') {
        Require(plain.find('.') == std::string::npos);
        for (char& c : plain)
            if (c == separator)
                c = '.';
    }
    // An exponent without digits counts as 0, where the C library would stop before it.
    if (plain.find_last_of("eE") != std::string::npos &&
        plain.find_first_of("0123456789", plain.find_last_of("eE")) == std::string::npos)
        plain += '0';
    char* end = nullptr;
    const double expected = std::strtod(plain.c_str(), &end);
    Require(end == plain.c_str() + plain.size());
    Require(expected == value);
}

void CheckRoundTrip(double value) {
    if (!std::isfinite(value))
        return;
    const std::string text = FloatToStr(value);
    double back = 0;
    try {
        back = StrToFloat(text);
    } catch (const ConvertError&) {
        std::abort();
    }
    if (value == 0) {
        Require(back == 0);
        return;
    }
    // 15 significant digits: half a unit in the 15th digit, plus the rounding of the text to
    // a double (relative 1.1e-16, or the spacing of the subnormals).
    Require(std::fabs(back - value) <=
            std::fabs(value) * 5.2e-15 + std::numeric_limits<double>::denorm_min());
    Require(FloatToStr(back) == text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const char separator = (data[0] & 1) ? ',' : '.';
    SetDecimalSeparator(static_cast<char32_t>(separator));
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    CheckStrToInt(text);
    CheckStrToFloat(text, separator);
    if (text.size() >= sizeof(double)) {
        double value = 0;
        std::memcpy(&value, text.data(), sizeof value);
        CheckRoundTrip(value);
    }
    return 0;
}
