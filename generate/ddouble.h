// ddouble.h -- double-double arithmetic: an unevaluated sum hi + lo with
// |lo| at most about half an ulp of hi.  Sums and products of doubles are
// made exact with the two-sum and Dekker's split product, which need
// round-to-nearest and no fused multiply-add (the build forbids
// contraction), so every build computes the same bits.
#pragma once

#include <cmath>

namespace ddouble {

struct dd {
    double hi, lo;
};

// a + b exactly.
inline dd two_sum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    const double e = (a - (s - bb)) + (b - bb);
    return {s, e};
}

// a + b exactly, for |a| >= |b| (or a zero).
inline dd quick_two_sum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

// a * b exactly (no overflow in the split for the magnitudes used here).
inline dd two_prod(double a, double b) {
    const double split = 134217729.0;  // 2^27 + 1
    const double p = a * b;
    const double ta = split * a, tb = split * b;
    const double a_hi = ta - (ta - a), a_lo = a - a_hi;
    const double b_hi = tb - (tb - b), b_lo = b - b_hi;
    const double e = ((a_hi * b_hi - p) + a_hi * b_lo + a_lo * b_hi) + a_lo * b_lo;
    return {p, e};
}

inline dd add(dd a, dd b) {
    dd s = two_sum(a.hi, b.hi);
    dd t = two_sum(a.lo, b.lo);
    s.lo += t.hi;
    s = quick_two_sum(s.hi, s.lo);
    s.lo += t.lo;
    return quick_two_sum(s.hi, s.lo);
}

inline dd add(dd a, double b) {
    dd s = two_sum(a.hi, b);
    s.lo += a.lo;
    return quick_two_sum(s.hi, s.lo);
}

inline dd neg(dd a) { return {-a.hi, -a.lo}; }

inline dd mul(dd a, dd b) {
    dd p = two_prod(a.hi, b.hi);
    p.lo += a.hi * b.lo + a.lo * b.hi;
    return quick_two_sum(p.hi, p.lo);
}

inline dd mul(dd a, double b) {
    dd p = two_prod(a.hi, b);
    p.lo += a.lo * b;
    return quick_two_sum(p.hi, p.lo);
}

inline dd div(dd a, dd b) {
    const double q1 = a.hi / b.hi;
    dd r = add(a, neg(mul(b, q1)));
    const double q2 = r.hi / b.hi;
    r = add(r, neg(mul(b, q2)));
    const double q3 = r.hi / b.hi;
    dd q = quick_two_sum(q1, q2);
    return add(q, q3);
}

inline dd div(dd a, double b) { return div(a, dd{b, 0.0}); }

// The square root of a double w >= 0, to double-double.
inline dd sqrt_dd(double w) {
    if (w == 0.0) return {0.0, 0.0};
    const double s = std::sqrt(w);
    const dd square = two_prod(s, s);
    return quick_two_sum(s, ((w - square.hi) - square.lo) / (2.0 * s));
}

}  // namespace ddouble
