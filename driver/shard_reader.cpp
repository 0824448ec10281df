#include "driver/shard_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "driver/json_fields.h"
#include "engine/number_text.h"

namespace zanthe::driver {

namespace {

using namespace json_fields;

constexpr std::int64_t kMostSolutions = std::numeric_limits<std::int64_t>::max();

// The line breaks in from ... to: memchr finds each in vector registers,
// several times as fast as a loop over the bytes.
std::int64_t LineBreaks(const char* from, const char* to) {
    std::int64_t breaks = 0;
    while ((from = static_cast<const char*>(std::memchr(from, '\n', static_cast<std::size_t>(to - from))))) {
        ++breaks;
        ++from;
    }
    return breaks;
}

// The fields of one value of the file, as they are found in any order.
class ValueReader {
public:
    ValueReader(const TakeSolution& take, ShardSummary& summary, bool shardOnly)
        : take_(take), summary_(summary), shardOnly_(shardOnly) {}

    std::string Read(json::document_reference document, std::int64_t line) {
        if (haveSummary_) return "a value after the summary, which ends the shard's output";
        json::object object;
        if (const error_code e = document.get_object().get(object))
            return Problem(e, "the value", "an object: neither a solution nor the summary");
        ShardSolution solution{line, 0, 0, {}};
        bool number = false, bound = false, cells = false, summary = false, census = false;
        for (auto field : object) {
            std::string_view key;
            if (const error_code e = field.unescaped_key().get(key)) return NotJson(e);
            json::value value;
            if (const error_code e = field.value().get(value)) return NotJson(e);
            std::string problem;
            std::int64_t whole = 0;
            if (key == "solution" && !std::exchange(number, true)) {
                problem = WholeNumber(value, key, 1, kMostSolutions, whole);
                solution.number = whole;
            } else if (key == "smallestUpperBound" && !std::exchange(bound, true)) {
                problem = WholeNumber(value, key, 1, kMaxUpperBound, whole);
                solution.smallestUpperBound = static_cast<std::int32_t>(whole);
            } else if (key == "cells" && !std::exchange(cells, true)) {
                problem = Cells(value, solution.cells);
            } else if (key == "summary" && !std::exchange(summary, true)) {
                problem = Summary(value);
                summary_.line = line;
            } else if (key == "census" && !std::exchange(census, true)) {
                // A census run's shard counts its own cubes; a merge with
                // --census counts them anew from the checked cubes.
            } else {
                problem = "an unknown or repeated field " + FieldName(key);
            }
            if (!problem.empty()) return problem;
        }
        if (census) {
            if (number || bound || cells || summary) return "a census with fields of a solution or summary";
            return {};
        }
        if (summary) {
            if (number || bound || cells) return "a summary with fields of a solution";
            // A quiet run's output holds its count and none of its cubes.
            if (solutions_ != summary_.solutions && (shardOnly_ || solutions_ != 0))
                return "the summary counts " + std::to_string(summary_.solutions) +
                       " solutions, the file holds " + std::to_string(solutions_);
            haveSummary_ = true;
            return {};
        }
        if (!number || !bound || !cells)
            return "a solution lacks " + FieldName(!number  ? "solution"
                                                : !bound ? "smallestUpperBound"
                                                         : "cells");
        if (solution.number != solutions_ + 1)
            return "solution " + std::to_string(solution.number) + " where solution " +
                   std::to_string(solutions_ + 1) + " is due";
        ++solutions_;
        return take_(solution);
    }

    bool HaveSummary() const { return haveSummary_; }

private:
    // The summary's object, read where every summary is read.
    std::string Summary(json::value value) {
        json::object object;
        if (const error_code e = value.get_object().get(object)) return Problem(e, "\"summary\"", "an object");
        std::string_view text;
        if (const error_code e = object.raw_json().get(text)) return NotJson(e);
        return ReadSummaryObject(text, shardOnly_, summary_);
    }

    // 64 whole numbers, each in the widest value range any bound allows.
    static std::string Cells(json::value value, CubeCells& cells) {
        json::array array;
        if (const error_code e = value.get_array().get(array)) return Problem(e, "\"cells\"", "an array");
        int k = 0;
        for (auto element : array) {
            std::int64_t v = 0;
            if (++k > kCellCount) return "\"cells\" holds more than 64 values";
            if (const error_code e = element.get_int64().get(v))
                return Problem(e, "cell " + std::to_string(k), "a whole number");
            if (v < 65 - kMaxUpperBound || v > kMaxUpperBound)
                return "cell " + std::to_string(k) + " = " + std::to_string(v) +
                       " lies outside every value range";
            cells[k] = static_cast<std::int32_t>(v);
        }
        if (k != kCellCount) return "\"cells\" holds " + std::to_string(k) + " values, a cube has 64";
        return {};
    }

