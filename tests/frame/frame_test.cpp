// Frame routines on their own: appending to the point list, counting the
// host's element records and closing nearly closed point chains.
#include <gtest/gtest.h>

#include <vector>

#include "frame/frame.h"
#include "frame/host.h"
#include "support/attach.h"

namespace {

using Records = std::vector<std::vector<uint8_t>>;

class FrameUnit : public ::testing::Test {
protected:
    HostBuffers h;
    void SetUp() override { attach(h); }
};

// ---- geo_points_add ----------------------------------------------------------

TEST_F(FrameUnit, PointsAddResetsOnZeroVector) {
    for (auto& b : h.points) b = 0x5A;
    h.set_word(PW_POINT_COUNT, 17);
    move_dx = move_dy = 9;
    EXPECT_EQ(geo_points_add(0, 0), 0);
    EXPECT_EQ(h.word(PW_POINT_COUNT), 1);
    EXPECT_EQ(h.points, std::vector<uint8_t>(POINT_BUFFER_BYTES, 0));
    EXPECT_EQ(move_dx, 0);
    EXPECT_EQ(move_dy, 0);
}

TEST_F(FrameUnit, PointsAddAppendsUpTo299) {
    struct Case {
        uint16_t fill;
        int16_t result;
        uint16_t fill_after;
    };
    const Case cases[] = {
        {1, 0, 2}, {150, 0, 151}, {299, 0, 300},                               // accepted
        {300, -44, 300}, {301, -44, 301}, {0, -44, 0}, {0xFFFF, -44, 0xFFFF},  // refused
    };
    for (const Case& c : cases) {
        for (auto& b : h.points) b = 0;
        h.set_word(PW_POINT_COUNT, c.fill);
        move_dx = move_dy = 9;
        EXPECT_EQ(geo_points_add(-7, 12), c.result) << "fill " << c.fill;
        EXPECT_EQ(h.word(PW_POINT_COUNT), c.fill_after) << "fill " << c.fill;
        if (c.result == 0) {
            EXPECT_EQ(pt_x(c.fill), -7);
            EXPECT_EQ(pt_y(c.fill), 12);
            EXPECT_EQ(move_dx, 0);
        } else {
            EXPECT_EQ(h.points, std::vector<uint8_t>(POINT_BUFFER_BYTES, 0)) << "fill " << c.fill;
        }
    }
    EXPECT_EQ(pt_x(300), 0);  // the last entry is never filled
}

// ---- api_count_elements --------------------------------------------------------

TEST_F(FrameUnit, CountStopsAtEndRecord) {
    h.set_elements({func_rec(5), func_rec(7), end_rec(), func_rec(9)});
    const auto before = h.elements;
    EXPECT_EQ(api_count_elements(h.elements.data()), 4);
    EXPECT_EQ(h.elements, before);
}

TEST_F(FrameUnit, CountTurnsFirstEmptyRecordIntoEndRecord) {
    EXPECT_EQ(api_count_elements(h.elements.data()), 2);
    EXPECT_EQ(h.record(1), end_rec());
    EXPECT_EQ(h.record(2), std::vector<uint8_t>(8, 0));

    // only bytes 0..2 decide; the rest of the record is overwritten
    HostBuffers g;
    g.set_elements({func_rec(5), {0, 0, 0, 9, 9, 9, 9, 9}});
    EXPECT_EQ(api_count_elements(g.elements.data()), 3);
    EXPECT_EQ(g.record(2), end_rec());
}

TEST_F(FrameUnit, CountEndRecordInHeadSlot) {
    h.set_record(0, end_rec());
    EXPECT_EQ(api_count_elements(h.elements.data()), 1);
}

TEST_F(FrameUnit, CountWithoutEndRecordIn5000) {
    for (int s = 1; s < LIM_ELEMENTS; ++s) h.set_record(s, func_rec(5));
    EXPECT_EQ(api_count_elements(h.elements.data()), 5000);
    EXPECT_EQ(h.record(5000), std::vector<uint8_t>(8, 0));  // the spare record is not looked at
}

// ---- api_close_chains ----------------------------------------------------------

std::vector<uint8_t> spline(uint8_t marker, int16_t dx, int16_t dy, uint8_t pitch = 30) {
    return point_rec(0xC0 | EK_SPLINE, marker, 0, pitch, dx, dy);
}
std::vector<uint8_t> polyline_even(uint8_t marker, int16_t dx, int16_t dy) {
    return point_rec(0xC0 | EK_POLYLINE_EVEN, marker, 0x20, 12, dx, dy);
}
const std::vector<uint8_t> params_rec = {1, FC_PARAMS, 5, 0, 2, 0, 0, 0};

struct ChainCase {
    const char* name;
    Records records;  // from slot 1; the count covers the head and these
    int16_t result;
    uint16_t unterminated;
    Records expected;  // records after the call
};

TEST_F(FrameUnit, CloseChainsCases) {
    const ChainCase cases[] = {
        {"nearly closed spline: last move reduced by (3, -1)",
         {spline(1, 100, 0), spline(2, 0, 100), spline(0, -97, -101), end_rec()},
         -1,
         0,
         {spline(1, 100, 0), spline(2, 0, 100), spline(0, -100, -100), end_rec()}},
        {"exactly closed: nothing to do",
         {spline(1, 100, 0), spline(1, 0, 100), spline(0, -100, -100), end_rec()},
         0,
         0,
         {spline(1, 100, 0), spline(1, 0, 100), spline(0, -100, -100), end_rec()}},
        {"five off is open",
         {spline(1, 100, 0), spline(0, -97, 2), end_rec()},
         0,
         0,
         {spline(1, 100, 0), spline(0, -97, 2), end_rec()}},
        {"one record is never closed",
         {spline(0, 3, 0), end_rec()},
         0,
         0,
         {spline(0, 3, 0), end_rec()}},
        {"chain broken by a code record is left alone",
         {spline(1, 100, 0), params_rec, spline(0, -98, 0), end_rec()},
         0,
         0,
         {spline(1, 100, 0), params_rec, spline(0, -98, 0), end_rec()}},
        {"chain broken by a record of another head is left alone",
         {spline(1, 100, 0), spline(0, -98, 0, 31), end_rec()},
         0,
         0,
         {spline(1, 100, 0), spline(0, -98, 0, 31), end_rec()}},
        {"two chains, each corrected; code flags kept",
         {polyline_even(1, 50, 0), polyline_even(0, -49, 1), func_rec(5), polyline_even(1, 0, 60),
          polyline_even(0, 0, -62), end_rec()},
         -1,
         0,
         {polyline_even(1, 50, 0), polyline_even(0, -50, 0), func_rec(5), polyline_even(1, 0, 60),
          polyline_even(0, 0, -60), end_rec()}},
        {"only the move changes: a sewn-link bit beside an offset and bit 0 of byte 0 stay",
         {point_rec(0xD8, 0x99, 0, 20, 10, 0), point_rec(0xD8, 0x99, 0, 20, 0, 10),
          point_rec(0xD8, 0x98, 0, 20, -9, -10), point_rec(0xD9, 0x01, 0, 20, 10, 0),
          point_rec(0xD9, 0x00, 0, 20, -10, 2), end_rec()},
         -1,
         0,
         {point_rec(0xD8, 0x99, 0, 20, 10, 0), point_rec(0xD8, 0x99, 0, 20, 0, 10),
          point_rec(0xD8, 0x98, 0, 20, -10, -10), point_rec(0xD9, 0x01, 0, 20, 10, 0),
          point_rec(0xD9, 0x00, 0, 20, -10, 0), end_rec()}},
        {"unterminated last chain is reported, not corrected",
         {func_rec(5), spline(1, 100, 0), spline(1, -98, 0), end_rec()},
         0,
         1,
         {func_rec(5), spline(1, 100, 0), spline(1, -98, 0), end_rec()}},
        {"a terminated chain before the end clears the report",
         {spline(1, 100, 0), spline(0, -98, 0), func_rec(5), end_rec()},
         -1,
         0,
         {spline(1, 100, 0), spline(0, -100, 0), func_rec(5), end_rec()}},
    };
    for (const ChainCase& c : cases) {
        HostBuffers g;
        attach(g);
        g.set_elements(c.records);
        uint16_t unterminated = 7;
        EXPECT_EQ(api_close_chains((int16_t)(c.records.size() + 1), &unterminated), c.result) << c.name;
        EXPECT_EQ(unterminated, c.unterminated) << c.name;
        for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(g.record((int)i + 1), c.expected[i]) << c.name;
    }
}

// The last slot examined is count - 2: a chain whose terminating record sits
// in slot count - 1 counts as unterminated.
TEST_F(FrameUnit, CloseChainsLastSlotIsNotPartOfAChain) {
    h.set_elements({spline(1, 100, 0), spline(0, -98, 0)});
    uint16_t unterminated = 0;
    EXPECT_EQ(api_close_chains(3, &unterminated), 0);
    EXPECT_EQ(unterminated, 1);
    EXPECT_EQ(h.record(2), spline(0, -98, 0));
}

}  // namespace
