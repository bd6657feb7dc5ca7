// regen.cpp -- the regeneration of the stitch table from the element
// records.
//
// The walk follows the link list from the element cursor, gathers each
// element group (an optional '$', the element's point records, its
// parameter records) into the group state and the point list, and hands the
// group to the generator that gen_table names for its kind letter and
// mode.  Function records become single stitch records on the way.
//
// Invariants: the walk takes at most element_capacity steps along the list
// and never follows a free, unlinked or out-of-range link (-31); the point
// list is filled at most to its 301 entries; every path out of the dispatch
// passes its clean-up (value latch, point restore, busy end).
#include "generate/regen.h"

#include <cstring>

#include "frame/edit_shared.h"
#include "frame/host.h"
#include "frame/port.h"
#include "generate/generators.h"
#include "generate/geo_base.h"
#include "generate/geometry.h"
#include "generate/norm.h"
#include "pattern/backup.h"
#include "pattern/link.h"
#include "pattern/nav.h"
#include "pattern/records.h"
#include "pattern/stitch.h"
#include "pattern/tags.h"

// ---- walk state -----------------------------------------------------------

// What one element group gathers; reset after every generated group.
struct walk_group {
    int16_t letter;
    int16_t flags;
    int16_t distance;
    int16_t passes;
    int16_t zigzag_width;
    int16_t start_count, end_count, overlap_count;
    int16_t start_code, end_code, overlap_code;
    int16_t point_count;
    uint16_t corners;  // running number of the last marked corner
};

static walk_group group;
// Kept across groups: a feed does not set the code, so it keeps the last
// sewn element's value.
static int16_t walk_code, walk_pitch;
// Absolute and previous transformed positions of the walk's transform.
static int16_t abs_x, abs_y, prev_x, prev_y;

struct walk_transform {
    int16_t sx, sy, cx, cy, angle, dir, rcx, rcy, mode;
};

#define WALK_END 1

// The point list is filled up to word 5; the next entry to fill is word 5.
static int16_t fill() { return pw_i(PW_POINT_COUNT); }
static void set_fill(int16_t n) { pw_set(PW_POINT_COUNT, (uint16_t)n); }

// Corner marks at and above this entry are known to be 0: the walk notes
// every mark it writes, and the dispatch the entries a generator may move
// (it reverses at most the element's points), so a group reset clears only
// the entries in use instead of all 301.
static int16_t marks_in_use = LIM_POINTS;

static void marks_note(int k) {
    if (k > marks_in_use) marks_in_use = (int16_t)(k < LIM_POINTS ? k : LIM_POINTS);
}

static void group_reset() {
    group = walk_group{};
    group.passes = 1;
    group.point_count = 1;
    set_fill(1);
    for (int k = 0; k < marks_in_use; ++k) corner_marks[k] = 0;
    marks_in_use = 0;
}

// s := next[s], one step of the walk's budget.  WALK_END at the end of the
// list; -31 for a broken list or a walk longer than the list can be.
static int16_t walk_step(int16_t* s, int32_t* steps) {
    if (*s < 0 || *s >= element_capacity) return ST_CORRUPT;
    if (++*steps > element_capacity) return ST_CORRUPT;
    int16_t next = link_next(*s);
    if (next == -1) return WALK_END;
    if (next <= 0 || next >= element_capacity) return ST_CORRUPT;
    *s = next;
    return 0;
}

// The same step without moving: the record after s, for the look-ahead.
static int16_t walk_peek(int16_t s, int16_t* t) {
    int32_t no_budget = 0;
    *t = s;
    return walk_step(t, &no_budget);
}

// Continuation records must end inside the list.
static int16_t walk_step_in_chain(int16_t* s, int32_t* steps) {
    int16_t r = walk_step(s, steps);
    return r == WALK_END ? ST_CORRUPT : r;
}

