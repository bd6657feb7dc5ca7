// transaction.cpp -- the edit transaction shared by the editing operations,
// its closing (re-making the return to the start of a closed pattern), and
// the exported byte copy.
//
// Invariant: between edit_begin and edit_end no slot that the saved link
// table names is handed out again: every removal marks its slot unlinked,
// and only edit_end frees unlinked slots.  A fresh record written during the
// transaction therefore never lands on a record the rollback links again.
//
// pgx_memcpy runs no call frame: it neither reads nor writes the host's five
// buffers or any working state, only the n bytes at dst.  Overlapping ranges
// are safe because the copy goes through port_memcpy, which moves.
#include "edit/transaction.h"

#include <cstring>

#include "frame/edit_shared.h"
#include "frame/frame.h"
#include "frame/host.h"
#include "frame/port.h"
#include "frame/status.h"
#include "generate/regen.h"
#include "pattern/backup.h"
#include "pattern/link.h"
#include "pattern/nav.h"
#include "pattern/records.h"
#include "pattern/stitch.h"

uint16_t tx_saved_tail, tx_saved_cursor;
int16_t saved_end_x, saved_end_y;
uint8_t keep_value_records;

static int16_t saved_pitch_in;

// The words an edit hands back as the caller passed them.
static const uint8_t kKeptWords[] = {5, 7, 12, 13, 14, 15, 18, 19, 26, 27, 28, 29, 30, 31};

static int mirror_index(int word) { return word <= PW_ANGLE ? word - PW_POINT_COUNT : 17 + word - PW_CENTRE_X; }

static int capacity() { return element_capacity < LIM_ELEMENTS ? element_capacity : LIM_ELEMENTS; }

// The record before s; the head and slots outside the table have none.
static int16_t predecessor(int s) {
    if (s <= 0 || s >= capacity()) return -1;
    return link_find_prev((int16_t)s, 0);
}

static int16_t last_record() { return link_find_prev((int16_t)LINK_END, 0); }

static int decoded_kind(int s) {
    uint8_t raw[8];
    if (rec_read((int16_t)s, raw) != ST_OK) return -1;
    decoded_element d{};
    rec_decode(raw, &d);
    return d.kind;
}

static bool is_end_kind(int kind) { return kind == SC_END || kind == SC_END_ALT; }

// A slot from a link insertion is success; only a negative value is a status.
static int16_t insert_status(int16_t r) { return r < 0 ? r : ST_OK; }

// ---- the transaction ------------------------------------------------------------

int16_t edit_begin(uint16_t* closed, uint16_t* saved_tail, uint16_t* saved_cursor) {
    *saved_tail = (uint16_t)elem_tail_refresh();
    *saved_cursor = (uint16_t)elem_cursor_get();
    *closed = (uint16_t)retend_check(pw(PW_STITCH_COUNT));
    backup_links_save();
    edit_active = 1;
    edit_params_save();
    elements_changed = 1;
    codepos_reset(codepos_lead);
    codepos_reset(codepos_trail);
    return 0;
}

int16_t retend_check(uint16_t count) {
    uint16_t dx = 0, dy = 0;
    if (stitch_vector_to_mark(count, &dx, &dy) != ST_OK) return ST_FAIL;
    if (dx != 0 || dy != 0) return ST_FAIL;
    return stitch_check_sewn_before(count) == ST_OK ? ST_FAIL : ST_OK;
}

// The walk carries a zigzag pitch and kind from one element to the next and
// starts from the caller's words 7 and 13 on every entry and exit; the
// rebuilds that decide whether the edit stands start there too, so records
// the next call could not load fail here, where the rollback still undoes
// everything, and the stitches they make are those of the next call.
int16_t edit_rebuild_as_entered() {
    pitch_in = (int16_t)param_mirror[mirror_index(PW_PITCH)];
    pw_set(PW_ZIGZAG_KIND, param_mirror[mirror_index(PW_ZIGZAG_KIND)]);
    return gen_rebuild_stitches();
}

static int16_t rebuild_from_caller_pitch() { return edit_rebuild_as_entered(); }

int16_t edit_finish(int16_t status, uint16_t closed) {
    if (status == 0 && closed == 0) {
        uint16_t had_end = 0;
        edit_end_codes_scan(&had_end);
        status = rebuild_from_caller_pitch();
        if (status == 0) {
            uint16_t dx = 0, dy = 0;
            stitch_vector_to_mark(pw(PW_STITCH_COUNT), &dx, &dy);
            status = edit_closing_append((int16_t)dx, (int16_t)dy, (int16_t)had_end);
        }
    }
    if (status == 0) edit_unlink_code2_after_code20();
    if (status == 0) status = rebuild_from_caller_pitch();
    return status;
}

int16_t edit_end(int16_t status, uint16_t saved_tail, uint16_t saved_cursor) {
    if (status != 0) {
        backup_links_restore();
        elem_tail_set((int16_t)saved_tail);
        elem_cursor_set((int16_t)saved_cursor);
    }
    edit_params_restore();
    edit_active = 0;
    link_free_unlinked();
    return 0;
}

int16_t edit_end_codes_scan(uint16_t* had_end) {
    *had_end = 0;
    if (edit_word2_copy != 1) {
        const int16_t last = last_record();
        if (last > 0 && is_end_kind(decoded_kind(last))) *had_end = 1;
        return 0;
    }
    int16_t p = last_record();
    for (int budget = capacity(); p > 0 && budget > 0; --budget) {
        const int kind = decoded_kind(p);
        if (kind == SC_FEED) {
            link_delete((uint16_t)p);
            break;
        }
        if (!is_end_kind(kind)) break;
        *had_end = 1;
        p = predecessor(p);
    }
    return 0;
}

