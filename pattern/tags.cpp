// tags.cpp -- one 16-bit tag per stitch, the tagging state, and the lookups
// between element records and their stitches.
//
// Bits 0-13 of a tag name the element slot at whose point the stitch's
// segment starts; bit 14 marks a start-tack stitch, bit 15 an end-tack or
// overlap stitch.  Tags are stamped only while tagging is active (bit 0 of
// tagging_flags set, bit 1 clear), i.e. during a rebuild of the stitch table.
//
// Invariant: the tag buffer holds 20000 entries and nothing here indexes it
// outside that, whatever the stitch count (word 0) or the caller says; every
// walk along the element list stops after element_capacity steps.
#include "pattern/tags.h"

#include <algorithm>
#include <cstring>

#include "frame/host.h"
#include "pattern/link.h"
#include "pattern/nav.h"
#include "pattern/records.h"

uint8_t tagging_flags;
static uint16_t current_tag;
static uint16_t saved_tag;

// ---- helpers --------------------------------------------------------------

static bool active() { return (tagging_flags & (TAGGING_ACTIVE | TAGGING_SUSPENDED)) == TAGGING_ACTIVE; }

static int capacity() { return std::min<int>(stitch_capacity, LIM_STITCHES); }

// Stitches below word 0, never more than the buffer holds.
static int count_limit() { return std::min<int>(pw(PW_STITCH_COUNT), LIM_STITCHES); }

static uint16_t tag_at(int i) { return load_u16(host_tags + 2 * i); }
static void tag_store(int i, uint16_t v) { store_u16(host_tags + 2 * i, v); }

// Status of an index bounded by the capacity: 0, -1 or -34.
static int16_t cap_status(int i) {
    if (i < 0) return ST_FAIL;
    if (i >= capacity()) return ST_STITCHES_FULL;
    return ST_OK;
}

// Status of an index bounded by the stitch count: 0, -32 or -33.
static int16_t count_status(int i) {
    if (i < 0) return ST_NOT_FOUND;
    if (i >= pw(PW_STITCH_COUNT) || i >= LIM_STITCHES) return ST_ELEMENTS_FULL;
    return ST_OK;
}

// ---- tagging state --------------------------------------------------------

int16_t tag_inactive() { return active() ? ST_OK : ST_FAIL; }

uint16_t tag_current() { return active() ? current_tag : 0xFFFF; }

void tag_set_current(uint16_t slot) {
    if (active()) current_tag = slot;
}

// Past the end the tag becomes 0xFFFF; a step that fails on a record the
// navigation cannot read leaves the tag where it was, since any other
// negative status would be stamped as a slot with both tack bits.
void tag_current_next() {
    if (!active() || current_tag == 0xFFFF) return;
    const int16_t next = elem_next(current_tag, 1);
    if (next >= 0 || next == ST_FAIL) current_tag = (uint16_t)next;
}

void tag_current_prev() {
    if (!active() || current_tag == 0) return;
    const int16_t prev = elem_prev(current_tag, 1);
    if (prev >= 0) current_tag = (uint16_t)prev;
}

void tag_save(uint16_t slot) {
    if (active()) saved_tag = slot;
}

uint16_t tag_saved() { return active() ? saved_tag : 0xFFFF; }

int16_t tag_stamp(int16_t i) {
    if (cap_status(i) != ST_OK) return i;
    if (!active()) return ST_FAIL;
    tag_store(i, current_tag);
    return (int16_t)current_tag;
}

// What tag_stamp does on each of the records, in one loop: the writers of a
// run of stitches stamp them all with the same tag.
int16_t tag_stamp_run(int16_t first, int16_t n) {
    if (!active()) return ST_FAIL;
    const int end = std::min<int>(first + n, capacity());
    const uint16_t tag = current_tag;
    uint8_t* tags = host_tags;
    for (int i = std::max<int>(first, 0); i < end; ++i) store_u16(tags + 2 * i, tag);
    return (int16_t)tag;
}

// ---- tag access -----------------------------------------------------------

int16_t tag_get(int16_t i) {
    int16_t st = cap_status(i);
    if (st != ST_OK) return st;
    if (!active()) return ST_FAIL;
    return (int16_t)tag_at(i);
}

int16_t tag_put(int16_t i, uint16_t v) {
    int16_t st = cap_status(i);
    if (st != ST_OK) return st;
    tag_store(i, v);
    return ST_OK;
}

int16_t tag_put_if_active(int16_t i, uint16_t v) {
    int16_t st = cap_status(i);
    if (st != ST_OK) return st;
    if (!active()) return ST_FAIL;
    tag_store(i, v);
    return ST_OK;
}

int16_t tag_or_range(int16_t first, int16_t count, uint16_t bits) {
    if (!active() || first < 0 || first + count >= LIM_STITCHES) return ST_FAIL;
    for (int k = first; k < first + count; ++k) tag_store(k, (uint16_t)(tag_at(k) | bits));
    return ST_OK;
}

