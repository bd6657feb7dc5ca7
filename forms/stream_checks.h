// stream_checks.h -- the record-by-record checks of element data before a
// conversion between the G and B streams.  Both are exports; their
// prototypes and flag codes (GB_, BG_) are in vrn32_g2.h.
#pragma once
#include "vrn32_g2.h"
