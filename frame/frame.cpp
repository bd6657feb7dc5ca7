// frame.cpp -- the call frame every pattern operation runs in.
//
// api_enter takes the host's five buffers, sets the working state, links the
// element records in slot order and regenerates the stitch table and tags
// from them; api_leave writes the records back in list order, makes sure the
// list ends in an end record, keeps the header's size fields current, closes
// nearly closed point chains and maps the status.
//
// Invariant: the host's point list and its words 5..21 and 24..31 are inputs.
// The entry's rebuild uses them as scratch, so the entry puts them back on
// every path that ran the rebuild, failed or not; the exit likewise hands
// back the point list and words 5 and 13 as the operation left them.  A list
// that cannot be walked to its end within element_capacity steps is never
// written back, and the exit refuses a full stitch table or element table
// before it writes anything.
#include "frame/frame.h"

#include <cstring>

#include "frame/edit_shared.h"
#include "frame/header.h"
#include "frame/host.h"
#include "frame/port.h"
#include "frame/status.h"
#include "generate/geo_base.h"
#include "generate/norm.h"
#include "generate/regen.h"
#include "pattern/backup.h"
#include "pattern/link.h"
#include "pattern/nav.h"
#include "pattern/records.h"
#include "pattern/stitch.h"
#include "pattern/tags.h"

uint16_t param_mirror[25];
uint8_t point_snapshot[1204];

static const uint8_t end_record[8] = {EK_CODE, SC_END, 0, 0, 0, 0, 0, 0};

// ---- helpers ---------------------------------------------------------------

static void set_capacities() {
    stitch_capacity = LIM_STITCHES;
    max_stitch_length = MAX_STITCH_DEFAULT;
    element_capacity = LIM_ELEMENTS;
}

static void set_area_limits() {
    area_limit_neg_x = area_limit_pos_x = AREA_LIMIT_DEFAULT;
    area_limit_neg_y = area_limit_pos_y = AREA_LIMIT_DEFAULT;
}

// Links slots 0 -> 1 -> ... -> count - 1 -> end over a cleared table.
static void link_in_slot_order(int16_t count) {
    link_clear();
    for (int16_t s = 0; s + 1 < count; ++s) link_set_next(s, (int16_t)(s + 1));
    link_set_next((int16_t)(count - 1), (int16_t)LINK_END);
}

// Slot of the record whose link is the end, or -1.
static int16_t last_linked_slot() { return link_find_prev((int16_t)LINK_END, 0); }

// True when the list runs from the head to its end through linked slots
// within element_capacity steps: no free or unlinked entry, no slot beyond
// the capacity, no cycle.
static bool list_is_sound() {
    int16_t slot = 0;
    for (int steps = 0; steps < element_capacity; ++steps) {
        int16_t next = link_next(slot);
        if (next == -1) return true;  // LINK_END
        if (next <= 0 || next >= element_capacity) return false;
        slot = next;
    }
    return false;
}

// The host's inputs as they came in: point list and kept words.
static void restore_host_inputs() {
    std::memcpy(host_points, point_snapshot, sizeof point_snapshot);
    param_from_globals();
}

static bool buffers_present(uint8_t* a, uint8_t* b, uint8_t* c, uint8_t* d, uint8_t* e) {
    return a && b && c && d && e;
}

// ---- entry -----------------------------------------------------------------

int16_t api_enter(uint8_t* stitches, uint8_t* tags, uint8_t* elements, uint8_t* points, uint8_t* params) {
    // A careful library refuses missing buffers before it touches anything.
    if (!buffers_present(stitches, tags, elements, points, params)) return API_FAILED;

    host_stitches = stitches;
    host_tags = tags;
    host_elements = elements;
    host_points = points;
    host_params = params;

    pw_set(PW_DATA_MODE, 1);
    run_cut = 0;
    pitch_in = pw_i(PW_PITCH);
    centre_copy_x = pw_i(PW_CENTRE_X);
    centre_copy_y = pw_i(PW_CENTRE_Y);
    value_record_pending = 0;

    pw_set(PW_ELEMENT_COUNT, (uint16_t)api_count_elements(host_elements));

    set_capacities();
    link_clear();
    tagging_flags = 0;
    tagging_flags |= TAGGING_ACTIVE;

    set_area_limits();
    check_flags |= CHECK_AREA_OFF;
    feed_pitch = MAX_FEED_STEP;

    std::memcpy(point_snapshot, host_points, sizeof point_snapshot);
    param_to_globals();

    int16_t r = api_load_elements(pw_i(PW_ELEMENT_COUNT));
    if (r != 0) {
        restore_host_inputs();
        return err_map(r);
    }
    if (pw_i(PW_STITCH_COUNT) <= 0) {
        restore_host_inputs();
        return err_map(ST_FAIL);
    }

    uint16_t sum_x = 0, sum_y = 0;
    stitch_sum_moves(0, (int16_t)(pw_i(PW_STITCH_COUNT) - 1), &sum_x, &sum_y);
    end_x = (int16_t)sum_x;
    end_y = (int16_t)sum_y;

    edit_word2_copy = pw(PW_DROP_END_FEED);

    restore_host_inputs();
    elements_changed = 1;
    return 0;
}

