#include "driver/written_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>

#include "driver/readable_text.h"

namespace zanthe::driver {

namespace fs = std::filesystem;

namespace {

// As many links as the system follows before it gives up (ELOOP).
constexpr int kMostLinks = 40;

std::string SystemProblem(const std::string& path, const char* what) {
    return Printable(path) + ": " + what + " (" + std::strerror(errno) + ")";
}

bool WriteAll(int fd, std::string_view text) {
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Whether the process of this id still runs (or cannot be told).
bool Runs(pid_t pid) { return pid > 0 && (kill(pid, 0) == 0 || errno != ESRCH); }

}  // namespace

std::string WriteTarget(const std::string& name) {
    std::error_code error;
    fs::path path = fs::absolute(name, error);
    if (error) return name;
    for (int links = 0; links < kMostLinks; ++links) {
        struct stat status;
        if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) break;
        const fs::path to = fs::read_symlink(path, error);
        if (error) break;
        path = to.is_absolute() ? to : path.parent_path() / to;
    }
    // The folders: their links resolved as far as they exist.
    const fs::path folder = fs::weakly_canonical(path.parent_path(), error);
    return ((error ? path.parent_path() : folder) / path.filename()).lexically_normal().string();
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat x, y;
    if (stat(a.c_str(), &x) == 0 && stat(b.c_str(), &y) == 0) return x.st_dev == y.st_dev && x.st_ino == y.st_ino;
    return WriteTarget(a) == WriteTarget(b);
}

std::string WrittenFilesProblem(const Options& o, const std::vector<std::string>& readFiles,
                                std::string_view reader) {
    struct Named {
        const char* option;
        const char* what;
        const std::optional<std::string>& file;
        bool replaced;  // renamed over, so it must be a regular file if it exists
    };
    // The checkpoint's lock file is written too (the holder's process id)
    // and removed when the run ends, so no other file may be it.
    const std::optional<std::string> lock =
        o.checkpoint ? std::optional(CheckpointLockFile(*o.checkpoint)) : std::nullopt;
    const Named written[] = {{"--checkpoint", "the checkpoint's lock file", lock, false},
                             {"--output", "the output file", o.output, false},
                             {"--checkpoint", "the checkpoint", o.checkpoint, true},
                             {"--classes", "the classes file", o.classesFile, true},
                             {"--line-classes", "the line classes file", o.lineClassesFile, true}};
    auto complaint = [](const char* option, const std::string& what) { return std::string(option) + ": " + what; };
    for (std::size_t i = 0; i < std::size(written); ++i) {
        const Named& w = written[i];
        if (!w.file) continue;
        struct stat status;
        if (w.replaced && stat(w.file->c_str(), &status) == 0 && !S_ISREG(status.st_mode))
            return complaint(w.option, Quoted(*w.file) + " is not a regular file: " + w.what +
                                           " is replaced as a whole, which a device, folder or pipe cannot be");
        for (std::size_t j = 0; j < i; ++j)
            if (written[j].file && SameFile(*w.file, *written[j].file))
                return complaint(w.option, std::string("must not be ") + written[j].what + ": " + Quoted(*w.file) +
                                               " and " + Quoted(*written[j].file) + " are one file");
        for (const std::string& m : readFiles)
            if (SameFile(*w.file, m))
                return complaint(w.option, "must not be a file that " + std::string(reader) + " reads: " +
                                               Quoted(*w.file) + " and " + Quoted(m) + " are one file");
    }
    return {};
}

int CreateTemporaryBeside(const std::string& target, std::string& temporary, std::string& problem) {
    // Created with the permissions the umask leaves, as the output's are
    // (mkstemp would make it readable by its owner only), or with those of
    // the file it replaces.
    struct stat status;
    const bool replaces = stat(target.c_str(), &status) == 0;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = target + "." + std::to_string(getpid()) + "-" + std::to_string(attempt) + ".tmp";
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        problem = SystemProblem(target, "no temporary file can be made beside it");
        return -1;
    }
    if (replaces && fchmod(fd, status.st_mode & 07777) != 0) {
        problem = SystemProblem(target, "its mode cannot be kept");
        close(fd);
        unlink(temporary.c_str());
        return -1;
    }
    return fd;
}

