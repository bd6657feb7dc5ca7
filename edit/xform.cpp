// xform.cpp -- whole-pattern routines: the regeneration after every record
// of the pattern changed, the removal and re-making of the pattern's end,
// and the two scans that step over code records.
//
// Invariant: these routines only change the list through the link routines
// (fresh slots, old slots unlinked), so the transaction of the operation
// that calls them can still undo them; xform_regenerate frees the unlinked
// slots only after a regeneration that succeeded, which is why every caller
// also keeps an element backup.
#include "edit/xform.h"

#include "frame/host.h"
#include "frame/port.h"
#include "generate/regen.h"
#include "pattern/link.h"
#include "pattern/nav.h"
#include "pattern/records.h"
#include "pattern/stitch.h"
#include "pattern/tags.h"

static const uint8_t kFeedHead[4] = {EK_POINT_BIT | EK_LINE, 0, 0, MAX_FEED_STEP};

int16_t xform_regenerate() {
    tagging_flags |= TAGGING_ACTIVE;
    pw_set(PW_STITCH_COUNT, 0);
    end_x = end_y = 0;
    elem_cursor_set(0);
    tag_set_current(0);
    tag_save(0);
    const int16_t r = gen_regenerate();
    if (r == ST_OK) link_free_unlinked();
    elem_cursor_set(elem_tail_refresh());
    tagging_flags &= (uint8_t)~TAGGING_ACTIVE;
    return r;
}

int16_t xform_regenerate_busy() {
    uint16_t token = 0;
    port_busy_begin(&token);
    const int16_t r = xform_regenerate();
    port_busy_end(token, (uint16_t)r);
    return r;
}

void xform_end_position(int16_t* x, int16_t* y) {
    uint16_t sx = 0, sy = 0;
    stitch_sum_moves(0, (int16_t)(pw_i(PW_STITCH_COUNT) - 1), &sx, &sy);
    *x = (int16_t)sx;
    *y = (int16_t)sy;
}

// The last record of the list (the head when the list is empty) into out;
// -1 when the list has no end.
static int16_t last_record(uint8_t out[8]) {
    const int16_t last = elem_tail_refresh();
    if (last < 0) return ST_FAIL;
    rec_read(last, out);
    return last;
}

static bool is_function(const uint8_t rec[8], int code) { return rec[0] == EK_CODE && (rec[1] & 0x1F) == code; }
static bool is_feed_point(const uint8_t rec[8]) { return (rec[0] & (EK_POINT_BIT | EK_SEWN_BIT)) == EK_POINT_BIT; }

int16_t xform_end_code_remove(uint8_t out[8]) {
    const int16_t last = last_record(out);
    if (last <= 0) return 0;
    if (!is_function(out, SC_END) && !is_function(out, SC_END_ALT)) return 0;
    return link_delete((uint16_t)last) == ST_OK ? 1 : 0;
}

int16_t xform_trailing_feed_remove(uint8_t out[8], int8_t mode) {
    const int16_t last = last_record(out);
    if (last <= 0) return 0;
    const bool removable = mode != 0 ? is_feed_point(out) || is_function(out, SC_FEED_END) : is_function(out, SC_SEAM_END);
    if (!removable) return 0;
    return link_delete((uint16_t)last) == ST_OK ? 1 : 0;
}

int16_t xform_record_append(const uint8_t rec[8]) {
    const int16_t fresh = link_append_record(rec);
    return fresh < 0 ? ST_ELEMENTS_FULL : ST_OK;
}

int16_t xform_closing_feed_append(int16_t had_end, int16_t had_feed, uint8_t end_rec[8], uint8_t feed_rec[8]) {
    int16_t r = xform_regenerate();
    if (r != ST_OK) return r;
    uint16_t vx = 0, vy = 0;
    r = stitch_vector_to_mark(pw(PW_STITCH_COUNT), &vx, &vy);
    if (r != ST_OK) return r;
    if (vx != 0 || vy != 0) {
        if (had_feed != 1)
            for (int i = 0; i < 4; ++i) feed_rec[i] = kFeedHead[i];
        store_u16(feed_rec + 4, vx);
        store_u16(feed_rec + 6, vy);
        r = xform_record_append(feed_rec);
        if (r != ST_OK) return r;
    }
    if (had_end == 1) {
        r = xform_record_append(end_rec);
        if (r != ST_OK) return r;
    }
    return xform_regenerate();
}

int16_t xform_end_remake() {
    uint8_t end_rec[8] = {}, feed_rec[8] = {};
    const int16_t had_end = xform_end_code_remove(end_rec);
    const int16_t had_feed = xform_trailing_feed_remove(feed_rec, -1);
    const int16_t r = xform_closing_feed_append(had_end, had_feed, end_rec, feed_rec);
    if (r != ST_OK) return r;
    return xform_regenerate();
}

// Walks from slot itself while skip() holds; the first other record, or -1
// at the end of the list or on a broken link.
template <typename Skip>
static int16_t skip_from(int16_t slot, Skip skip) {
    for (int steps = 0; steps <= element_capacity; ++steps) {
        if (slot <= 0 || slot >= element_capacity) return ST_FAIL;
        uint8_t rec[8];
        if (rec_read(slot, rec) != ST_OK) return ST_FAIL;
        if (!skip(rec)) return slot;
        slot = link_next(slot);
    }
    return ST_FAIL;
}

int16_t xform_skip_param_codes(int16_t slot) {
    return skip_from(slot, [](const uint8_t rec[8]) {
        decoded_element d{};
        rec_decode(rec, &d);
        const int k = d.kind & 31;
        return k == 0 || k == 5 || k == 6 || k == 10;
    });
}

int16_t xform_skip_code_records(int16_t slot) {
    return skip_from(slot, [](const uint8_t rec[8]) { return rec[0] == EK_CODE || (rec[1] & 0x20) != 0; });
}
