// Writes the man page of zanthe-search with its option list made from the
// program's option table:
//   man_page_options TEMPLATE PAGE
// copies TEMPLATE to PAGE with the line kPlace replaced by the options.
#include <fstream>
#include <iostream>
#include <string>

#include "driver/options.h"

namespace {

constexpr const char* kPlace = ".\\\" zanthe-search options: made from the option table at build time";

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: man_page_options TEMPLATE PAGE\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    std::ofstream out(argv[2]);
    bool placed = false;
    for (std::string line; std::getline(in, line);) {
        if (line == kPlace) {
            out << zanthe::driver::ManPageOptions();
            placed = true;
        } else {
            out << line << '\n';
        }
    }
    if (!in.eof() || !placed || !out.flush()) {
        std::cerr << "man_page_options: " << argv[2] << ": cannot be made from " << argv[1] << '\n';
        return 1;
    }
    return 0;
}
