// Runs the real zanthe-search for the driver's tests and picks fields out of
// its JSON output.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <regex>
#include <string>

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

inline std::string Field(const std::string& json, const std::string& name) {
    std::smatch m;
    return std::regex_search(json, m, std::regex("\"" + name + "\": ([^,}]*)")) ? m[1].str() : "(missing)";
}

}  // namespace zanthe::driver
