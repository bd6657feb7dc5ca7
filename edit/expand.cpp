// expand.cpp -- attribute expansion and the start-tack shift of an element.
//
// The handler table is searched from its first row to the end row; an
// attribute with no row is left to its caller (the isolation refuses it).
//
// Invariant: the start-tack shift reads only the remembered '$' record and
// the stitch table; "no run" and "no shift" both answer 0 with both outputs
// 0, so a caller never takes unset outputs for a shift.
#include "edit/expand.h"

#include "edit/expand_pass.h"
#include "edit/transaction.h"
#include "frame/frame.h"
#include "generate/regen.h"
#include "pattern/backup.h"
#include "pattern/link.h"

#include "frame/host.h"
#include "pattern/nav.h"
#include "pattern/records.h"
#include "pattern/stitch.h"
#include "pattern/tags.h"

// The offset handlers take no variant.
static int16_t offset_row(uint16_t slot, uint16_t first, uint8_t) { return expand_offset(slot, first); }
static int16_t offset_code0_row(uint16_t slot, uint16_t first, uint8_t) { return expand_offset_code0(slot, first); }

const expand_handler_row expand_handler_table[] = {
    {EA_MULTI_SAME, 0, expand_multi_same},
    {EA_MULTI_SAME, EA_SEWN_LINK, expand_multi_same_sewn},
    {EA_MULTI_BACK, 0, expand_multi_back_forth},
    {EA_MULTI_BACK, EA_SEWN_LINK, expand_multi_back_forth_sewn},
    {EA_OFFSET, 0, offset_row},
    {0xFF, 0, nullptr},
};

// The offset row keeps the attribute for the scaling; the others have no
// caller but stay beside it.
const expand_handler_row expand_handler_table_transform[] = {
    {EA_MULTI_SAME, 0, expand_multi_same},
    {EA_MULTI_SAME, EA_SEWN_LINK, expand_multi_same_sewn},
    {EA_MULTI_BACK, 0, expand_multi_back_forth},
    {EA_MULTI_BACK, EA_SEWN_LINK, expand_multi_back_forth_sewn},
    {EA_OFFSET, 0, offset_code0_row},
    {0xFF, 0, nullptr},
};

const expand_handler_row* expand_row_find(const expand_handler_row* table, uint8_t attribute, uint8_t sewn_link) {
    for (; table->attribute != 0xFF; ++table)
        if (table->attribute == attribute && table->sewn_link == sewn_link) return table;
    return nullptr;
}

// Only one and three strokes leave the needle away from where the tack began.
static int16_t odd_strokes(int16_t stroke_code) { return stroke_code == 2 ? 1 : stroke_code == 6 ? 3 : 0; }

int16_t expand_start_tack_shift(uint16_t stitch, int16_t* dx, int16_t* dy) {
    *dx = *dy = 0;
    uint16_t tack = 0;
    if (codepos_get(codepos_lead, FC_TACK_START & 0x1F, &tack) != ST_OK) return 0;
    uint16_t record_class = 0;
    if (rec_state_load((int16_t)tack, &record_class) != ST_OK) return ST_CORRUPT;
    const int16_t strokes = odd_strokes(element_state.start_mode);
    if (strokes == 0) return 0;

    // A stitch outside the table has no run either.
    const int16_t element = tag_element((int16_t)stitch);
    if (element < 0) return 0;
    uint16_t run_first = 0, run_last = 0;
    if (tag_find_run((uint16_t)element, &run_first, &run_last) != ST_OK) return 0;

    // The first run of start-tack stitches from the given stitch on.
    int first = -1, last = -1;
    for (int k = stitch; k <= run_last; ++k) {
        const int16_t flags = tag_flags((int16_t)k);
        if (flags < 0) return flags;
        const bool tack_stitch = (uint16_t)flags == TAG_START_TACK;
        if (tack_stitch && first < 0) first = k;
        if (tack_stitch) last = k;
        if (!tack_stitch && first >= 0) break;
    }
    if (first < 0) return 0;

    const int n = (last - first + 1) / strokes;
    uint16_t sx = 0, sy = 0;
    if (n > 0) stitch_sum_moves((uint16_t)first, (int16_t)(first + n - 1), &sx, &sy);
    *dx = (int16_t)sx;
    *dy = (int16_t)sy;
    return ST_FAIL;
}

// ---- expanding elements ----------------------------------------------------------