int16_t api_count_elements(uint8_t* elements) {
    for (int16_t i = 0; i < LIM_ELEMENTS; ++i) {
        uint8_t* rec = elements + 8 * i;
        if (rec[0] == EK_CODE && rec[1] == SC_END) return (int16_t)(i + 1);
        if (i > 0 && rec[0] == 0 && rec[1] == 0 && rec[2] == 0) {
            std::memcpy(rec, end_record, sizeof end_record);
            return (int16_t)(i + 1);
        }
    }
    return LIM_ELEMENTS;
}

int16_t api_load_elements(int16_t count) {
    api_reset_limits();
    image_stitch_count = 0;

    link_in_slot_order(count);
    elem_tail_set((int16_t)(count - 1));
    elem_cursor_set(0);

    uint16_t unterminated = 0;
    api_close_chains(count, &unterminated);
    if (unterminated) return API_FAILED;

    uint16_t saved_checks = check_flags;
    check_flags |= CHECK_AREA_OFF;
    int16_t r = gen_rebuild_stitches();
    // The rebuild ends in a normalisation with tagging off afterwards; when
    // that run left the table settled, the preparation's run would change
    // nothing and is not made again.
    const bool settled = norm_settled();
    check_flags = saved_checks;

    if (r != 0) {
        hdr_set_sizes(0, 0);
        image_stitch_count = 0;
        link_clear();
        link_set_next(0, (int16_t)LINK_END);
        return r;
    }
    hdr_set_sizes(pw_i(PW_STITCH_COUNT), count);
    image_stitch_count = pw_i(PW_STITCH_COUNT);
    api_prepare_data(4, 0, settled ? 0 : 1);
    return 0;
}

// A continuation record repeats its element's bytes 0, 2 and 3 and the
// sewn-link and attribute bits of byte 1; only marker and move differ.
static bool continues_head(const uint8_t first[8], const uint8_t rec[8]) {
    return rec[0] == first[0] && (rec[1] & 0xF8) == (first[1] & 0xF8) && rec[2] == first[2] && rec[3] == first[3];
}

// A sewn point record of kind 20, 24 or 28: what rec_decode gives as kind 1
// with one of those types, told from byte 0 alone since every record of
// the pattern is looked at.
static bool starts_chain(const uint8_t rec[8]) {
    if ((rec[0] & (EK_POINT_BIT | EK_SEWN_BIT)) != (EK_POINT_BIT | EK_SEWN_BIT)) return false;
    int type = rec[0] & EK_KIND_MASK;
    return type == EK_SPLINE || type == EK_POLYLINE || type == EK_POLYLINE_EVEN;
}

