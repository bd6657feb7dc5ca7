// stitch_edit.cpp -- the one-stitch edits at the cursor stitch (word 14).
//
// Each export runs the frame's entry, makes its checks (a failed check's API
// code is the result, before anything changed), and hands over to an
// executor of shape (a), whose core isolates the stitch inside its own
// transaction and changes the records.  Invariant: a failure anywhere after
// the checks leaves the host's records, stitch table, tags and words 0 and 1
// as the entry left them.
#include "edit/stitch_edit.h"

#include "edit/isolate.h"
#include "edit/transaction.h"
#include "frame/frame.h"
#include "frame/host.h"
#include "frame/port.h"
#include "pattern/link.h"
#include "pattern/records.h"
#include "pattern/stitch.h"

// A new stitch modelled on a stitch code: a feed for the feeds 3 and 27,
// else a free stitch with the model's speed bits.  0 or -55.
static int16_t new_stitch_record(uint8_t model, int16_t dx, int16_t dy, uint8_t rec[8]) {
    decoded_element d{};
    const int c = model & SC_CODE_MASK;
    if (c == SC_FEED || c == SC_FEED_END) {
        d.kind = SC_FEED;
    } else {
        d.kind = 1;
        d.type = EK_FREE_STITCH;
        d.code_flags = model & SC_SPEED_MASK;
    }
    d.dx = dx;
    d.dy = dy;
    return rec_encode(&d, rec);
}

int16_t core_stitch_add() {
    uint16_t closed = 0;
    core_open(&closed);
    int16_t status = ST_OK;
    const int16_t s = iso_for_edit(pw(PW_RANGE_START));
    if (s < 0) status = s;
    uint8_t code = 0;
    uint16_t a = 0, b = 0;
    if (status == ST_OK) status = stitch_read(pw_i(PW_RANGE_START), &code, &a, &b);
    uint8_t rec[8] = {};
    if (status == ST_OK) status = new_stitch_record(code, pt_x(1), pt_y(1), rec);
    if (status == ST_OK) {
        const int16_t fresh = link_insert_after(rec, (uint16_t)s);
        status = fresh < 0 ? fresh : ST_OK;
    }
    return core_close(status, closed, true);
}

int16_t exec_stitch_add() {
    exec_a_enter(false);
    int16_t status = core_stitch_add();
    if (status != 0) {
        move_dx = pt_x(1);
        move_dy = pt_y(1);
        return exec_a_restore(status);
    }
    status = port_after_edit_move(pt_x(1), pt_y(1), 0, 1, 0);
    geo_points_add(0, 0);
    exec_a_done();
    return status;
}

static int16_t enter(void* stitches, void* tags, void* elements, void* points, void* params) {
    return api_enter((uint8_t*)stitches, (uint8_t*)tags, (uint8_t*)elements, (uint8_t*)points, (uint8_t*)params);
}

extern "C" int16_t VRN_CALL pdm1stadd(void* stitches, void* tags, void* elements, void* points, void* params) {
    int16_t r = enter(stitches, tags, elements, points, params);
    if (r != 0) return r;
    pw_set(PW_CURSOR, pw(PW_RANGE_START));
    // Compared unsigned: a cursor of 0x8000 or more lies beyond the data too,
    // and must not reach a stitch read as a negative index.
    if (pw(PW_RANGE_START) >= pw(PW_STITCH_COUNT)) return API_CURSOR_RANGE;
    r = check_cursor_needle_drop();
    if (r != 0) return r;
    uint8_t code = 0;
    uint16_t a = 0, b = 0;
    r = stitch_read(pw_i(PW_RANGE_START), &code, &a, &b);
    if (r != 0) return r;
    pw_set(PW_POINT_COUNT, 1);
    move_dx = pt_x(1);
    move_dy = pt_y(1);
    r = check_move_length_append((int8_t)(code & SC_CODE_MASK));
    if (r != 0) return r;
    return api_leave(exec_stitch_add());
}
