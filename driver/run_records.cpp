/*
 * Writes the text forms of shards, start values, unit slices and run summaries, and reads them
 * back. For slices and summaries an enum numbers the fields and an array holds their names in the
 * same order; the writers loop over it, and ReadFields turns each JSON key into its index for a
 * callback that stores the value. Problems come back as a verdict or a message, empty when all is
 * well. Shards, start values and summaries are read into locals and handed over only once
 * everything has passed, whereas a slice is filled in place and may be left half read.
 */
#include "driver/run_records.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>
#include <vector>

#include "driver/json_fields.h"
#include "driver/option_table.h"

namespace zanthe::driver {

using namespace json_fields;

std::string ShardText(std::int64_t shard, std::int64_t shards) {
    return std::to_string(shard) + "/" + std::to_string(shards);
}

TextVerdict ReadShardText(std::string_view text, std::int64_t& shard, std::int64_t& shards) {
    // The text is split at the first slash, so in "3/8/2" the second number would be "8/2", which
    // fails the digit test.
    const auto slash = text.find('/');
    if (slash == std::string_view::npos) return TextVerdict::noCipher;
    std::int64_t k = 0, n = 0;
    for (const auto& [digits, target] :
         {std::pair{text.substr(0, slash), &k}, {text.substr(slash + 1), &n}}) {
        // from_chars would take a minus sign and stop quietly at a stray character, so "-1/4" and
        // "3x/4" are refused here. With digits alone it reads to the end, and `end` needs no
        // check.
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
            return TextVerdict::noCipher;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), *target);
        // Catches a number too large for 64 bits, which from_chars reports as an error, and zero,
        // since both K and N count from 1.
        if (error != std::errc{} || *target < 1) return TextVerdict::erroneousNumber;
    }
    // K may equal N, the last shard, but "5/4" is refused. The caller's variables are written only
    // after this.
    if (k > n) return TextVerdict::erroneousNumber;
    shard = k;
    shards = n;
    return TextVerdict::accepted;
}

namespace {

// The start values in the order they are written.
constexpr std::string_view kStartCells[] = {"c04", "c11", "c10", "c14", "c09"};

// The pointers must stand in the order of kStartCells, since one index serves both. The result
// points into `start`, and `i` must be below five.
std::int32_t* StartCell(StartValues& start, std::size_t i) {
    std::int32_t* const cells[] = {&start.c04, &start.c11, &start.c10, &start.c14, &start.c09};
    return cells[i];
}

}  // namespace

std::string StartValuesText(const StartValues& start) {
    // StartCell hands out writable pointers, so a const argument has to be copied first.
    StartValues copy = start;
    std::string text;
    for (std::size_t i = 0; i < std::size(kStartCells); ++i) {
        if (i > 0) text += ',';
        text += std::to_string(*StartCell(copy, i));
    }
    return text;
}

std::string StartValuesAccepted(std::int32_t upperBound) {
    const std::string rule = "64-U to U+1 for U = " + std::to_string(upperBound);
    // For U = 31 the range would run from 33 to 32 and holds nothing; U = 32 is the smallest bound
    // with a range, 32 to 33.
    if (64 - upperBound > upperBound + 1) return "a start value: " + rule + " holds none";
    return "a whole number from " + std::to_string(64 - upperBound) + " to " +
           std::to_string(upperBound + 1) + " (" + rule + ")";
}

// `name` is put before each message, so the same reader serves --start and the "start" of a
// summary. On a problem `start` keeps its old values.
std::string ReadStartValuesText(std::string_view text, std::int32_t upperBound, std::string_view name,
                                StartValues& start) {
    std::vector<std::string_view> parts;
    for (std::string_view rest = text;;) {
        const auto comma = rest.find(',');
        // Without a comma the count is npos and the rest is taken whole. Empty parts are kept, so
        // "1,,2" yields three, and an empty text yields one.
        parts.push_back(rest.substr(0, comma));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    if (parts.size() != std::size(kStartCells))
        return Complaint(name, "five values are needed, c04,c11,c10,c14,c09, separated by commas, not " +
                                   driver::Quoted(text));
    StartValues read;
    // The count of parts was checked above, so `i` stays within both kStartCells and StartCell.
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const TextVerdict verdict =
            ReadStartValue(parts[i], 64 - upperBound, upperBound + 1, *StartCell(read, i));
        if (verdict != TextVerdict::accepted)
            return Refusal(std::string(name) + " " + std::string(kStartCells[i]), verdict, parts[i],
                           StartValuesAccepted(upperBound));
    }
    start = read;
    return {};
}

