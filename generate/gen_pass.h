// gen_pass.h -- what the generators of lines, arcs, circles, polylines and
// splines share: the mode tests, the tack arguments made safe, the parking
// of a pending value, the tacks, overlap and connecting move of a pass, and
// the approach and tacks of an offset.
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

// Zigzag kinds 1 and 3 sew with the width negated.
void gen_negate_width(gen_args* a);

// Before a pass that gets a start tack with strokes: the value waits for the
// tack's first stitch.
void gen_park_value(const gen_args& a);

struct gen_point {
    int16_t x, y;
};
typedef gen_point gen_shift;

// The tacks, and with_overlap the overlap, of the pass first .. *at - 1;
// *at becomes the end after them and *shift the needle's distance from
// the pass's geometric end.
int16_t gen_pass_tacks(const gen_args& a, int16_t first, int16_t* at, bool with_overlap, gen_shift* shift);

// The connecting move m - shift to the next pass, when it moves at all.
int16_t gen_pass_connect(const gen_args& a, int16_t mx, int16_t my, gen_shift shift, int16_t* at);

// The step to the next pass in the loops of arcs, circles, polylines and
// splines: the connecting move, the next distance *d, and in mode 's' the
// side of a one-sided zigzag changes.
int16_t gen_pass_advance(gen_args* a, int16_t mx, int16_t my, gen_shift shift, int16_t* at, int16_t* d);

// An offset element's approach: the value waits whatever the start strokes,
// the feed to the shifted start (ox, oy) joins the feeds before *at.
int16_t gen_offset_approach(int16_t ox, int16_t oy, int16_t* at);
// After the approach: without start strokes the shape's first stitch takes
// the value; with them the start tack hands it on.
void gen_offset_hand_back(const gen_args& a);

// The tacks and overlap of an offset element's one pass; store_each keeps
// word 0 current after every insertion (arcs and circles).
int16_t gen_offset_tacks(const gen_args& a, int16_t first, int16_t* at, bool with_overlap, bool store_each);
