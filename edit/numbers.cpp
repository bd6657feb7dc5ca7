// numbers.cpp -- stitch numbers to element numbers and back, and the cut of
// a stitch range into elements of its own.
//
// Three are queries: they run the frame's entry, which regenerates the
// stitch table, the tags and words 0 and 1, and never its exit, so the
// host's element records keep their order and contents, and the stitch
// table and tags are what the entry made of them.  An owner slot and an
// API code of a failed entry share one value range, as hosts expect.
// pgx_sttend_bun cuts the pattern at both ends of a range without an edit
// transaction and writes the list back, so the ordinals it returns are the
// element numbers the host then finds.
#include "edit/numbers.h"

#include "edit/isolate.h"
#include "edit/transaction.h"
#include "frame/frame.h"
#include "frame/host.h"
#include "frame/status.h"
#include "generate/regen.h"
#include "pattern/backup.h"
#include "pattern/link.h"
#include "pattern/nav.h"
#include "pattern/tags.h"

static int16_t enter(void* stitches, void* tags, void* elements, void* points, void* params) {
    return api_enter((uint8_t*)stitches, (uint8_t*)tags, (uint8_t*)elements, (uint8_t*)points,
                     (uint8_t*)params);
}

// A free link (0) would lead back to the head, so it is refused like a
// broken one; the step bound ends a cycle.
int16_t sect_element_ordinal(int16_t slot, uint16_t* ordinal) {
    int16_t s = 0;
    for (uint16_t steps = 0; steps <= (uint16_t)element_capacity; ++steps) {
        if (s == slot) {
            *ordinal = steps;
            return 0;
        }
        const int16_t next = link_next(s);
        if (next <= 0 || next > element_capacity) return ST_FAIL;
        s = next;
    }
    return ST_FAIL;
}

extern "C" {

int16_t VRN_CALL pgx_stno2gno(void* stitches, void* tags, void* elements, void* points, void* params,
                              uint16_t stitch) {
    int16_t r = enter(stitches, tags, elements, points, params);
    if (r != 0) return r;
    int16_t owner = elem_owner_of_stitch(stitch);
    return owner == -1 ? 0 : owner;
}

int16_t VRN_CALL pgx_gno2stno(void* stitches, void* tags, void* elements, void* points, void* params,
                              uint16_t element, uint16_t* first, uint16_t* last) {
    if (first == nullptr || last == nullptr) return API_FAILED;
    int16_t r = enter(stitches, tags, elements, points, params);
    if (r != 0) return r;
    if (element >= LIM_ELEMENTS) return -1;  // no slot there to look up
    return elem_stitch_range(element, first, last);
}

int16_t VRN_CALL pgx_stno2gno2(void* stitches, void* tags, void* elements, void* points, void* params,
                               int16_t stitch, uint16_t* element, uint16_t* last_record, uint16_t* needs_cut) {
    if (element == nullptr || last_record == nullptr || needs_cut == nullptr) return API_FAILED;
    *element = *last_record = *needs_cut = 0;
    int16_t r = enter(stitches, tags, elements, points, params);
    if (r != 0) return r;
    const int16_t owner = elem_owner_of_stitch((uint16_t)stitch);
    *element = (uint16_t)owner;
    if (owner < 0) return ST_FAIL;
    if (elem_group_end((uint16_t)owner, last_record) != 0) return ST_FAIL;
    if (stitch > pw_i(PW_STITCH_COUNT)) return ST_NOT_FOUND;
    const int16_t o = elem_owner_of_stitch((uint16_t)stitch);
    if (o < 0) return ST_NOT_FOUND;

    // The prologue acts as in an edit and may re-tag stitches; a query
    // leaves the host's table and tags as the entry made them.
    backup_stitches_save();
    uint16_t first = 0, last_slot = 0, last = 0, elem_first = 0, elem_last = 0;
    r = iso_prologue((uint16_t)o, stitch, &first, &last_slot, &last, &elem_first, &elem_last);
    backup_stitches_restore();
    if (r == ST_ISO_NONE || r == ST_ISO_CODE_IN_CHAIN) {
        *needs_cut = 0xFFFF;
        return 0;
    }
    return r;
}

// The element numbers of the cut: ordinals of the records before the cut at
// word 14 (plus one for a range) and before the cut at word 15.
static int16_t cut_ordinals(uint16_t slot_a, uint16_t slot_b, bool range, uint16_t* first, uint16_t* last) {
    uint16_t a = 0, b = 0;
    if (sect_element_ordinal((int16_t)slot_a, &a) != 0) return ST_FAIL;
    if (!range) {
        *first = *last = a;
        return 0;
    }
    if (sect_element_ordinal((int16_t)slot_b, &b) != 0) return ST_FAIL;
    *first = (uint16_t)(a + 1);
    *last = b;
    return 0;
}

int16_t VRN_CALL pgx_sttend_bun(void* stitches, void* tags, void* elements, void* points, void* params,
                                uint16_t* first, uint16_t* last) {
    if (first == nullptr || last == nullptr) return API_FAILED;
    int16_t r = enter(stitches, tags, elements, points, params);
    if (r != 0) return r;
    const int16_t from = pw_i(PW_RANGE_START), to = pw_i(PW_RANGE_END), count = pw_i(PW_STITCH_COUNT);
    pw_set(PW_CURSOR, (uint16_t)from);
    if (count < from || count < to) return API_CURSOR_RANGE;
    if (to < from) return API_RANGE_ORDER;

    // The isolation puts the words and pitch_in back from this save.
    edit_params_save();
    backup_stitches_save();
    backup_links_save();
    const int16_t saved_tail = elem_tail_refresh(), saved_cursor = elem_cursor_get();
    saved_end_x = end_x;
    saved_end_y = end_y;
    uint16_t slot_a = 0, slot_b = 0;
    int16_t status = 0;
    if (to != from) {
        status = edit_split_pair((uint16_t)from, (uint16_t)to, &slot_a, &slot_b);
    } else {
        const int16_t s = iso_for_split((uint16_t)from);
        if (s >= 0) slot_a = slot_b = (uint16_t)s;
        else status = s;
    }
    if (status == 0) status = cut_ordinals(slot_a, slot_b, to != from, first, last);
    // No transaction rebuilds the cut list before the exit writes it back,
    // so it is rebuilt here: a list that no longer regenerates is refused
    // while the host's records are still as they came.
    if (status == 0) {
        status = edit_rebuild_as_entered();
        edit_params_restore();
    }
    if (status != 0) {
        backup_links_restore();
        elem_tail_set(saved_tail);
        elem_cursor_set(saved_cursor);
        backup_stitches_restore();
        end_x = saved_end_x;
        end_y = saved_end_y;
        status = err_map(status);
    }
    return api_leave(status);
}
}