static bool is_point(const uint8_t* rec) { return (rec[0] & EK_POINT_BIT) != 0; }
static bool is_code(const uint8_t* rec) { return !is_point(rec) && (rec[0] & EK_CODE) != 0; }
static bool is_param(const uint8_t* rec) { return is_code(rec) && (rec[1] & 0xE0) == 0x20; }
static bool is_tack_start(const uint8_t* rec) { return is_code(rec) && rec[1] == FC_TACK_START; }
static bool is_function_strict(const uint8_t* rec) { return rec[0] == EK_CODE && (rec[1] & 0xE0) == 0; }

static bool same_head(const uint8_t* a, const uint8_t* b) {
    return a[0] == b[0] && (a[1] & 0xF8) == (b[1] & 0xF8) && a[2] == b[2] && a[3] == b[3];
}

static int16_t letter_of_kind(int kind) {
    switch (kind) {
    case EK_FREE_STITCH: return 'a';
    case EK_LINE: return 'b';
    case EK_CIRCLE: return 'd';
    case EK_ARC: return 'c';
    case EK_SPLINE: return 'e';
    case EK_POLYLINE: return 'f';
    case EK_POLYLINE_EVEN: return 'g';
    default: return 0;
    }
}

static bool is_curve_letter(int16_t letter) { return letter == 'e' || letter == 'f' || letter == 'g'; }

static uint16_t next_corner(const uint8_t* rec) {
    return (rec[1] & EA_MARK_MASK) == EA_MARK_CORNER ? ++group.corners : 0;
}

// Moves the absolute position by the record's move and returns the move
// between the transformed positions.
// Scale 1000 per mille about any centre and a turn of 0 give every point
// back exactly as it is (x * 1.0 + c * 0.0, then cos 0 = 1 and sin 0 = 0),
// so the regeneration's own walk skips the arithmetic.
static bool is_identity(const walk_transform& tf) { return tf.sx == 1000 && tf.sy == 1000 && tf.angle == 0; }

static int16_t walk_transform_move(const walk_transform& tf, int16_t* dx, int16_t* dy) {
    abs_x = (int16_t)(abs_x + *dx);
    abs_y = (int16_t)(abs_y + *dy);
    uint16_t sx, sy, tx = (uint16_t)abs_x, ty = (uint16_t)abs_y;
    if (!is_identity(tf)) {
        int16_t r = geo_scale_point(abs_x, abs_y, &sx, &sy, tf.sx, tf.sy, tf.cx, tf.cy);
        if (r < 0) return r;
        r = geo_rotate_point((int16_t)sx, (int16_t)sy, &tx, &ty, tf.angle, tf.dir, tf.rcx, tf.rcy);
        if (r < 0) return r;
    }
    *dx = (int16_t)(tx - prev_x);
    *dy = (int16_t)(ty - prev_y);
    prev_x = (int16_t)tx;
    prev_y = (int16_t)ty;
    return 0;
}

// The records after the first point of a spline or polyline, up to the one
// of marker 0; their moves go into the point list untransformed.
static int16_t walk_chain(const uint8_t* head, int16_t* s, int32_t* steps) {
    set_fill((int16_t)(fill() + 1));
    if (fill() > LIM_POINTS) return ST_POINTS_FULL;  // grown over groups that kept their state
    uint8_t rec[8];
    std::memcpy(rec, head, 8);
    while ((rec[1] & EA_MARK_MASK) != 0) {
        if (fill() >= LIM_POINTS) return ST_POINTS_FULL;
        int16_t r = walk_step_in_chain(s, steps);
        if (r < 0) return r;
        rec_read(*s, rec);
        if (!same_head(head, rec)) return ST_CONT_MISMATCH;
        pt_set(fill(), load_i16(rec + 4), load_i16(rec + 6));
        corner_marks[fill()] = next_corner(rec);
        marks_note(fill() + 1);
        set_fill((int16_t)(fill() + 1));
    }
    return 0;
}

