/*
 * Formats numbers and raw text for messages. The number functions set their thresholds where
 * rounding would tip a value into the next form, and Quoted builds on Printable.
 */
#include "driver/readable_text.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace zanthe::driver {

std::string RateText(double perSecond) {
    static constexpr std::array<const char*, 5> kPrefixes{"", "k", "M", "G", "T"};
    std::size_t prefix = 0;
    // 999.5 and above would be written as 1000: the next prefix reads better.
    while (prefix + 1 < kPrefixes.size() && perSecond >= 999.5) {
        // 999.7 becomes 0.9997 with the prefix k and is written "1.0 k/s". Rates beyond the last
        // prefix simply stay in T.
        perSecond /= 1000;
        ++prefix;
    }
    char text[32];
    // From 9.95 on, one decimal would round to 10.0: 9949 gives "9.9 k/s", 9960 gives "10 k/s".
    const bool tenths = prefix > 0 && perSecond < 9.95;
    std::snprintf(text, sizeof text, tenths ? "%.1f %s/s" : "%.0f %s/s", perSecond, kPrefixes[prefix]);
    return text;
}

std::string DurationText(double seconds) {
    char text[48];
    if (seconds < 9.95) {
        std::snprintf(text, sizeof text, "%.1f s", seconds);
        return text;
    }
    // Rounded before the unit is chosen, so 59.6 reads "1 min 0 s" and not "60 s".
    const long long s = std::llround(seconds);
    if (s < 60)
        std::snprintf(text, sizeof text, "%lld s", s);
    else if (s < 3600)
        std::snprintf(text, sizeof text, "%lld min %lld s", s / 60, s % 60);
    else if (s < 86400)
        std::snprintf(text, sizeof text, "%lld h %lld min", s / 3600, s % 3600 / 60);
    else
        std::snprintf(text, sizeof text, "%lld d %lld h", s / 86400, s % 86400 / 3600);
    return text;
}

std::string CountText(std::uint64_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::string Printable(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (const char ch : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass for control
        // characters; as unsigned they are kept unchanged.
        const auto byte = static_cast<unsigned char>(ch);
        if (ch == '\\') {
            shown += "\\\\";
        } else if (ch == '\n') {
            shown += "\\n";
        } else if (ch == '\t') {
            shown += "\\t";
        } else if (ch == '\r') {
            shown += "\\r";
        } else if (byte < 0x20 || byte == 0x7f) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            shown += escaped;
        } else {
            shown += ch;
        }
    }
    return shown;
}

std::string Quoted(std::string_view text, char mark) {
    std::string quoted(1, mark);
    quoted += Printable(text);
    quoted.push_back(mark);
    return quoted;
}

}  // namespace zanthe::driver
