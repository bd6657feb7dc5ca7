// fmath.h -- the sine, cosine, arc cosine and two-argument arc tangent of
// the geometry, computed by the library itself.
//
// The C runtimes of the native and the Windows build disagree in the last
// bit of these functions now and then, and a truncated stitch position can
// follow that bit.  These are built from additions, multiplications,
// divisions and square roots in double alone, which SSE2 rounds alike on
// every build, so both builds get the same bits.  The results are the
// correctly rounded values: a short evaluation with a proven error bound
// settles the rounding of nearly every call, and the rest are rounded from
// about 100 correct bits of the series.  Sine and cosine are those of the
// argument less its quarter turns as reduced in fmath.cpp (to about 2^-120,
// from 1e6 on only modulo the double nearest 2 pi).
#pragma once

double fmath_sin(double x);
double fmath_cos(double x);
double fmath_acos(double x);      // NaN outside -1 .. 1
double fmath_atan2(double y, double x);  // in -pi .. pi, with the usual signed zeros and infinities
