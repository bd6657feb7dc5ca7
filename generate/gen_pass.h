// gen_pass.h -- what the generators of lines, arcs, circles, polylines and
// splines share: the mode tests, the tack arguments made safe, the parking
// of a pending value, and the tacks, overlap and connecting move of a pass.
// Internal to the generator files.
#pragma once
#include <cstdint>

#include "generate/generators.h"
#include "vrn32_g2.h"

inline bool gen_is_multi(const gen_args& a) { return (a.flags & (GF_MULTI_SAME | GF_MULTI_BACK)) != 0; }
// Back and forth: the even passes run from the shape's end to its start.
inline bool gen_is_back(const gen_args& a) { return (a.flags & GF_MULTI_BACK) != 0; }
inline bool gen_has_zigzag(const gen_args& a) { return (a.flags & GF_ZIGZAG) != 0; }
inline bool gen_is_alternating(int16_t zigzag_kind) { return zigzag_kind == 2 || zigzag_kind == 3; }
// One-sided zigzag kinds, whose width changes sides from pass to pass when
// the passes go back and forth.
inline bool gen_is_one_sided_kind(int16_t zigzag_kind) { return zigzag_kind == 0 || zigzag_kind == 1; }

inline int16_t gen_wrap(int v) { return (int16_t)(uint16_t)(unsigned)v; }

// 1 unless the element has multiple stitching; then the ' ' record's count.
int16_t gen_pass_count(const gen_args& a);

// The counts are signed bytes: a count of 0 or less (a byte of 0x80 or
// more) gives no tack and no overlap, so its strokes are cleared too.
void gen_tack_args(gen_args* a);

// Before a pass that gets a start tack with strokes: the value waits for the
// tack's first stitch.  gen_park_value_always does it whatever the strokes
// (before an approach feed), gen_unpark_value hands the value back.
void gen_park_value(const gen_args& a);
void gen_park_value_always();
void gen_unpark_value();

struct gen_shift {
    int16_t x, y;
};

// The tacks, and with_overlap the overlap, of the pass first .. *at - 1;
// *at becomes the end after them and *shift the needle's distance from
// the pass's geometric end.
int16_t gen_pass_tacks(const gen_args& a, int16_t first, int16_t* at, bool with_overlap, gen_shift* shift);

// The connecting move m - shift to the next pass, when it moves at all.
int16_t gen_pass_connect(const gen_args& a, int16_t mx, int16_t my, gen_shift shift, int16_t* at);

// The tacks and overlap of an offset element's one pass; store_each keeps
// word 0 current after every insertion (arcs and circles).
int16_t gen_offset_tacks(const gen_args& a, int16_t first, int16_t* at, bool with_overlap, bool store_each);
