// How the driver's readers of JSON Lines (simdjson's On-Demand API) read one
// field and word what is wrong with it. Only for the driver's own .cpp
// files: it brings simdjson in.
#pragma once

#include <simdjson.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "driver/readable_text.h"

namespace zanthe::driver::json_fields {

namespace json = simdjson::ondemand;
using simdjson::error_code;

// A name from the file, safe to print.
inline std::string FieldName(std::string_view name) { return driver::Quoted(name, '"'); }

inline std::string NotJson(error_code error) {
    return std::string("not valid JSON: ") + simdjson::error_message(error);
}

// What a failed read of a value means: the value has another type or size
// than `subject` needs, or the text is no JSON at all.
inline std::string Problem(error_code error, std::string_view subject, std::string_view wanted) {
    if (error != error_code::INCORRECT_TYPE && error != error_code::NUMBER_OUT_OF_RANGE)
        return NotJson(error);
    return std::string(subject) + " is not " + std::string(wanted);
}

inline std::string WholeNumber(json::value value, std::string_view field, std::int64_t low, std::int64_t high,
                               std::int64_t& out) {
    const error_code e = value.get_int64().get(out);
    if (!e && out >= low && out <= high) return {};
    const std::string wanted = "a whole number from " + std::to_string(low) + " to " + std::to_string(high);
    if (e) return Problem(e, FieldName(field), wanted);
    return FieldName(field) + " is " + std::to_string(out) + ", not " + wanted;
}

inline std::string Count(json::value value, std::string_view field, std::uint64_t& out) {
    if (const error_code e = value.get_uint64().get(out)) return Problem(e, FieldName(field), "a count");
    return {};
}

// Null, or the text of a string.
inline std::string NullOrText(json::value value, std::string_view field, std::optional<std::string>& out) {
    bool null = false;
    if (const error_code e = value.is_null().get(null))
        return Problem(e, FieldName(field), "null or a string");
    if (null) {
        out.reset();
        return {};
    }
    std::string_view text;
    if (const error_code e = value.get_string().get(text))
        return Problem(e, FieldName(field), "null or a string");
    out = std::string(text);
    return {};
}

}  // namespace zanthe::driver::json_fields