int16_t edit_closing_append(int16_t dx, int16_t dy, int16_t had_end) {
    int16_t pos = last_record();
    if (pos < 0) return ST_ELEMENTS_FULL;
    if (had_end == 1 && is_end_kind(decoded_kind(pos))) pos = predecessor(pos);
    if (pos < 0) return ST_ELEMENTS_FULL;

    const int16_t count = pw_i(PW_STITCH_COUNT);
    if (stitch_check_sewn_before((uint16_t)count) == ST_OK && count - 1 > 0) {
        uint8_t code = 0;
        uint16_t a = 0, b = 0;
        const int16_t read = stitch_read((int16_t)(count - 1), &code, &a, &b);
        if (read != ST_OK) return read;
        if ((code & SC_CODE_MASK) != 20) {
            uint8_t seam_end[8];
            rec_make_function_zeroed(SC_SEAM_END, 0, 0, seam_end);
            const int16_t fresh = link_insert_after(seam_end, (uint16_t)pos);
            if (fresh < 0) return fresh;
            pos = fresh;
        }
    }
    if (dx == 0 && dy == 0) return 0;
    decoded_element feed{};
    feed.kind = 3;
    feed.dx = dx;
    feed.dy = dy;
    uint8_t rec[8] = {};
    rec_encode(&feed, rec);
    return insert_status(link_insert_after(rec, (uint16_t)pos));
}

// Each removal starts the walk again from the head, so a run 20, 2, 2 loses
// both code-2 records.  The removed slot stays unlinked: a fresh record of
// the same transaction must not land in it (the rollback links it again).
int16_t edit_unlink_code2_after_code20() {
    int16_t result = 0;
    for (int restarts = 0; restarts <= capacity(); ++restarts) {
        int prev = 0, prev_kind = -1;
        bool removed = false;
        for (int steps = 0; steps <= capacity(); ++steps) {
            const uint16_t next = link_table[prev];
            if (next == LINK_END || next == LINK_FREE || next == LINK_UNLINKED || next >= capacity()) break;
            const int kind = decoded_kind(next);
            if (kind == SC_SEAM_END && prev_kind == 20) {
                const uint16_t after = link_table[next];
                link_table_put((int16_t)next, LINK_UNLINKED);
                link_table_put((int16_t)prev, after);
                result = ST_FAIL;
                removed = true;
                break;
            }
            prev = next;
            prev_kind = kind;
        }
        if (!removed) break;
    }
    return result;
}

void edit_params_save() {
    for (uint8_t w : kKeptWords) param_mirror[mirror_index(w)] = pw(w);
    saved_pitch_in = pitch_in;
    std::memcpy(point_snapshot, host_points, sizeof point_snapshot);
}

void edit_params_restore() {
    for (uint8_t w : kKeptWords) pw_set(w, param_mirror[mirror_index(w)]);
    pitch_in = saved_pitch_in;
    std::memcpy(host_points, point_snapshot, sizeof point_snapshot);
}

// ---- executor shapes ------------------------------------------------------------------

static bool exec_a_elements;

void exec_a_enter(bool element_backup) {
    exec_a_elements = element_backup;
    backup_stitches_save();
    if (element_backup) backup_elements_save();
    saved_end_x = end_x;
    saved_end_y = end_y;
    port_status_show(1, 0xC064);
}

int16_t exec_a_restore(int16_t status) {
    if (exec_a_elements) backup_elements_restore();
    backup_stitches_restore();
    end_x = saved_end_x;
    end_y = saved_end_y;
    return status;
}

void exec_a_done() { port_status_show(0, 0); }

int16_t core_open(uint16_t* closed) { return edit_begin(closed, &tx_saved_tail, &tx_saved_cursor); }

int16_t core_close(int16_t status, uint16_t closed, bool finish) {
    if (finish) status = edit_finish(status, closed);
    edit_end(status, tx_saved_tail, tx_saved_cursor);
    return status;
}

int16_t exec_shape_b(int16_t (*core)(), const exec_b_options& options) {
    if (options.backups) {
        backup_elements_save();
        backup_links_save();
    }
    uint16_t closed = 0;
    edit_begin(&closed, &tx_saved_tail, &tx_saved_cursor);
    const uint16_t kept_check_flags = check_flags;
    backup_stitches_save();
    saved_end_x = end_x;
    saved_end_y = end_y;
    port_status_show(1, 0xC064);

    int16_t status;
    if (options.busy) {
        uint16_t token = 0;
        port_busy_begin(&token);
        status = core();
        port_busy_end(token, (uint16_t)status);
    } else {
        status = core();
    }
    if (options.finish) status = edit_finish(status, closed);
    edit_end(status, tx_saved_tail, tx_saved_cursor);

    if (status != 0) {
        if (options.backups) backup_elements_restore();
        backup_stitches_restore();
        end_x = saved_end_x;
        end_y = saved_end_y;
        status = err_map(status);
    } else {
        uint16_t ex = 0, ey = 0;
        stitch_sum_moves(0, (int16_t)(pw_i(PW_STITCH_COUNT) - 1), &ex, &ey);
        end_x = (int16_t)ex;
        end_y = (int16_t)ey;
        port_status_show(0, 0);
    }
    check_flags = kept_check_flags;
    return status;
}

// ---- export -------------------------------------------------------------------------

extern "C" int16_t VRN_CALL pgx_memcpy(void* dst, const void* src, uint32_t n) {
    port_memcpy(dst, src, n);
    return 0;
}
