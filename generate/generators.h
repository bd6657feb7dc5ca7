// generators.h -- the stitch generators that the element walk dispatches to
// by kind letter and mode, and the argument list they all share.
#pragma once
#include <cstdint>

// The values the walk gathered for one element group.  Every generator gets
// the whole list and reads the part that belongs to it: a feed nothing, a
// free stitch only code_minus_1, lines, arcs and circles fields 1-14, the
// splines and polylines all 15.
struct gen_args {
    int16_t flags;         // generator_flags (GF_*)
    int16_t code_minus_1;  // byte 2 of the point record; stitches get this + 1
    int16_t pitch;         // checked by the walk: 1 .. max_stitch_length
    int16_t distance;      // pass step or offset distance; its sign picks the side
    int16_t passes;        // number of passes (multiple stitching only)
    int16_t zigzag_pitch;
    int16_t zigzag_width;
    int16_t zigzag_kind;   // 0, 1 one-sided; 2, 3 alternating; 1 and 3 negated
    int16_t start_count;   // start-tack stitches
    int16_t end_count;     // end-tack stitches
    int16_t start_strokes; // 0..4
    int16_t end_strokes;
    int16_t overlap_count;
    int16_t overlap_strokes;
    int16_t n;             // point-list fill, entry 0 included
};

// Passed by value: a generator may change its copy (negate a width, say).
typedef int16_t (*gen_handler)(gen_args a);

// Generator modes next to the kind letters 'a'..'g'.
#define GEN_MODE_SINGLE 1
#define GEN_MODE_FEED 3
#define GEN_MODE_BACK 's'
#define GEN_MODE_SAME 't'
#define GEN_MODE_OFFSET 'u'

// One row per letter and mode that has a generator, ended by the row of
// letter -1.
struct gen_row {
    int16_t letter;
    int16_t mode;
    gen_handler generator;
};
extern const gen_row gen_table[];

// 1 while a pending '*' value is held back over a start tack or an
// approach feed, so that the stitch that finally comes first takes it.
extern uint8_t value_parked;

int16_t gen_feed(gen_args a);
int16_t gen_free_stitch(gen_args a);

// Modes 1, 's' and 't': the flags tell which.
int16_t gen_line(gen_args a);
int16_t gen_arc(gen_args a);
int16_t gen_circle(gen_args a);
int16_t gen_polyline(gen_args a);
int16_t gen_polyline_even(gen_args a);
int16_t gen_spline(gen_args a);

// Mode 'u': one pass shifted by the distance, reached by a feed.
int16_t gen_line_offset(gen_args a);
int16_t gen_arc_offset(gen_args a);
int16_t gen_circle_offset(gen_args a);
int16_t gen_polyline_offset(gen_args a);
int16_t gen_polyline_even_offset(gen_args a);
int16_t gen_spline_offset(gen_args a);

// Next index, or a negative status.
int16_t gen_write_move(int16_t dx, int16_t dy, int8_t code, uint16_t pitch, uint16_t feed_pitch,
                       uint16_t code_minus_1, uint16_t at);
int16_t gen_polyline_zigzag_pass(int16_t n, int16_t at, uint16_t code_minus_1, int16_t tagging,
                                 int16_t zigzag_kind, int16_t zigzag_width, uint16_t zigzag_pitch);

// Records written, or a negative status.
int16_t arc_zigzag_reversed(uint8_t code_minus_1, uint16_t zigzag_kind, int16_t zigzag_pitch, uint16_t at,
                            uint16_t zigzag_width);
int16_t arc_circle_zigzag_reversed(uint8_t code_minus_1, uint16_t zigzag_kind, int16_t zigzag_pitch, uint16_t at,
                                   uint16_t zigzag_width);