// tag_get answers -34, not -1, beyond the capacity, so the index is checked
// again before the write.
static int16_t mark_tack(int i, uint16_t bit) {
    if (!active()) return ST_FAIL;
    if (cap_status(i) == ST_OK && tag_get((int16_t)i) != ST_FAIL) tag_store(i, (uint16_t)(tag_at(i) | bit));
    return ST_OK;
}

int16_t tag_mark_start_tack(int16_t i) { return mark_tack(i, TAG_START_TACK); }

int16_t tag_mark_end_tack(uint16_t i) { return mark_tack(i, TAG_END_TACK); }

static int16_t move_tags(int src, int dst, int n) {
    if (n < 0 || src < 0 || dst < 0 || src + n > LIM_STITCHES || dst + n > LIM_STITCHES) return ST_FAIL;
    std::memmove(host_tags + 2 * dst, host_tags + 2 * src, 2 * (size_t)n);
    return ST_OK;
}

int16_t tag_move(int16_t src, int16_t dst, int16_t n) {
    if (!active()) return ST_FAIL;
    return move_tags(src, dst, n);
}

int16_t tag_move_any(int16_t src, int16_t dst, int16_t n) { return move_tags(src, dst, n); }

int16_t tag_set_range(uint16_t slot, int16_t first, int16_t last) {
    if (last >= capacity()) return ST_STITCHES_FULL;
    if (first < 0 || first > last) return ST_FAIL;
    for (int k = first; k <= last; ++k) tag_store(k, (uint16_t)((tag_at(k) & 0xC000) | slot));
    return ST_OK;
}

// ---- queries against the stitch count ---------------------------------------

int16_t tag_element(int16_t i) {
    int16_t st = count_status(i);
    return st != ST_OK ? st : (int16_t)(tag_at(i) & TAG_ELEMENT_MASK);
}

int16_t tag_raw(int16_t i) {
    int16_t st = count_status(i);
    return st != ST_OK ? st : (int16_t)tag_at(i);
}

int16_t tag_flags(int16_t i) {
    int16_t st = count_status(i);
    return st != ST_OK ? st : (int16_t)(tag_at(i) & 0xC000);
}

int16_t tag_set_flags(int16_t i, uint16_t flags) {
    int16_t st = count_status(i);
    if (st != ST_OK) return st;
    tag_store(i, (uint16_t)((tag_at(i) & TAG_ELEMENT_MASK) | (flags & 0xC000)));
    return ST_OK;
}

int16_t tag_split(int16_t i, uint16_t* slot, uint16_t* flags) {
    int16_t st = count_status(i);
    if (st != ST_OK) return st;
    *slot = tag_at(i) & TAG_ELEMENT_MASK;
    *flags = tag_at(i) & 0xC000;
    return ST_OK;
}

int16_t tag_rename(int16_t from, uint16_t to) {
    int limit = count_limit();
    for (int i = 0; i < limit; ++i) {
        uint16_t t = tag_at(i);
        if ((t & TAG_ELEMENT_MASK) == from) tag_store(i, (uint16_t)((t & 0xC000) | (to & TAG_ELEMENT_MASK)));
    }
    return ST_OK;
}

// ---- element and stitch lookups -------------------------------------------

int16_t tag_find_run(uint16_t slot, uint16_t* first, uint16_t* last) {
    int limit = count_limit();
    int start = 0;
    while (start < limit && (tag_at(start) & TAG_ELEMENT_MASK) != slot) ++start;
    if (start >= limit) {
        *first = *last = 0;
        return ST_FAIL;
    }
    int end = start;
    while (end + 1 < limit && (tag_at(end + 1) & TAG_ELEMENT_MASK) == slot) ++end;
    *first = (uint16_t)start;
    *last = (uint16_t)end;
    return ST_OK;
}

// The run without its tacks: after the last start-tack stitch, up to the
// first flagged stitch that follows.  A run with no stitch left between the
// tacks has no body: -1, never an empty range whose end lies before its start.
int16_t elem_body_range(uint16_t slot, uint16_t* first, uint16_t* last) {
    uint16_t run_first, run_last;
    if (tag_find_run(slot, &run_first, &run_last) != ST_OK) return ST_FAIL;
    int body_first = run_first;
    for (int k = run_first; k <= run_last; ++k)
        if ((tag_at(k) & 0xC000) == TAG_START_TACK) body_first = k + 1;
    if (body_first > run_last) return ST_FAIL;
    int body_last = run_last;
    for (int k = body_first; k <= run_last; ++k)
        if (tag_at(k) & 0xC000) {
            body_last = k - 1;
            break;
        }
    if (body_last < body_first) return ST_FAIL;
    *first = (uint16_t)body_first;
    *last = (uint16_t)body_last;
    return ST_OK;
}

