// Where a run writes its solutions and summary: standard output or the file
// of --output. It counts the bytes written, so that a checkpoint can record
// how far the output had come, and a resumed run cuts the file back to that.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace zanthe::driver {

class RunOutput {
public:
    RunOutput() = default;  // standard output
    RunOutput(const RunOutput&) = delete;
    RunOutput& operator=(const RunOutput&) = delete;
    ~RunOutput();

    // A new, empty file; an empty message or what went wrong.
    std::string Create(const std::string& path);
    // An existing file cut back to its first `keep` bytes, to be written on
    // after them; an empty message or what is wrong.
    std::string Continue(const std::string& path, std::uint64_t keep);
    // A file written as a whole: to a temporary file beside it, which
    // Commit puts in its place; without Commit (a refused or stopped run)
    // the file stays as it was. A device or pipe is written through.
    std::string Replace(const std::string& path);
    // Empty once the output is complete in its place, or what went wrong.
    std::string Commit();

    // Writes on; after a failure nothing more is written and the output
    // keeps the first problem.
    void Write(std::string_view text);
    // The bytes written since the output began (the kept ones included).
    std::uint64_t Bytes() const { return bytes_; }
    // Everything written so far handed to the system and, for a file, to
    // the disk.
    void Sync();
    bool Failed() const { return !problem_.empty(); }
    // What went wrong, naming the file and the system's reason.
    const std::string& Problem() const { return problem_; }

private:
    void Check(bool written);

    std::FILE* stream_ = stdout;
    std::string path_ = "standard output";
    std::string target_;     // where Commit puts the temporary file
    std::string temporary_;  // the file written until Commit, if any
    std::string problem_;
    bool ownsStream_ = false;
    std::uint64_t bytes_ = 0;
};

}  // namespace zanthe::driver
