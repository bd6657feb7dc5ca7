// attach.h -- points the library's host-buffer addresses at a test's buffers
// and sets the working limits as a framed call would, for unit tests that
// call internal routines without going through the frame.
#pragma once
#include "frame/host.h"
#include "pattern/link.h"
#include "support/host_buffers.h"

inline void attach(HostBuffers& h) {
    host_stitches = h.stitches.data();
    host_tags = h.tags.data();
    host_elements = h.elements.data();
    host_points = h.points.data();
    host_params = h.params.data();
    stitch_capacity = LIM_STITCHES;
    max_stitch_length = MAX_STITCH_DEFAULT;
    element_capacity = LIM_ELEMENTS;
    feed_pitch = MAX_FEED_STEP;
}

// Links slots 0 -> 1 -> ... -> last -> end over a cleared link table.
inline void link_slots_in_order(int last) {
    link_clear();
    for (int s = 0; s < last; ++s) link_table_put(s, (uint16_t)(s + 1));
    link_table_put(last, LINK_END);
}