static bool is_point(const uint8_t r[8]) { return (r[0] & EK_POINT_BIT) != 0; }
static bool is_param(const uint8_t r[8]) { return r[0] == EK_CODE && (r[1] & 0xE0) == 0x20; }

static bool read_record(int s, uint8_t r[8]) { return s >= 0 && s < element_capacity && rec_read((int16_t)s, r) == ST_OK; }

// The element's first stitch; an element that produced none starts at the
// end of the stitches.
static uint16_t first_stitch_of(uint16_t slot) {
    uint16_t first, last;
    return elem_stitch_range(slot, &first, &last) == ST_OK ? first : pw(PW_STITCH_COUNT);
}

// Whether the feed before the element's group carries more than its own
// move: an offset's approach merged into it.
static bool merged_feed_before(uint16_t slot) {
    uint16_t start;
    if (elem_group_start(slot, &start) != ST_OK || start < 1) return false;
    const int16_t q = link_find_prev((int16_t)start, 0);
    uint8_t r[8];
    if (q < 1 || !read_record(q, r) || !is_point(r) || (r[0] & EK_SEWN_BIT) != 0) return false;
    uint16_t first, last, sx = 0, sy = 0;
    if (elem_stitch_range((uint16_t)q, &first, &last) == ST_OK) stitch_sum_moves(first, (int16_t)last, &sx, &sy);
    return (int16_t)sx != load_i16(r + 4) || (int16_t)sy != load_i16(r + 6);
}

// A '$' record with one or three strokes right before slot.
static bool odd_tack_before(uint16_t slot) {
    const int16_t p = link_find_prev((int16_t)slot, 0);
    uint8_t r[8];
    return p > 0 && read_record(p, r) && r[0] == EK_CODE && r[1] == FC_TACK_START && (r[2] == 2 || r[2] == 6);
}

// The element that produced the first stitch of slot's group.  0, or -31
// when the group of that element cannot be found.
static int16_t producing_element(uint16_t* slot) {
    uint16_t g1, first, last;
    if (elem_group_first_point(*slot, &g1) != ST_OK || elem_stitch_range(g1, &first, &last) != ST_OK) return ST_OK;
    const int16_t owner = elem_owner_of_stitch(first);
    if (owner < 1) return ST_OK;
    *slot = (uint16_t)owner;
    uint8_t r[8];
    if (!read_record(owner, r)) return ST_CORRUPT;
    const bool later_offset = (r[1] & EA_MASK) == EA_OFFSET && first_stitch_of((uint16_t)owner) != first;
    uint16_t start;
    if (!later_offset && !odd_tack_before((uint16_t)owner) && elem_group_start((uint16_t)owner, &start) != ST_OK)
        return ST_CORRUPT;
    return ST_OK;
}

int16_t expand_element_split(uint16_t slot, uint8_t* expanded) {
    if (expanded) *expanded = 0;
    if (slot == 0xFFFF) return ST_NOT_FOUND;
    uint8_t r[8];
    if (!read_record(slot, r)) return ST_NOT_FOUND;
    if (!is_point(r) && !is_param(r)) return ST_OK;
    int16_t status;
    if (!merged_feed_before(slot) && (status = producing_element(&slot)) != ST_OK) return status;
    if (!read_record(slot, r) || !is_point(r) || (r[1] & EA_MASK) == 0) return ST_OK;
    const expand_handler_row* row =
        expand_row_find(expand_handler_table, (uint8_t)(r[1] & EA_MASK), (uint8_t)(r[1] & EA_SEWN_LINK));
    if (row == nullptr) return ST_OK;
    status = row->handler(slot, first_stitch_of(slot), row->sewn_link);
    if (status != ST_OK) return status;
    if (expanded) *expanded = 1;
    return gen_rebuild_stitches();
}

static bool has_attribute(const uint8_t r[8]) {
    decoded_element d{};
    rec_decode(r, &d);
    return d.attribute == EA_MULTI_SAME || d.attribute == EA_MULTI_BACK || d.attribute == EA_OFFSET;
}

// A link value that names a record: anything else ends a walk.
static bool is_record_link(int16_t v) { return v >= 1 && v < element_capacity; }

