// Sets of values whose stored width is chosen when a run starts: the sets
// for the upper bounds above those of the widest sets of a fixed width
// (U = 1,057 ... 1,000,000). As for the word sets, bit i stands for value
// kBase + i, with kBase and kBits those of 31,250 words (U up to
// 1,000,032), so that the enumeration's arithmetic on them stays constant;
// but a set stores only the words of its run's window, those that hold the
// values its pool can index, a few hundred words at U = 10,000 instead of
// 31,250.
//
// A set is one of:
// - a few values, kept as their bits in the set itself (a candidate's own
//   cells, a value that two of its cells would share, a single loop value):
//   no memory beyond the set and no cost in the width;
// - the words of a block of the run's width, shared by the copies of the
//   set and copied only when a copy changes (the sets of a loop's test, the
//   free values handed to the deeper levels);
// and either can stand for its complement instead (the free values are the
// complement of the few the outer levels hold). The empty set is a few
// values, none: it takes no block.
//
// The blocks come from a pool of the thread's run (RuntimeWordWindow),
// reused as sets end and freed with the run. A set lives within the run
// whose window it was made in. Internal to the engine.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#include "engine/candidate_loop.h"
#include "engine/intrinsics.h"
#include "engine/lane_sets.h"

// These sets are used by the enumeration, which needs popcnt, lzcnt, tzcnt
// and pext (fast_enumerator.h); their operations are compiled with them.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("popcnt,lzcnt,bmi,bmi2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("popcnt,lzcnt,bmi,bmi2")
#endif

namespace zanthe::detail {

// The words of one set, after a header; blocks are 64-byte aligned.
struct alignas(64) RuntimeBlock {
    std::int32_t refs = 1;            // sets that hold the block
    RuntimeBlock* next = nullptr;     // in the pool's list of unused blocks
    RuntimeBlock* earlier = nullptr;  // the block the pool made before this one
    std::uint64_t* Words() { return reinterpret_cast<std::uint64_t*>(this + 1); }
};

// The run of this thread: which words a set stores and the blocks for them.
struct RuntimeWindow {
    std::int32_t first = 0;            // the word of the full width that a block's word 0 stands for
    std::int32_t words = 0;            // words per block
    RuntimeBlock* unused = nullptr;    // blocks that no set holds
    RuntimeBlock* newest = nullptr;    // the blocks made, newest first (each names the one before)
};
extern constinit thread_local RuntimeWindow runtimeWindow;

// A block from the run's pool, made when none is unused.
RuntimeBlock* NewRuntimeBlock();

// A set's hold on a block let go; the pool reuses a block no set holds.
ZANTHE_INLINE void Release(RuntimeBlock* block) noexcept {
    if (--block->refs == 0) {
        block->next = runtimeWindow.unused;
        runtimeWindow.unused = block;
    }
}

// The window of a run on this thread, from the values its pool indexes:
// the sets made meanwhile store the words that hold first ... last. Its end
// frees the blocks, and restores the window it replaced (a run that
// another run's sets hand over to has one of its own).
class RuntimeWordWindow {
public:
    RuntimeWordWindow(std::int32_t firstValue, std::int32_t lastValue);
    ~RuntimeWordWindow();
    RuntimeWordWindow(const RuntimeWordWindow&) = delete;
    RuntimeWordWindow& operator=(const RuntimeWordWindow&) = delete;

private:
    RuntimeWindow replaced_;
};

struct RuntimeWordSets {
    static constexpr int kWords = 31'250;  // the full width, in words
    static constexpr int kBase = 33 - 32 * kWords;
    static constexpr int kBits = 64 * kWords;
    static constexpr int kHalf = kBits / 2;
    static constexpr int kHalfWord = kHalf / 64;  // the first word of the high half
    static_assert(kWords % 2 == 0, "the halves meet between two words");
    // Values that a set keeps in itself before it takes a block.
    static constexpr int kFewBits = 14;
    using LaneSets = NoLanes;

