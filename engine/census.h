// The census of a complete run: for each needed bound, the run's own
// solutions, all cubes (those the enumeration's two conditions c04 < 33 and
// c14 < c09 leave out included) and the essentially different ones.
//
// Every cube is the image of a solution of the complete run under some
// transformation, and a solution's images are all cubes of its class. A
// class is counted by exactly one of its solutions, its leader: the one that
// is smallest, compared cell by cell from c01, among the images the
// enumeration itself would find. Whether a solution leads its class depends
// on nothing but the solution, so any split of the run counts every class
// exactly once and the census of the parts adds up to the census of the
// whole.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "engine/cube_model.h"

namespace zanthe {

struct CensusRow {
    std::uint64_t solutions = 0;         // solutions of the run that need the bound
    std::uint64_t cubes = 0;             // all cubes that need the bound
    std::uint64_t classes = 0;           // essentially different cubes among them
    std::uint64_t symmetricClasses = 0;  // classes that a transformation other than the identity fixes
    // The symmetric classes by the size of their stabiliser (the number of
    // transformations, the identity included, that fix a cube of the class).
    std::map<int, std::uint64_t> stabilisers;

    void Add(const CensusRow& other);
};

// One class: its canonical cube (the smallest of all its images, compared
// cell by cell from c01) with the repeated cells filled in.
struct CubeClass {
    std::int32_t bound;
    int stabiliser;
    CubeCells cells;
};

class Census {
public:
    // With `keepClasses` the census keeps each class's canonical cube.
    explicit Census(bool keepClasses = false);

    // One solution of the complete run (stored cells).
    void Add(const CubeCells& solution);
    // The census of another part of the same run.
    void Add(const Census& other);

    // The rows by needed bound, rising.
    const std::map<std::int32_t, CensusRow>& Rows() const { return rows_; }
    CensusRow Total() const;
    bool KeepsClasses() const { return keepClasses_; }
    // The number of transformations classes are taken under.
    static int Transformations();
    // The kept classes, ordered by bound and then by cells.
    std::vector<CubeClass> Classes() const;

private:
    bool keepClasses_;
    std::map<std::int32_t, CensusRow> rows_;
    std::vector<CubeClass> classes_;
};

// Whether `cube` (all 64 cells) is the smallest, compared cell by cell from
// c01, of its images that the enumeration would find.
bool LeadsItsClass(const CubeCells& cube);

// The class of `cube` (all 64 cells): its canonical cube and stabiliser.
CubeClass ClassOf(const CubeCells& cube, std::int32_t bound);

// Whether the enumeration meets a cube (all 64 cells) with entries in range:
// its two reduction conditions, c04 < 33 and c14 < c09.
constexpr bool EnumerationMeets(const CubeCells& cube) { return cube[4] < 33 && cube[14] < cube[9]; }

}  // namespace zanthe
