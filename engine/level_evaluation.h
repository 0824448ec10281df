// The test of a fast level's loop, all its loop values at once: which of
// them place each dependent, and the marks they make. Written once against
// a small layer Y of operations on parts (part + c * v of a dependent) and
// sets of loop values: one loop at a time (a part is a number, a set one of
// the word sets; OneLoop in fast_enumerator.h) or eight loops of level 0 in
// the lanes of AVX-512 registers (EightLoops, lane_loops.h). What a test
// finds goes to a recorder, which keeps it as its caller needs it.
//
// A function's instructions cannot depend on its template arguments, so
// fast_enumerator.h includes this file once for each layer, each time in a
// namespace of its own and compiled for that layer's instructions; hence
// no include guard, and no #include here.

// The free values within the limits, and the same set taken at its even and
// odd positions, for the cells whose loop coefficient is 2 or -2.
template <class Y>
struct Allowed {
    typename Y::Set values;
    typename Y::HalfSet even;  // bit i: value kBase + 2i
    typename Y::HalfSet odd;   // bit i: value kBase + 2i + 1
};

template <class Y, int Level>
ZANTHE_INLINE Allowed<Y> AllowedOf(typename Y::Set values) {
    Allowed<Y> allowed{values, {}, {}};
    if constexpr (HasDoubledLoopCell<Level>()) {
        allowed.even = Y::Even(values);
        allowed.odd = Y::Odd(values);
    }
    return allowed;
}

// The parts of a level's dependents as an evaluation reads them, one at a
// time: given, or the parts that the levels above Term fix plus the term of
// Term's candidate v (eight of them in lanes), added only for the
// dependents the evaluation reaches (a level-0 loop most often ends after
// two or three).
template <class Y, int Level>
struct GivenParts {
    static constexpr int kLevel = Level;
    const std::array<std::int32_t, DependentCount(Level)>& parts;
    template <int J>
    ZANTHE_INLINE typename Y::Part At() const {
        return Y::Constant(parts[J]);
    }
};
template <class Y, int Level, int Term = Level + 1>
struct PartsWithTerm {
    static constexpr int kLevel = Level;
    const std::array<std::int32_t, DependentCount(Level)>& base;
    typename Y::Part v;
    template <int J>
    ZANTHE_INLINE typename Y::Part At() const {
        constexpr int a = DependentsOf<Level>()[J].CoefficientOfLevel(Term);
        const typename Y::Part b = Y::Constant(base[J]);
        if constexpr (a == 0)
            return b;
        else if constexpr (a == 1)
            return b + v;
        else if constexpr (a == -1)
            return b - v;
        else
            return b + Y::Constant(a) * v;
    }
};

// The candidates v for which dependent J, of value part + c * v, is free
// and within the limits.
template <class Y, int Level, int J>
ZANTHE_INLINE typename Y::Set Takes(typename Y::Part part, const Allowed<Y>& allowed) {
    constexpr int c = DependentsOf<Level>()[J].CoefficientOfLevel(Level);
    // A negative coefficient looks at the complement 65 - w instead, which
    // is allowed exactly when w is.
    typename Y::Part q = part;
    if constexpr (c < 0) q = Y::Constant(kComplementSum) - part;
    if constexpr (c == 1 || c == -1) {
        return Y::ShiftDown(allowed.values, q);
    } else {
        // w = q + 2v: bit v - b of the result (b the value of bit 0) is bit
        // 2(v - b) + q + b of the allowed values, among the even positions
        // when q + b is even and among the odd ones otherwise.
        const typename Y::Part t = q + Y::Constant(Y::kBase);
        return Y::ShiftDown(Y::AtParityOf(t, allowed.even, allowed.odd), Y::Halved(t));
    }
}

// The loop values v that solve D * v = rhs, as a set: one value or none, or
// all of them when D and rhs are both 0.
template <class Y, int D>
ZANTHE_INLINE typename Y::Set SolutionOf(typename Y::Part rhs) {
    if constexpr (D == 0) {
        return Y::AllIfZero(rhs);
    } else if constexpr (D < 0) {
        return SolutionOf<Y, -D>(Y::Constant(0) - rhs);
    } else {
        // The quotient as a bit index, which is no bit of the set when D
        // does not divide or the value lies outside the sets.
        return Y::BitOrNone(Y::template ExactQuotientOf<D>(rhs - Y::Constant(D * Y::kBase)));
    }
}