    class Set {
    public:
        Set() noexcept {}
        // The values of word 0 only, as the one-word sets write them (0 for
        // the empty set).
        Set(std::uint64_t low) {
            for (; low != 0; low &= low - 1) Add(*this, static_cast<std::uint32_t>(std::countr_zero(low)));
        }
        Set(const Set& other) noexcept : Set(other, 0) {
            if (block_ != nullptr) ++block_->refs;
        }
        Set(Set&& other) noexcept : Set(other, 0) { other.block_ = nullptr; }
        ~Set() { Drop(); }
        Set& operator=(const Set& other) noexcept {
            if (other.block_ != nullptr) ++other.block_->refs;
            Drop();
            CopyFields(other);
            return *this;
        }
        Set& operator=(Set&& other) noexcept {
            if (this != &other) {
                Drop();
                CopyFields(other);
                other.block_ = nullptr;
            }
            return *this;
        }

        ZANTHE_INLINE friend Set operator&(Set a, const Set& b) {
            a &= b;
            return a;
        }
        ZANTHE_INLINE friend Set operator|(Set a, const Set& b) {
            a |= b;
            return a;
        }
        ZANTHE_INLINE friend Set operator~(Set a) {
            a.complemented_ = !a.complemented_;
            return a;
        }
        // A & B, A & ~B = A - B, ~A & B = B - A, ~A & ~B = ~(A | B).
        ZANTHE_INLINE Set& operator&=(const Set& b) {
            if (!complemented_) {
                if (!b.complemented_)
                    Intersect(*this, b);
                else
                    Subtract(*this, b);
            } else if (!b.complemented_) {
                Set r = b;
                Subtract(r, *this);
                *this = std::move(r);
            } else {
                Unite(*this, b);
            }
            return *this;
        }
        // A | B, A | ~B = ~(B - A), ~A | B = ~(A - B), ~A | ~B = ~(A & B).
        ZANTHE_INLINE Set& operator|=(const Set& b) {
            if (!complemented_) {
                if (!b.complemented_) {
                    Unite(*this, b);
                } else {
                    Set r = b;
                    Subtract(r, *this);
                    *this = std::move(r);
                }
            } else if (!b.complemented_) {
                Subtract(*this, b);
            } else {
                Intersect(*this, b);
            }
            return *this;
        }
        friend bool operator==(const Set& a, const Set& b) { return Equal(a, b); }

    private:
        friend struct RuntimeWordSets;

        Set(const Set& other, int) noexcept { CopyFields(other); }
        void CopyFields(const Set& other) noexcept {
            block_ = other.block_;
            first_ = other.first_;
            count_ = other.count_;
            complemented_ = other.complemented_;
            std::copy_n(other.bit_, count_, bit_);
        }
        void Drop() noexcept {
            if (block_ != nullptr) Release(block_);
            block_ = nullptr;
        }

        // The content: the words of block_ from word first_ of the full
        // width on, or (no block) the bits bit_[0 ... count_ - 1], rising;
        // the set is its complement when complemented_.
        RuntimeBlock* block_ = nullptr;
        std::int32_t first_ = 0;
        std::uint8_t count_ = 0;
        bool complemented_ = false;
        std::uint32_t bit_[kFewBits] = {};
    };

    // Word j of the full width of the content, complement aside.
    static std::uint64_t ContentWord(const Set& s, std::int32_t j) {
        if (s.block_ != nullptr) {
            const std::int32_t i = j - s.first_;
            return i >= 0 && i < runtimeWindow.words ? s.block_->Words()[i] : 0;
        }
        std::uint64_t w = 0;
        for (int k = 0; k < s.count_; ++k)
            if (static_cast<std::int32_t>(s.bit_[k] >> 6) == j) w |= std::uint64_t{1} << (s.bit_[k] & 63);
        return w;
    }
    // Word j of the full width of the set.
    static std::uint64_t WordOf(const Set& s, std::int32_t j) {
        return ContentWord(s, j) ^ (std::uint64_t{0} - s.complemented_);
    }

    static int Count(const Set& s) {
        int n = s.count_;
        if (s.block_ != nullptr) {
            const std::uint64_t* w = s.block_->Words();
            for (std::int32_t i = 0, words = runtimeWindow.words; i < words; ++i) n += std::popcount(w[i]);
        }
        return s.complemented_ ? kBits - n : n;
    }

