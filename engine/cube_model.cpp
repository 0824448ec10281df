#include "engine/cube_model.h"

namespace zanthe {

std::array<Line, 76> AllLines() {
    std::array<Line, 76> lines{};
    int n = 0;
    auto add = [&](auto cellAt) {
        Line line;
        for (int t = 1; t <= 4; ++t) line[t - 1] = cellAt(t);
        lines[n++] = line;
    };
    for (int a = 1; a <= 4; ++a) {
        for (int b = 1; b <= 4; ++b) {
            add([&](int t) { return CellNumber(a, b, t); });  // row b of layer a
            add([&](int t) { return CellNumber(a, t, b); });  // column b of layer a
            add([&](int t) { return CellNumber(t, a, b); });  // pillar at row a, column b
        }
        // Diagonals of the planes of fixed layer, row and column.
        add([&](int t) { return CellNumber(a, t, t); });
        add([&](int t) { return CellNumber(a, t, 5 - t); });
        add([&](int t) { return CellNumber(t, a, t); });
        add([&](int t) { return CellNumber(t, a, 5 - t); });
        add([&](int t) { return CellNumber(t, t, a); });
        add([&](int t) { return CellNumber(t, 5 - t, a); });
    }
    // The four space diagonals.
    add([](int t) { return CellNumber(t, t, t); });
    add([](int t) { return CellNumber(t, t, 5 - t); });
    add([](int t) { return CellNumber(t, 5 - t, t); });
    add([](int t) { return CellNumber(5 - t, t, t); });
    return lines;
}

}  // namespace zanthe