// The second record of an arc or circle, which must be its last.
static int16_t walk_pair(const uint8_t* head, int16_t* s, int32_t* steps) {
    set_fill((int16_t)(fill() + 1));
    for (;;) {
        int16_t r = walk_step_in_chain(s, steps);
        if (r < 0) return r;
        uint8_t rec[8];
        rec_read(*s, rec);
        if (!same_head(head, rec)) return ST_CONT_MISMATCH;
        // The fill may have grown over groups whose function record kept
        // their state; the list ends at its last entry all the same.
        if (fill() >= LIM_POINTS) return ST_POINTS_FULL;
        pt_set(fill(), load_i16(rec + 4), load_i16(rec + 6));
        set_fill((int16_t)(fill() + 1));
        if ((rec[1] & EA_MARK_MASK) == 0) return 0;
        if (fill() >= 3) return ST_POINTS_FULL;
    }
}

static void walk_sewn_head(const uint8_t* rec) {
    walk_code = rec[2];
    int kind = rec[0] & EK_KIND_MASK;
    int16_t letter = letter_of_kind(kind);
    if (letter != 0) group.letter = letter;
    if (kind == EK_SPLINE && fill() < LIM_POINTS) {
        corner_marks[fill()] = next_corner(rec);
        marks_note(fill() + 1);
    }
    if (group.letter == 'a') return;
    switch (rec[1] & EA_MASK) {
    case EA_MULTI_SAME: group.flags |= GF_MULTI_SAME; break;
    case EA_MULTI_BACK: group.flags |= GF_MULTI_BACK; break;
    case EA_OFFSET: group.flags |= GF_OFFSET; break;
    default: break;
    }
    if (rec[1] & EA_SEWN_LINK) group.flags |= GF_SEWN_LINK;
}

// The first point record of an element, with its continuation records.
static int16_t walk_point(const uint8_t* rec, int16_t* s, int32_t* steps, const walk_transform& tf,
                          uint16_t* before) {
    int16_t dx = load_i16(rec + 4), dy = load_i16(rec + 6);
    int16_t pitch = rec[3];
    bool sewn = (rec[0] & EK_SEWN_BIT) != 0;
    if (tf.mode == 2 && sewn && (rec[0] & EK_KIND_MASK) != EK_FREE_STITCH) {
        int16_t r = gen_rescale_pitch(dx, dy, tf.sx, tf.sy, &pitch);
        if (r < 0) return r;
    }
    walk_pitch = pitch;
    int16_t r = walk_transform_move(tf, &dx, &dy);
    if (r < 0) return r;
    *before = tag_saved();
    tag_save((uint16_t)*s);
    pt_set(1, dx, dy);
    if (sewn) {
        walk_sewn_head(rec);
    } else {
        group.letter = 'b';
        group.flags |= GF_FEED;
    }
    if (is_curve_letter(group.letter))
        r = walk_chain(rec, s, steps);
    else if (group.letter == 'c' || group.letter == 'd')
        r = walk_pair(rec, s, steps);
    if (r < 0) return r;
    group.point_count = fill();
    if ((rec[0] & EK_ZIGZAG_BIT) && group.letter != 'a') group.flags |= GF_ZIGZAG;
    return 0;
}

// A function record: one stitch record of its code, tagged with the record
// visited before it.
static int16_t walk_function(const uint8_t* rec, int16_t s, uint16_t* before) {
    *before = tag_saved();
    tag_save((uint16_t)s);
    uint8_t code = rec[1] & SC_CODE_MASK;
    if (code == 0) return ST_NOT_FOUND;
    uint16_t p1 = 0, p2 = 0;
    if (code == 25 || code == 28) {
        p1 = rec[2];
        p2 = rec[4];
    } else if (code == 29) {
        p1 = rec[2];
    }
    uint16_t at = pw(PW_STITCH_COUNT);
    int16_t r = stitch_put(at, code, p1, p2);
    if (r != 0) return r;
    tag_put_if_active((int16_t)at, *before);
    pw_set(PW_STITCH_COUNT, (uint16_t)(at + 1));
    return 0;
}

