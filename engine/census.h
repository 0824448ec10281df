// The census of a complete run: for each needed bound, the run's own
// solutions, all cubes (those the enumeration's two conditions c04 < 33 and
// c14 < c09 leave out included), the essentially different ones under the
// transformations of the lines (line classes), and those under every map
// that keeps the space of solutions (classes).
//
// Every cube is the image of a solution of the complete run under some
// map, and a solution's images are all cubes of its class. A class is
// counted by exactly one of its solutions, its leader, and every column of
// the census follows from the leader's class alone: the maps permute the 52
// distinct stored values, so only the identity fixes a cube, and each class
// holds one cube per map, a quarter of them solutions of the run and the
// rest in line classes of one cube per transformation of the lines.
// Whether a solution leads its class depends on nothing but the solution,
// so any split of the run counts every class exactly once and the census of
// the parts adds up to the census of the whole.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "engine/cube_model.h"

namespace zanthe {

struct CensusRow {
    std::uint64_t solutions = 0;         // solutions of the run that need the bound
    std::uint64_t cubes = 0;             // all cubes that need the bound
    std::uint64_t classes = 0;           // line classes: classes under the lines' transformations
    std::uint64_t symmetricClasses = 0;  // line classes that a transformation other than the identity fixes
    // The symmetric line classes by the size of their stabiliser (the
    // number of transformations, the identity included, that fix a cube).
    std::map<int, std::uint64_t> stabilisers;
    std::uint64_t allClasses = 0;           // classes under every map of the space of solutions
    std::uint64_t allSymmetricClasses = 0;  // classes that a map other than the identity fixes
    // The sum, modulo 2^64, of a 64-bit hash of each class's leader: the
    // same whichever part of the run met which class, so that two runs of
    // one shard can be compared without their cubes.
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
    // Which canonical cubes the census keeps: those of the classes, and
    // those of the line classes.
    explicit Census(bool keepClasses = false, bool keepLineClasses = false);

    // A solution of the complete run (stored cells); only a leader counts,
    // so an enumeration may skip solutions that lead no class.
    void Add(const CubeCells& solution);
    // The census of another part of the same run.
    void Add(const Census& other);
    // A row or a class as a saved census holds it, for a census read back.
    void AddRow(std::int32_t bound, const CensusRow& row) { rows_[bound].Add(row); }
    void AddClass(const CubeClass& c) { classes_.push_back(c); }

    // The rows by needed bound, rising.
    const std::map<std::int32_t, CensusRow>& Rows() const {
        HashPendingLeaders();
        return rows_;
    }
    CensusRow Total() const;
    bool KeepsClasses() const { return keepClasses_; }
    bool KeepsLineClasses() const { return keepLineClasses_; }
    // The number of transformations of the lines, and of maps of the space
    // of solutions, that classes are taken under.
    static int Transformations();
    static int AllTransformations();
    // The kept classes and line classes, ordered by bound and then by cells.
    std::vector<CubeClass> Classes() const;
    std::vector<CubeClass> LineClasses() const;

private:
    // The leaders counted whose hashes are not yet in their rows' digests:
    // a hash is a chain of multiplications over the 64 cells, and eight
    // chains run side by side in the time of about two. A digest is a sum,
    // so the order does not matter; whatever reads the rows hashes them
    // first.
    static constexpr int kLeadersHashedTogether = 8;
    void HashPendingLeaders() const;

    bool keepClasses_;
    bool keepLineClasses_;
    mutable std::map<std::int32_t, CensusRow> rows_;
    mutable std::array<CubeCells, kLeadersHashedTogether> pendingLeaders_{};
    mutable std::array<std::int32_t, kLeadersHashedTogether> pendingBounds_{};
    mutable int pendingCount_ = 0;
    std::vector<CubeClass> classes_;
    std::vector<CubeClass> lineClasses_;
};

// The hash of a class's leader (all 64 cells) that CensusRow::leaderDigest
// adds up.
std::uint64_t LeaderHash(const CubeCells& leader);
// LeaderHash of each of n leaders (at most 8) into hashes, their chains
// interleaved.
void LeaderHashes(const CubeCells* leaders, int n, std::uint64_t* hashes);

// Whether `cube` (all 64 cells, a solution the enumeration meets) leads
// its class. The maps that keep the four repeated values where they are
// (c01, c04, c22 and c23) take a cube with c04 < c23 < 33 to the others of
// its class with that property, and the leader is the one of those whose
// free cells, read c10, c11, c14, c09, c17, c44, come first, or its
// reflection (layer, row, column to layer, 5 - column, 5 - row), whichever
// the enumeration meets.
bool LeadsItsClass(const CubeCells& cube);

// The line class of `cube` (all 64 cells): its canonical cube under the
// transformations of the lines, and its stabiliser.
CubeClass ClassOf(const CubeCells& cube, std::int32_t bound);

// The class of `cube` (all 64 cells) under every map of the space of
// solutions: its canonical cube; the stabiliser is 1.
CubeClass ClassUnderAllMaps(const CubeCells& cube, std::int32_t bound);

// Whether the enumeration meets a cube (all 64 cells) with entries in range:
// its two reduction conditions, c04 < 33 and c14 < c09.
constexpr bool EnumerationMeets(const CubeCells& cube) { return cube[4] < 33 && cube[14] < cube[9]; }

}  // namespace zanthe
