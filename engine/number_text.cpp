/*
 * Both readers check in the same order, empty text, then characters, then value, and the first
 * check that fails decides the verdict. The output parameter is written only on acceptance, so a
 * rejected text leaves the caller's number unchanged.
 */
#include "engine/number_text.h"

#include <charconv>

namespace zanthe {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The decimal value of an optionally signed digit string; false when it is
// only a sign or does not fit 32 bits.
bool ToInt32(std::string_view text, std::int32_t& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Parsing stops at the first unusable character, so success also requires reaching the end of
    // the text.
    return error == std::errc{} && end == text.data() + text.size();
}

}  // namespace

std::string_view VerdictMessage(TextVerdict verdict) {
    switch (verdict) {
        case TextVerdict::noInput: return "no input";
        case TextVerdict::noCipher: return "no cipher";
        case TextVerdict::erroneousNumber: return "erroneous number";
        case TextVerdict::accepted: break;
    }
    return {};
}

TextVerdict ReadUpperBound(std::string_view text, std::int32_t& upperBound) {
    if (text.empty()) return TextVerdict::noInput;
    for (char c : text)
        if (!IsDigit(c)) return TextVerdict::noCipher;
    std::int32_t u = 0;
    // Digits alone can still overflow, so conversion comes before the range test; "0" and
    // "1000001" both fail here.
    if (!ToInt32(text, u) || u < 1 || u > kMaxUpperBound) return TextVerdict::erroneousNumber;
    upperBound = u;
    return TextVerdict::accepted;
}

TextVerdict ReadStartValue(std::string_view text, std::int32_t lowBound, std::int32_t highBound,
                           std::int32_t& value) {
    if (text.empty()) return TextVerdict::noInput;
    // "5-3" is refused here, while a lone "-" passes and fails in ToInt32.
    for (std::size_t j = 0; j < text.size(); ++j)
        if (!IsDigit(text[j]) && !(j == 0 && text[j] == '-')) return TextVerdict::noCipher;
    std::int32_t v = 0;
    if (!ToInt32(text, v) || v < lowBound || v > highBound) return TextVerdict::erroneousNumber;
    value = v;
    return TextVerdict::accepted;
}

}  // namespace zanthe
