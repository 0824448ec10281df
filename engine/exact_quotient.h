// Division by a small constant without a division, for the test of a fast
// level's loop: whether D divides u, and if so u / D. Internal to the engine.
#pragma once

#include <bit>
#include <cstdint>

namespace zanthe::detail {

// u / D when D divides u, and a number above 2^n / D otherwise (n the
// width of U), without a division: D = m * 2^k with m odd, u times the
// inverse of m modulo 2^n, rotated right by k. A u that stands for a
// negative number (above 2^(n-1)) gives a number above 2^n / D either way.
template <int D>
constexpr int kQuotientShift = std::countr_zero(static_cast<unsigned>(D));
template <int D, class U>
constexpr U kQuotientFactor = [] {
    const U m = static_cast<U>(D >> kQuotientShift<D>);
    U x = m;  // Newton's step doubles the correct low bits
    for (int i = 0; i < 6; ++i) x *= 2 - m * x;
    return x;
}();

template <int D, class U>
constexpr U ExactQuotient(U u) {
    static_assert(D > 0);
    return std::rotr(static_cast<U>(u * kQuotientFactor<D, U>), kQuotientShift<D>);
}

template <int D, class U>
constexpr bool ExactQuotientHolds() {
    for (std::int64_t u = 0; u < 600; ++u) {
        const U q = ExactQuotient<D>(static_cast<U>(u));
        if (u % D == 0 ? q != static_cast<U>(u / D) : q <= static_cast<U>(~U{0}) / D) return false;
        if (ExactQuotient<D>(static_cast<U>(-u - 1)) < 1000) return false;
    }
    return true;
}

template <class U>
constexpr bool ExactQuotientsHold() {
    return ExactQuotientHolds<1, U>() && ExactQuotientHolds<2, U>() && ExactQuotientHolds<3, U>() &&
           ExactQuotientHolds<4, U>() && ExactQuotientHolds<5, U>() && ExactQuotientHolds<6, U>();
}
static_assert(ExactQuotientsHold<std::uint32_t>() && ExactQuotientsHold<std::uint64_t>());

}  // namespace zanthe::detail
