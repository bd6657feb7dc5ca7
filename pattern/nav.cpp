// nav.cpp -- moving through the element list: the list tail and the walk
// cursor, the next and previous element in point and element mode, the
// bounds of an element group, the element that produced a stitch, the tack
// runs of an element and the class of the last movement before a record.
//
// The list is singly linked without back links, so a step back is a scan
// for the predecessor.  The links come from host data: a link is followed
// only when it names a record slot below the capacity (never the head, a
// free or an unlinked mark), and every walk gives up after element_capacity
// steps, so a broken or cyclic table ends in a status instead of a hang.
#include "pattern/nav.h"

#include "frame/host.h"
#include "pattern/link.h"
#include "pattern/records.h"
#include "pattern/tags.h"

int16_t list_tail;
int16_t element_cursor;

static const int kTableSlots = 5000;
static const int kEnd = -1;  // successor(): the list ends here

static int capacity() {
    if (element_capacity < 0) return 0;
    return element_capacity < kTableSlots ? element_capacity : kTableSlots;
}

// The record after s: a slot, kEnd, ST_ELEMENTS_FULL when s itself lies
// beyond the capacity, or ST_CORRUPT for a link that names no record.
static int successor(int s) {
    if (s < 0 || s >= capacity()) return ST_ELEMENTS_FULL;
    const uint16_t v = (uint16_t)link_next((int16_t)s);
    if (v == LINK_END) return kEnd;
    if (v >= 1 && v < capacity()) return v;
    return ST_CORRUPT;
}

// The record before s; the head and slots beyond the capacity have none.
static int predecessor(int s) {
    if (s <= 0 || s >= capacity()) return -1;
    return link_find_prev((int16_t)s, 0);
}

static bool is_function_raw(const uint8_t raw[8]) { return (raw[0] & EK_POINT_BIT) == 0 && (raw[1] & 0xE0) == 0; }

static bool is_arc_type(uint8_t type) { return type == EK_CIRCLE || type == EK_ARC; }

// What the group routines need to know of a record, through rec_state_load
// (so element_state holds the record last looked at).
enum rec_cat {
    CAT_BAD,  // beyond the capacity, or a parameter code nothing writes
    CAT_EMPTY,
    CAT_SEWN,
    CAT_FEED,
    CAT_FUNCTION,
    CAT_PARAMS,
    CAT_TACK_START,
    CAT_TACK_END,
    CAT_OVERLAP,
    CAT_VALUE,
};

struct nav_rec {
    rec_cat cat;
    uint8_t marker;
};

static nav_rec load(int s) {
    nav_rec r{CAT_BAD, 0};
    uint16_t record_class = 0;
    if (s < 0 || s >= capacity() || rec_state_load((int16_t)s, &record_class) != ST_OK) return r;
    uint8_t raw[8];
    rec_read((int16_t)s, raw);
    r.marker = element_state.marker;
    if (record_class == 0) {
        r.cat = !(raw[0] & EK_POINT_BIT) ? CAT_EMPTY : element_state.kind ? CAT_SEWN : CAT_FEED;
    } else if (record_class == 2) {
        r.cat = CAT_FUNCTION;
    } else {
        switch (raw[1]) {
            case FC_PARAMS: r.cat = CAT_PARAMS; break;
            case FC_TACK_START: r.cat = CAT_TACK_START; break;
            case FC_TACK_END: r.cat = CAT_TACK_END; break;
            case FC_OVERLAP: r.cat = CAT_OVERLAP; break;
            default: r.cat = CAT_VALUE; break;
        }
    }
    return r;
}

// The records an element may carry after its final point.
static bool is_trailing(rec_cat c) { return c == CAT_PARAMS || c == CAT_TACK_END || c == CAT_OVERLAP || c == CAT_VALUE; }
static bool is_parameter(rec_cat c) { return is_trailing(c) || c == CAT_TACK_START; }

// ---- tail and cursor --------------------------------------------------------

int16_t elem_tail_refresh() {
    list_tail = link_find_prev((int16_t)LINK_END, 0);
    return list_tail;
}

int16_t elem_tail_set(int16_t v) {
    if (v > element_capacity + 1) return ST_FAIL;
    list_tail = v;
    return v;
}

int16_t elem_cursor_get() { return element_cursor; }

int16_t elem_cursor_set(int16_t v) {
    if (v > element_capacity + 1) return ST_FAIL;
    element_cursor = v;
    return v;
}

// ---- next and previous element ----------------------------------------------

