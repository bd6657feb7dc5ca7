// stitch_edit.h -- the one-stitch edits at the cursor stitch (word 14): each
// export checks its words, then an executor of shape (a) runs its core, and
// the core opens its own transaction.
//
// The exports are declared in vrn32_g2.h.
#pragma once
#include <cstdint>

#include "vrn32_g2.h"

// 0, an API code, or a negative status left for the frame's exit to map.
int16_t exec_stitch_add();
// 0 or a negative status; opens and ends its own transaction.
int16_t core_stitch_add();
