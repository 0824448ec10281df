// The rules by which the upper bound and the start values are read from
// text, shared by the window's input check and the headless driver.
#pragma once

#include <cstdint>
#include <string_view>

namespace zanthe {

enum class TextVerdict {
    accepted,
    noInput,          // the text is empty
    noCipher,         // a character that is not allowed
    erroneousNumber,  // the number is out of range (or no number at all)
};

// The words shown to the user for a rejected text: "no input", "no cipher",
// "erroneous number"; empty for an accepted one.
std::string_view VerdictMessage(TextVerdict verdict);

// The largest upper bound accepted. Beyond it the value pool would grow past
// a few megabytes and a run could not end in any useful time; it also keeps
// every formula of the enumeration far inside 32-bit arithmetic.
inline constexpr std::int32_t kMaxUpperBound = 1'000'000;

// Digits only, at least 1 and at most kMaxUpperBound; leading zeros allowed.
TextVerdict ReadUpperBound(std::string_view text, std::int32_t& upperBound);

// Digits with an optional leading "-", between lowBound and highBound with
// both limits included.
TextVerdict ReadStartValue(std::string_view text, std::int32_t lowBound, std::int32_t highBound,
                           std::int32_t& value);

}  // namespace zanthe