int16_t elem_next(uint16_t slot, int16_t mode) {
    const bool element_mode = mode == 1;
    int s = slot;
    for (int steps = 0; steps < capacity(); ++steps) {
        const int n = successor(s);
        if (n == kEnd) return ST_FAIL;
        if (n < 0) return ST_CORRUPT;
        s = n;
        uint8_t raw[8];
        rec_read((int16_t)s, raw);
        decoded_element d{};
        rec_decode(raw, &d);
        // A function record of code 1 or 3 decodes like a point and stops here too.
        if (d.kind == 1 || d.kind == 3) {
            if (!element_mode || !is_arc_type(d.type) || d.marker == EA_MARK_NEXT) return (int16_t)s;
        }
        if (element_mode && is_function_raw(raw)) return (int16_t)s;
    }
    return ST_CORRUPT;
}

int16_t elem_at_or_after(uint16_t slot, int16_t mode) {
    const int p = predecessor(slot);
    if (p < 0) return ST_CORRUPT;
    return elem_next((uint16_t)p, mode);
}

int16_t elem_at_or_before(uint16_t slot, int16_t mode) {
    const bool element_mode = mode == 1;
    int s = slot;
    for (int steps = 0; steps <= capacity(); ++steps) {
        if (s == 0) return 0;
        uint16_t record_class = 0;
        if (s >= capacity() || rec_state_load((int16_t)s, &record_class) != ST_OK) return ST_CORRUPT;
        uint8_t raw[8];
        rec_read((int16_t)s, raw);
        // Here a function record of code 1 or 3 is class 2, so point mode passes it.
        if (record_class == 0) {
            if (!element_mode || !is_arc_type(element_state.type) || element_state.marker == EA_MARK_NEXT)
                return (int16_t)s;
        }
        if (element_mode && is_function_raw(raw)) return (int16_t)s;
        const int p = predecessor(s);
        if (p < 0) return 0;
        s = p;
    }
    return ST_CORRUPT;
}

int16_t elem_prev(uint16_t slot, int16_t mode) {
    const int p = predecessor(slot);
    if (p < 0) return 0;
    return elem_at_or_before((uint16_t)p, mode);
}

// ---- element groups ---------------------------------------------------------

int16_t elem_group_start(uint16_t slot, uint16_t* out) {
    if (slot >= capacity()) return ST_ELEMENTS_FULL;
    // Each record is passed at most twice: back over it, then forward again.
    int budget = 2 * capacity() + 2;
    int s = slot;
    auto step_back = [&s]() {
        const int p = predecessor(s);
        if (p < 0) return false;
        s = p;
        return true;
    };

    // One step each over '*', then '%' or '&', then ' ', in that order.
    if (load(s).cat == CAT_VALUE) step_back();
    const rec_cat after_params = load(s).cat;
    if (after_params == CAT_TACK_END || after_params == CAT_OVERLAP) step_back();
    if (load(s).cat == CAT_PARAMS) step_back();
    while (is_trailing(load(s).cat)) {
        if (--budget < 0) return ST_CORRUPT;
        if (!step_back()) break;
    }

    for (;;) {
        if (--budget < 0) return ST_CORRUPT;
        const int p = predecessor(s);
        if (p < 0) break;
        const nav_rec before = load(p);
        if (is_parameter(before.cat) || (before.cat == CAT_SEWN && before.marker != EA_MARK_LAST)) {
            s = p;
            continue;
        }
        if (before.cat == CAT_SEWN) {
            // s sits on the trailing records of the preceding element.
            while (is_trailing(load(s).cat)) {
                if (--budget < 0) return ST_CORRUPT;
                const int n = successor(s);
                if (n == ST_ELEMENTS_FULL) return ST_ELEMENTS_FULL;
                if (n < 0) return ST_CORRUPT;
                s = n;
            }
        }
        break;  // a feed, the head, a function record or an unloadable record ends the group
    }
    *out = (uint16_t)s;
    return ST_OK;
}

int16_t elem_group_first_point(uint16_t slot, uint16_t* out) {
    uint16_t g;
    if (elem_group_start(slot, &g) != ST_OK) return ST_CORRUPT;
    if (load(g).cat == CAT_TACK_START) {
        const int n = successor(g);
        if (n < 0) return ST_CORRUPT;
        g = (uint16_t)n;
    }
    *out = g;
    return ST_OK;
}

// From a sewing point forward to the element's final point (marker 0),
// passing over anything else; at the list's end, the last record passed.
static int16_t chain_walk(int s, uint16_t* out) {
    for (int budget = capacity(); budget > 0; --budget) {
        const nav_rec r = load(s);
        const int n = successor(s);
        if ((r.cat == CAT_SEWN && r.marker == EA_MARK_LAST) || n == kEnd) {
            *out = (uint16_t)s;
            return ST_OK;
        }
        if (n < 0) return ST_CORRUPT;
        s = n;
    }
    return ST_CORRUPT;  // no final point within the capacity
}

