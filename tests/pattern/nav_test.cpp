// Navigation through the element list: next/previous element, groups,
// owners of stitches, tack runs, movement classes and code positions.
#include "pattern/nav.h"

#include <gtest/gtest.h>

#include <vector>

#include "list_fixture.h"
#include "pattern/link.h"
#include "pattern/records.h"
#include "support/attach.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint16_t END = LINK_END;
constexpr uint16_t UNL = LINK_UNLINKED;

const Bytes kTackStart = {1, 0x24, 2, 3, 0, 0, 0, 0};
const Bytes kParams = {1, 0x20, 0, 0, 0, 1, 20, 5};
const Bytes kValue = {1, 0x2A, 5, 0, 0, 0, 0, 0};
const Bytes kTackEnd = {1, 0x25, 2, 3, 0, 0, 0, 0};
const Bytes kOverlap = {1, 0x26, 2, 3, 0, 0, 0, 0};
const Bytes kFeed = {0x88, 0, 0, 0x78, 5, 0, 0, 0};
const Bytes kLine = {0xC8, 0, 0, 10, 10, 0, 0, 0};
const Bytes kArcFirst = {0xD0, 1, 0, 10, 10, 0, 10, 0};
const Bytes kArcSecond = {0xD0, 0, 0, 10, 10, 0, 0xF6, 0xFF};
const Bytes kPoly1 = {0xD8, 1, 0, 10, 10, 0, 0, 0};
const Bytes kPoly2 = {0xD8, 2, 0, 10, 0, 0, 10, 0};
const Bytes kPoly0 = {0xD8, 0, 0, 10, 0xF6, 0xFF, 0, 0};
const Bytes kSeamEnd = {1, 2, 0, 0, 0, 0, 0, 0};
const Bytes kEnd = {1, 31, 0, 0, 0, 0, 0, 0};

struct Nav : ::testing::Test {
    HostBuffers h;
    void SetUp() override { attach(h); }
    void build(const std::vector<Bytes>& records) { link_records(h, records); }
};

// Slots: 1 '$', 2 line, 3 ' ', 4 '*', 5 feed, 6-7 arc, 8 seam end,
// 9-11 polyline, 12 '%', 13 line, 14 end.
struct NavPattern : Nav {
    void SetUp() override {
        Nav::SetUp();
        build({kTackStart, kLine, kParams, kValue, kFeed, kArcFirst, kArcSecond, kSeamEnd, kPoly1, kPoly2, kPoly0,
               kTackEnd, kLine, kEnd});
    }
};

struct Step {
    uint16_t slot;
    int16_t mode, expected;
};

TEST_F(NavPattern, NextInBothModes) {
    const Step cases[] = {
        {0, 0, 2}, {1, 0, 2},  {2, 0, 5},  {3, 0, 5},  {5, 0, 6},   {6, 0, 7},  {7, 0, 9},
        {8, 0, 9}, {11, 0, 13}, {13, 0, -1}, {14, 0, -1}, {0, 1, 2},  {2, 1, 5},  {5, 1, 6},
        {6, 1, 8}, {7, 1, 8},  {8, 1, 9},  {11, 1, 13}, {12, 1, 13}, {13, 1, 14}, {14, 1, -1},
    };
    for (const Step& c : cases) EXPECT_EQ(elem_next(c.slot, c.mode), c.expected) << c.slot << " mode " << c.mode;
}

TEST_F(NavPattern, BackwardAndAtOrAfter) {
    const Step before[] = {
        {0, 1, 0}, {7, 1, 6}, {7, 0, 7}, {4, 0, 2}, {4, 1, 2}, {8, 0, 7}, {8, 1, 8}, {1, 0, 0}, {12, 1, 11}, {14, 0, 13},
    };
    for (const Step& c : before) EXPECT_EQ(elem_at_or_before(c.slot, c.mode), c.expected) << c.slot << " " << c.mode;
    const Step prev[] = {{5, 1, 2}, {2, 0, 0}, {9, 1, 8}, {9, 0, 7}, {0, 1, 0}};
    for (const Step& c : prev) EXPECT_EQ(elem_prev(c.slot, c.mode), c.expected) << c.slot << " " << c.mode;
    const Step after[] = {{2, 1, 2}, {3, 0, 5}, {7, 1, 8}, {7, 0, 7}, {0, 0, ST_CORRUPT}};
    for (const Step& c : after) EXPECT_EQ(elem_at_or_after(c.slot, c.mode), c.expected) << c.slot << " " << c.mode;
}

