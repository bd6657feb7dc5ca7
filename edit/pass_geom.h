// pass_geom.h -- the pieces the attribute expansion builds passes from: the
// collection of an element's points, the per-kind pass geometry and the
// writers that chain a pass of point records into the list.
//
// While an element is expanded, point-list entry 0 is (0, 0) and entries
// 1..n the moves of its n point records; point_markers holds their markers.
// Passes are appended with link_chain_after: each record takes a fresh slot
// after the running position and ends the list; callers relink what
// followed.
#pragma once
#include <cstdint>

// Collects the element at slot (its first point record): its point records
// are taken out and their copies, without attribute and sewn-link bit,
// chained where they stood.  *step, *count: the signed pass step and pass
// count of the element's own ' ' record (the record right after its last
// point; without one 0 and 1).  *n: the number of point records.  *after:
// the record after the rebuilt group (0xFFFF at the end of the list).  The
// result is the last slot of the rebuilt group (where later passes go), or
// -31 (a chain record that is no point record, trailing records out of
// order, a broken link), -44 (a 301st point), -1 (unlink), -33 (full).
// Failures other than -1 and -33 are found before anything changes.
int16_t expand_points_collect(uint16_t slot, int16_t* step, uint16_t* count, int16_t* n, uint16_t* after);
// The same, but the point records only leave the list.  *after: the kept
// ' ' record (zigzag only, pass fields cleared) or the record that followed
// the removed one.  The result: the record before the group's remaining
// parameter records.
int16_t expand_points_collect_unlink(uint16_t slot, int16_t* step, uint16_t* count, int16_t* n,
                                     uint16_t* after);

// corner_marks := the running numbers of the collected points of marker 2.
int16_t expand_mark_numbering(int16_t n);

// One pass of the collected points at distance from the element's shape,
// chained after *pos (which advances).  0, -1 (no geometry for the kind, a
// geometry failure: nothing written), -62 or the arc shift's status for an
// arc, -33 (full: what was chained stays chained).
int16_t expand_pass_forward(uint16_t* pos, const uint8_t tmpl[8], int16_t distance, int16_t n);
int16_t expand_pass_reverse(uint16_t* pos, const uint8_t tmpl[8], int16_t distance, int16_t n);
// Forward, then attr ORed into byte 1 of every record written.
int16_t expand_pass_with_attr(uint16_t* pos, const uint8_t tmpl[8], int16_t distance, int16_t n, uint8_t attr);

// The point list as records: the template with marker and move replaced.
// 0, -33, or -44 for n outside 1..300.
int16_t expand_pass_write(uint16_t* pos, const uint8_t tmpl[8], int16_t n);
int16_t expand_pass_write_reversed(uint16_t* pos, const uint8_t tmpl[8], int16_t n);

// Geometry by kind over points entries 0..points-1.  0 or a status.
int16_t expand_geom_line(int16_t distance, int16_t points);
int16_t expand_geom_arc(int16_t distance, int16_t points);
int16_t expand_geom_spline(int16_t distance, int16_t points);
int16_t expand_geom_polyline(int16_t distance, int16_t points);
