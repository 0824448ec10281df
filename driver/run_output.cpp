#include "driver/run_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zanthe::driver {

namespace {

constexpr std::size_t kBufferBytes = 1 << 16;

std::string SystemProblem(const std::string& path, const char* what) {
    return path + ": " + what + " (" + std::strerror(errno) + ")";
}

}  // namespace

RunOutput::~RunOutput() {
    if (ownsStream_) std::fclose(stream_);
}

std::string RunOutput::Create(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return SystemProblem(path, "cannot be written");
    std::setvbuf(file, nullptr, _IOFBF, kBufferBytes);
    stream_ = file;
    path_ = path;
    ownsStream_ = true;
    bytes_ = 0;
    return {};
}

std::string RunOutput::Continue(const std::string& path, std::uint64_t keep) {
    std::FILE* file = std::fopen(path.c_str(), "r+b");
    if (file == nullptr) return SystemProblem(path, "the output cannot be opened");
    std::setvbuf(file, nullptr, _IOFBF, kBufferBytes);
    if (std::fseek(file, 0, SEEK_END) != 0) {
        std::fclose(file);
        return SystemProblem(path, "the output cannot be read");
    }
    const long size = std::ftell(file);
    if (size < 0 || static_cast<std::uint64_t>(size) < keep) {
        std::fclose(file);
        return path + ": the output holds " + std::to_string(size) + " bytes, fewer than the " +
               std::to_string(keep) + " the checkpoint records";
    }
    if (ftruncate(fileno(file), static_cast<off_t>(keep)) != 0 ||
        std::fseek(file, static_cast<long>(keep), SEEK_SET) != 0) {
        std::fclose(file);
        return SystemProblem(path, "the output cannot be cut back to the checkpoint");
    }
    stream_ = file;
    path_ = path;
    ownsStream_ = true;
    bytes_ = keep;
    return {};
}

void RunOutput::Write(std::string_view text) {
    Check(std::fwrite(text.data(), 1, text.size(), stream_) == text.size());
    bytes_ += text.size();
    // Standard output shows each solution as soon as it is found.
    if (!ownsStream_) Check(std::fflush(stream_) == 0);
}

void RunOutput::Sync() {
    Check(std::fflush(stream_) == 0);
    // A file that cannot be flushed to a disk (a pipe, a device) is written
    // all the same.
    if (ownsStream_ && fdatasync(fileno(stream_)) != 0) Check(errno == EINVAL || errno == EROFS);
}

void RunOutput::Check(bool written) {
    if (!written && problem_.empty()) problem_ = SystemProblem(path_, "cannot be written");
}

}  // namespace zanthe::driver