int16_t core_split_multiple() {
    int16_t s = link_next(0);
    for (int32_t steps = 0; is_record_link(s); ++steps) {
        if (steps > (int32_t)element_capacity * (element_capacity + 1)) return ST_CORRUPT;
        uint8_t r[8];
        if (!read_record(s, r)) return ST_CORRUPT;
        if (has_attribute(r)) {
            uint8_t expanded = 0;
            const int16_t status = expand_element_split((uint16_t)s, &expanded);
            if (status != ST_OK) return status;
            if (expanded) {  // the list changed: once more from the head
                s = link_next(0);
                continue;
            }
        }
        s = link_next(s);
    }
    return ST_OK;
}

// A failed split leaves the host's stitch table, tags and end position as
// the entry made them; its element records were never written back.  Either
// way the point list and the input words come back as the host gave them.
extern "C" int16_t VRN_CALL pgx_split_multiple(void* stitches, void* tags, void* elements, void* points,
                                               void* params) {
    int16_t r = api_enter((uint8_t*)stitches, (uint8_t*)tags, (uint8_t*)elements, (uint8_t*)points,
                          (uint8_t*)params);
    if (r != 0) return r;
    backup_stitches_save();
    edit_params_save();  // the collection and the rebuilds use the point list and words as scratch
    const int16_t kept_x = end_x, kept_y = end_y;
    r = core_split_multiple();
    edit_params_restore();
    if (r != ST_OK) {
        backup_stitches_restore();
        end_x = kept_x;
        end_y = kept_y;
        return r;
    }
    return api_leave(0);
}

// ---- expanding for transforms ------------------------------------------------------

static bool in_mode_set(int16_t mode, uint8_t attribute) {
    switch (mode) {
    case 1: return attribute == EA_OFFSET;
    case 2: return attribute == EA_MULTI_SAME || attribute == EA_MULTI_BACK;
    default: return attribute == EA_MULTI_SAME || attribute == EA_MULTI_BACK || attribute == EA_OFFSET;
    }
}

int16_t expand_find_next(int16_t start, int16_t mode, uint16_t* attribute) {
    *attribute = 0;
    int16_t s = start;
    for (int steps = 0; s >= 0 && s < element_capacity && steps <= element_capacity; ++steps) {
        uint8_t r[8];
        if (rec_read(s, r) != ST_OK) break;
        decoded_element d{};
        rec_decode(r, &d);
        if (is_point(r) && in_mode_set(mode, d.attribute)) {
            *attribute = d.attribute;
            return s;
        }
        const int16_t next = link_next(s);
        if (!is_record_link(next)) break;
        s = next;
    }
    return -1;
}

// The regeneration resets these words; the scaling reads them afterwards.
static int16_t rebuild_keeping_transform_words() {
    const int words[] = {PW_OP_KIND, PW_SIDE, PW_ANGLE, PW_CENTRE_X, PW_CENTRE_Y};
    uint16_t kept[5];
    for (int k = 0; k < 5; ++k) kept[k] = pw(words[k]);
    const int16_t cx = centre_copy_x, cy = centre_copy_y;
    const int16_t r = gen_rebuild_stitches();
    for (int k = 0; k < 5; ++k) pw_set(words[k], kept[k]);
    centre_copy_x = cx;
    centre_copy_y = cy;
    return r;
}

int16_t expand_element_transform(uint16_t slot) {
    uint8_t r[8];
    if (!read_record(slot, r)) return ST_CORRUPT;
    const expand_handler_row* row =
        expand_row_find(expand_handler_table_transform, (uint8_t)(r[1] & EA_MASK), (uint8_t)(r[1] & EA_SEWN_LINK));
    if (row == nullptr) {  // passed over: the search goes on after it
        const int16_t next = link_next((int16_t)slot);
        return is_record_link(next) ? next : EXPAND_END;
    }
    const int16_t result = row->handler(slot, first_stitch_of(slot), row->sewn_link);
    if (result < 0) return result;  // no rebuild: the caller's transaction undoes the rest
    const int16_t rebuilt = rebuild_keeping_transform_words();
    return rebuilt != ST_OK ? rebuilt : result;
}

int16_t expand_all(int16_t mode) {
    int16_t s = 0;
    for (int32_t rounds = 0; rounds <= 4 * (int32_t)element_capacity; ++rounds) {
        uint16_t attribute;
        s = expand_find_next(s, mode == 1 ? 1 : 3, &attribute);
        if (s == -1) return ST_OK;
        const int16_t r = expand_element_transform((uint16_t)s);
        if (r == EXPAND_END) return ST_OK;
        if (r < 0) return r;
        s = r;
    }
    return ST_CORRUPT;
}