    const TakeSolution& take_;
    ShardSummary& summary_;
    bool shardOnly_;
    std::int64_t solutions_ = 0;
    bool haveSummary_ = false;
};

std::string ReadValues(std::istream& in, const TakeSolution& take, ShardSummary& summary, std::uint64_t fileBytes,
                       std::size_t chunkBytes, bool shardOnly) {
    summary = {};
    ValueReader reader(take, summary, shardOnly);
    // The buffer holds whole lines: a cut after a line break falls between
    // two JSON tokens, never inside a string, a number or a UTF-8 sequence.
    // A value that goes on past the cut is kept for the next round.
    const std::size_t capacity = 2 * chunkBytes;
    std::vector<char> buffer(capacity + simdjson::SIMDJSON_PADDING);
    std::size_t held = 0;       // bytes in the buffer
    std::int64_t lineBase = 1;  // line number at the buffer's first byte
    json::parser parser;
    std::uint64_t left = fileBytes;  // of the file's bytes, not read yet
    bool end = false;
    while (!end) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(std::min(chunkBytes, capacity - held), left));
        in.read(buffer.data() + held, static_cast<std::streamsize>(want));
        held += static_cast<std::size_t>(in.gcount());
        left -= static_cast<std::uint64_t>(in.gcount());
        if (in.bad()) return std::to_string(lineBase) + ": cannot be read";
        end = !in;
        // A file that another program goes on writing is not read on
        // without end.
        if (!end && left == 0) {
            if (in.peek() != std::char_traits<char>::eof())
                return std::to_string(lineBase) + ": the file grew past the " + std::to_string(fileBytes) +
                       " bytes it had when its reading began; another program writes to it";
            end = true;
        }
        std::size_t usable = held;
        if (!end) {
            const auto lastBreak =
                std::find(std::make_reverse_iterator(buffer.begin() + held), buffer.rend(), '\n');
            usable = static_cast<std::size_t>(buffer.rend() - lastBreak);
            if (usable == 0) {
                if (held < capacity) continue;
                // A full buffer without a line break: values written on one
                // line. The cut goes after the last closing brace, which is
                // never inside a UTF-8 sequence; a value it cuts (a brace in
                // a string included) is left unclosed and kept for the next
                // round.
                const auto lastBrace =
                    std::find(std::make_reverse_iterator(buffer.begin() + held), buffer.rend(), '}');
                usable = static_cast<std::size_t>(buffer.rend() - lastBrace);
                if (usable == 0) return std::to_string(lineBase) + ": a JSON value longer than the buffer";
            }
        }
        if (usable == 0) break;  // nothing was left for the end
        json::document_stream values;
        if (const error_code e = parser.iterate_many(buffer.data(), usable, capacity).get(values))
            return std::to_string(lineBase) + ": " + NotJson(e);
        std::int64_t line = lineBase;
        std::size_t counted = 0;  // line breaks before this offset are in `line`
        for (auto it = values.begin(); it != values.end(); ++it) {
            const std::size_t at = it.current_index();
            line += LineBreaks(buffer.data() + counted, buffer.data() + at);
            counted = at;
            json::document_reference value;
            std::string problem;
            if (const error_code e = (*it).get(value))
                problem = NotJson(e);
            else
                problem = reader.Read(value, line);
            if (!problem.empty()) return std::to_string(line) + ": " + problem;
        }
        const std::size_t rest = values.truncated_bytes();
        if (rest > usable) return std::to_string(line) + ": not valid JSON";
        const std::size_t used = usable - rest;
        if (end && rest > 0) {
            const auto start = std::find_if(buffer.begin() + used, buffer.begin() + usable, [](char c) {
                return c != ' ' && c != '\t' && c != '\n' && c != '\r';
            });
            return std::to_string(lineBase + LineBreaks(buffer.data(), &*start)) +
                   ": the last JSON value is cut off";
        }
        if (used == 0 && held == capacity)
            return std::to_string(lineBase) + ": a JSON value longer than the buffer";
        lineBase = line + LineBreaks(buffer.data() + counted, buffer.data() + used);
        std::copy(buffer.begin() + used, buffer.begin() + held, buffer.begin());
        held -= used;
    }
    if (!reader.HaveSummary()) return std::to_string(lineBase) + ": no summary; the shard did not finish";
    return {};
}

}  // namespace

std::string ReadShard(std::istream& in, const TakeSolution& take, ShardSummary& summary, std::uint64_t fileBytes,
                      std::size_t chunkBytes) {
    return ReadValues(in, take, summary, fileBytes, chunkBytes, true);
}

std::string ReadRunOutput(std::istream& in, const TakeSolution& take, ShardSummary& summary,
                          std::uint64_t fileBytes) {
    return ReadValues(in, take, summary, fileBytes, kShardChunkBytes, false);
}

}  // namespace zanthe::driver
