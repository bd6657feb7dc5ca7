// The merge of short straight stitches into splines, through its export.
#include <gtest/gtest.h>

#include <vector>

#include "support/host_buffers.h"
#include "support/rollback.h"
#include "vrn32_g2.h"

namespace {

using Records = std::vector<std::vector<uint8_t>>;

std::vector<uint8_t> line(int16_t dx, int16_t dy, uint8_t pitch = 10) {
    return point_rec(0xC0 | EK_LINE, 0, 0, pitch, dx, dy);
}
std::vector<uint8_t> spline(int16_t dx, int16_t dy, uint8_t marker, uint8_t pitch = 10) {
    return point_rec(0xC0 | EK_SPLINE, marker, 0, pitch, dx, dy);
}

struct Merge : ::testing::Test {
    HostBuffers h;
    void load(const Records& recs) {
        h = HostBuffers();
        h.set_elements(recs);
    }
    int16_t merge(int16_t max_length) {
        return pgx_gdate_merge(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(),
                               h.params.data(), max_length);
    }
    Records records(int n) const {
        Records out;
        for (int s = 1; s <= n; ++s) out.push_back(h.record(s));
        return out;
    }
};

TEST_F(Merge, JoinsOnlyShortLinesOfOneHead) {
    // Each record of the arc is no longer than 20 (19.8).
    const auto arc_first = point_rec(0xC0 | EK_ARC, 1, 0, 10, 14, 14);
    const auto arc_second = point_rec(0xC0 | EK_ARC, 0, 0, 10, 14, -14);
    const auto free_stitch = point_rec(0xC0 | EK_FREE_STITCH, 0, 0, 0, 3, 4);
    load({arc_first, arc_second, free_stitch, line(10, 0, 10), line(10, 0, 5), feed_rec(30, 0),
          line(5, 0), line(5, 0), line(50, 0), line(5, 0), feed_rec(3, 0), end_rec()});
    EXPECT_EQ(merge(20), 0);
    const Records expect = {arc_first, arc_second, free_stitch, spline(10, 0, 0, 10), spline(10, 0, 0, 5),
                            feed_rec(30, 0), spline(5, 0, 1), spline(5, 0, 0), line(50, 0), spline(5, 0, 0),
                            feed_rec(3, 0), end_rec()};
    EXPECT_EQ(records(12), expect);
    EXPECT_EQ(h.word(PW_ELEMENT_COUNT), 13);
    // The stitches are the rebuild of those records: the path still ends
    // where it ended.
    int x = 0, y = 0;
    for (const auto& st : h.stitch_table())
        if ((st.code & SC_CODE_MASK) == SC_STITCH || (st.code & SC_CODE_MASK) == SC_FEED ||
            (st.code & SC_CODE_MASK) == SC_FEED_END) {
            x += st.dx;
            y += st.dy;
        }
    EXPECT_EQ(x, 28 + 3 + 10 + 10 + 30 + 5 + 5 + 50 + 5 + 3);
    EXPECT_EQ(y, 4);
}

TEST_F(Merge, ARunThatNearlyClosesIsClosed) {
    // Two lines ending 1 short of their start: as a spline the chain is
    // closed, as every entry closes it, so the records regenerate to the
    // stitches the merge returned.
    load({feed_rec(30, 20), line(-56, 37), line(56, -38), end_rec()});
    EXPECT_EQ(merge(77), 0);
    EXPECT_EQ(records(3), (Records{feed_rec(30, 20), spline(-56, 37, 1), spline(56, -37, 0)}));
    HostBuffers again = h;
    pgx_stno2gno(again.stitches.data(), again.tags.data(), again.elements.data(), again.points.data(),
                 again.params.data(), 0);
    EXPECT_EQ(again.stitch_table(), h.stitch_table());
    EXPECT_EQ(again.elements, h.elements);
}

TEST_F(Merge, ARunAboveTheLimitChangesNothing) {
    Records recs(301, line(5, 0));
    recs.push_back(end_rec());
    load(recs);
    h.set_word(PW_POINT_COUNT, 2);
    h.points[4] = 9;  // a point of the host's
    const auto points_in = h.points;
    const HostBuffers input = h;
    EXPECT_EQ(merge(20), ST_POINTS_FULL);
    EXPECT_TRUE(rolled_back(input, h));
    EXPECT_EQ(h.points, points_in);
    EXPECT_EQ(h.word(PW_POINT_COUNT), 2);
    // 300 fit in one spline.
    recs.erase(recs.begin());
    load(recs);
    EXPECT_EQ(merge(20), 0);
    EXPECT_EQ(h.record(300), spline(5, 0, 0));
    EXPECT_EQ(h.record(299), spline(5, 0, 1));
}

TEST_F(Merge, CodeTwoAfterTwentyIsDroppedAndTheEntryRefusals) {
    load({line(5, 0), func_rec(20), func_rec(2), line(50, 0), end_rec()});
    EXPECT_EQ(merge(5), 0);
    // The buffer keeps its slots; the code 2 is no longer in the stitches.
    EXPECT_EQ(records(5), (Records{spline(5, 0, 0), func_rec(20), func_rec(2), line(50, 0), end_rec()}));
    for (const auto& st : h.stitch_table()) EXPECT_NE(st.code & SC_CODE_MASK, SC_SEAM_END);

    load({point_rec(0xC0 | EK_SPLINE, EA_MARK_NEXT, 0, 30, 10, 0), end_rec()});
    EXPECT_EQ(merge(20), API_FAILED);
}

}  // namespace