// Summing stops at the first record that does not continue the chain's head;
// such a chain is left for the walk to refuse.  A chain that runs into slot
// count - 1 unterminated is reported, not corrected.  Either way the chain's
// records are stepped over as a whole.
int16_t api_close_chains(int16_t count, uint16_t* unterminated) {
    int16_t result = 0;
    *unterminated = 0;
    int16_t limit = count < element_capacity ? count : element_capacity;
    int16_t slot = 0;
    while (slot <= limit - 2) {
        *unterminated = 0;
        uint8_t first[8];
        rec_read(slot, first);
        if (!starts_chain(first)) {
            ++slot;
            continue;
        }
        int16_t sum_x = 0, sum_y = 0, n = 0, j = slot;
        bool terminated = false;
        for (;;) {
            if (j >= limit - 1) {
                *unterminated = 1;
                break;
            }
            uint8_t rec[8];
            rec_read(j, rec);
            if (!continues_head(first, rec)) break;
            sum_x = (int16_t)(sum_x + load_i16(rec + 4));
            sum_y = (int16_t)(sum_y + load_i16(rec + 6));
            ++n;
            ++j;
            if ((rec[1] & EA_MARK_MASK) == EA_MARK_LAST) {
                terminated = true;
                break;
            }
        }
        if (terminated && geo_is_closed(sum_x, sum_y, n) == 0 && (sum_x != 0 || sum_y != 0)) {
            // Only the move changes: bytes 0..3 stay as the host wrote them,
            // even bits a re-encoding would drop, so the record still
            // continues its chain.
            int16_t last = (int16_t)(j - 1);
            uint8_t rec[8];
            rec_read(last, rec);
            store_i16(rec + 4, (int16_t)(load_i16(rec + 4) - sum_x));
            store_i16(rec + 6, (int16_t)(load_i16(rec + 6) - sum_y));
            rec_write(last, rec);
            result = -1;
        }
        slot = j > slot ? j : (int16_t)(slot + 1);
    }
    return result;
}

// Only the mode and relink values 4 and 0 are ever passed, and normalise 1
// unless the table is known to be normalised already; the normalisation
// runs when asked for, the others select nothing further.
int16_t api_prepare_data(int16_t mode, int16_t relink, int16_t normalise) {
    (void)mode;
    (void)relink;
    port_status_show(1, 0xC064);
    image_stitch_count = pw_i(PW_STITCH_COUNT) < 1 ? 0 : pw_i(PW_STITCH_COUNT);
    if (normalise) norm_stitches();
    int16_t last = last_linked_slot();
    if (last == 0) {
        pw_set(PW_ELEMENT_COUNT, 0);
        image_stitch_count = 0;
    } else {
        pw_set(PW_ELEMENT_COUNT, (uint16_t)(last + 1));
    }
    hdr_set_sizes(image_stitch_count, pw_i(PW_ELEMENT_COUNT));
    std::memset(pattern_header + HDR_CARRIED_A, 0, 8);
    port_status_show(0, 0);
    return 0;
}

// ---- exit ------------------------------------------------------------------

// What the operation left in the point list and the words: the exit's
// rebuilds use them as scratch, and each of them starts from them again, as
// the entry's rebuild starts from the caller's.  Held only during api_leave.
static struct {
    uint8_t points[sizeof point_snapshot];
    uint16_t words[PW_WORDS];
    bool held;
} exit_inputs;

static void hold_exit_inputs() {
    std::memcpy(exit_inputs.points, host_points, sizeof exit_inputs.points);
    for (int w = 0; w < PW_WORDS; ++w) exit_inputs.words[w] = pw(w);
    exit_inputs.held = true;
}

// The walk carries a zigzag pitch and kind from one element to the next;
// every rebuild of the exit starts from the words the exit found (5..21,
// 24..31, the ones the entry puts back) and from word 7's pitch.
static void start_exit_walk() {
    if (exit_inputs.held) {
        std::memcpy(host_points, exit_inputs.points, sizeof exit_inputs.points);
        for (int w = PW_POINT_COUNT; w <= PW_ANGLE; ++w) pw_set(w, exit_inputs.words[w]);
        for (int w = PW_CENTRE_X; w <= PW_TACK_MODE_OVERLAP; ++w) pw_set(w, exit_inputs.words[w]);
    }
    pitch_in = pw_i(PW_PITCH);
}

// The host then finds the point list and words 5 and 13 as the operation
// left them; words 16, 20, 21, 24 and 25 keep what the rebuilds set.
static int16_t put_back_exit_inputs(int16_t result) {
    std::memcpy(host_points, exit_inputs.points, sizeof exit_inputs.points);
    pw_set(PW_POINT_COUNT, exit_inputs.words[PW_POINT_COUNT]);
    pw_set(PW_ZIGZAG_KIND, exit_inputs.words[PW_ZIGZAG_KIND]);
    exit_inputs.held = false;
    return result;
}

