// Collecting an element's points for expansion, the pass writers and the
// pass geometry, on element lists laid out by hand.
#include <gtest/gtest.h>

#include <vector>

#include "edit/expand_pass.h"
#include "edit/pass_geom.h"
#include "frame/host.h"
#include "generate/geometry.h"
#include "pattern/link.h"
#include "pattern/nav.h"
#include "support/attach.h"

namespace {

using Rec = std::vector<uint8_t>;
using Records = std::vector<Rec>;

Rec params_rec(int16_t step, uint8_t passes, uint8_t zz_kind = 0, uint8_t zz_width = 0, uint8_t zz_pitch = 0) {
    return {1, 0x20, (uint8_t)step, (uint8_t)((uint16_t)step >> 8), passes, zz_kind, zz_width, zz_pitch};
}
Rec param_rec(uint8_t code, uint8_t b2 = 0, uint8_t b3 = 0) { return {1, code, b2, b3, 0, 0, 0, 0}; }

class PassGeom : public ::testing::Test {
protected:
    HostBuffers h;
    void lay(const Records& records) {
        h.set_elements(records);
        attach(h);
        link_slots_in_order((int)records.size());
        pass_pitch = 10;
        pass_is_offset = 0;
    }
    // The records in list order from the head's successor.
    Records chain() const {
        Records out;
        for (int s = link_table[0], k = 0; s != LINK_END && k < 100; s = link_table[s], ++k) out.push_back(h.record(s));
        return out;
    }
    std::vector<uint16_t> links() const { return std::vector<uint16_t>(link_table, link_table + 40); }
    void set_points(const std::vector<std::pair<int16_t, int16_t>>& moves, const std::vector<uint8_t>& markers) {
        attach(h);
        pt_set(0, 0, 0);
        point_markers[0] = 0;
        for (size_t k = 0; k < moves.size(); ++k) {
            pt_set((int)k + 1, moves[k].first, moves[k].second);
            point_markers[k + 1] = markers[k];
        }
    }
};

const uint8_t kPoly = 0xC0 | EK_POLYLINE;

TEST_F(PassGeom, CollectKeepsEveryTrailingRecordInOrder) {
    const Records in = {feed_rec(5, 5),
                        point_rec(kPoly, 0x08 | 1, 0, 10, 30, 0),
                        point_rec(kPoly, 0x08 | 2, 0, 10, 0, 30),
                        point_rec(kPoly, 0x08 | 0, 0, 10, -10, 5),
                        params_rec(-12, 3),
                        param_rec(FC_TACK_END, 2, 3),
                        param_rec(FC_OVERLAP, 2, 2),
                        param_rec(FC_VALUE, 7),
                        end_rec()};
    lay(in);
    int16_t step = 99, n = 0;
    uint16_t count = 0, after = 0;
    const int16_t p = expand_points_collect(2, &step, &count, &n, &after);
    EXPECT_EQ(step, -12);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(after, 9);  // the end record
    EXPECT_EQ(chain(), (Records{in[0], point_rec(kPoly, 1, 0, 10, 30, 0), point_rec(kPoly, 2, 0, 10, 0, 30),
                                point_rec(kPoly, 0, 0, 10, -10, 5), in[5], in[6], in[7], in[8]}));
    EXPECT_EQ(h.record(p), in[7]);  // the '*' moved to a fresh slot and ends the group
    EXPECT_NE(p, 8);
    EXPECT_EQ(link_table[5], LINK_UNLINKED);  // the ' ' record left
    EXPECT_EQ(pos_value, 0xFFFF);
    EXPECT_EQ(pos_params, 0xFFFF);
    uint16_t s;
    EXPECT_EQ(codepos_get(codepos_trail, 5, &s), 0);
    EXPECT_EQ(s, 6);
    EXPECT_EQ(codepos_get(codepos_trail, 6, &s), 0);
    EXPECT_EQ(s, 7);
    EXPECT_EQ((std::vector<int16_t>{pt_x(1), pt_y(1), pt_x(2), pt_y(2), pt_x(3), pt_y(3)}),
              (std::vector<int16_t>{30, 0, 0, 30, -10, 5}));
    EXPECT_EQ((std::vector<uint8_t>(point_markers, point_markers + 4)), (std::vector<uint8_t>{0, 1, 2, 0}));
    // The originals stand untouched in their unlinked slots.
    for (int k = 0; k < 9; ++k) EXPECT_EQ(h.record(k + 1), in[k]);
}

TEST_F(PassGeom, CollectKeepsTheZigzagParamsWithPassFieldsCleared) {
    const uint8_t line_zz = 0xC0 | EK_LINE | EK_ZIGZAG_BIT;
    lay({point_rec(line_zz, 0x10, 0, 10, 40, 0), params_rec(10, 2, 1, 8, 4), end_rec()});
    int16_t step, n;
    uint16_t count, after;
    const int16_t p = expand_points_collect(1, &step, &count, &n, &after);
    EXPECT_EQ(step, 10);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(chain(), (Records{point_rec(line_zz, 0, 0, 10, 40, 0), params_rec(0, 0, 1, 8, 4), end_rec()}));
    EXPECT_EQ(p, pos_params);
    EXPECT_EQ(after, 3);
}

// Without a ' ' record the element is sewn once: nothing else moves.
TEST_F(PassGeom, CollectWithoutParamsKeepsTheFunctionRecord) {
    const Records in = {point_rec(0xC8, 0x08, 0, 10, 40, 0), func_rec(25, 1, 2), params_rec(10, 3), end_rec()};
    lay(in);
    int16_t step = 5, n;
    uint16_t count = 0, after;
    const int16_t p = expand_points_collect(1, &step, &count, &n, &after);
    EXPECT_EQ(step, 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(after, 2);
    EXPECT_EQ(chain(), (Records{point_rec(0xC8, 0, 0, 10, 40, 0), in[1], in[2], in[3]}));
    EXPECT_EQ(link_table[p], 2);
}

// A '*' that the scan finds beyond a function record stays where it is.
TEST_F(PassGeom, CollectLeavesAValueRecordBeyondAFunctionRecord) {
    const Records in = {point_rec(0xC8, 0x08, 0, 10, 40, 0), params_rec(10, 2), func_rec(5),
                        param_rec(FC_VALUE, 3), end_rec()};
    lay(in);
    int16_t step, n;
    uint16_t count, after;
    expand_points_collect(1, &step, &count, &n, &after);
    EXPECT_EQ(chain(), (Records{point_rec(0xC8, 0, 0, 10, 40, 0), in[2], in[3], in[4]}));
    EXPECT_EQ(after, 3);
    EXPECT_EQ(link_table[3], 4);
    EXPECT_EQ(pos_value, 0xFFFF);
}

// Each refused collection changes nothing.
TEST_F(PassGeom, CollectRefusals) {
    struct Case {
        const char* name;
        Records records;
        int16_t status;
    };
    Records long_chain;
    for (int k = 0; k < 301; ++k) long_chain.push_back(point_rec(kPoly, 0x08 | 1, 0, 10, 1, 0));
    long_chain.push_back(end_rec());
    const Case cases[] = {
        {"params after the end tack",
         {point_rec(0xC8, 0x08, 0, 10, 40, 0), param_rec(FC_TACK_END, 2, 2), params_rec(10, 2), end_rec()},
         ST_CORRUPT},
        {"two value records",
         {point_rec(0xC8, 0x08, 0, 10, 40, 0), param_rec(FC_VALUE, 2), param_rec(FC_VALUE, 3), end_rec()},
         ST_CORRUPT},
        {"marker bits on a line before a function record",
         {point_rec(0xC8, 0x08 | 1, 0, 10, 40, 0), func_rec(5), end_rec()},
         ST_CORRUPT},
        {"a chain that never ends", {point_rec(kPoly, 0x08 | 1, 0, 10, 40, 0)}, ST_CORRUPT},
        {"a 301st point", long_chain, ST_POINTS_FULL},
    };
    for (const Case& c : cases) {
        lay(c.records);
        const auto links_in = links();
        int16_t step, n;
        uint16_t count, after;
        EXPECT_EQ(expand_points_collect(1, &step, &count, &n, &after), c.status) << c.name;
        EXPECT_EQ(links(), links_in) << c.name;
        EXPECT_EQ(expand_points_collect_unlink(1, &step, &count, &n, &after), c.status) << c.name;
        EXPECT_EQ(links(), links_in) << c.name;
    }
}

TEST_F(PassGeom, CollectUnlinkTakesThePointsOut) {
    const uint8_t line = 0xC8, line_zz = 0xC8 | EK_ZIGZAG_BIT;
    {
        lay({func_rec(5), point_rec(line, 0x18, 0, 10, 40, 0), params_rec(-7, 0), param_rec(FC_TACK_END, 2, 2),
             end_rec()});
        int16_t step, n;
        uint16_t count, after;
        const int16_t p = expand_points_collect_unlink(2, &step, &count, &n, &after);
        EXPECT_EQ(step, -7);
        EXPECT_EQ(after, 4);  // the '%' that followed the ' ' record
        EXPECT_EQ(p, 4);
        EXPECT_EQ(chain(), (Records{func_rec(5), param_rec(FC_TACK_END, 2, 2), end_rec()}));
    }
    {
        lay({func_rec(5), point_rec(line_zz, 0x18, 0, 10, 40, 0), params_rec(-7, 0, 2, 6, 3), end_rec()});
        int16_t step, n;
        uint16_t count, after;
        expand_points_collect_unlink(2, &step, &count, &n, &after);
        EXPECT_EQ(chain(), (Records{func_rec(5), params_rec(0, 0, 2, 6, 3), end_rec()}));
        EXPECT_EQ(h.record(after), params_rec(0, 0, 2, 6, 3));
        EXPECT_EQ(link_table[1], after);
    }
}

TEST_F(PassGeom, MarkNumberingCountsCornersInOrder) {
    set_points({{1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}}, {2, 1, 2, 2, 0});
    corner_marks[7] = 9;
    expand_mark_numbering(5);
    EXPECT_EQ((std::vector<uint16_t>(corner_marks, corner_marks + 8)), (std::vector<uint16_t>{0, 1, 0, 2, 3, 0, 0, 0}));
}

TEST_F(PassGeom, WritersForwardAndBackward) {
    lay({end_rec()});
    const Rec tmpl = point_rec(kPoly, 0, 0x20, 12, 0, 0);
    set_points({{10, 0}, {0, 20}, {-5, 5}}, {1, 2, 0});
    uint16_t pos = 0;
    ASSERT_EQ(expand_pass_write(&pos, tmpl.data(), 3), 0);
    ASSERT_EQ(expand_pass_write_reversed(&pos, tmpl.data(), 3), 0);
    EXPECT_EQ(chain(), (Records{point_rec(kPoly, 1, 0x20, 12, 10, 0), point_rec(kPoly, 2, 0x20, 12, 0, 20),
                                point_rec(kPoly, 0, 0x20, 12, -5, 5), point_rec(kPoly, 2, 0x20, 12, 5, -5),
                                point_rec(kPoly, 1, 0x20, 12, 0, -20), point_rec(kPoly, 0, 0x20, 12, -10, 0)}));

    lay({end_rec()});
    const Rec circle = point_rec(0xC0 | EK_CIRCLE, 0, 0, 10, 0, 0);
    set_points({{40, 40}, {40, -40}}, {1, 0});
    pos = 0;
    ASSERT_EQ(expand_pass_write_reversed(&pos, circle.data(), 2), 0);
    EXPECT_EQ(chain(), (Records{point_rec(0xC0 | EK_CIRCLE, 1, 0, 10, 80, 0), point_rec(0xC0 | EK_CIRCLE, 0, 0, 10, -40, 40)}));
}

TEST_F(PassGeom, PassOfALineIsItsOwnRecordAndAFreeStitchHasNone) {
    lay({end_rec()});
    set_points({{30, 4}}, {0});
    uint16_t pos = 0;
    const Rec line = point_rec(0xC8, 0, 0, 10, 0, 0);
    ASSERT_EQ(expand_pass_with_attr(&pos, line.data(), 25, 1, EA_OFFSET), 0);
    EXPECT_EQ(chain(), (Records{point_rec(0xC8, EA_OFFSET, 0, 10, 30, 4)}));
    const auto links_in = links();
    const Rec free_stitch = point_rec(0xC4, 0, 0, 0, 0, 0);
    EXPECT_EQ(expand_pass_forward(&pos, free_stitch.data(), 25, 1), ST_FAIL);
    EXPECT_EQ(expand_pass_reverse(&pos, free_stitch.data(), 0, 1), ST_FAIL);
    EXPECT_EQ(links(), links_in);
}

// A closed shape stays exactly closed; an open one moves sideways.
TEST_F(PassGeom, PolylineAndSplineOffsets) {
    for (uint8_t kind : {EK_POLYLINE, EK_POLYLINE_EVEN, EK_SPLINE}) {
        lay({end_rec()});
        set_points({{100, 0}, {0, 100}, {-100, 0}, {2, -101}}, {2, 2, 2, 0});
        uint16_t pos = 0;
        const Rec tmpl = point_rec((uint8_t)(0xC0 | kind), 0, 0, 10, 0, 0);
        ASSERT_EQ(expand_pass_forward(&pos, tmpl.data(), 10, 4), 0) << (int)kind;
        int sx = 0, sy = 0;
        for (const Rec& r : chain()) {
            sx += (int16_t)(r[4] | r[5] << 8);
            sy += (int16_t)(r[6] | r[7] << 8);
        }
        EXPECT_EQ(sx, 0) << (int)kind;
        EXPECT_EQ(sy, 0) << (int)kind;
        EXPECT_EQ(chain()[0][4], 120) << (int)kind;  // the square grows by 10 on each side
    }
    lay({end_rec()});
    set_points({{10, 0}, {0, 10}}, {1, 0});
    uint16_t pos = 0;
    const Rec tmpl = point_rec(kPoly, 0, 0, 10, 0, 0);
    ASSERT_EQ(expand_pass_forward(&pos, tmpl.data(), 2, 2), 0);
    EXPECT_EQ(chain(), (Records{point_rec(kPoly, 1, 0, 10, 12, 0), point_rec(kPoly, 0, 0, 10, 0, 12)}));
}

}  // namespace