std::string MoveIntoPlace(const std::string& temporary, const std::string& target) {
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        const std::string problem = SystemProblem(target, "cannot be replaced");
        unlink(temporary.c_str());
        return problem;
    }
    // The rename itself reaches the disk with the folder.
    const fs::path parent = fs::path(target).parent_path();
    const fs::path folder = parent.empty() ? fs::path(".") : parent;
    if (const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return {};
}

std::string ReplaceFile(const std::string& path, std::string_view text) {
    const std::string target = WriteTarget(path);
    std::string temporary, problem;
    const int fd = CreateTemporaryBeside(target, temporary, problem);
    if (fd < 0) return problem;
    bool written = WriteAll(fd, text) && fsync(fd) == 0;
    if (!written) problem = SystemProblem(path, "cannot be replaced");
    written = close(fd) == 0 && written;
    if (!written) {
        if (problem.empty()) problem = SystemProblem(path, "cannot be replaced");
        unlink(temporary.c_str());
        return problem;
    }
    return MoveIntoPlace(temporary, target);
}

void RemoveLeftovers(const std::string& path) {
    const fs::path target = WriteTarget(path);
    const std::string prefix = target.filename().string() + ".";
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(target.parent_path(), error)) {
        const std::string name = entry.path().filename().string();
        // NAME.PID-N.tmp
        if (!name.starts_with(prefix) || !name.ends_with(".tmp")) continue;
        const std::string_view rest = std::string_view(name).substr(prefix.size(), name.size() - prefix.size() - 4);
        pid_t pid = 0;
        const auto [end, failed] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
        const std::string_view attempt = rest.substr(static_cast<std::size_t>(end - rest.data()));
        if (failed != std::errc{} || attempt.size() < 2 || attempt[0] != '-' ||
            attempt.substr(1).find_first_not_of("0123456789") != std::string_view::npos)
            continue;
        if (!Runs(pid)) fs::remove(entry.path(), error);
    }
}

std::string CheckpointLockFile(const std::string& checkpoint) { return WriteTarget(checkpoint) + ".lock"; }

CheckpointLock::~CheckpointLock() {
    if (fd_ < 0) return;
    // Removed while it is still held, so that no other run can take the
    // lock of a file that is on its way out.
    unlink(lockFile_.c_str());
    close(fd_);
}

std::string CheckpointLock::Take(const std::string& checkpoint) {
    lockFile_ = CheckpointLockFile(checkpoint);
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Only a regular file of that name is the lock: a link or a node
        // there would have the run write its process id elsewhere.
        const int fd = open(lockFile_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
        if (fd < 0 && errno == ELOOP) {
            refused_ = true;
            return Printable(lockFile_) + ": the checkpoint's lock file is a symbolic link";
        }
        if (fd < 0) return SystemProblem(lockFile_, "the checkpoint's lock file cannot be made");
        if (struct stat opened; fstat(fd, &opened) == 0 && !S_ISREG(opened.st_mode)) {
            close(fd);
            refused_ = true;
            return Printable(lockFile_) + ": the checkpoint's lock file is not a regular file";
        }
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int why = errno;
            char holder[32] = {};
            const ssize_t n = pread(fd, holder, sizeof holder - 1, 0);
            close(fd);
            if (why != EWOULDBLOCK) {
                errno = why;
                return SystemProblem(lockFile_, "the checkpoint cannot be locked");
            }
            refused_ = true;
            std::string pid(holder, n > 0 ? static_cast<std::size_t>(n) : 0);
            if (const auto end = pid.find_first_not_of("0123456789"); end != std::string::npos) pid.resize(end);
            return Printable(checkpoint) + ": another run is using this checkpoint" +
                   (pid.empty() ? std::string() : " (process " + pid + ")") +
                   "; two runs on one checkpoint would write one output at once";
        }
        // The run that held it may have removed the file before this one
        // locked it: then the lock is on a file no other run can see.
        struct stat held, named;
        if (fstat(fd, &held) == 0 && stat(lockFile_.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino) {
            // The holder's id is for the message of a refused run only: a
            // full disk that takes no byte leaves the file empty.
            const std::string pid = std::to_string(getpid()) + "\n";
            if (ftruncate(fd, 0) == 0 && pwrite(fd, pid.data(), pid.size(), 0) < 0) errno = 0;
            fd_ = fd;
            return {};
        }
        close(fd);
    }
    return Printable(lockFile_) + ": the checkpoint's lock file keeps changing";
}

}  // namespace zanthe::driver
