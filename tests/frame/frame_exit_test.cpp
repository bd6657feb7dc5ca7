// The frame's exit on a list it cannot write back: nothing of the host's
// records changes, and the stitch table, tags and counts are a query's.
#include <gtest/gtest.h>

#include "frame/frame.h"
#include "pattern/link.h"
#include "support/host_buffers.h"
#include "support/rollback.h"

namespace {

// The zigzag arc has no ' ' record and sews with the zigzag pitch the line
// before it hands on; without that line it takes word 7, which it cannot be
// sewn with.
TEST(FrameExit, ListThatDoesNotRebuildIsNotWrittenBack) {
    HostBuffers h;
    h.set_elements({point_rec(0xCA, 0, 0, 10, 40, 0), {1, 0x20, 0, 0, 0, 2, 4, 7},
                    point_rec(0xD2, 1, 0x40, 0x2B, -180, -225), point_rec(0xD2, 0, 0x40, 0x2B, 3, -184), end_rec()});
    h.set_word(PW_PITCH, 18185);
    const HostBuffers input = h;
    ASSERT_EQ(api_enter(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data()), 0);
    ASSERT_EQ(link_delete(1), 0);
    ASSERT_EQ(link_delete(2), 0);
    EXPECT_EQ(api_leave(0), API_ARC_POINTS);
    EXPECT_TRUE(rolled_back(input, h));
}

}  // namespace