int16_t elem_group_last_point(uint16_t slot, uint16_t* out) {
    uint16_t g;
    if (elem_group_start(slot, &g) != ST_OK) return ST_CORRUPT;
    *out = g;
    int s = g;
    if (load(s).cat == CAT_TACK_START) {
        const int n = successor(s);
        if (n == kEnd) return ST_OK;
        if (n < 0) return ST_CORRUPT;
        s = n;
    }
    if (load(s).cat != CAT_SEWN) return ST_OK;  // a feed or function group ends at its start
    return chain_walk(s, out) == ST_OK ? ST_OK : ST_CORRUPT;
}

int16_t elem_group_end(uint16_t slot, uint16_t* out) {
    if (slot >= capacity()) return ST_CORRUPT;
    int s = slot;
    nav_rec r = load(s);
    // Moves s on to the next record; false with *status set when it cannot.
    auto advance = [&s, &r](int16_t* status) {
        const int n = successor(s);
        *status = n == kEnd ? ST_OK : ST_CORRUPT;
        if (n < 0) return false;
        s = n;
        r = load(s);
        return true;
    };
    int16_t status = ST_OK;
    if (r.cat == CAT_TACK_START) {
        if (!advance(&status)) {
            if (status == ST_OK) *out = (uint16_t)s;  // a '$' at the very end is its own group
            return status;
        }
    }
    if (r.cat == CAT_SEWN) {
        uint16_t final_point;
        if (chain_walk(s, &final_point) != ST_OK) return ST_CORRUPT;
        *out = final_point;
        s = final_point;
        if (!advance(&status)) return status;
    } else if (!is_trailing(r.cat)) {
        *out = (uint16_t)s;
        return ST_OK;
    }
    if (r.cat == CAT_PARAMS) {
        *out = (uint16_t)s;
        if (!advance(&status)) return status;
    }
    if (r.cat == CAT_TACK_END || r.cat == CAT_OVERLAP) {
        *out = (uint16_t)s;
        if (!advance(&status)) return status;
    }
    if (r.cat == CAT_VALUE) *out = (uint16_t)s;
    return ST_OK;
}

int16_t elem_point_count(uint16_t slot, uint16_t* n) {
    uint16_t g;
    const int16_t start = elem_group_start(slot, &g);
    if (start != ST_OK) return start;
    int s = g;
    int budget = capacity();
    auto is_skipped = [](rec_cat c) {
        return c == CAT_PARAMS || c == CAT_TACK_START || c == CAT_TACK_END || c == CAT_OVERLAP;
    };
    while (is_skipped(load(s).cat)) {
        const int next = successor(s);
        if (next < 0 || --budget < 0) return ST_CORRUPT;
        s = next;
    }
    *n = 0;
    for (;;) {
        const nav_rec r = load(s);
        if (is_skipped(r.cat) || r.cat == CAT_BAD) return ST_CORRUPT;
        *n = (uint16_t)(*n + 1);
        if (r.marker == EA_MARK_LAST) break;  // also every function and '*' record
        const int next = successor(s);
        if (next < 0 || --budget < 0) return ST_CORRUPT;
        s = next;
    }
    return *n >= LIM_POINTS ? ST_POINTS_FULL : ST_OK;
}

int16_t elem_chain_end(uint16_t slot, uint16_t* last_slot, uint16_t* last_stitch) {
    int s = slot;
    for (int steps = 0;; ++steps) {
        if (steps >= capacity()) return ST_CORRUPT;
        *last_slot = (uint16_t)s;
        uint16_t record_class = 0;
        if (s >= capacity() || rec_state_load((int16_t)s, &record_class) != ST_OK) return ST_CORRUPT;
        uint8_t raw[8];
        rec_read((int16_t)s, raw);
        if (!(raw[0] & EK_POINT_BIT)) return ST_ISO_CODE_IN_CHAIN;
        if (element_state.marker == EA_MARK_LAST) break;
        const int n = successor(s);
        if (n == kEnd) break;
        if (n < 0) return ST_CORRUPT;
        s = n;
    }
    // An arc or circle carries its stitches on its first record.
    int carrier = *last_slot;
    if (is_arc_type(element_state.type)) {
        const int p = predecessor(carrier);
        if (p >= 0) carrier = p;
    }
    uint16_t first, last;
    if (elem_stitch_run_before((uint16_t)carrier, &first, &last) == ST_OK) *last_stitch = last;
    return ST_OK;
}

// ---- stitches of an element -------------------------------------------------