// The opening cell of a pair as part + c * v.
template <class Y, int Position, class P>
ZANTHE_INLINE typename Y::Part PartOf(const P& parts) {
    if constexpr (Position == kLoopCellPosition)
        return Y::Constant(0);
    else
        return parts.template At<Position>();
}
template <int Level, int Position>
constexpr int CoefficientOf() {
    if constexpr (Position == kLoopCellPosition)
        return 1;
    else
        return DependentsOf<Level>()[Position].CoefficientOfLevel(Level);
}

// The candidates that clash E of the level refuses: two of their own pairs
// share a value class.
template <class Y, std::size_t E, class P>
ZANTHE_INLINE typename Y::Set ClashAt(const P& parts) {
    constexpr int Level = P::kLevel;
    constexpr Clash clash = ClashesOf<Level>()[E];
    constexpr int ce = CoefficientOf<Level, clash.earlier>();
    constexpr int cl = CoefficientOf<Level, clash.later>();
    const typename Y::Part pe = PartOf<Y, clash.earlier>(parts);
    const typename Y::Part pl = PartOf<Y, clash.later>(parts);
    if constexpr (clash.crossed)
        return SolutionOf<Y, ce + cl>(Y::Constant(kComplementSum) - pe - pl);
    else
        return SolutionOf<Y, cl - ce>(pe - pl);
}

// The candidates refused at dependent J because two of their own pairs
// clash: the clashes refused there, K... their places in ClashesRefusedAt.
template <class Y, int J, class P, std::size_t... K>
ZANTHE_INLINE typename Y::Set ClashesAt(const P& parts, std::index_sequence<K...>) {
    [[maybe_unused]] constexpr auto refused = ClashesRefusedAt<P::kLevel, J>();
    typename Y::Set clashes = Y::Empty();
    ((clashes = Y::Or(clashes, ClashAt<Y, refused[K]>(parts))), ...);
    return clashes;
}

// Where the clashes at a dependent are tested, as the layer asks
// (ClashTest, cell_pairs.h).
template <class Y, int J, class P, std::size_t... K>
inline typename Y::Set ClashesWhereBest(const P& parts, std::index_sequence<K...> refused) {
    return ClashesAt<Y, J>(parts, refused);
}
template <class Y, int J, class P>
ZANTHE_INLINE typename Y::Set ClashesTestedAt(const P& parts) {
    constexpr auto refused = std::make_index_sequence<ClashCountAt<P::kLevel, J>()>{};
    if constexpr (Y::kClashes == ClashTest::inlined)
        return ClashesAt<Y, J>(parts, refused);
    else
        return ClashesWhereBest<Y, J>(parts, refused);
}

// The values a candidate v and its dependents hold, `values` giving the
// dependents' values.
template <class Y, class P>
ZANTHE_INLINE typename Y::Set TakenBy(typename Y::Part v, const P& values) {
    return [&]<int... J>(std::integer_sequence<int, J...>) {
        typename Y::Set taken = Y::Bit(v);
        ((taken = Y::Or(taken, Y::Bit(values.template At<J>()))), ...);
        return taken;
    }
    (std::make_integer_sequence<int, DependentCount(P::kLevel)>{});
}

// Dependents J, J + 1, ... for the candidates in `reached`, which have
// placed dependents 0 ... J - 1, their marks added to `marks`. The
// recorder hears of each dependent that some candidate places (Places:
// the candidates and the part, which it keeps, so that they need not stay
// in registers to the end), and of the end: the dependent that none places
// (Ends), or the candidates that place every cell (Completes). True in the
// last case.
template <int J, class Y, class P, class Recorder>
ZANTHE_INLINE bool EvaluateFrom(const P& parts, const Allowed<Y>& allowed, typename Y::Set reached,
                                typename Y::Marks& marks, Recorder& recorder) {
    constexpr int Level = P::kLevel;
    if constexpr (J == DependentCount(Level)) {
        recorder.Completes(reached, allowed.values, marks);
        return true;
    } else {
        constexpr int partner = PartnersOf<Level>()[J];
        const typename Y::Part part = parts.template At<J>();
        if constexpr (partner == kOpensPair)
            reached = Y::And(reached, Takes<Y, Level, J>(part, allowed));
        else if constexpr (partner == kLoopCellPosition)
            reached = Y::And(reached, allowed.values);
        reached = Y::Without(reached, ClashesTestedAt<Y, J>(parts));
        if (Y::IsEmpty(reached)) {
            recorder.template Ends<J>();
            return false;
        }
        recorder.template Places<J>(reached, part);
        marks += Y::Count(reached);
        return EvaluateFrom<J + 1>(parts, allowed, reached, marks, recorder);
    }
}
