// pattern_file.h -- completion of a pattern file (fGet_Adat, public header).
//
// The file is the pattern image: header, element records, one tag per
// stitch, stitch records.  The completion either writes the whole image or
// leaves the file as it found it.
#pragma once
#include <cstdint>

#include "vrn32_g2.h"

// The largest image a completion writes: header, 5000 element records, and
// a tag and a stitch record for each of 20000 stitches.
#define PATTERN_IMAGE_MAX_BYTES (64 + LIM_ELEMENTS * 8 + LIM_STITCHES * 8)
