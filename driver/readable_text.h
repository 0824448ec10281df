// Numbers as people read them in the driver's lines for people: rates with
// a k, M, G or T prefix, spans of time in the largest units that fit, and
// counts with their words in the singular or the plural.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zanthe::driver {

// Two significant digits from a prefix on, whole numbers below 1000:
// "0 /s", "950 /s", "1.0 k/s", "6.3 G/s", "63 G/s", "630 G/s".
std::string RateText(double perSecond);

// Tenths of a second below 10 s, then whole seconds, then the two largest
// units: "0.4 s", "42 s", "12 min 5 s", "5 h 32 min", "3 d 4 h".
std::string DurationText(double seconds);

// "1 value marked", "0 values marked", "2 values marked".
std::string CountText(std::uint64_t count, std::string_view one, std::string_view many);

// `text` with every control character (and DEL) shown as \n, \t, \r or
// \xHH and every backslash doubled, so that a name or a value from a file
// is safe to show on a terminal.
std::string Printable(std::string_view text);

// `text` made printable and set between two `mark`s, as messages quote a
// name or a value: 'u.json', "s1.json".
std::string Quoted(std::string_view text, char mark = '\'');

}  // namespace zanthe::driver