// Records that stand for no stitches of their own: the parameter records
// ' ', '$', '%', '&', and the second record of an arc or circle.
static bool produces_stitches(int slot, bool* readable) {
    uint8_t rec[8];
    *readable = rec_read((int16_t)slot, rec) == ST_OK;
    if (!*readable) return false;
    decoded_element d{};
    rec_decode(rec, &d);
    switch (d.kind) {
        case FC_PARAMS:
        case FC_TACK_START:
        case FC_TACK_END:
        case FC_OVERLAP:
            return false;
        default:
            break;
    }
    bool point = (rec[0] & EK_POINT_BIT) != 0;
    if (point && (d.type == EK_CIRCLE || d.type == EK_ARC)) return d.marker == EA_MARK_NEXT;
    return true;
}

int16_t elem_next_with_stitches(uint16_t* slot) {
    int s = *slot;
    for (int steps = 0; steps <= element_capacity; ++steps) {
        bool readable;
        if (produces_stitches(s, &readable)) {
            *slot = (uint16_t)s;
            return ST_OK;
        }
        if (!readable) break;
        int n = link_next((int16_t)s);
        if (n <= 0) break;  // end of the list, a free or unlinked entry, or a bad slot
        s = n;
    }
    *slot = 0xFFFF;
    return ST_FAIL;
}

// A broken list (a record with no predecessor other than the head, an
// unreadable slot, or more steps than slots) ends the walk as the head does:
// *slot := 0.  The walk always answers 0.
int16_t elem_prev_with_stitches(uint16_t* slot) {
    int s = *slot;
    for (int steps = 0; steps <= element_capacity; ++steps) {
        if (s == 0) {
            *slot = 0;
            return ST_OK;
        }
        bool readable;
        if (produces_stitches(s, &readable)) {
            *slot = (uint16_t)s;
            return ST_OK;
        }
        if (!readable) break;
        int p = link_find_prev((int16_t)s, 0);
        if (p < 0) break;
        s = p;
    }
    *slot = 0;
    return ST_OK;
}

// First stitch below word 0 tagged with each record slot (the limit when
// none), indexed once per lookup: the walk below asks for one slot per
// record, and a scan of the tags per record would make a long run of records
// without stitches cost records x stitches at every step of its callers.
static uint16_t first_tagged[LIM_ELEMENTS];

static void index_first_stitches(int limit) {
    std::fill(first_tagged, first_tagged + LIM_ELEMENTS, (uint16_t)limit);
    for (int k = limit - 1; k >= 0; --k) {
        const int element = tag_at(k) & TAG_ELEMENT_MASK;
        if (element < LIM_ELEMENTS) first_tagged[element] = (uint16_t)k;
    }
}

// The element whose last segment ends at the point of the first record from
// slot on that produces stitches: the stitches just before the first one
// tagged with that record (or with a later one, when it has none).
int16_t elem_stitch_run_before(uint16_t slot, uint16_t* first, uint16_t* last) {
    uint16_t s = slot;
    if (elem_next_with_stitches(&s) != ST_OK) return ST_FAIL;
    int limit = count_limit();
    index_first_stitches(limit);
    int k = limit;
    for (int steps = 0;; ++steps) {
        if (steps > element_capacity) return ST_FAIL;
        int16_t n = link_next((int16_t)s);
        if (n == (int16_t)LINK_END) {
            k = limit;
            break;
        }
        if (n <= 0) return ST_FAIL;  // free, unlinked or out of range
        uint16_t next = (uint16_t)n;
        bool found = elem_next_with_stitches(&next) == ST_OK;
        k = first_tagged[s];  // s < 5000: it was read as a record
        if (k < limit || !found) break;
        s = next;
    }
    // With k = 0 the query fails (-32), no stitch names that value, and the
    // run search answers -1 with *first = *last = 0 like any missing run.
    return tag_find_run((uint16_t)tag_element((int16_t)(k - 1)), first, last);
}

int16_t elem_stitch_range(uint16_t slot, uint16_t* first, uint16_t* last) {
    int s = slot;
    for (int steps = 0; steps <= element_capacity; ++steps) {
        if (elem_stitch_run_before((uint16_t)s, first, last) == ST_OK) {
            int16_t e = tag_element((int16_t)*last);
            if (e < 0) return ST_FAIL;
            e = elem_next((uint16_t)e, 1);
            if (e < 0) return ST_FAIL;
            if (e == s) return ST_OK;
        }
        uint8_t rec[8];
        if (rec_read((int16_t)s, rec) != ST_OK) return ST_FAIL;
        bool point = (rec[0] & EK_POINT_BIT) != 0;
        bool function = rec[0] == EK_CODE && (rec[1] & 0xE0) == 0;
        if ((point && (rec[1] & EA_MARK_MASK) == EA_MARK_LAST) || function) return ST_FAIL;
        int n = link_next((int16_t)s);
        if (n <= 0) return ST_FAIL;  // end, free, unlinked or out of range
        s = n;
    }
    return ST_FAIL;
}