// The list goes into the work area from byte 64 on, a zero record first,
// and from there over the host's records; a list that cannot be walked is
// refused before anything is written.
int16_t api_compact_elements() {
    if (!list_is_sound()) return ST_CORRUPT;
    int16_t written = link_serialise(element_work_area + 64, ELEMENT_WORK_AREA_BYTES - 64);
    if (written < 0) return written;
    int16_t count = (int16_t)(written + 1);
    pw_set(PW_ELEMENT_COUNT, (uint16_t)count);
    port_memcpy(host_elements, element_work_area + 64, (uint32_t)count * 8);
    link_in_slot_order(count);
    elem_tail_set((int16_t)(count - 1));
    start_exit_walk();
    int16_t r = gen_rebuild_stitches();
    // As on the entry: a table the rebuild's own normalisation left unsettled
    // is normalised once more, so the next call's entry finds these stitches.
    if (r == 0 && !norm_settled()) norm_stitches();
    elem_cursor_set((int16_t)(count - 1));
    return r;
}

static bool stitches_end_in_end_code() {
    int16_t n = pw_i(PW_STITCH_COUNT);
    if (n <= 0) return false;
    uint8_t code = 0;
    uint16_t a = 0, b = 0;
    if (stitch_read((int16_t)(n - 1), &code, &a, &b) != 0) return false;
    return (code & SC_CODE_MASK) == SC_END;
}

// Records in the list, head included (the list is sound).
static int list_slots_used() {
    int used = 1;
    for (int16_t slot = 0; used <= element_capacity; ++used) {
        const int16_t next = link_next(slot);
        if (next == -1 || next <= 0) break;
        slot = next;
    }
    return used;
}

// The refusals the end-record step would make on the compacted list, made
// before anything is written: a full stitch table, or a list that leaves no
// slot for the end record.
static int16_t exit_refusal() {
    if (stitches_end_in_end_code()) return 0;
    if (pw_i(PW_STITCH_COUNT) + 1 >= LIM_STITCHES) return API_STITCHES_FULL;
    if (list_slots_used() >= element_capacity) return API_ELEMENTS_FULL;
    return 0;
}

// After a refusal the host's records are untouched; the stitch table, tags
// and words 0 and 1 are made again from them, as the entry made them.
static int16_t refuse_exit(int16_t code) {
    start_exit_walk();
    api_load_elements(api_count_elements(host_elements));
    return code;
}

// The compacted list sews exactly as the list does, so a list whose rebuild
// fails is refused before the write-back instead of after it.
static int16_t trial_rebuild() {
    start_exit_walk();
    return gen_rebuild_stitches();
}

// The write-back is followed by the closing of nearly closed point chains,
// which changes records after they reached the host.  The list is laid out
// here as the write-back will lay it, its chains closed, and rebuilt, so a
// closing that would break the pattern is refused while nothing is written.
static uint8_t closing_scratch[ELEMENT_BUFFER_BYTES];
static uint16_t closing_links[LIM_ELEMENTS];

static int16_t trial_closing() {
    const int16_t written = link_serialise(closing_scratch, (int32_t)sizeof closing_scratch);
    if (written < 0) return ST_OK;  // refused by the write-back itself
    const int16_t count = (int16_t)(written + 1);
    std::memcpy(closing_links, link_table, sizeof closing_links);
    const int16_t tail = list_tail, cursor = element_cursor;
    uint8_t* const records = host_elements;
    host_elements = closing_scratch;
    link_in_slot_order(count);
    elem_tail_set((int16_t)(count - 1));
    uint16_t unterminated = 0;
    int16_t r = ST_OK;
    if (api_close_chains(count, &unterminated) == -1) {
        start_exit_walk();
        r = gen_rebuild_stitches();
    }
    host_elements = records;
    link_table_load(closing_links);
    elem_tail_set(tail);
    elem_cursor_set(cursor);
    return r;
}

static int16_t leave_with(int16_t status);

int16_t api_leave(int16_t status) {
    hold_exit_inputs();
    return put_back_exit_inputs(leave_with(status));
}

