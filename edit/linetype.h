// linetype.h -- rebuilding a stretch of the pattern into elements of one
// line type: the line-type change of a section, and the merge of runs of
// short straight stitches into splines.
//
// Both keep the path: the rebuilt records sum to the moves they replace.
// The exports (pgx_linetypechng, pgx_gdate_merge) are in the public header.
#pragma once
#include <cstdint>

#include "vrn32_g2.h"

#define LTYPE_RUN_LIMIT 300  // point records of one element of kind 20, 24 or 28

// The merge of short straight stitches on the current buffers, after the
// frame's entry: 0 or the rebuild's status.  On failure the host's element
// records and stitch table are put back as the entry left them.
int16_t ltype_merge_short_lines(int16_t max_length);
