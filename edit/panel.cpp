// panel.cpp -- element entry and keys of a machine's own control panel.
//
// Nothing in the library calls these routines, and the machine hooks they
// call do nothing.  Every append goes after the list's last record, so a
// failure is undone by cutting the list after the record that was last
// before the step; the parameter words are touched only when the host's
// parameter block is attached.
#include "edit/panel.h"

#include "edit/transaction.h"
#include "frame/host.h"
#include "frame/port.h"
#include "frame/frame.h"
#include "frame/status.h"
#include "generate/geo_base.h"
#include "pattern/backup.h"
#include "pattern/link.h"
#include "pattern/nav.h"
#include "pattern/records.h"

panel_entry_state panel_entry;

int16_t panel_kind_class(int16_t kind, int16_t points, int16_t corner) {
    switch (kind) {
        case EK_FREE_STITCH:
        case EK_LINE: return EA_MARK_LAST;
        case EK_CIRCLE:
        case EK_ARC: return points >= 2 ? EA_MARK_LAST : EA_MARK_NEXT;
        case EK_SPLINE: return corner == 1 ? EA_MARK_CORNER : EA_MARK_NEXT;
        default: return EA_MARK_NEXT;
    }
}

int16_t panel_closed_check(uint16_t n, int16_t kind, int16_t dx, int16_t dy) {
    switch (kind) {
        case EK_CIRCLE: return 0;
        case EK_SPLINE:
        case EK_POLYLINE:
        case EK_POLYLINE_EVEN: {
            const int16_t ax = (int16_t)(dx < 0 ? -dx : dx), ay = (int16_t)(dy < 0 ? -dy : dy);
            return geo_is_closed(ax, ay, (int16_t)n) == 0 ? 0 : ST_OVERLAP_OPEN;
        }
        default: return ST_OVERLAP_OPEN;
    }
}

// ---- element entry ---------------------------------------------------------------

// One record after the last one, counted in *added; the append's status.
static int16_t append(const uint8_t rec[8], uint16_t* added) {
    const int16_t r = link_append_record(rec);
    if (r < 0) return r;
    *added = (uint16_t)(*added + 1);
    return 0;
}

static int16_t append_param(uint8_t code, uint8_t b2, uint8_t b3, uint16_t* added) {
    uint8_t rec[8];
    rec_make_param(code, b2, b3, rec);
    return append(rec, added);
}

static int16_t append_point(int16_t points, uint16_t* added) {
    const panel_entry_state& e = panel_entry;
    uint8_t rec[8] = {0x88, 0x00, 0x00, 0x78, 0, 0, 0, 0};
    if (e.sewing == EK_SEWN_BIT) {
        if (e.kind == EK_FREE_STITCH && geo_hypot(e.dx, e.dy) > max_stitch_length) return ST_TOO_LONG;
        const int8_t marker = (int8_t)panel_kind_class(e.kind, points, e.spline_corner);
        uint8_t b0 = 0, b1 = 0;
        rec_encode_head((int8_t)e.sewing, e.kind, e.attribute, e.joined, e.zigzag, marker, &b0, &b1);
        rec_make_point(b0, b1, e.code_flags, e.kind == EK_FREE_STITCH ? 0 : e.pitch, 0, 0, rec);
    }
    store_i16(rec + 4, e.dx);
    store_i16(rec + 6, e.dy);
    return append(rec, added);
}

// Whether the element ending at the last record is a closed shape.
static bool element_is_closed(uint16_t points) {
    uint16_t first = 0, dx = 0, dy = 0;
    const int16_t last = elem_tail_refresh();
    if (last <= 0 || elem_group_first_point((uint16_t)last, &first) != 0) return false;
    if (elem_sum_moves(first, last, &dx, &dy) != 0) return false;
    return panel_closed_check(points, panel_entry.kind, (int16_t)dx, (int16_t)dy) == 0;
}

// The records that close a sewing element: ' ', '%' or '&', '*'.
static int16_t append_closing(uint16_t points, uint16_t* added) {
    const panel_entry_state& e = panel_entry;
    int16_t r = 0;
    if (e.attribute != EA_NONE || e.zigzag == EK_ZIGZAG_BIT) {
        const uint8_t zigzag_kind = e.zigzag_code >= 2 && e.zigzag_code <= 4 ? (uint8_t)(e.zigzag_code - 1) : 0;
        uint8_t rec[8] = {EK_CODE, FC_PARAMS, 0, 0, 0, 0, 0, 0};
        rec_make_pass_params(e.attribute, (uint16_t)e.pass_distance, e.pass_count, rec);
        rec_make_zigzag_params(e.zigzag, zigzag_kind, e.zigzag_width, e.zigzag_pitch, rec);
        r = append(rec, added);
    }
    if (r == 0 && e.tack_type == 2 && e.end_stroke != 0) r = append_param(5, e.end_stroke, e.end_count, added);
    if (r == 0 && e.tack_type == 3 && element_is_closed(points))
        r = append_param(6, e.overlap_stroke, e.overlap_count, added);
    if (r == 0 && e.value != 0) {
        uint8_t rec[8] = {0, 0, 0, 0, 0, 0, 0, 0};
        rec_make_value_change(e.value, rec);
        r = append(rec, added);
    }
    return r;
}

