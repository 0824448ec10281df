#include "driver/run_output.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "driver/readable_text.h"
#include "driver/written_files.h"

namespace zanthe::driver {

namespace {

constexpr std::size_t kBufferBytes = 1 << 16;

std::string SystemProblem(const std::string& path, const char* what) {
    return Printable(path) + ": " + what + " (" + std::strerror(errno) + ")";
}

constexpr const char* kWrittenByAnotherRun = ": another run is writing this file";

// Takes the lock that a run holds on a regular file it writes, until it
// closes it, so that a second run naming the same file is refused before it
// cuts the file or writes into it. Devices and pipes are not locked. False
// when another run holds it.
bool LockWritten(int fd) {
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return true;
    return flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
}

// The file of `fd` locked and as a stream; on failure fd is closed and the
// problem given.
std::FILE* LockedStream(int fd, const char* mode, const std::string& path, std::string& problem) {
    if (!LockWritten(fd)) {
        close(fd);
        problem = Printable(path) + kWrittenByAnotherRun;
        return nullptr;
    }
    std::FILE* file = fdopen(fd, mode);
    if (file == nullptr) {
        problem = SystemProblem(path, "cannot be written");
        close(fd);
    }
    return file;
}

}  // namespace

RunOutput::~RunOutput() {
    if (ownsStream_) std::fclose(stream_);
    if (!temporary_.empty()) unlink(temporary_.c_str());
}

std::string RunOutput::Create(const std::string& path) {
    // Cut to nothing only once locked: a refused run leaves another run's
    // file as it is.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return SystemProblem(path, "cannot be written");
    std::string problem;
    std::FILE* file = LockedStream(fd, "wb", path, problem);
    if (file == nullptr) return problem;
    struct stat status;
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && ftruncate(fd, 0) != 0) {
        problem = SystemProblem(path, "cannot be written");
        std::fclose(file);
        return problem;
    }
    std::setvbuf(file, nullptr, _IOFBF, kBufferBytes);
    stream_ = file;
    path_ = path;
    ownsStream_ = true;
    bytes_ = 0;
    return {};
}

std::string RunOutput::Continue(const std::string& path, std::uint64_t keep) {
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return SystemProblem(path, "the output cannot be opened");
    std::string problem;
    std::FILE* file = LockedStream(fd, "r+b", path, problem);
    if (file == nullptr) return problem;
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

std::string RunOutput::Replace(const std::string& path) {
    const std::string target = WriteTarget(path);
    struct stat status;
    if (stat(target.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) return Create(path);
    std::string temporary, problem;
    const int fd = CreateTemporaryBeside(target, temporary, problem);
    if (fd < 0) return problem;
    std::FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        problem = SystemProblem(path, "cannot be written");
        close(fd);
        unlink(temporary.c_str());
        return problem;
    }
    std::setvbuf(file, nullptr, _IOFBF, kBufferBytes);
    stream_ = file;
    path_ = path;
    ownsStream_ = true;
    bytes_ = 0;
    target_ = target;
    temporary_ = temporary;
    return {};
}

std::string RunOutput::Commit() {
    Sync();
    if (Failed() || temporary_.empty()) return problem_;
    const bool closed = std::fclose(stream_) == 0;
    ownsStream_ = false;
    stream_ = nullptr;
    std::string temporary = std::exchange(temporary_, {});
    if (!closed) {
        Check(false);
        unlink(temporary.c_str());
        return problem_;
    }
    // A run that writes the file it replaces holds its lock; replacing it
    // would leave that run writing a file no name leads to. The lock is
    // held across the rename, so that no run takes the old file meanwhile.
    const int old = open(target_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (old >= 0 && !LockWritten(old)) {
        close(old);
        unlink(temporary.c_str());
        problem_ = Printable(path_) + kWrittenByAnotherRun;
        return problem_;
    }
    problem_ = MoveIntoPlace(temporary, target_);
    if (old >= 0) close(old);
    return problem_;
}

void RunOutput::Write(std::string_view text) {
    if (Failed()) return;
    Check(std::fwrite(text.data(), 1, text.size(), stream_) == text.size());
    bytes_ += text.size();
    // Standard output shows each solution as soon as it is found.
    if (!ownsStream_) Check(std::fflush(stream_) == 0);
}

void RunOutput::Sync() {
    if (Failed() || stream_ == nullptr) return;
    Check(std::fflush(stream_) == 0);
    // A file that cannot be flushed to a disk (a pipe, a device) is written
    // all the same.
    if (ownsStream_ && fdatasync(fileno(stream_)) != 0) Check(errno == EINVAL || errno == EROFS);
}

void RunOutput::Check(bool written) {
    if (!written && problem_.empty()) problem_ = SystemProblem(path_, "cannot be written");
}

}  // namespace zanthe::driver
