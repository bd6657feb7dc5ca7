// list_fixture.h -- link tables laid out by hand for the unit tests of the
// list routines (links, navigation, tag lookups).
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "pattern/link.h"
#include "support/host_buffers.h"

// next[0], next[1], ... as given; every later entry free.
inline void set_links(const std::vector<uint16_t>& next) {
    link_clear();
    for (size_t s = 0; s < next.size(); ++s) link_table_put((int16_t)s, next[s]);
}

// Records into slots 1..n, linked 0 -> 1 -> ... -> n -> end.
inline void link_records(HostBuffers& h, const std::vector<std::vector<uint8_t>>& records) {
    link_clear();
    for (size_t i = 0; i < records.size(); ++i) {
        h.set_record((int)i + 1, records[i]);
        link_table_put((int16_t)i, (uint16_t)(i + 1));
    }
    link_table_put((int16_t)records.size(), LINK_END);
}