    // The values of `within` that the first n of `sets` hold, all told, for
    // sets each within the one before (the sets of a loop's test). When
    // they and `within` are all blocks from the same word, word by word: a
    // word in which the first holds none of `within` is empty in all of
    // them, and the values between two candidates of a loop lie in a few
    // words.
    static std::uint64_t CountWithin(const Set* sets, int n, const Set& within) {
        std::uint64_t count = 0;
        auto sameBlock = [&](const Set& s) { return s.block_ != nullptr && s.first_ == within.first_; };
        if (n == 0 || !sameBlock(within) ||
            !std::all_of(sets, sets + n, [&](const Set& s) { return sameBlock(s) && !s.complemented_; })) {
            for (int j = 0; j < n; ++j) count += static_cast<std::uint64_t>(Count(sets[j] & within));
            return count;
        }
        const std::uint64_t* first = sets[0].block_->Words();
        const std::uint64_t* mask = within.block_->Words();
        const std::uint64_t flip = std::uint64_t{0} - within.complemented_;
        for (std::int32_t i = 0, words = runtimeWindow.words; i < words; ++i) {
            const std::uint64_t m = mask[i] ^ flip;
            if ((first[i] & m) == 0) continue;
            for (int j = 0; j < n; ++j)
                count += static_cast<std::uint64_t>(std::popcount(sets[j].block_->Words()[i] & m));
        }
        return count;
    }

    // As the word sets: zeros below the lowest bit of the low half, above
    // the highest of the high half, above the highest of the low half and
    // below the lowest of the high half; kHalf when the half is empty.
    static int LowTrailing(const Set& s) {
        const int b = Lowest(s, 0, kHalfWord);
        return b < 0 ? kHalf : b;
    }
    static int HighLeading(const Set& s) {
        const int b = Highest(s, kHalfWord, kWords);
        return b < 0 ? kHalf : kBits - 1 - b;
    }
    static int LowLeading(const Set& s) {
        const int b = Highest(s, 0, kHalfWord);
        return b < 0 ? kHalf : kHalf - 1 - b;
    }
    static int HighTrailing(const Set& s) {
        const int b = Lowest(s, kHalfWord, kWords);
        return b < 0 ? kHalf : b - kHalf;
    }

    // Bit i: bit 2i, and bit 2i + 1. The words of a block go to a block
    // from half its first word on; a complement halves its content (the
    // bits from kHalf on that this leaves set are never read: the
    // enumeration halves only the allowed values, which are no complement).
    static Set Even(const Set& s) { return Gathered(s, 0); }
    static Set Odd(const Set& s) { return Gathered(s, 1); }

