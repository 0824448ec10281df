// Runs the real zanthe-search for the driver's tests and picks fields out of
// its JSON output.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace zanthe::driver {

// Runs the real driver; returns its exit status and what it printed.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

inline Outcome RunDriver(const std::string& arguments) {
    // CTest runs tests in parallel processes: each call gets a file of its own.
    static int calls = 0;
    const std::string errFile = ::testing::TempDir() + "zanthe-search-stderr-" + std::to_string(getpid()) +
                                "-" + std::to_string(++calls) + ".txt";
    const std::string command = std::string(ZANTHE_SEARCH) + " " + arguments + " 2>" + errFile;
    Outcome outcome;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) outcome.out.append(buffer, n);
    const int status = pclose(pipe);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (FILE* err = fopen(errFile.c_str(), "r")) {
        for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, err)) > 0;) outcome.err.append(buffer, n);
        fclose(err);
    }
    std::remove(errFile.c_str());
    return outcome;
}

// JSON output without its run time, which differs from run to run.
inline std::string WithoutTime(const std::string& out) {
    return std::regex_replace(out, std::regex("\"seconds\": [0-9.]+"), "");
}

// The whole file; empty when there is none.
inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Starts the real driver without a shell, its standard output to /dev/null
// and its standard error to `errFile`.
inline pid_t StartDriver(const std::vector<std::string>& arguments, const std::string& errFile) {
    std::vector<std::string> all{ZANTHE_SEARCH};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, ZANTHE_SEARCH, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The exit status, or 128 + the signal that ended the process.
inline int WaitForExit(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

inline std::string Field(const std::string& json, const std::string& name) {
    std::smatch m;
    return std::regex_search(json, m, std::regex("\"" + name + "\": ([^,}]*)")) ? m[1].str() : "(missing)";
}

}  // namespace zanthe::driver
