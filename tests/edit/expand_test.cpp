// The expansion for transforms: offset elements become explicit offset
// passes that keep their attribute, on patterns entered through the frame.
#include <gtest/gtest.h>

#include <vector>

#include "edit/expand.h"
#include "edit/expand_pass.h"
#include "frame/frame.h"
#include "frame/host.h"
#include "pattern/link.h"
#include "support/host_buffers.h"

namespace {

using Rec = std::vector<uint8_t>;
using Records = std::vector<Rec>;

Rec params_rec(int16_t step, uint8_t passes, uint8_t zz_kind = 0, uint8_t zz_width = 0, uint8_t zz_pitch = 0) {
    return {1, 0x20, (uint8_t)step, (uint8_t)((uint16_t)step >> 8), passes, zz_kind, zz_width, zz_pitch};
}

class ExpandAll : public ::testing::Test {
protected:
    HostBuffers h;
    void enter(const Records& records) {
        h.set_elements(records);
        ASSERT_EQ(api_enter(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data()), 0);
    }
    Records chain() const {
        Records out;
        for (int s = link_table[0], k = 0; s != LINK_END && k < 100; s = link_table[s], ++k) out.push_back(h.record(s));
        return out;
    }
};

TEST_F(ExpandAll, OffsetElementsKeepTheirAttributeWithDistanceZero) {
    enter({feed_rec(30, 30), point_rec(0xC8, 0x18, 0, 25, 100, 0), params_rec(10, 0), point_rec(0xC8, 0, 0, 25, 40, 0),
           point_rec(0xDA, 0x18 | 1, 0, 12, 80, 0), point_rec(0xDA, 0x18, 0, 12, 0, 80), params_rec(-6, 0, 2, 6, 4),
           end_rec()});
    const auto before = h.stitch_table();
    h.set_word(PW_OP_KIND, 7);
    h.set_word(PW_CENTRE_X, 123);
    ASSERT_EQ(expand_all(1), 0);
    EXPECT_EQ(chain(), (Records{feed_rec(30, 20), point_rec(0xC8, 0x18, 0, 25, 100, 0), params_rec(0, 0),
                                point_rec(0xC8, 0, 0, 25, 40, 0), func_rec(2), feed_rec(0, 6),
                                point_rec(0xDA, 0x18 | 1, 0, 12, 74, 0), point_rec(0xDA, 0x18, 0, 12, 0, 74),
                                params_rec(0, 0, 2, 6, 4), end_rec()}));
    EXPECT_EQ(h.stitch_table(), before);
    EXPECT_EQ(h.word(PW_OP_KIND), 7);  // the transform's words survive the rebuilds
    EXPECT_EQ(h.word(PW_CENTRE_X), 123);
}

// The approach cancels the feed before: feed and code 2 go, the pass keeps
// its attribute.
TEST_F(ExpandAll, AFeedThatMergesToNothingGoes) {
    enter({point_rec(0xC8, 0, 0, 25, 50, 0), func_rec(2), feed_rec(0, 10), point_rec(0xC8, 0x18, 0, 25, 100, 0),
           params_rec(10, 0), end_rec()});
    const auto before = h.stitch_table();
    ASSERT_EQ(expand_all(1), 0);
    EXPECT_EQ(chain(), (Records{point_rec(0xC8, 0, 0, 25, 50, 0), point_rec(0xC8, 0x18, 0, 25, 100, 0), params_rec(0, 0),
                                end_rec()}));
    EXPECT_EQ(h.stitch_table(), before);
}

// A free stitch has no pass geometry: the failure is the result, never a
// quiet end that would let a transform go on without the element.
TEST_F(ExpandAll, AnOffsetFreeStitchFails) {
    enter({point_rec(0xC8, 0, 0, 25, 40, 0), point_rec(0xC4, 0x18, 0, 0, 20, 5), params_rec(10, 0), end_rec()});
    EXPECT_EQ(expand_all(1), ST_FAIL);
}

TEST_F(ExpandAll, TransformRowsAndTheSearch) {
    enter({point_rec(0xC8, 0x98, 0, 25, 100, 0), params_rec(10, 0), point_rec(0xC8, 0x08, 0, 25, 100, 0),
           params_rec(10, 2), end_rec()});
    uint16_t attribute = 99;
    EXPECT_EQ(expand_find_next(0, 1, &attribute), 1);
    EXPECT_EQ(attribute, EA_OFFSET);
    EXPECT_EQ(expand_find_next(2, 1, &attribute), -1);
    EXPECT_EQ(attribute, 0);
    EXPECT_EQ(expand_find_next(0, 2, &attribute), 3);
    EXPECT_EQ(attribute, EA_MULTI_SAME);
    // No row for an offset with the sewn-link bit: the search goes on after it.
    EXPECT_EQ(expand_element_transform(1), 2);
    // Multiple stitching: expanded, the search starts again at the head.
    EXPECT_EQ(expand_element_transform(3), 0);
    EXPECT_EQ(expand_find_next(0, 2, &attribute), -1);
    EXPECT_EQ(expand_all(3), 0);  // the sewn-link offset alone is left, passed over
    EXPECT_EQ(chain()[0], point_rec(0xC8, 0x98, 0, 25, 100, 0));
}

// A zigzag element without a ' ' record of its own takes its pitch for the
// arc pass, never a later element's zigzag pitch.
TEST_F(ExpandAll, PassPitchComesFromTheElementsOwnParams) {
    h.set_word(PW_PITCH, 10);
    enter({feed_rec(10, 0), point_rec(0xD2, 0x18 | 1, 0, 10, 40, 40), point_rec(0xD2, 0x18, 0, 10, 40, -40),
           func_rec(5), point_rec(0xCA, 0, 0, 10, 50, 0), params_rec(0, 0, 0, 4, 90), end_rec()});
    pass_pitch = 0;
    EXPECT_EQ(expand_offset(2, 1), 0);
    EXPECT_EQ(pass_pitch, 10);
}

}  // namespace