int16_t panel_element_commit(uint16_t* phase, uint16_t* added, int16_t with_point, int16_t finish) {
    if (host_elements == nullptr) return ST_FAIL;
    const int16_t old_last = elem_tail_refresh();
    const int16_t old_cursor = elem_cursor_get();
    const uint16_t old_added = *added;
    const panel_entry_state& e = panel_entry;
    int16_t r = 0;
    if (*phase == 1 && e.tack_type == 2 && e.start_stroke != 0) r = append_param(4, e.start_stroke, e.start_count, added);
    if (r == 0 && with_point == 1) r = append_point((int16_t)*phase, added);
    if (r == 0 && !finish) *phase = (uint16_t)(*phase + 1);
    if (r == 0 && finish) {
        if (e.sewing == EK_SEWN_BIT) r = append_closing(*phase, added);
        if (r == 0) *phase = 1;
    }
    if (r != 0 && old_last >= 0) {
        link_cut_after((uint16_t)old_last);
        elem_cursor_set(old_cursor);
        *added = old_added;
    }
    return r;
}

int16_t panel_code_append(uint32_t, uint16_t* added) {
    if (host_elements == nullptr) return ST_ELEMENTS_FULL;
    const uint8_t code = panel_entry.code;
    uint8_t p1 = 0, p2 = 0;
    if (host_params != nullptr && (code == 25 || code == 28 || code == 29)) {
        p1 = (uint8_t)pw(PW_CODE_P1);
        if (code != 29) p2 = (uint8_t)pw(PW_CODE_P2);
    }
    uint8_t rec[8];
    rec_make_function_zeroed(code, p1, p2, rec);
    const int16_t old_last = elem_tail_refresh();
    const int16_t r = append(rec, added);
    if (r != 0 && old_last >= 0) link_cut_after((uint16_t)old_last);
    return r == 0 ? 0 : ST_ELEMENTS_FULL;
}

int16_t panel_last_marker_clear() {
    const int16_t last = elem_tail_refresh();
    uint8_t rec[8];
    if (last > 0 && rec_read(last, rec) == 0) {
        rec[1] = (uint8_t)(rec[1] & ~EA_MARK_MASK);
        rec_write(last, rec);
    }
    return 0;
}

// ---- keys ------------------------------------------------------------------------

static void cursor_word_clear() {
    if (host_params != nullptr) pw_set(PW_CURSOR, 0);
}

// The two machine hooks of a key, when the machine allows the action.
static int16_t refresh(int16_t first_argument) {
    int16_t status = port_action_allowed();
    if (status == 0) {
        port_status_show(first_argument, 0);
        status = port_action_done();
    }
    return err_map(status);
}

int16_t panel_key_refresh() { return refresh(0); }
int16_t panel_key_refresh_alt() { return refresh(1); }
int16_t panel_key_none() { return 0; }

int16_t panel_key_cursor_home() {
    const int16_t r = refresh(0);
    cursor_word_clear();
    return r;
}

static void clear_points() {
    if (host_points != nullptr && host_params != nullptr) geo_points_add(0, 0);
    panel_entry.point_entry = 1;
    cursor_word_clear();
    last_error = 0;
    port_status_show(0, 0);
    port_action_done();
}

int16_t panel_key_clear_points() {
    if (port_action_allowed() == 0) clear_points();
    return 0;
}

int16_t panel_key_undo() {
    if (port_action_allowed() != 0) return 0;
    if (host_params != nullptr && pw(PW_DATA_MODE) == 1) {
        if (panel_entry.mode == 3 && host_elements != nullptr) backup_elements_restore();
        backup_links_restore();
        elem_tail_set((int16_t)tx_saved_tail);
        elem_cursor_set((int16_t)tx_saved_cursor);
    }
    if (host_stitches != nullptr && host_tags != nullptr && host_params != nullptr) backup_stitches_restore();
    end_x = saved_end_x;
    end_y = saved_end_y;
    if (panel_entry.mode == 3) port_after_undo_mode3();
    else port_after_undo();
    clear_points();
    return 0;
}