static int16_t leave_with(int16_t status) {
    // Nothing of a list that cannot be walked is written back or appended to.
    if (status == 0 && link_is_sequential() != 0 && !list_is_sound()) return err_map(ST_CORRUPT);

    if (status == 0 && pw(PW_DATA_MODE) == 1) {
        const int16_t refused = exit_refusal();
        if (refused != 0) return refuse_exit(refused);
        const bool compacted = link_is_sequential() != 0;
        int16_t trial = compacted ? trial_rebuild() : ST_OK;
        if (trial == 0) trial = trial_closing();
        if (trial != 0) return refuse_exit(err_map(trial));
        if (compacted) status = api_compact_elements();
        if (status == 0) {
            pw_set(PW_ELEMENT_COUNT, (uint16_t)(last_linked_slot() + 1));
            hdr_set_sizes(pw_i(PW_STITCH_COUNT), pw_i(PW_ELEMENT_COUNT));
        }
    }

    // A table ending in 30 or 8 gets the end record too.
    if (status == 0 && !stitches_end_in_end_code()) {
        if (pw_i(PW_STITCH_COUNT) + 1 >= LIM_STITCHES) return API_STITCHES_FULL;
        if (link_append_record(end_record) < 0) return API_ELEMENTS_FULL;
        pw_set(PW_ELEMENT_COUNT, (uint16_t)(pw(PW_ELEMENT_COUNT) + 1));
        status = api_compact_elements();
        hdr_set_sizes(pw_i(PW_STITCH_COUNT), pw_i(PW_ELEMENT_COUNT));
    }

    if (status == 0) {
        uint16_t unterminated = 0;
        status = api_close_chains(pw_i(PW_ELEMENT_COUNT), &unterminated);
        if (status == -1) status = api_compact_elements();
    }

    return status >= 0 ? status : err_map(status);
}

// ---- working state ---------------------------------------------------------

int16_t api_reset_limits() {
    pw_set(PW_STITCH_COUNT, 0);
    set_capacities();
    tagging_flags |= TAGGING_ACTIVE;
    set_area_limits();
    return 0;
}

int16_t api_init_state() {
    set_capacities();
    link_clear();
    tagging_flags = (host_params != nullptr && pw(PW_DATA_MODE) == 1) ? TAGGING_ACTIVE : 0;
    set_area_limits();
    check_flags |= CHECK_AREA_OFF;
    feed_pitch = MAX_FEED_STEP;
    return 0;
}

// Words 5..21 go to mirror 0..16, words 24..31 to mirror 17..24.
int16_t param_to_globals() {
    for (int w = PW_POINT_COUNT; w <= PW_ANGLE; ++w) param_mirror[w - PW_POINT_COUNT] = pw(w);
    for (int w = PW_CENTRE_X; w <= PW_TACK_MODE_OVERLAP; ++w) param_mirror[17 + w - PW_CENTRE_X] = pw(w);
    return 0;
}

int16_t param_from_globals() {
    for (int w = PW_POINT_COUNT; w <= PW_ANGLE; ++w) pw_set(w, param_mirror[w - PW_POINT_COUNT]);
    for (int w = PW_CENTRE_X; w <= PW_TACK_MODE_OVERLAP; ++w) pw_set(w, param_mirror[17 + w - PW_CENTRE_X]);
    return 0;
}

// (0, 0) empties the list; any other vector is appended.  Entry 300 is never
// filled, and a fill count outside 1..300 is refused like a full list.
int16_t geo_points_add(int16_t dx, int16_t dy) {
    if (dx == 0 && dy == 0) {
        pw_set(PW_POINT_COUNT, 1);
        for (int i = 0; i < LIM_POINTS; ++i) pt_set(i, 0, 0);
        move_dx = move_dy = 0;
        return 0;
    }
    int16_t fill = pw_i(PW_POINT_COUNT);
    if (fill < 1 || fill + 1 >= LIM_POINTS) return ST_POINTS_FULL;
    pt_set(fill, dx, dy);
    pw_set(PW_POINT_COUNT, (uint16_t)(fill + 1));
    move_dx = move_dy = 0;
    return 0;
}

// ---- reached by no export ----------------------------------------------------

// Links the records of a pattern image held in the host's buffers: element
// data when it has element records, stitch data only otherwise.
int16_t api_relink_stored_image() {
    int16_t count = pw_i(PW_ELEMENT_COUNT);
    if (count > element_capacity) count = element_capacity;
    if (count > 0) {
        link_in_slot_order(count);
        elem_tail_set((int16_t)(count - 1));
        elem_cursor_set(0);
        pw_set(PW_DATA_MODE, 1);
    } else {
        link_clear();
        link_set_next(0, (int16_t)LINK_END);
        pw_set(PW_DATA_MODE, 2);
    }
    pw_set(PW_STITCH_COUNT, (uint16_t)image_stitch_count);
    return 0;
}

int32_t api_image_size() {
    int32_t elements = pw_i(PW_ELEMENT_COUNT);
    int32_t size = 64 + 8 * elements + 6 * (int32_t)image_stitch_count;
    if (elements != 0) size += 2 * (int32_t)image_stitch_count;
    return size;
}

int16_t api_init_state_twin() { return api_init_state(); }