// A parameter record; true when its code makes the group generate nothing.
static bool walk_param(const uint8_t* rec) {
    switch (rec[1] & 0x1F) {
    case 0:
        if (group.flags & GF_ZIGZAG) {
            pw_set(PW_ZIGZAG_KIND, rec[5]);
            pitch_in = rec[7];
            group.zigzag_width = rec[6];
        }
        if (group.flags & (GF_MULTI_BACK | GF_MULTI_SAME | GF_OFFSET)) {
            group.distance = load_i16(rec + 2);
            if (group.flags & (GF_MULTI_BACK | GF_MULTI_SAME)) group.passes = rec[4];
        }
        return false;
    case 4:
        group.start_count = (int8_t)rec[3];  // counts are signed bytes: 0x80 and up mean none
        group.start_code = rec[2];
        group.flags |= GF_TACK;
        return false;
    case 5:
        group.end_count = (int8_t)rec[3];
        group.end_code = rec[2];
        group.flags |= GF_TACK;
        return false;
    case 6:
        group.overlap_count = (int8_t)rec[3];
        group.overlap_code = rec[2];
        group.flags |= GF_OVERLAP;
        return false;
    case 10:
        pending_value = rec[2];
        value_latched = 1;
        return false;
    case 8: case 16: case 17: case 18: case 20: case 21: case 22:
        return true;
    default:
        return false;
    }
}

// 1 when the group ends after record s, 0 when it goes on, or -31.
static int16_t group_ends_after(int16_t s, const uint8_t* current) {
    int16_t t;
    int16_t r = walk_peek(s, &t);
    if (r == WALK_END) return 1;
    if (r < 0) return r;
    uint8_t next[8];
    rec_read(t, next);
    if (is_point(next) && !is_tack_start(current)) return 1;
    if (is_tack_start(next) || is_function_strict(next)) return 1;
    return 0;
}

int16_t gen_walk_elements(uint16_t sx, uint16_t sy, uint16_t cx, uint16_t cy, uint16_t angle, uint16_t dir,
                          uint16_t rcx, uint16_t rcy, int16_t mode) {
    const walk_transform tf = {(int16_t)sx,  (int16_t)sy,  (int16_t)cx,  (int16_t)cy, (int16_t)angle,
                               (int16_t)dir, (int16_t)rcx, (int16_t)rcy, mode};
    pt_set(0, 0, 0);
    marks_in_use = LIM_POINTS;  // the first reset clears every mark
    group_reset();
    abs_x = abs_y = prev_x = prev_y = 0;
    int16_t s = elem_cursor_get();
    pending_value = 0;
    value_latched = 0;
    int32_t steps = 0;
    uint16_t before = 0;  // the saved tag before the group

    for (;;) {
        const uint16_t group_current = tag_current(), group_saved = tag_saved();
        bool has_function = false, has_skipped = false, has_point = false;
        for (;;) {
            int16_t r = walk_step(&s, &steps);
            if (r == WALK_END) return 0;
            if (r < 0) return r;
            uint8_t rec[8];
            rec_read(s, rec);
            if (is_point(rec)) {
                r = walk_point(rec, &s, &steps, tf, &before);
                has_point = true;
            } else if (!is_code(rec)) {
                r = ST_CORRUPT;  // an empty record inside the list
            } else if (!is_param(rec)) {
                r = walk_function(rec, s, &before);
                has_function = true;
            } else if (walk_param(rec)) {
                has_skipped = true;
            }
            if (r < 0) return r;
            r = group_ends_after(s, rec);
            if (r < 0) return r;
            if (r == 1) break;
        }

        // A function group's state goes on into the next group.  Points only
        // share a group with a code record that does not end groups (byte 0
        // not exactly 1, or high bits in byte 1); such an element is dropped
        // whole, or its points and flags would pile up into the next one.
        if (has_function) {
            if (has_point) group_reset();
            continue;
        }
        if (has_skipped) {
            group_reset();  // a skipped element must not leave its points behind
            continue;
        }
        tag_set_current(before);
        int16_t r = gen_dispatch(group.letter, group.flags, walk_code, walk_pitch, group.distance, group.passes,
                                 pitch_in, group.zigzag_width, pw_i(PW_ZIGZAG_KIND), group.start_count,
                                 group.end_count, group.overlap_count, group.start_code, group.end_code,
                                 group.overlap_code, group.point_count);
        if (is_curve_letter(group.letter)) {
            tag_current_next();
            tag_save(tag_current());
        }
        group_reset();
        if (r != 0) {
            tag_set_current(group_current);
            tag_save(group_saved);
            return r;
        }
    }
}

