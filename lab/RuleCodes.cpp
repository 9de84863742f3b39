// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/RuleCodes.h"

#include "model/RuleTable.h"

#include <charconv>
#include <span>
#include <stdexcept>
#include <system_error>

namespace ormasto {

namespace {

// Turns a LearningRule into its short text code and back, both through the rule table, so that
// names, parameters and their limits come from the table's entries. RuleCode appends the entry's
// parameter after a colon; ReadRuleCode splits at the first colon, finds the entry by name and
// lets its parameter check the number before setting it. CodeList walks the same table for the
// error text.
std::string ShortestDigits(double value) {
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    // The shortest form of a double takes at most 24 characters, so the buffer suffices and the
    // error code can go unread.
    return {digits, end};
}

/* The whole text as one number of type T, nothing before or after it. */
template <class T> bool ReadWhole(const std::string& text, T& value) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // Without the second test "3x" would pass as 3, since from_chars stops quietly at the first
    // character that does not fit.
    return error == std::errc() && stop == end;
}

/* "hebb, pseudoinverse, storkey, dense:N und exp[:BETA]" */
std::string CodeList() {
    const std::span<const RuleEntry> table = RuleTable();
    std::string list;
    for (std::size_t k = 0; k < table.size(); ++k) {
        list += k == 0 ? "" : k + 1 == table.size() ? " und " : ", ";
        list += table[k].Code;
        if (const RuleParameter* parameter = table[k].Parameter)
            list += parameter->ZeroIsN ? std::string("[:") + parameter->Placeholder + "]"
                                       : std::string(":") + parameter->Placeholder;
    }
    return list;
}

} // namespace

std::string RuleCode(const LearningRule& rule, int neurons) {
    const RuleEntry& entry = EntryOf(rule);
    std::string code = entry.Code;
    if (const RuleParameter* parameter = entry.Parameter) {
        const double value = parameter->ValueOf(rule, neurons);
        code.append(":").append(parameter->Whole ? std::to_string(static_cast<int>(value))
                                                 : ShortestDigits(value));
    }
    return code;
}

LearningRule ReadRuleCode(const std::string& code) {
    const std::string quoted = "\"" + code + "\"";
    const std::size_t colon = code.find(':');
    // Without a colon the position is npos, and substr then takes the whole text.
    const std::string name = code.substr(0, colon);
    const bool given = colon != std::string::npos;
    const std::string value = given ? code.substr(colon + 1) : std::string();
    const RuleEntry* entry = EntryOfCode(name);
    if (entry == nullptr)
        throw std::invalid_argument("unbekannte Regel " + quoted + "; es gibt " + CodeList() + ".");
    LearningRule rule{.Kind = entry->Kind};
    const RuleParameter* parameter = entry->Parameter;
    if (parameter == nullptr) {
        if (given)
            throw std::invalid_argument(quoted + ": die Regel " + name +
                                        " nimmt keinen Parameter.");
        return rule;
    }
    // Only a code without a colon gets the default: "exp:" counts as given and fails below for its
    // empty value.
    if (!given && parameter->ZeroIsN)
        return rule;
    if (value.empty())
        throw std::invalid_argument(quoted + ": es fehlt " + parameter->Named + " (" +
                                    parameter->Usage + ").");
    double number = 0;
    int whole = 0;
    // A whole parameter is read as an int, so "3.5" stops at the point and is refused rather than
    // cut to 3.
    const bool read = parameter->Whole ? ReadWhole(value, whole) : ReadWhole(value, number);
    if (parameter->Whole)
        number = whole;
    if (!read || !parameter->Accepts(number))
        throw std::invalid_argument(quoted + ": " + parameter->Requirement() + ".");
    parameter->Set(rule, number);
    return rule;
}

} // namespace ormasto
