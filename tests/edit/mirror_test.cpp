// Mirroring through the exports: every mode on small patterns whose mirrored
// records are worked out by hand, the refusals, and the reversed copy that
// no export reaches, at unit level.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "edit/mirror.h"
#include "frame/le.h"
#include "pattern/link.h"
#include "support/attach.h"
#include "support/edit_view.h"
#include "support/host_buffers.h"
#include "support/rollback.h"

namespace {

std::vector<uint8_t> line_rec(int16_t dx, int16_t dy) { return point_rec(0xC8, 0, 0, 10, dx, dy); }
std::vector<uint8_t> zigzag_line(int16_t dx, int16_t dy) { return point_rec(0xCA, 0, 0, 10, dx, dy); }
std::vector<uint8_t> params_rec(int16_t distance, uint8_t kind, uint8_t width, uint8_t pitch) {
    return {1, 0x20, (uint8_t)distance, (uint8_t)((uint16_t)distance >> 8), 0, kind, width, pitch};
}
std::vector<uint8_t> value_rec(uint8_t v) { return {1, 0x2A, v, 0, 0, 0, 0, 0}; }

struct Mirror {
    const char* name;
    Export fn;
    uint16_t mode;
    Records in, out;
};

class MirrorModes : public ::testing::TestWithParam<Mirror> {};

TEST_P(MirrorModes, RecordsByHand) {
    const Mirror& c = GetParam();
    HostBuffers h;
    h.set_elements(c.in);
    h.set_word(PW_OP_KIND, c.mode);
    ASSERT_EQ(call_export(c.fn, h), 0);
    EXPECT_EQ(records_of(h), c.out);
    EXPECT_TRUE(regenerates_alike(h));
}

const Records simple = {feed_rec(10, 0), line_rec(20, 5), end_rec()};
const Records with_codes = {feed_rec(10, 0), func_rec(6), zigzag_line(20, 5), params_rec(0, 2, 5, 3),
                            value_rec(4), func_rec(25, 7, 9), line_rec(0, 10), end_rec()};

INSTANTIATE_TEST_SUITE_P(
    Cases, MirrorModes,
    ::testing::Values(
        Mirror{"X", pdhtainno, 10, simple, {feed_rec(-10, 0), line_rec(-20, 5), end_rec()}},
        Mirror{"Y", pdhtainno, 11, simple, {feed_rec(10, 0), line_rec(20, -5), end_rec()}},
        Mirror{"Origin", pdhtainno, 12, simple, {feed_rec(-10, 0), line_rec(-20, -5), end_rec()}},
        // The copy follows a return feed, after a seam end since the source
        // ends sewing.
        Mirror{"XCopy",
               pdhtainno,
               13,
               simple,
               {feed_rec(10, 0), line_rec(20, 5), func_rec(SC_SEAM_END), feed_rec(-30, -5), feed_rec(-10, 0),
                line_rec(-20, 5), end_rec()}},
        Mirror{"AppendFormOfY", pdhtaiari, 11, simple,
               {feed_rec(10, 0), line_rec(20, 5), func_rec(SC_SEAM_END), feed_rec(-30, -5), feed_rec(10, 0),
                line_rec(20, -5), end_rec()}},
        // A pattern back at its origin needs no return feed before its copy.
        Mirror{"CopyOfClosedMoves", pdhtainno, 14, {line_rec(20, 0), line_rec(-20, 0), end_rec()},
               {line_rec(20, 0), line_rec(-20, 0), line_rec(20, 0), line_rec(-20, 0), end_rec()}},
        // Replace modes drop the return mark and keep values and codes; the
        // side-changing ones move the zigzag to the other side.
        Mirror{"XWithCodes",
               pdhtainno,
               10,
               with_codes,
               {feed_rec(-10, 0), zigzag_line(-20, 5), params_rec(0, 3, 5, 3), value_rec(4), func_rec(25, 7, 9),
                line_rec(0, 10), end_rec()}},
        Mirror{"OriginKeepsParams",
               pdhtainno,
               12,
               with_codes,
               {feed_rec(-10, 0), zigzag_line(-20, -5), params_rec(0, 2, 5, 3), value_rec(4), func_rec(25, 7, 9),
                line_rec(0, -10), end_rec()}},
        // Copy modes keep the mark, the value and the code once, in the
        // source part.
        Mirror{"YCopyWithCodes",
               pdhtainno,
               14,
               with_codes,
               {feed_rec(10, 0), func_rec(6), zigzag_line(20, 5), params_rec(0, 2, 5, 3), value_rec(4),
                func_rec(25, 7, 9), line_rec(0, 10), func_rec(SC_SEAM_END), feed_rec(-30, -15), feed_rec(10, 0),
                zigzag_line(20, -5), params_rec(0, 3, 5, 3), line_rec(0, -10), end_rec()}},
        // A closed pattern gets its closing made again after the mirror.
        Mirror{"ClosedEnd",
               pdhtainno,
               10,
               {line_rec(20, 0), line_rec(0, 20), func_rec(SC_SEAM_END), feed_rec(-20, -20), end_rec()},
               {line_rec(-20, 0), line_rec(0, 20), func_rec(SC_SEAM_END), feed_rec(20, -20), end_rec()}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MirrorParams, PassDistanceGoesToTheOtherSide) {
    for (int16_t mode : {10, 11, 13, 14}) {
        std::vector<uint8_t> rec = params_rec(20, 2, 5, 3);
        rec[4] = 9;  // byte 4 (the pass count) stays as it is
        mirror_code0_record(rec.data(), mode);
        EXPECT_EQ(rec, (std::vector<uint8_t>{1, 0x20, 0xEC, 0xFF, 9, 3, 5, 3})) << mode;
    }
    std::vector<uint8_t> no_zigzag = params_rec(20, 1, 0, 0);
    mirror_code0_record(no_zigzag.data(), 11);
    EXPECT_EQ(no_zigzag, params_rec(-20, 1, 0, 0));  // no width or pitch: the kind stays
    std::vector<uint8_t> same = params_rec(20, 2, 5, 3);
    mirror_code0_record(same.data(), 15);
    EXPECT_EQ(same, params_rec(20, 2, 5, 3));
}

// A mode outside 10..15 is refused before anything changes, also on a
// pattern without point records (which no point mirror would refuse).
TEST(MirrorRefusal, UnknownModes) {
    for (auto [fn, mode] : {std::pair<Export, uint16_t>{pdhtainno, 9}, {pdhtainno, 16}, {pdhtaiari, 13}, {pdhtaiari, 9}}) {
        HostBuffers h;
        h.set_elements({func_rec(5), func_rec(25, 7, 9), end_rec()});
        h.set_word(PW_OP_KIND, mode);
        const auto before = h.elements;
        EXPECT_EQ(call_export(fn, h), API_FAILED) << mode;
        EXPECT_EQ(h.elements, before);
    }
}

TEST(MirrorRefusal, CoordinateOutOfRangeRollsBack) {
    HostBuffers h;
    h.set_elements({feed_rec(-32768, 0), line_rec(10, 0), end_rec()});
    h.set_word(PW_OP_KIND, 10);
    const HostBuffers before = h;
    EXPECT_EQ(call_export(pdhtainno, h), API_FAILED);
    EXPECT_TRUE(rolled_back(before, h));
}

// The reversed copy turns each element round: an arc swaps its markers, a
// circle's two records trade places and lead back through the far point.
TEST(MirrorReversed, ElementsTurnedRound) {
    HostBuffers h;
    h.set_elements({point_rec(0xD0, 1, 0, 10, 50, 50), point_rec(0xD0, 0, 0, 10, 50, -50),
                    point_rec(0xCC, 1, 0, 10, 0, 40), point_rec(0xCC, 0, 0, 10, 40, 0), end_rec()});
    attach(h);
    h.set_word(PW_ELEMENT_COUNT, 6);
    ASSERT_EQ(pgx_stno2gno(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data(),
                           20000),
              0);
    attach(h);
    link_slots_in_order(5);
    ASSERT_EQ(core_mirror_reverse_copy(12), 0);
    // Source: arc 1, 2; circle 3, 4; then the copy, walked from the end.
    std::vector<std::vector<uint8_t>> copy;
    for (int s = link_table[4]; s != 0xFFFF && copy.size() < 8; s = link_table[s]) copy.push_back(h.record(s));
    ASSERT_EQ(copy.size(), 5u);
    // Circle end first: the middle record's fields with -(middle + end), then
    // the end record's fields and move, each mirrored about the origin and
    // negated for the backward run, so the copy passes the mirrored points in
    // reverse order.
    EXPECT_EQ(copy[0], point_rec(0xCC, 1, 0, 10, -40, -40));
    EXPECT_EQ(copy[1], point_rec(0xCC, 0, 0, 10, 40, 0));
    EXPECT_EQ(copy[2], point_rec(0xD0, 1, 0, 10, 50, -50));
    EXPECT_EQ(copy[3], point_rec(0xD0, 0, 0, 10, 50, 50));
    EXPECT_EQ(copy[4], end_rec());
}

}  // namespace
