// panel.h -- element entry and key handling of a machine's own control
// panel: a pattern built point by point from the panel entry state and
// appended to the element list, and the keys that refresh, clear or undo.
//
// No export reaches these routines.  The entry state is written by nothing
// in the library, so it stays all zero unless a caller sets it.  An append
// that fails cuts the list back to where it was and puts the cursor back.
#pragma once
#include <cstdint>

#include "vrn32_g2.h"

struct panel_entry_state {
    uint8_t sewing;       // EK_SEWN_BIT for a sewing element, 0 for a feed
    uint8_t kind;         // element kind (EK_FREE_STITCH .. EK_POLYLINE_EVEN)
    uint8_t attribute;    // EA_ value of the element
    uint8_t joined;       // sewn-link flag (EA_SEWN_LINK or 0)
    uint8_t zigzag;       // EK_ZIGZAG_BIT when on
    uint8_t pitch;
    uint8_t code_flags;
    int16_t dx, dy;       // the move of the next point
    uint8_t zigzag_code;  // 2, 3, 4 for zigzag kinds 1, 2, 3; other values kind 0
    uint8_t zigzag_width, zigzag_pitch;
    int16_t pass_distance;
    uint8_t pass_count;
    uint8_t tack_type;  // 2 start and end tack, 3 overlap
    uint8_t start_stroke, start_count, end_stroke, end_count, overlap_stroke, overlap_count;
    uint8_t value;         // a pending value when not 0
    uint8_t spline_corner; // 1: the next spline point is a corner
    uint8_t mode;
    uint8_t code;         // the function code panel_code_append writes
    uint8_t point_entry;  // set by the clear-points key
};
extern panel_entry_state panel_entry;

// The marker of the next point: kinds 4, 8: 0; 12, 16: 0 from the second
// point on; 20: 2 at a corner (corner = 1), else 1; other kinds 1.
int16_t panel_kind_class(int16_t kind, int16_t points, int16_t corner);
// Appends the records of one entry step after the last record and adds
// their number to *added: 0, -55 for a free stitch above the stitch
// length, or the failing append's status (the list then cut back).
int16_t panel_element_commit(uint16_t* phase, uint16_t* added, int16_t with_point, int16_t finish);
// A function record of the panel's code after the last record: 0, or -33
// with the list cut back.
int16_t panel_code_append(uint32_t unused, uint16_t* added);
// 0 for a closed shape of n points: kind 12 always, kinds 20, 24, 28 when
// (dx, dy) is nearly (0, 0); else -63.
int16_t panel_closed_check(uint16_t n, int16_t kind, int16_t dx, int16_t dy);
int16_t panel_last_marker_clear();  // 0; the last record's marker := 0 in place

// Keys: 0 or the mapped status of the machine hooks.
int16_t panel_key_refresh();
int16_t panel_key_refresh_alt();
int16_t panel_key_none();
int16_t panel_key_cursor_home();
int16_t panel_key_clear_points();
int16_t panel_key_undo();