namespace {

// Reads each field of `object` whose name is one of `names` with
// read(index of the name, name, value), which returns a problem or nothing;
// an unknown or repeated name is a problem of its own. `seen` marks the
// names read; `where` names the object in the messages.
template <std::size_t N, class Read>
std::string ReadFields(json::object& object, const std::string_view (&names)[N], std::string_view where,
                       bool (&seen)[N], Read read) {
    // simdjson's on-demand values are read while the parser moves forward through the text, so
    // `read` has to take each value in its own turn rather than keep it for later.
    for (auto field : object) {
        std::string_view key;
        if (const error_code e = field.unescaped_key().get(key)) return NotJson(e);
        json::value v;
        if (const error_code e = field.value().get(v)) return NotJson(e);
        // A key that is not among the names gives N. That is tested first below, so `seen` is not
        // indexed past its end; the exchange then sets the mark and returns the old one, which
        // exposes a repeat.
        const auto which = std::find(std::begin(names), std::end(names), key) - std::begin(names);
        if (which == static_cast<std::ptrdiff_t>(N) || std::exchange(seen[which], true))
            return "an unknown or repeated field " + FieldName(key) + " in " + std::string(where);
        if (std::string problem = read(static_cast<int>(which), key, v); !problem.empty()) return problem;
    }
    return {};
}

// The members of a slice, in the order they are written.
enum SliceField { sliceFirst, sliceEnd, sliceOf, kSliceFields };
constexpr std::string_view kSliceNames[kSliceFields] = {"first", "end", "of"};

// One accessor for reading and writing: the reader stores through the reference, and SliceJson
// reads through it from a copy. An index other than sliceFirst or sliceEnd means `of`.
std::uint64_t& SliceMember(ShardSlice& slice, int field) {
    return field == sliceFirst ? slice.first : field == sliceEnd ? slice.end : slice.of;
}

std::string ReadSlice(json::value value, ShardSlice& slice) {
    json::object object;
    if (const error_code e = value.get_object().get(object)) return Problem(e, "\"units\"", "an object");
    bool seen[kSliceFields] = {};
    if (std::string problem = ReadFields(object, kSliceNames, "\"units\"", seen,
                                         [&](int which, std::string_view key, json::value v) {
                                             return Count(v, key, SliceMember(slice, which));
                                         });
        !problem.empty())
        return problem;
    // All three members must be present and in order, first <= end <= of. So 0, 4, 16 passes, as
    // does the empty slice 4, 4, 16, but 4, 2, 16 is refused.
    if (!seen[sliceFirst] || !seen[sliceEnd] || !seen[sliceOf] || slice.first > slice.end ||
        slice.end > slice.of)
        return "\"units\" is not a slice {\"first\", \"end\", \"of\"} of the run's work units";
    return {};
}

// A JSON text of its own, parsed with the padding simdjson needs.
struct Parsed {
    explicit Parsed(std::string_view text) : padded(text) {}
    // A copy of the text with the extra bytes behind it. The document and the values taken from it
    // refer to this buffer and to the parser, so the whole object must live until reading is done.
    simdjson::padded_string padded;
    json::parser parser;
    json::document document;
};

// The members of a summary, in the order they are written; a whole run's
// ends before `shard`.
enum SummaryField {
    upperBound,
    solutions,
    smallestUpperBound,
    marks,
    workingDisplays,
    seconds,
    complete,
    // Its value, 7, is also the number of fields in a whole run's summary, and both writer and
    // reader use it so. A field for every run belongs before it, one for shards alone after it.
    shard,
    start,
    units,
    kSummaryFields
};
constexpr std::string_view kSummaryNames[kSummaryFields] = {
    "upperBound",      "solutions", "smallestUpperBound", "marks",
    "workingDisplays", "seconds",   "complete",           "shard",
    "start",           "units"};

constexpr std::int64_t kMostSolutions = std::numeric_limits<std::int64_t>::max();

// Gives the value as JSON text, ready to follow its name: strings come with their quotes, and an
// absent bound or start is null.
std::string SummaryValue(const RunSummary& s, SummaryField field) {
    switch (field) {
        case upperBound:
            return std::to_string(s.upperBound);
        case solutions:
            return std::to_string(s.solutions);
        case smallestUpperBound:
            return s.smallestUpperBound ? std::to_string(*s.smallestUpperBound) : std::string("null");
        case marks:
            return std::to_string(s.marks);
        case workingDisplays:
            return std::to_string(s.workingDisplays);
        case seconds: {
            char text[32];
            // Even 10^12 s takes only 20 characters in this form, so the buffer holds it.
            std::snprintf(text, sizeof text, "%.6f", s.seconds);
            return text;
        }
        case complete:
            return s.complete ? "true" : "false";
        case shard:
            return Quoted(ShardText(s.shard, s.shards), '"');
        case start:
            return s.start ? Quoted(StartValuesText(*s.start), '"') : std::string("null");
        case units:
            return SliceJson(s.slice);
        case kSummaryFields:
            break;
    }
    return {};
}

}  // namespace

std::string SliceJson(const ShardSlice& slice) {
    ShardSlice copy = slice;
    std::string text;
    // The opening brace takes the place of the separator before the first member.
    for (int f = 0; f < kSliceFields; ++f)
        text.append(f > 0 ? ", " : "{")
            .append(FieldName(kSliceNames[f]))
            .append(": ")
            .append(std::to_string(SliceMember(copy, f)));
    return text + "}";
}