TEST_F(NavPattern, FunctionCode1CountsAsAPointOnlyForward) {
    h.set_record(8, {1, 1, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(elem_next(7, 0), 8);
    EXPECT_EQ(elem_at_or_before(8, 0), 7);
}

TEST_F(NavPattern, GroupBounds) {
    struct Case {
        uint16_t slot;
        int start, first_point, last_point, end, points;
    };
    const Case cases[] = {
        {1, 1, 2, 2, 4, 1},  {2, 1, 2, 2, 4, 1},     {3, 1, 2, 2, 4, 1},    {4, 1, 2, 2, 4, 1},
        {5, 5, 5, 5, 5, 1},  {6, 6, 6, 7, 7, 2},     {7, 6, 6, 7, 7, 2},    {8, 8, 8, 8, 8, 1},
        {9, 9, 9, 11, 12, 3}, {10, 9, 9, 11, 12, 3}, {12, 9, 9, 11, 12, 3}, {13, 13, 13, 13, 13, 1},
        {14, 14, 14, 14, 14, 1},
    };
    for (const Case& c : cases) {
        uint16_t out = 0xEEEE, n = 0;
        EXPECT_EQ(elem_group_start(c.slot, &out), 0);
        EXPECT_EQ(out, c.start) << "start of " << c.slot;
        EXPECT_EQ(elem_group_first_point(c.slot, &out), 0);
        EXPECT_EQ(out, c.first_point) << "first point of " << c.slot;
        EXPECT_EQ(elem_group_last_point(c.slot, &out), 0);
        EXPECT_EQ(out, c.last_point) << "last point of " << c.slot;
        EXPECT_EQ(elem_group_end(c.slot, &out), 0);
        EXPECT_EQ(out, c.end) << "end of " << c.slot;
        EXPECT_EQ(elem_point_count(c.slot, &n), 0);
        EXPECT_EQ(n, c.points) << "points of " << c.slot;
    }
}

TEST_F(Nav, GroupStartOfALineAfterALineWithTrailingRecords) {
    build({kLine, kParams, kLine, kEnd});
    uint16_t out = 0;
    EXPECT_EQ(elem_group_start(3, &out), 0);
    EXPECT_EQ(out, 3);
    EXPECT_EQ(elem_group_start(2, &out), 0);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(elem_group_end(1, &out), 0);
    EXPECT_EQ(out, 2);
}

TEST_F(Nav, PointCountStopsAt301) {
    for (int points : {300, 301}) {
        std::vector<Bytes> records(points, kPoly1);
        records.back() = kPoly0;
        records.push_back(kEnd);
        build(records);
        uint16_t n = 0;
        EXPECT_EQ(elem_point_count(1, &n), points == 301 ? ST_POINTS_FULL : 0);
        EXPECT_EQ(n, points);
    }
    build({kPoly1, kParams, kPoly0});  // a parameter record inside the chain
    uint16_t n = 0;
    EXPECT_EQ(elem_point_count(1, &n), ST_CORRUPT);
    EXPECT_EQ(n, 1);
}

TEST_F(Nav, TailAndCursorBounds) {
    struct Case {
        int16_t v, result;
    };
    const Case cases[] = {{5001, 5001}, {-1, -1}, {-32768, -32768}, {0, 0}, {5002, -1}, {32767, -1}};
    for (const Case& c : cases) {
        list_tail = element_cursor = 7;
        EXPECT_EQ(elem_tail_set(c.v), c.result) << c.v;
        EXPECT_EQ(list_tail, c.result == -1 && c.v != -1 ? 7 : c.v) << c.v;
        EXPECT_EQ(elem_cursor_set(c.v), c.result) << c.v;
        EXPECT_EQ(elem_cursor_get(), c.result == -1 && c.v != -1 ? 7 : c.v) << c.v;
    }
    set_links({2, 0, 3, END});
    EXPECT_EQ(elem_tail_refresh(), 3);
    EXPECT_EQ(list_tail, 3);
    set_links({1, 0});
    EXPECT_EQ(elem_tail_refresh(), -1);
}

// ---- stitches of elements (tags laid out as a rebuild writes them) ----------

TEST_F(Nav, OwnerOfEveryStitch) {
    // 1 line, 2 '$', 3-5 polyline, 6 end.  The first segment of an element
    // is tagged with the record before its group, later ones with their
    // starting point, the end stitch with the polyline's last record.
    build({kLine, kTackStart, kPoly1, kPoly1, kPoly0, kEnd});
    h.set_tags({0, 1, 1, 3, 4, 4, 5});
    const int16_t owners[] = {1, 3, 3, 3, 3, 3, 6};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(elem_owner_of_stitch((uint16_t)i), owners[i]) << "stitch " << i;
    EXPECT_EQ(elem_owner_of_stitch(7), ST_FAIL);       // at word 0
    EXPECT_EQ(elem_owner_of_stitch(0xFFFF), ST_FAIL);  // negative
    h.set_tags({9000});                                   // a tag beyond the table
    EXPECT_EQ(elem_owner_of_stitch(0), ST_FAIL);
    h.set_tags({20});  // a tag naming a free slot
    EXPECT_EQ(elem_owner_of_stitch(0), ST_FAIL);
}

TEST_F(Nav, ChainEndFindsTheLastStitch) {
    build({kLine, kTackStart, kPoly1, kPoly1, kPoly0, kEnd});
    h.set_tags({0, 1, 1, 3, 4, 4, 5});
    uint16_t last_slot = 0, last_stitch = 0xEEEE;
    EXPECT_EQ(elem_chain_end(3, &last_slot, &last_stitch), 0);
    EXPECT_EQ(last_slot, 5);
    EXPECT_EQ(last_stitch, 5);
    EXPECT_EQ(elem_chain_end(2, &last_slot, &last_stitch), ST_ISO_CODE_IN_CHAIN);
    EXPECT_EQ(last_slot, 2);

    // An arc's stitches hang on its first record.
    build({kArcFirst, kArcSecond, kEnd});
    h.set_tags({0, 0, 0, 1});
    last_stitch = 0xEEEE;
    EXPECT_EQ(elem_chain_end(1, &last_slot, &last_stitch), 0);
    EXPECT_EQ(last_slot, 2);
    EXPECT_EQ(last_stitch, 2);

    build({kPoly1, kSeamEnd, kPoly0});
    EXPECT_EQ(elem_chain_end(1, &last_slot, &last_stitch), ST_ISO_CODE_IN_CHAIN);
    EXPECT_EQ(last_slot, 2);
}

TEST_F(Nav, TackRuns) {
    // 1 '$', 2 line, 3 '%', 4 end.
    build({kTackStart, kLine, kTackEnd, kEnd});
    struct Case {
        std::vector<uint16_t> tags;
        int16_t start_result;
        uint16_t start_first, start_last;
        int16_t end_result;
        uint16_t end_first, end_last;
    };
    const Case cases[] = {
        {{0x4000, 0x4000, 0, 0, 0, 0x8000, 0x8000, 2}, 0, 0, 1, 0, 5, 6},
        // the last run counts, and a stitch with both flags is no start tack
        {{0x4000, 0, 0x4000, 0x4000, 0xC000, 0, 0, 2}, 0, 2, 3, ST_FAIL, 7, 6},
        {{0, 0, 0, 2}, ST_FAIL, 0xEEEE, 0xFFFF, ST_FAIL, 3, 2},
    };
    for (const Case& c : cases) {
        h.set_tags(c.tags);
        uint16_t first = 0xEEEE, last = 0xEEEE;
        EXPECT_EQ(elem_start_tack_range(2, &first, &last), c.start_result);
        EXPECT_EQ(first, c.start_first);
        EXPECT_EQ(last, c.start_last);
        for (uint16_t slot : {1, 2, 3}) {
            first = last = 0xEEEE;
            EXPECT_EQ(elem_end_tack_range(slot, &first, &last), c.end_result) << slot;
            EXPECT_EQ(first, c.end_first) << slot;
            EXPECT_EQ(last, c.end_last) << slot;
        }
    }
}

// ---- movements before a record ----------------------------------------------

TEST_F(Nav, LastMoveClass) {
    const Bytes code7 = {1, 7, 0, 0, 0, 0, 0, 0};
    const Bytes code27 = {1, 27, 0, 0, 0, 0, 0, 0};
    struct Case {
        std::vector<Bytes> records;
        int16_t slot, expected;
    };
    const Case cases[] = {
        {{kLine, kFeed}, 2, 3},           {{kFeed, kFeed}, 2, 0},
        {{kSeamEnd}, 1, 2},               {{kLine}, 1, 1},
        {{code7, kFeed}, 2, 7},           {{kLine, kValue, kParams}, 3, 1},
        {{kLine, code27}, 2, 3},          {{kSeamEnd, kFeed, kValue}, 3, 3},
        {{kLine}, 0, 0},                  {{kParams, kTackStart}, 2, 0},
        {{kLine}, 5000, 0},
    };
    for (const Case& c : cases) {
        build(c.records);
        EXPECT_EQ(elem_last_move_class(c.slot), c.expected) << c.records.size() << " records, slot " << c.slot;
    }
    build({kLine, kValue});
    EXPECT_EQ(elem_check_sewn_before(2), 0);
    build({kLine, kFeed});
    EXPECT_EQ(elem_check_sewn_before(2), ST_NOT_AFTER_STITCH);
}

TEST_F(Nav, SumMoves) {
    build({{0xC8, 0, 0, 10, 3, 0, 4, 0}, kValue, {0x88, 0, 0, 0x78, 10, 0, 0xFE, 0xFF}, {1, 27, 1, 0, 2, 0, 0, 0}, kEnd});
    uint16_t dx = 0, dy = 0;
    EXPECT_EQ(elem_sum_moves(1, 4, &dx, &dy), 0);
    EXPECT_EQ(dx, 14);
    EXPECT_EQ(dy, 4);
    EXPECT_EQ(elem_sum_moves(1, 2, &dx, &dy), 0);
    EXPECT_EQ(dx, 3);
    EXPECT_EQ(dy, 4);
    EXPECT_EQ(elem_sum_moves(1, 9, &dx, &dy), ST_CORRUPT);  // the end comes first
    EXPECT_EQ(elem_sum_moves(5000, 9, &dx, &dy), ST_CORRUPT);
}

// ---- broken lists and host-supplied slots -----------------------------------

TEST_F(Nav, BrokenListsEndInAStatus) {
    h.set_elements({kValue, kValue, kPoly1, kPoly1, kValue, kValue});
    struct Case {
        const char* name;
        std::vector<uint16_t> next;
        int16_t (*run)();
        int16_t expected;
    };
    const Case cases[] = {
        {"next over a cycle", {1, 2, 1}, [] { return elem_next(0, 0); }, ST_CORRUPT},
        {"next in element mode over a cycle", {1, 2, 1}, [] { return elem_next(0, 1); }, ST_CORRUPT},
        {"next over a free link", {1, 0}, [] { return elem_next(1, 0); }, ST_CORRUPT},
        {"next over an unlinked link", {1, UNL}, [] { return elem_next(1, 1); }, ST_CORRUPT},
        {"next over a link beyond the table", {1, 6000}, [] { return elem_next(1, 0); }, ST_CORRUPT},
        {"back over a cycle", {4, 2, 1, 0, END}, [] { return elem_at_or_before(2, 1); }, ST_CORRUPT},
        {"group start over a cycle", {4, 2, 1, 0, END}, [] {
             uint16_t out;
             return elem_group_start(2, &out);
         },
         ST_CORRUPT},
        {"group end over a cycle of points", {3, 0, 0, 4, 3}, [] {
             uint16_t out;
             return elem_group_end(3, &out);
         },
         ST_CORRUPT},
        {"last point over a cycle of points", {3, 0, 0, 4, 3}, [] {
             uint16_t out;
             return elem_group_last_point(3, &out);
         },
         ST_CORRUPT},
        {"point count over a cycle of points", {3, 0, 0, 4, 3}, [] {
             uint16_t n;
             return elem_point_count(3, &n);
         },
         ST_CORRUPT},
        {"chain end over a cycle of points", {3, 0, 0, 4, 3}, [] {
             uint16_t last, stitch;
             return elem_chain_end(3, &last, &stitch);
         },
         ST_CORRUPT},
        {"sum over a cycle", {1, 2, 1}, [] {
             uint16_t dx, dy;
             return elem_sum_moves(1, 3, &dx, &dy);
         },
         ST_CORRUPT},
        {"last move back over a cycle", {4, 2, 1, 0, END}, [] { return elem_last_move_class(2); }, 0},
        {"scan forward over a cycle", {1, 2, 1}, [] {
             uint16_t out;
             codepos_reset(codepos_trail);
             return codepos_scan_fwd(1, codepos_trail, &out);
         },
         0},
        {"scan forward into a free link", {1, 0}, [] {
             uint16_t out = 0;
             codepos_reset(codepos_trail);
             const int16_t r = codepos_scan_fwd(1, codepos_trail, &out);
             return out == 1 ? r : (int16_t)-99;
         },
         ST_CORRUPT},
        {"scan back over a cycle", {END, 0, 0, 0, 0, 6, 5}, [] {
             uint16_t out;
             codepos_reset(codepos_trail);
             return codepos_scan_back(6, codepos_trail, &out);
         },
         0},
    };
    for (const Case& c : cases) {
        set_links(c.next);
        EXPECT_EQ(c.run(), c.expected) << c.name;
    }
}

TEST_F(NavPattern, HostSlotsBeyondTheTableAreRefused) {
    uint16_t out = 0, n = 0, a = 0, b = 0;
    for (uint16_t slot : {5000, 6000, 0x8000, 0xFFFF}) {
        EXPECT_EQ(elem_next(slot, 0), ST_CORRUPT) << slot;
        EXPECT_EQ(elem_at_or_before(slot, 1), ST_CORRUPT) << slot;
        EXPECT_EQ(elem_at_or_after(slot, 1), ST_CORRUPT) << slot;
        EXPECT_EQ(elem_prev(slot, 1), 0) << slot;
        EXPECT_EQ(elem_group_start(slot, &out), ST_ELEMENTS_FULL) << slot;
        EXPECT_EQ(elem_group_end(slot, &out), ST_CORRUPT) << slot;
        EXPECT_EQ(elem_group_last_point(slot, &out), ST_CORRUPT) << slot;
        EXPECT_EQ(elem_point_count(slot, &n), ST_ELEMENTS_FULL) << slot;
        EXPECT_EQ(elem_chain_end(slot, &a, &b), ST_CORRUPT) << slot;
        EXPECT_EQ(elem_start_tack_range(slot, &a, &b), ST_FAIL) << slot;
        EXPECT_EQ(elem_end_tack_range(slot, &a, &b), ST_CORRUPT) << slot;
        EXPECT_EQ(elem_sum_moves(slot, 3, &a, &b), ST_CORRUPT) << slot;
    }
    EXPECT_EQ(elem_last_move_class(5000), 0);
}

// ---- code positions ---------------------------------------------------------

struct Remembered {
    uint16_t params, tack_end, overlap, value;
    bool operator==(const Remembered&) const = default;
};
Remembered trail() { return {pos_params, pos_tack_end, pos_overlap, pos_value}; }
constexpr uint16_t NONE = 0xFFFF;

TEST_F(Nav, CodeposTableOperations) {
    codepos_reset(codepos_lead);
    codepos_reset(codepos_trail);
    uint16_t slot = 0xEEEE;
    for (int8_t code : {0, 4, 5, 6, 10}) {
        EXPECT_EQ(codepos_get(codepos_lead, code, &slot), ST_FAIL) << (int)code;
        EXPECT_EQ(codepos_get(codepos_trail, code, &slot), ST_FAIL) << (int)code;
    }
    EXPECT_EQ(slot, 0xEEEE);
    EXPECT_EQ(codepos_set(codepos_trail, 5, 7), 0);
    EXPECT_EQ(codepos_get(codepos_trail, 5, &slot), 0);
    EXPECT_EQ(slot, 7);
    EXPECT_EQ(codepos_set(codepos_lead, 5, 7), ST_FAIL);
    EXPECT_EQ(codepos_forget(codepos_trail, 5), 0);
    EXPECT_EQ(codepos_get(codepos_trail, 5, &slot), ST_FAIL);
    EXPECT_EQ(codepos_forget(codepos_lead, 10), ST_FAIL);
    EXPECT_EQ(codepos_set(codepos_lead, 4, 3), 0);
    EXPECT_EQ(pos_tack_start, 3);
}

TEST_F(Nav, CodeposScanForward) {
    const Bytes function = kSeamEnd;
    struct Case {
        const char* name;
        std::vector<Bytes> records;  // slot 1 is the element's final point; the scan starts at 2
        Remembered expected;
        uint16_t out;
    };
    const Case cases[] = {
        {"' ', '%', '*'", {kLine, kParams, kTackEnd, kValue, kLine}, {2, 3, NONE, 4}, 5},
        {"'*', ' ': only the '*'", {kLine, kValue, kParams, kLine}, {NONE, NONE, NONE, 2}, 4},
        {"function first: nothing", {kLine, function, kParams, kLine}, {NONE, NONE, NONE, NONE}, 2},
        {"to the end of the list", {kLine, kParams, kTackEnd}, {2, 3, NONE, NONE}, END},
        {"on over further code records", {kLine, kParams, function, kTackStart, kLine}, {2, NONE, NONE, NONE}, 5},
        {"'&' then '%': rows only forward", {kLine, kOverlap, kTackEnd, kLine}, {NONE, NONE, 2, NONE}, 4},
    };
    for (const Case& c : cases) {
        build(c.records);
        codepos_reset(codepos_trail);
        uint16_t out = 0;
        EXPECT_EQ(codepos_scan_fwd(2, codepos_trail, &out), 0) << c.name;
        EXPECT_EQ(trail(), c.expected) << c.name;
        EXPECT_EQ(out, c.out) << c.name;
    }
}

TEST_F(Nav, CodeposScanBackAndFind) {
    struct Case {
        const char* name;
        std::vector<Bytes> records;
        int16_t from;
        uint16_t tack_start, out;
    };
    const Case cases[] = {
        {"'$' before the element", {kLine, kTackStart, kLine}, 3, 2, 1},
        {"no '$'", {kLine, kParams, kLine}, 3, NONE, 2},
        {"'$' first in the list", {kTackStart, kLine}, 2, 1, 1},
        {"on over code records", {kLine, kSeamEnd, kTackStart, kLine}, 4, 3, 1},
        {"up to slot 1", {kValue, kTackStart, kLine}, 3, 2, 1},
    };
    for (const Case& c : cases) {
        build(c.records);
        codepos_reset(codepos_lead);
        uint16_t out = 0;
        EXPECT_EQ(codepos_scan_back(c.from, codepos_lead, &out), 0) << c.name;
        EXPECT_EQ(pos_tack_start, c.tack_start) << c.name;
        EXPECT_EQ(out, c.out) << c.name;
    }

    build({kSeamEnd, kParams, kValue, kLine});
    codepos_reset(codepos_trail);
    uint16_t out = 0;
    EXPECT_EQ(codepos_find_fwd(1, codepos_trail, &out, 10), 0);
    EXPECT_EQ(trail(), (Remembered{NONE, NONE, NONE, 3}));
    EXPECT_EQ(out, 3);
    build({kParams, kLine, kValue});
    codepos_reset(codepos_trail);
    EXPECT_EQ(codepos_find_fwd(1, codepos_trail, &out, 10), 0);
    EXPECT_EQ(pos_value, NONE);
    EXPECT_EQ(out, 2);
}

TEST_F(Nav, CodeposReinsertChainsCopies) {
    build({kLine, kParams, kValue, kLine});
    codepos_reset(codepos_trail);
    uint16_t out = 0;
    codepos_scan_fwd(2, codepos_trail, &out);
    uint16_t pos = 4;
    EXPECT_EQ(codepos_reinsert(codepos_trail, 10, &pos), 0);
    EXPECT_EQ(pos, 5);
    EXPECT_EQ(h.record(5), kValue);
    EXPECT_EQ(link_table[4], 5);
    EXPECT_EQ(link_table[5], END);
    EXPECT_EQ(codepos_reinsert(codepos_trail, 5, &pos), ST_FAIL);  // nothing remembered
    EXPECT_EQ(codepos_reinsert(codepos_lead, 0, &pos), ST_FAIL);   // no such row
    EXPECT_EQ(codepos_reinsert_all(&pos, codepos_trail), 0);       // in row order
    EXPECT_EQ(pos, 7);
    EXPECT_EQ(h.record(6), kParams);
    EXPECT_EQ(h.record(7), kValue);
    EXPECT_EQ(link_table[5], 6);
    EXPECT_EQ(link_table[6], 7);
    EXPECT_EQ(link_table[7], END);

    for (int s = 0; s < 4999; ++s) link_table_put(s, (uint16_t)(s + 1));
    link_table_put(4999, END);
    pos = 4999;
    EXPECT_EQ(codepos_reinsert(codepos_trail, 0, &pos), ST_ELEMENTS_FULL);
    EXPECT_EQ(codepos_reinsert_all(&pos, codepos_trail), ST_ELEMENTS_FULL);
    EXPECT_EQ(pos, 4999);
}

}  // namespace