    // Bit i alone; none when i is kBits or more.
    ZANTHE_INLINE static Set BitAt(std::uint32_t i) {
        Set r;
        if (i < static_cast<std::uint32_t>(kBits)) {
            r.bit_[0] = i;
            r.count_ = 1;
        }
        return r;
    }
    // Bits a ... b of the window, 0 <= a <= b < kBits.
    static Set Range(int a, int b) {
        const RuntimeWindow& window = runtimeWindow;
        a = std::max(a, 64 * window.first);
        b = std::min(b, 64 * (window.first + window.words) - 1);
        Set r;
        if (a > b) return r;
        std::uint64_t* w = NewBlock(r, window.first);
        // Words i ... j of the block hold bits a ... b: empty before them
        // and after, full between, and the ends cut at a and b.
        const std::int32_t i = a / 64 - window.first, j = b / 64 - window.first;
        std::fill(w, w + i, 0);
        std::fill(w + i, w + j + 1, ~std::uint64_t{0});
        std::fill(w + j + 1, w + window.words, 0);
        w[i] &= ~std::uint64_t{0} << (a & 63);
        w[j] &= ~std::uint64_t{0} >> (63 - (b & 63));
        return r;
    }
    ZANTHE_INLINE static Set AllIf(bool condition) {
        Set r;
        r.complemented_ = condition;
        return r;
    }
    // set >> s for s >= 0 and set << -s for s < 0, the bits that leave the
    // set dropped; a block's bits land in the window's words, and those
    // beyond them are dropped too (the enumeration ANDs the shifted sets
    // with sets within the window).
    static Set ShiftDown(const Set& set, std::int32_t s) {
        if (set.complemented_) {
            // The bits whose source lies within the full width, less the
            // shifted content.
            const int lo = std::max(0, -s), hi = static_cast<int>(std::min<std::int64_t>(kBits, std::int64_t{kBits} - s)) - 1;
            Set r = lo <= hi ? Range(lo, hi) : Set{};
            Set content = set;
            content.complemented_ = false;
            Subtract(r, ShiftDown(content, s));
            return r;
        }
        Set r;
        if (set.block_ == nullptr) {
            for (int k = 0; k < set.count_; ++k) {
                const std::int64_t b = std::int64_t{set.bit_[k]} - s;
                if (b >= 0 && b < kBits) r.bit_[r.count_++] = static_cast<std::uint32_t>(b);
            }
            return r;
        }
        const RuntimeWindow& window = runtimeWindow;
        const std::int32_t n = window.words;
        std::uint64_t* out = NewBlock(r, window.first);
        const std::uint64_t* in = set.block_->Words();
        // Word i of the result is words i + d and i + d + 1 of the set
        // shifted down by b.
        const std::int32_t d = window.first + (s >> 6) - set.first_;
        const unsigned b = static_cast<unsigned>(s) & 63;
        auto at = [&](std::int32_t i) { return i >= 0 && i < n ? in[i] : 0; };
        const std::int32_t from = std::clamp(-d, 0, n), to = std::clamp(n - 1 - d, from, n);
        for (std::int32_t i = 0; i < from; ++i) out[i] = at(i + d) >> b | (at(i + d + 1) << 1) << (63 - b);
        for (std::int32_t i = from; i < to; ++i) out[i] = in[i + d] >> b | (in[i + d + 1] << 1) << (63 - b);
        for (std::int32_t i = to; i < n; ++i) out[i] = at(i + d) >> b | (at(i + d + 1) << 1) << (63 - b);
        return r;
    }

    // Whether a and b hold the same values.
    static bool Equal(const Set& a, const Set& b) {
        if (a.complemented_ == b.complemented_) {
            if (a.block_ == nullptr && b.block_ == nullptr)
                return a.count_ == b.count_ && std::equal(a.bit_, a.bit_ + a.count_, b.bit_);
            if (a.block_ == b.block_ && a.first_ == b.first_) return true;
            if (a.block_ != nullptr && b.block_ != nullptr && a.first_ == b.first_)
                return std::memcmp(a.block_->Words(), b.block_->Words(),
                                   sizeof(std::uint64_t) * static_cast<std::size_t>(runtimeWindow.words)) == 0;
            // A block and a few bits (an empty test of a loop, most often):
            // the block holds those bits and no others.
            if ((a.block_ == nullptr) != (b.block_ == nullptr)) {
                const Set& few = a.block_ == nullptr ? a : b;
                const Set& block = a.block_ == nullptr ? b : a;
                if (few.count_ == 0) return AllZero(block);
                Set content = block;
                content.complemented_ = false;
                if (Count(content) != few.count_) return false;
                for (int k = 0; k < few.count_; ++k)
                    if (!HasContent(block, few.bit_[k])) return false;
                return true;
            }
        }
        // Word by word over the full width.
        for (std::int32_t j = 0; j < kWords; ++j)
            if (WordOf(a, j) != WordOf(b, j)) return false;
        return true;
    }

private:
    // A new block for r, none of its words written, from word `first` on.
    static std::uint64_t* NewBlock(Set& r, std::int32_t first) {
        RuntimeWindow& window = runtimeWindow;
        RuntimeBlock* b = window.unused;
        if (b != nullptr) {
            window.unused = b->next;
            b->refs = 1;
        } else {
            b = NewRuntimeBlock();
        }
        r.Drop();
        r.block_ = b;
        r.first_ = first;
        r.count_ = 0;
        return b->Words();
    }

    // The few bits of s into a block of the window's words (those beyond
    // it dropped).
    static void ToBlock(Set& s) {
        std::uint32_t bits[kFewBits];
        const int count = s.count_;
        std::copy_n(s.bit_, count, bits);
        std::uint64_t* w = NewBlock(s, runtimeWindow.first);
        std::memset(w, 0, sizeof(std::uint64_t) * static_cast<std::size_t>(runtimeWindow.words));
        for (int k = 0; k < count; ++k) SetBit(s, bits[k]);
    }

