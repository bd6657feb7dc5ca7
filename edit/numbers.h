// numbers.h -- the mapping between stitch numbers and element numbers.
// The exports' prototypes are in vrn32_g2.h.
#pragma once
#include <cstdint>

#include "vrn32_g2.h"

// 0 and *ordinal := the list steps from the head to slot (head 0, first
// record 1); -1 when the walk meets a negative or free link or a slot
// above element_capacity first, or runs element_capacity steps without
// reaching it.  *ordinal is written only on success.
int16_t sect_element_ordinal(int16_t slot, uint16_t* ordinal);