// `parsed` has to outlive the call to ReadSlice, because `value` still reads from its buffer.
std::string ReadSliceJson(std::string_view text, ShardSlice& slice) {
    Parsed parsed(text);
    json::value value;
    if (const error_code e = parsed.parser.iterate(parsed.padded).get(parsed.document)) return NotJson(e);
    if (const error_code e = parsed.document.get_value().get(value)) return NotJson(e);
    return ReadSlice(value, slice);
}

std::string SummaryJson(const RunSummary& summary) {
    // A shard count of 0 marks a whole run and stops the loop after 7 fields; a shard's summary
    // has all 10.
    const int fields = summary.shards > 0 ? kSummaryFields : shard;
    std::string text = "{\"summary\": {";
    for (int f = 0; f < fields; ++f)
        text.append(f > 0 ? ", " : "")
            .append(FieldName(kSummaryNames[f]))
            .append(": ")
            .append(SummaryValue(summary, static_cast<SummaryField>(f)));
    return text + "}}\n";
}

// With `shardOnly` a whole run's summary is refused; without it both forms are taken. Fields may
// come in any order, so the rules between them wait until all have been read.
std::string ReadSummaryObject(std::string_view text, bool shardOnly, RunSummary& summary) {
    Parsed parsed(text);
    if (const error_code e = parsed.parser.iterate(parsed.padded).get(parsed.document)) return NotJson(e);
    json::object object;
    if (const error_code e = parsed.document.get_object().get(object))
        return Problem(e, "\"summary\"", "an object");
    RunSummary s;
    // Kept as text for now: the range of the start values depends on the upper bound, which may
    // come later in the object.
    std::optional<std::string> startText;
    bool seen[kSummaryFields] = {};
    auto readField = [&](int which, std::string_view key, json::value v) -> std::string {
        std::string problem;
        std::int64_t whole = 0;
        switch (static_cast<SummaryField>(which)) {
            case upperBound:
                problem = WholeNumber(v, key, 1, kMaxUpperBound, whole);
                // Stored even when WholeNumber reported a problem; that does no harm, since `s` is
                // dropped on any problem.
                s.upperBound = static_cast<std::int32_t>(whole);
                break;
            case solutions:
                problem = WholeNumber(v, key, 0, kMostSolutions, whole);
                s.solutions = whole;
                break;
            case smallestUpperBound: {
                bool null = false;
                // Null is a valid value here and stands for no bound, so it is tested before a
                // number is demanded.
                if (const error_code e = v.is_null().get(null)) return NotJson(e);
                if (null) {
                    s.smallestUpperBound.reset();
                } else {
                    problem = WholeNumber(v, key, 1, kMaxUpperBound, whole);
                    s.smallestUpperBound = static_cast<std::int32_t>(whole);
                }
                break;
            }
            case marks:
                problem = Count(v, key, s.marks);
                break;
            case workingDisplays:
                problem = Count(v, key, s.workingDisplays);
                break;
            case seconds:
                if (const error_code e = v.get_double().get(s.seconds))
                    return Problem(e, FieldName(key), "a number");
                // Put as negated comparisons, so that a value that compares false with everything,
                // a NaN, would be refused too.
                if (!(s.seconds >= 0) || !(s.seconds <= kMostSeconds))
                    return FieldName(key) + " is not a time from 0 to 10^12 s";
                break;
            case complete:
                if (const error_code e = v.get_bool().get(s.complete))
                    return Problem(e, FieldName(key), "true or false");
                break;
            case shard: {
                std::string_view k;
                if (const error_code e = v.get_string().get(k)) return Problem(e, FieldName(key), "a string");
                if (ReadShardText(k, s.shard, s.shards) != TextVerdict::accepted)
                    return "unreadable shard " + FieldName(k) + ", K/N is needed";
                break;
            }
            case start:
                problem = NullOrText(v, key, startText);
                break;
            case units:
                problem = ReadSlice(v, s.slice);
                break;
            case kSummaryFields:
                break;
        }
        return problem;
    };
    if (std::string problem = ReadFields(object, kSummaryNames, "the summary", seen, readField);
        !problem.empty())
        return problem;
    // A whole run's summary has neither "shard" nor "start" nor "units".
    if (!seen[shard] && (shardOnly || seen[start] || seen[units]))
        return "not the output of a shard (no \"shard\" in its summary)";
    // The first 7 fields are needed in every summary, the last three only once "shard" has been
    // seen. A missing one is named in the order of writing.
    for (int f = 0; f < kSummaryFields; ++f)
        if (!seen[f] && (seen[shard] || f < shard)) return "the summary lacks " + FieldName(kSummaryNames[f]);
    if (startText) {
        StartValues values;
        if (std::string problem =
                ReadStartValuesText(*startText, s.upperBound, "the summary's \"start\"", values);
            !problem.empty())
            return problem;
        s.start = values;
    }
    // Reached only when every check has passed, so on a problem the caller's summary is untouched.
    summary = s;
    return {};
}

}  // namespace zanthe::driver
