// linetype.h -- rebuilding a stretch of the pattern into elements of one
// line type: the line-type change of a section, and the merge of runs of
// short straight stitches into splines.
//
// Both keep the path: the rebuilt records sum to the moves they replace.
// The exports (pgx_linetypechng, pgx_gdate_merge) are in the public header.
#pragma once
#include <cstdint>

#include "pattern/records.h"
#include "vrn32_g2.h"

#define LTYPE_RUN_LIMIT 300  // point records of one element of kind 20, 24 or 28

// The executor (shape (b), element and stitch backups) and the core of the
// line-type change of the section words 14 .. 15 into the type of word 38:
// 0 or a status; on failure the pattern is as before the call.
int16_t exec_linetype_change();
int16_t core_linetype_change();

// The rebuilders: the records first .. last (in list order) regrouped into
// elements of one type, encoded from the template.  0 or a status (-31 on a
// broken list, -33 when no slot is free).
int16_t ltype_to_feed(uint16_t first, uint16_t last, const decoded_element* tmpl);
int16_t ltype_to_line(uint16_t first, uint16_t last, const decoded_element* tmpl);
int16_t ltype_to_spline(uint16_t first, uint16_t last, const decoded_element* tmpl);
int16_t ltype_to_polyline(uint16_t first, uint16_t last, const decoded_element* tmpl);
int16_t ltype_to_even_polyline(uint16_t first, uint16_t last, const decoded_element* tmpl);
// A sewn point record at slot whose marker differs gets this one,
// re-encoded in place; anything else is left alone.
void ltype_run_flag_set(uint16_t slot, uint8_t marker);

// The merge of short straight stitches on the current buffers, after the
// frame's entry: 0 or the rebuild's status.  On failure the host's element
// records and stitch table are put back as the entry left them.
int16_t ltype_merge_short_lines(int16_t max_length);