// ---- dispatch ---------------------------------------------------------------

int16_t gen_stroke_count(int16_t code) {
    switch (code) {
    case 2: return 1;
    case 4: return 2;
    case 6: return 3;
    case 8: return 4;
    default: return 0;
    }
}

static int16_t mode_of(int16_t flags) {
    switch (flags & 0xE2) {
    case GF_FEED: return GEN_MODE_FEED;
    case GF_OFFSET: return GEN_MODE_OFFSET;
    case GF_MULTI_SAME: return GEN_MODE_SAME;
    case GF_MULTI_BACK: return GEN_MODE_BACK;
    default: return GEN_MODE_SINGLE;
    }
}

// A tack whose stroke code is invalid has neither strokes nor stitches.
static void tack_strokes(int16_t code, int16_t* count, int16_t* strokes) {
    *strokes = gen_stroke_count(code);
    if (*strokes == 0) *count = 0;
    if (*count == 0) *strokes = 0;
}

// The rows of every letter 'a'..'g' and mode, in table order, found once:
// the scan of the whole table for every element costs more than a line.
struct gen_row_list {
    const gen_row* rows[4];
    int16_t count;  // -1: more rows than fit, scan the table
};

static int mode_slot(int16_t mode) {
    switch (mode) {
    case GEN_MODE_SINGLE: return 0;
    case GEN_MODE_FEED: return 1;
    case GEN_MODE_BACK: return 2;
    case GEN_MODE_SAME: return 3;
    case GEN_MODE_OFFSET: return 4;
    default: return -1;
    }
}

static const gen_row_list* rows_of(int16_t letter, int16_t mode) {
    static const auto lists = [] {
        struct all_lists {
            gen_row_list list[7][5];
        } all{};
        for (const gen_row* row = gen_table; row->letter != -1; ++row) {
            int slot = mode_slot(row->mode);
            if (row->letter < 'a' || row->letter > 'g' || slot < 0) continue;
            gen_row_list& l = all.list[row->letter - 'a'][slot];
            if (l.count < 0) continue;
            if (l.count == 4) {
                l.count = -1;
                continue;
            }
            l.rows[l.count++] = row;
        }
        return all;
    }();
    int slot = mode_slot(mode);
    if (letter < 'a' || letter > 'g' || slot < 0) return nullptr;
    const gen_row_list* l = &lists.list[letter - 'a'][slot];
    return l->count < 0 ? nullptr : l;
}

static int16_t run_generators(int16_t letter, int16_t mode, const gen_args& a) {
    bool matched = false;
    int16_t result = 0;
    if (const gen_row_list* l = rows_of(letter, mode)) {
        for (int k = 0; k < l->count; ++k) {
            matched = true;
            result = l->rows[k]->generator(a);
            if (result < 0) break;
        }
        return matched ? result : ST_NO_GENERATOR;
    }
    for (const gen_row* row = gen_table; row->letter != -1; ++row) {
        if (row->letter != letter || row->mode != mode) continue;
        matched = true;
        result = row->generator(a);
        if (result < 0) break;
    }
    return matched ? result : ST_NO_GENERATOR;
}