    // The block of s held by s alone, its words kept.
    static std::uint64_t* OwnBlock(Set& s) {
        if (s.block_->refs == 1) return s.block_->Words();
        RuntimeBlock* shared = s.block_;
        s.block_ = nullptr;
        --shared->refs;  // others hold it still
        std::uint64_t* w = NewBlock(s, s.first_);
        std::memcpy(w, shared->Words(), sizeof(std::uint64_t) * static_cast<std::size_t>(runtimeWindow.words));
        return w;
    }

    // Bit i into the block of s (held by s alone), when its words hold it.
    static void SetBit(Set& s, std::uint32_t i) {
        const std::int64_t k = std::int64_t{i >> 6} - s.first_;
        if (k >= 0 && k < runtimeWindow.words) s.block_->Words()[k] |= std::uint64_t{1} << (i & 63);
    }

    static bool HasContent(const Set& s, std::uint32_t i) {
        if (s.block_ == nullptr) return std::binary_search(s.bit_, s.bit_ + s.count_, i);
        return (ContentWord(s, static_cast<std::int32_t>(i >> 6)) >> (i & 63) & 1) != 0;
    }

    // Bit i into the content of s.
    static void Add(Set& s, std::uint32_t i) {
        if (s.block_ != nullptr) {
            OwnBlock(s);
            SetBit(s, i);
            return;
        }
        std::uint32_t* end = s.bit_ + s.count_;
        std::uint32_t* at = std::lower_bound(s.bit_, end, i);
        if (at != end && *at == i) return;
        if (s.count_ == kFewBits) {
            ToBlock(s);
            SetBit(s, i);
            return;
        }
        std::copy_backward(at, end, end + 1);
        *at = i;
        ++s.count_;
    }

    // The few bits of s that `keep` says to keep.
    template <class Keep>
    static void Filter(Set& s, Keep keep) {
        int n = 0;
        for (int k = 0; k < s.count_; ++k)
            if (keep(s.bit_[k])) s.bit_[n++] = s.bit_[k];
        s.count_ = static_cast<std::uint8_t>(n);
    }

    // The contents of two blocks combined word by word into x's; into a
    // block of its own, without a copy first, when x shares its block.
    template <class Op>
    static void CombineBlocks(Set& x, const Set& y, Op op) {
        const std::int32_t n = runtimeWindow.words;
        if (y.first_ == x.first_) {
            const std::uint64_t* other = y.block_->Words();
            if (x.block_->refs == 1) {
                std::uint64_t* out = x.block_->Words();
                for (std::int32_t i = 0; i < n; ++i) out[i] = op(out[i], other[i]);
                return;
            }
            RuntimeBlock* shared = x.block_;
            x.block_ = nullptr;
            std::uint64_t* out = NewBlock(x, x.first_);
            const std::uint64_t* in = shared->Words();
            for (std::int32_t i = 0; i < n; ++i) out[i] = op(in[i], other[i]);
            Release(shared);
            return;
        }
        // Blocks from different first words (never in the enumeration,
        // which combines a halved set with none but the empty and the full
        // set): y's words within x's.
        std::uint64_t* out = OwnBlock(x);
        for (std::int32_t i = 0; i < n; ++i) out[i] = op(out[i], ContentWord(y, x.first_ + i));
    }

