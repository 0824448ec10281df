// How the cells of a fast level's candidate pair up, and where two of its
// pairs clash, as compile-time tables of each level's formulas. Internal to
// the engine.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/cube_model.h"

namespace zanthe::detail {

// A level's dependents, their number, and their parts (or values), as the
// fast enumeration and the hooks' view read them.
template <int Level>
inline constexpr auto kDependents = DependentsOf<Level>();
template <int Level>
inline constexpr int kCount = static_cast<int>(DependentCount(Level));
template <int Level>
using Parts = std::array<std::int32_t, static_cast<std::size_t>(DependentCount(Level))>;

// How the cells of a level pair up. Every level places its cells in
// complement pairs: the loop cell with its first dependent, and each further
// dependent either opens a pair or closes the one an earlier dependent
// opened. So the values held by outer levels are closed under v -> 65 - v,
// and a value is free and within the limits exactly when its complement is.

constexpr int kLoopCellPosition = -1;  // the loop cell, placed before dependent 0
constexpr int kOpensPair = -2;

constexpr bool Complements(const CellFormula& a, const CellFormula& b) {
    if (a.constant + b.constant != kComplementSum) return false;
    for (int i = 0; i < kLevelCount; ++i)
        if (a.coefficient[i] + b.coefficient[i] != 0) return false;
    return true;
}

constexpr bool ComplementsLoopCell(const CellFormula& f) {
    if (f.constant != kComplementSum) return false;
    for (int lvl = 0; lvl < kLevelCount; ++lvl)
        if (f.CoefficientOfLevel(lvl) != (lvl == f.level ? -1 : 0)) return false;
    return true;
}

// For each dependent of the level: the position of the cell it complements
// (kLoopCellPosition or an earlier dependent), or kOpensPair.
template <int Level>
constexpr auto PartnersOf() {
    constexpr auto deps = DependentsOf<Level>();
    std::array<int, deps.size()> partner{};
    for (std::size_t j = 0; j < deps.size(); ++j) {
        partner[j] = ComplementsLoopCell(deps[j]) ? kLoopCellPosition : kOpensPair;
        for (std::size_t i = 0; i < j; ++i)
            if (Complements(deps[i], deps[j])) partner[j] = static_cast<int>(i);
    }
    return partner;
}

template <int Level>
constexpr bool PairsCompletely() {
    constexpr auto partner = PartnersOf<Level>();
    if (partner.empty() || partner[0] != kLoopCellPosition) return false;
    for (std::size_t j = 1; j < partner.size(); ++j) {
        if (partner[j] == kLoopCellPosition) return false;
        if (partner[j] != kOpensPair) continue;
        int closers = 0;
        for (std::size_t k = j + 1; k < partner.size(); ++k) closers += partner[k] == static_cast<int>(j);
        if (closers != 1) return false;
    }
    return true;
}

static_assert(PairsCompletely<7>() && PairsCompletely<6>() && PairsCompletely<5>() && PairsCompletely<4>() &&
              PairsCompletely<3>() && PairsCompletely<2>() && PairsCompletely<1>() && PairsCompletely<0>());

// Two pairs of one candidate clash when they share a value class {v, 65 - v}:
// their opening cells are equal, or add up to 65 (crossed). The candidate is
// then refused at the first cell that repeats a value placed before it.
struct Clash {
    int earlier;    // position of the opening cell of the earlier pair
    int later;      // position of the opening cell of the later pair
    bool crossed;   // opening cells add up to 65 rather than being equal
    int refusedAt;  // the dependent at which the candidate is refused
};

template <int Level>
constexpr int CloserOf(int opener) {
    constexpr auto partner = PartnersOf<Level>();
    for (std::size_t k = 0; k < partner.size(); ++k)
        if (partner[k] == opener) return static_cast<int>(k);
    return -1;
}

template <int Level>
constexpr int PairCount() {
    int n = 1;
    for (int p : PartnersOf<Level>()) n += p == kOpensPair;
    return n;
}

template <int Level>
constexpr auto ClashesOf() {
    constexpr auto partner = PartnersOf<Level>();
    std::array<int, PairCount<Level>()> opener{};
    int pairs = 0;
    opener[pairs++] = kLoopCellPosition;
    for (std::size_t j = 0; j < partner.size(); ++j)
        if (partner[j] == kOpensPair) opener[pairs++] = static_cast<int>(j);
    std::array<Clash, PairCount<Level>() * (PairCount<Level>() - 1)> clash{};
    int n = 0;
    for (int b = 1; b < pairs; ++b) {
        for (int a = 0; a < b; ++a) {
            const int q = opener[a], p = opener[b];
            const int qClose = CloserOf<Level>(q), pClose = CloserOf<Level>(p);
            clash[n++] = {q, p, false, p};
            clash[n++] = {q, p, true, std::min(std::max(p, qClose), pClose)};
        }
    }
    return clash;
}

// The clashes of a level at which a candidate is refused at dependent J, as
// positions in ClashesOf: a few of the level's clashes at each dependent.
template <int Level, int J>
constexpr int ClashCountAt() {
    int n = 0;
    for (const Clash& clash : ClashesOf<Level>()) n += clash.refusedAt == J;
    return n;
}
template <int Level, int J>
constexpr auto ClashesRefusedAt() {
    std::array<std::size_t, ClashCountAt<Level, J>()> refused{};
    constexpr auto clashes = ClashesOf<Level>();
    std::size_t n = 0;
    for (std::size_t e = 0; e < clashes.size(); ++e)
        if (clashes[e].refusedAt == J) refused[n++] = e;
    return refused;
}

// Where the test of a loop (level_evaluation.h) tests the clashes at a
// dependent, as its layer of operations asks (kClashes): inlined, which
// the lanes need (GCC 12 left some of them out of line, and under the
// sanitizers those copies let clashing candidates through: at U = 58,
// cubes that repeat a value; in calls of their own, three- and four-word
// lanes spilled their registers around each call); or where the compiler
// finds best, which for one loop at a time leaves the dependents that few
// candidates reach as calls.
enum class ClashTest { inlined, compilersChoice };

template <int Level>
constexpr bool HasDoubledLoopCell() {
    for (const CellFormula& f : DependentsOf<Level>()) {
        const int c = f.CoefficientOfLevel(Level);
        if (c == 2 || c == -2) return true;
    }
    return false;
}

template <int Level>
constexpr bool LoopCellEntersByOneOrTwo() {
    for (const CellFormula& f : DependentsOf<Level>()) {
        const int c = f.CoefficientOfLevel(Level);
        if (c != 1 && c != -1 && c != 2 && c != -2) return false;
    }
    return true;
}

static_assert(LoopCellEntersByOneOrTwo<3>() && LoopCellEntersByOneOrTwo<2>() &&
              LoopCellEntersByOneOrTwo<1>() && LoopCellEntersByOneOrTwo<0>());

}  // namespace zanthe::detail
