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
    // The sum, modulo 2^64, of a 64-bit hash of each class's canonical cube:
    // the same whichever part of the run met which class, so that two runs
    // of one shard can be compared without their cubes.
    std::uint64_t leaderDigest = 0;

    void Add(const CensusRow& other);
    friend bool operator==(const CensusRow&, const CensusRow&) = default;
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
    // A row or a class as a saved census holds it, for a census read back.
    void AddRow(std::int32_t bound, const CensusRow& row) { rows_[bound].Add(row); }
    void AddClass(const CubeClass& c) { classes_.push_back(c); }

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

// The hash of a canonical cube that CensusRow::leaderDigest adds up.
std::uint64_t LeaderHash(const CubeCells& canonical);

// Whether `cube` (all 64 cells) is the smallest, compared cell by cell from
// c01, of its images that the enumeration would find.
bool LeadsItsClass(const CubeCells& cube);

// The class of `cube` (all 64 cells): its canonical cube and stabiliser.
CubeClass ClassOf(const CubeCells& cube, std::int32_t bound);

// Whether the enumeration meets a cube (all 64 cells) with entries in range:
// its two reduction conditions, c04 < 33 and c14 < c09.
constexpr bool EnumerationMeets(const CubeCells& cube) { return cube[4] < 33 && cube[14] < cube[9]; }

}  // namespace zanthe