    // The contents of x and y into x, complements aside.
    static void Intersect(Set& x, const Set& y) {
        if (x.block_ == nullptr) {
            Filter(x, [&](std::uint32_t i) { return HasContent(y, i); });
        } else if (y.block_ == nullptr) {
            Set r;
            for (int k = 0; k < y.count_; ++k)
                if (HasContent(x, y.bit_[k])) r.bit_[r.count_++] = y.bit_[k];
            r.complemented_ = x.complemented_;
            x = std::move(r);
        } else {
            CombineBlocks(x, y, [](std::uint64_t a, std::uint64_t b) { return a & b; });
        }
    }
    static void Unite(Set& x, const Set& y) {
        if (y.block_ == nullptr) {
            if (y.count_ == 0) return;
            if (x.block_ != nullptr) OwnBlock(x);
            for (int k = 0; k < y.count_; ++k) Add(x, y.bit_[k]);
        } else if (x.block_ == nullptr) {
            Set r = y;
            r.complemented_ = x.complemented_;
            for (int k = 0; k < x.count_; ++k) Add(r, x.bit_[k]);
            x = std::move(r);
        } else {
            CombineBlocks(x, y, [](std::uint64_t a, std::uint64_t b) { return a | b; });
        }
    }
    static void Subtract(Set& x, const Set& y) {
        if (x.block_ == nullptr) {
            Filter(x, [&](std::uint32_t i) { return !HasContent(y, i); });
        } else if (y.block_ == nullptr) {
            if (y.count_ == 0) return;
            std::uint64_t* w = OwnBlock(x);
            for (int k = 0; k < y.count_; ++k) {
                const std::int64_t i = std::int64_t{y.bit_[k] >> 6} - x.first_;
                if (i >= 0 && i < runtimeWindow.words) w[i] &= ~(std::uint64_t{1} << (y.bit_[k] & 63));
            }
        } else {
            CombineBlocks(x, y, [](std::uint64_t a, std::uint64_t b) { return a & ~b; });
        }
    }

    // Whether the words of the block of s are all zero.
    static bool AllZero(const Set& s) {
        const std::uint64_t* w = s.block_->Words();
        for (std::int32_t i = 0, n = runtimeWindow.words; i < n; ++i)
            if (w[i] != 0) return false;
        return true;
    }

    // The lowest and highest bit of words from ... to - 1 of the full
    // width; -1 when none is set.
    static int Lowest(const Set& s, std::int32_t from, std::int32_t to) {
        if (!s.complemented_) {
            if (s.block_ == nullptr) {
                for (int k = 0; k < s.count_; ++k)
                    if (static_cast<std::int32_t>(s.bit_[k] >> 6) >= from)
                        return static_cast<std::int32_t>(s.bit_[k] >> 6) < to ? static_cast<int>(s.bit_[k]) : -1;
                return -1;
            }
            from = std::max(from, s.first_);
            to = std::min(to, s.first_ + runtimeWindow.words);
        }
        for (std::int32_t j = from; j < to; ++j)
            if (const std::uint64_t w = WordOf(s, j)) return 64 * j + std::countr_zero(w);
        return -1;
    }
    static int Highest(const Set& s, std::int32_t from, std::int32_t to) {
        if (!s.complemented_) {
            if (s.block_ == nullptr) {
                for (int k = s.count_ - 1; k >= 0; --k)
                    if (static_cast<std::int32_t>(s.bit_[k] >> 6) < to)
                        return static_cast<std::int32_t>(s.bit_[k] >> 6) >= from ? static_cast<int>(s.bit_[k]) : -1;
                return -1;
            }
            from = std::max(from, s.first_);
            to = std::min(to, s.first_ + runtimeWindow.words);
        }
        for (std::int32_t j = to - 1; j >= from; --j)
            if (const std::uint64_t w = WordOf(s, j)) return 64 * j + 63 - std::countl_zero(w);
        return -1;
    }

    // Bit i: bit 2i + parity.
    static Set Gathered(const Set& s, unsigned parity) {
        Set r;
        r.complemented_ = s.complemented_;
        if (s.block_ == nullptr) {
            for (int k = 0; k < s.count_; ++k)
                if ((s.bit_[k] & 1) == parity) r.bit_[r.count_++] = s.bit_[k] >> 1;
            return r;
        }
        const std::uint64_t bits = parity == 0 ? 0x5555'5555'5555'5555 : 0xAAAA'AAAA'AAAA'AAAA;
        const std::int32_t first = s.first_ / 2, n = runtimeWindow.words;
        std::uint64_t* out = NewBlock(r, first);
        for (std::int32_t k = 0; k < n; ++k) {
            const std::int32_t j = 2 * (first + k);
            out[k] = _pext_u64(ContentWord(s, j), bits) | std::uint64_t{_pext_u64(ContentWord(s, j + 1), bits)} << 32;
        }
        return r;
    }
};

}  // namespace zanthe::detail

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