int16_t gen_dispatch(int16_t letter, int16_t flags, int16_t code, int16_t pitch, int16_t distance, int16_t passes,
                     int16_t zigzag_pitch, int16_t zigzag_width, int16_t zigzag_kind, int16_t start_count,
                     int16_t end_count, int16_t overlap_count, int16_t start_code, int16_t end_code,
                     int16_t overlap_code, int16_t point_count) {
    if (letter == 'a' || letter == 'b') point_count = 2;
    if (letter == 'c' || letter == 'd') point_count = 3;
    const int16_t overlap_strokes = overlap_count == 0 ? 0 : gen_stroke_count(overlap_code);
    // Free stitches, lines and arcs have no overlap.
    const bool open_overlap =
        overlap_strokes != 0 && overlap_count > 0 && (letter == 'a' || letter == 'b' || letter == 'c');
    // The arguments are gathered before the point list is saved: the
    // generator's copy of them then reads stores that have long settled.
    int16_t start_strokes, end_strokes;
    tack_strokes(start_code, &start_count, &start_strokes);
    tack_strokes(end_code, &end_count, &end_strokes);
    const gen_args a = {flags,       code,          pitch,        distance,     passes,
                        zigzag_pitch, zigzag_width, zigzag_kind,  start_count,  end_count,
                        start_strokes, end_strokes, overlap_count, overlap_strokes, point_count};

    marks_note(point_count);  // a generator may reverse the marks of its points
    geo_points_save(point_count);
    const bool busy = (flags & (GF_TACK | GF_OVERLAP)) != 0;
    uint16_t token = 0;
    if (busy) port_busy_begin(&token);
    int16_t result = open_overlap ? (int16_t)ST_OVERLAP_OPEN : run_generators(letter, mode_of(flags), a);

    value_latched = 0;  // a '*' value that no sewing stitch of the element took is dropped
    geo_points_restore(point_count);
    if (busy) result = port_busy_end(token, (uint16_t)result);
    return result;
}

// ---- rebuild ------------------------------------------------------------------

int16_t gen_hook_noop() { return 0; }

void gen_reset_params() {
    pw_set(PW_CENTRE_X, 0);
    pw_set(PW_CENTRE_Y, 0);
    pw_set(PW_ANGLE, 0);
    pw_set(PW_SIDE, 1);
    pw_set(PW_OP_KIND, 2);
    centre_copy_x = 0;
    centre_copy_y = 0;
}

void geo_marks_clear() {
    for (int k = 0; k < LIM_POINTS; ++k) corner_marks[k] = 0;
    marks_in_use = 0;
}

int16_t gen_regenerate() {
    gen_hook_noop();
    const bool keep = edit_active != 1;
    const uint16_t kept_count = pw(PW_STITCH_COUNT);
    const int16_t kept_x = end_x, kept_y = end_y;
    const size_t kept_bytes = (size_t)(kept_count < LIM_STITCHES ? kept_count : LIM_STITCHES) * 6;
    if (keep) std::memcpy(backup_stitch_records, host_stitches, kept_bytes);

    int16_t r = gen_walk_elements(1000, 1000, 0, 0, 0, 1, 0, 0, 2);
    if (r == 0) {
        gen_reset_params();
    } else if (keep) {
        pw_set(PW_STITCH_COUNT, kept_count);
        end_x = kept_x;
        end_y = kept_y;
        std::memcpy(host_stitches, backup_stitch_records, kept_bytes);
    }

    const uint8_t flags = tagging_flags;
    tagging_flags |= TAGGING_SUSPENDED;  // the normalisation moves tags itself
    norm_stitches();
    tagging_flags = flags;
    return r;
}

int16_t gen_rebuild_stitches() {
    tagging_flags |= TAGGING_ACTIVE;
    pw_set(PW_STITCH_COUNT, 0);
    stitch_clear_tables();
    tag_set_current(0);
    tag_save(0);
    elem_tail_set(link_find_prev(-1, 0));
    elem_cursor_set(0);
    end_x = 0;
    end_y = 0;
    gen_reset_params();
    int16_t r = gen_regenerate();
    tagging_flags &= (uint8_t)~TAGGING_ACTIVE;
    return r;
}

// Reached by no export: -1 when a record's move, truncated from its length,
// is longer than its code allows.
int16_t stitch_check_lengths() {
    int16_t count = pw_i(PW_STITCH_COUNT);
    if (count > stitch_capacity) count = stitch_capacity;
    for (int16_t i = 0; i < count; ++i) {
        uint8_t code;
        uint16_t dx, dy;
        if (stitch_read(i, &code, &dx, &dy) != 0) return -1;
        int length = (int)(float)geo_hypot_f((int16_t)dx, (int16_t)dy);
        int limit = (code & SC_CODE_MASK) == SC_STITCH ? max_stitch_length : MAX_STITCH_DEFAULT;
        if (length > limit) return -1;
    }
    return 0;
}
