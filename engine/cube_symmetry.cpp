#include "engine/cube_symmetry.h"

#include <bit>

namespace zanthe {

namespace {

using CellMap = std::array<std::uint8_t, kCellCount + 1>;

// The search for every cell map that sends lines onto lines. It assigns the
// images of c01, c02, ... in turn and keeps a partial map only while
//  - two cells share a line exactly when their images do, and
//  - a third cell of a line goes onto the line through the images of the
//    first two,
// so every complete map sends each line's four cells onto the four cells of
// one line. The first rule is applied to all candidates of a cell at once,
// with a word of bits per cell naming the cells that share a line with it.
class PermutationSearch {
public:
    PermutationSearch() {
        for (auto& row : lineThrough_) row.fill(kNoLine);
        const auto lines = AllLines();
        for (int l = 0; l < static_cast<int>(lines.size()); ++l)
            for (int a : lines[l])
                for (int b : lines[l])
                    if (a != b) {
                        lineThrough_[a][b] = static_cast<std::int8_t>(l);
                        sharesALine_[a] |= Bit(b);
                    }
    }

    std::vector<CellMap> Run() {
        Assign(1, 0);
        return found_;
    }

private:
    static constexpr std::int8_t kNoLine = -1;

    static std::uint64_t Bit(int cell) { return std::uint64_t{1} << (cell - 1); }

    // The third-point rule for image x of cell k.
    bool OnTheLinesOfItsImages(int k, int x) const {
        int firstOnLine[76];
        for (int& j : firstOnLine) j = 0;
        for (int j = 1; j < k; ++j) {
            const int line = lineThrough_[j][k];
            if (line == kNoLine) continue;
            if (firstOnLine[line] == 0)
                firstOnLine[line] = j;
            else if (lineThrough_[image_[j]][x] != lineThrough_[image_[firstOnLine[line]]][image_[j]])
                return false;
        }
        return true;
    }

    void Assign(int k, std::uint64_t used) {
        if (k > kCellCount) {
            found_.push_back(image_);
            return;
        }
        std::uint64_t candidates = ~used;
        for (int j = 1; j < k; ++j) {
            const std::uint64_t near = sharesALine_[image_[j]];
            candidates &= lineThrough_[j][k] != kNoLine ? near : ~near;
        }
        for (; candidates != 0; candidates &= candidates - 1) {
            const int x = std::countr_zero(candidates) + 1;
            if (!OnTheLinesOfItsImages(k, x)) continue;
            image_[k] = static_cast<std::uint8_t>(x);
            Assign(k + 1, used | Bit(x));
        }
    }

    std::array<std::array<std::int8_t, kCellCount + 1>, kCellCount + 1> lineThrough_{};
    std::array<std::uint64_t, kCellCount + 1> sharesALine_{};
    CellMap image_{};
    std::vector<CellMap> found_;
};

}  // namespace

CubeCells CubeTransformation::Image(const CubeCells& cube) const {
    CubeCells image;
    for (int k = 1; k <= kCellCount; ++k) image[k] = ImageCell(cube, k);
    return image;
}

const std::vector<CellMap>& LinePreservingPermutations() {
    // The search tries images in rising order from c01 on, so the identity
    // is the first map it completes.
    static const std::vector<CellMap> permutations = PermutationSearch().Run();
    return permutations;
}

const std::vector<CubeTransformation>& CubeTransformations() {
    static const std::vector<CubeTransformation> transformations = [] {
        std::vector<CubeTransformation> all;
        for (bool complement : {false, true})
            for (const CellMap& p : LinePreservingPermutations()) all.push_back({p, complement});
        return all;
    }();
    return transformations;
}

}  // namespace zanthe
