// attr.h -- section attributes: the lookups of an element's ' ' record that
// the attribute expansion shares with the attribute operations.
#pragma once
#include <cstdint>

// The first record at or after slot that decodes as ' ', or -1 at the end of
// the list (also for a broken link or a walk longer than the list).
int16_t attr_record_find_next(int16_t slot);

// *distance := |bytes 2-3| of the ' ' record, *side := 1 when they are above
// 0, else 2.  0, or -1 for a slot outside the buffer (outputs untouched).
int16_t attr_distance_get(int16_t record, uint16_t* distance, uint16_t* side);