int16_t elem_owner_of_stitch(uint16_t i) {
    const int16_t tagged = tag_element((int16_t)i);
    if (tagged < 0) return ST_FAIL;
    const int16_t produced = elem_next((uint16_t)tagged, 1);
    if (produced < 0) return ST_FAIL;
    uint16_t g;
    const int16_t start = elem_group_start((uint16_t)produced, &g);
    if (start != ST_OK) return start;
    uint16_t record_class = 0;
    if (rec_state_load((int16_t)g, &record_class) != ST_OK) return ST_FAIL;
    if (record_class == 1) {  // the group's '$': the owner is the point after it
        const int16_t first_point = elem_next(g, 1);
        return first_point < 0 ? ST_FAIL : first_point;
    }
    return (int16_t)g;
}

static bool flags_are(int i, uint16_t flags, bool* out_of_range) {
    const int16_t f = tag_flags((int16_t)i);
    *out_of_range = f == ST_ELEMENTS_FULL;
    return !*out_of_range && (uint16_t)f == flags;
}

int16_t elem_start_tack_range(uint16_t slot, uint16_t* first, uint16_t* last) {
    if (slot >= capacity()) return ST_FAIL;
    uint16_t f;
    if (elem_stitch_range(slot, &f, last) != ST_OK) return ST_FAIL;
    bool beyond = false;
    int j = *last;
    while (j >= f && !flags_are(j, TAG_START_TACK, &beyond)) {
        if (beyond) return ST_FAIL;
        --j;
    }
    *last = (uint16_t)j;
    if (j < f) return ST_FAIL;
    int k = j;
    while (k >= f && flags_are(k, TAG_START_TACK, &beyond)) --k;
    *first = (uint16_t)(k + 1);
    return ST_OK;
}

int16_t elem_end_tack_range(uint16_t slot, uint16_t* first, uint16_t* last) {
    uint16_t last_point;
    if (elem_group_last_point(slot, &last_point) != ST_OK) return ST_CORRUPT;
    uint16_t chain_last = 0, chain_stitch = 0;
    const int16_t chain = elem_chain_end(last_point, &chain_last, &chain_stitch);
    if (chain != ST_OK && chain != ST_ISO_CODE_IN_CHAIN) return ST_CORRUPT;
    const int16_t element = elem_at_or_before(chain_last, 1);
    if (element < 0) return ST_CORRUPT;
    uint16_t f;
    if (elem_stitch_range((uint16_t)element, &f, last) != ST_OK) return ST_FAIL;
    bool beyond = false;
    int j = *last;
    while (j >= f && flags_are(j, TAG_END_TACK, &beyond)) --j;
    *first = (uint16_t)(j + 1);
    return *first <= *last ? ST_OK : ST_FAIL;
}

// ---- movements before a record ----------------------------------------------

static int decoded_kind(int s) {
    uint8_t raw[8];
    if (s >= capacity() || rec_read((int16_t)s, raw) != ST_OK) return -1;
    decoded_element d{};
    rec_decode(raw, &d);
    return d.kind;
}

int16_t elem_last_move_class(int16_t slot) {
    if (slot < 1) return 0;
    int s = slot;
    int budget = capacity();
    for (;;) {
        const int kind = decoded_kind(s);
        if (kind == SC_STITCH || kind == SC_SEAM_END || kind == 7) return (int16_t)kind;
        if (kind == SC_FEED || kind == SC_FEED_END) break;
        s = predecessor(s);
        if (s < 1 || --budget < 0) return 0;
    }
    // Behind a feed: was it preceded by sewing?
    for (;;) {
        s = predecessor(s);
        if (s < 1 || --budget < 0) return 0;
        const int kind = decoded_kind(s);
        if (kind == SC_STITCH || kind == SC_SEAM_END) return 3;
        if (kind == 7) return 7;
    }
}

int16_t elem_check_sewn_before(uint16_t slot) {
    return elem_last_move_class((int16_t)slot) == 1 ? ST_OK : ST_NOT_AFTER_STITCH;
}

int16_t elem_sum_moves(uint16_t from, int16_t to, uint16_t* dx, uint16_t* dy) {
    int sum_x = 0, sum_y = 0;
    int s = from;
    for (int steps = 0; steps <= capacity(); ++steps) {
        if (s >= capacity()) return ST_CORRUPT;
        uint8_t raw[8];
        rec_read((int16_t)s, raw);
        decoded_element d{};
        rec_decode(raw, &d);
        if (d.kind == SC_STITCH || d.kind == SC_FEED || d.kind == SC_FEED_END) {
            sum_x += d.dx;
            sum_y += d.dy;
        }
        if (s == to) {
            *dx = (uint16_t)sum_x;
            *dy = (uint16_t)sum_y;
            return ST_OK;
        }
        const int n = successor(s);
        if (n < 0) return ST_CORRUPT;
        s = n;
    }
    return ST_CORRUPT;
}
