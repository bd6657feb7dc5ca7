// The checks of element records before a stream conversion, as tables of
// records with the flags each must get.
#include <gtest/gtest.h>

#include <vector>

#include "frame/host.h"
#include "support/host_buffers.h"

namespace {

using Rec = std::vector<uint8_t>;
using Records = std::vector<Rec>;

Rec zigzag_line(uint8_t pitch = 20) { return point_rec(0xCA, 0, 0, pitch, 40, 0); }
Rec line(uint8_t pitch = 20) { return point_rec(0xC8, 0, 0, pitch, 40, 0); }
Rec spline(uint8_t marker) { return point_rec(0xD4, marker, 0, 20, 10, 5); }
Rec zigzag_params(uint8_t kind, uint8_t width, uint8_t pitch) { return {1, 0x20, 0, 0, 0, kind, width, pitch}; }
Rec param(uint8_t code, uint8_t b2, uint8_t b3) { return {1, code, b2, b3, 0, 0, 0, 0}; }

// Records from slot 1 on, word 1 counting the head; flags by slot.
struct CheckCase {
    const char* name;
    Records records;
    std::vector<std::pair<int, int16_t>> flagged;  // slot, flag
};

std::vector<int16_t> expected_flags(const CheckCase& c) {
    std::vector<int16_t> flags(5000, 0);
    for (auto [slot, flag] : c.flagged) flags[slot] = flag;
    return flags;
}

Records spline_of(int n) {
    Records r(n - 1, spline(1));
    r.push_back(spline(0));
    return r;
}

int16_t gg2bb_chk(HostBuffers& h, std::vector<int16_t>& flags, int16_t autofix = 0) {
    return pd_gg2bb_chk(h.elements.data(), h.params.data(), flags.data(), autofix);
}

int16_t check_g(const Records& records, std::vector<int16_t>& flags) {
    HostBuffers h;
    h.set_elements(records);
    h.set_word(PW_ELEMENT_COUNT, (uint16_t)(records.size() + 1));
    h.set_word(PW_STITCH_COUNT, 8000);
    flags.assign(5000, 0x5555);
    return gg2bb_chk(h, flags);
}

TEST(GToBCheck, FlagsWhatTheBFormCannotCarry) {
    const CheckCase cases[] = {
        {"accepted codes and points",
         {feed_rec(10, 0), line(127), func_rec(2), func_rec(8), func_rec(11), func_rec(13), func_rec(20), func_rec(27),
          func_rec(30), point_rec(0xC4, 0, 0, 0, 5, 5), end_rec()},
         {}},
        {"pitch above 127", {feed_rec(1, 1), line(128), end_rec()}, {{2, GB_PITCH}}},
        {"even-pitch polyline, each record", {point_rec(0xDC, 1, 0, 20, 5, 5), point_rec(0xDC, 0, 0, 150, 5, 5)},
         {{1, GB_KIND28}, {2, GB_KIND28}}},
        {"spline of 63 records", spline_of(63), {}},
        {"spline of 64 records", spline_of(64), {{64, GB_RUN}}},
        {"code 25", {func_rec(25, 3, 7)}, {{1, GB_UNSUPPORTED}}},
        {"code 28 parameters",
         {func_rec(28, 0, 9), func_rec(28, 0, 10), func_rec(28, 3, 9), func_rec(28, 1, 2), func_rec(28, 2, 3),
          func_rec(28, 4, 0), func_rec(28, 0xFF, 0)},
         {{2, GB_UNSUPPORTED}, {5, GB_UNSUPPORTED}, {6, GB_UNSUPPORTED}, {7, GB_UNSUPPORTED}}},
        {"code 29 parameters", {func_rec(29, 3), func_rec(29, 4), func_rec(29, 0xFF)},
         {{2, GB_UNSUPPORTED}, {3, GB_UNSUPPORTED}}},
        {"zigzag parameters",
         {zigzag_line(), zigzag_params(3, 10, 5), zigzag_line(), zigzag_params(0, 101, 5), zigzag_line(),
          zigzag_params(0, 10, 4), zigzag_line(), zigzag_params(3, 10, 4), zigzag_line(), zigzag_params(2, 100, 5)},
         {{2, GB_ZZ_KIND}, {4, GB_ZZ_WIDTH}, {6, GB_ZZ_PITCH}, {8, GB_ZZ_PITCH}}},
        {"' ' after a plain element", {line(), zigzag_params(3, 200, 0)}, {}},
        {"tack counts",
         {param(0x24, 2, 9), line(), param(0x25, 2, 10), param(0x26, 4, 12), param(0x24, 2, 10)},
         {{3, GB_TACK}, {4, GB_TACK}, {5, GB_TACK}}},
        {"value record", {line(), param(0x2A, 5, 0)}, {{2, GB_VALUE_RECORD}}},
        {"codes the B form lacks",
         {func_rec(9), func_rec(10), func_rec(14), func_rec(19), func_rec(21), func_rec(24), func_rec(26)},
         {{1, GB_UNSUPPORTED}, {2, GB_UNSUPPORTED}, {3, GB_UNSUPPORTED}, {4, GB_UNSUPPORTED}, {5, GB_UNSUPPORTED},
          {6, GB_UNSUPPORTED}, {7, GB_UNSUPPORTED}}},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int16_t> flags;
        const int16_t r = check_g(c.records, flags);
        EXPECT_EQ(flags, expected_flags(c));
        EXPECT_EQ(r, c.flagged.empty() ? 0 : -1);
    }
}

TEST(GToBCheck, CountsRefusedBeforeAnyRecord) {
    HostBuffers h;
    h.set_elements({func_rec(25), end_rec()});
    std::vector<int16_t> flags(5000, 7);
    h.set_word(PW_ELEMENT_COUNT, 2001);
    EXPECT_EQ(gg2bb_chk(h, flags), GB_TOO_MANY_ELEMENTS);
    EXPECT_EQ(flags, std::vector<int16_t>(5000, 0));
    h.set_word(PW_ELEMENT_COUNT, 3);
    h.set_word(PW_STITCH_COUNT, 8001);
    flags.assign(5000, 7);
    EXPECT_EQ(gg2bb_chk(h, flags), GB_TOO_MANY_STITCHES);
    EXPECT_EQ(flags, std::vector<int16_t>(5000, 0));
}

// An element whose points all keep marker 1: the search for its last record
// ends at slot word 1 - 1.
TEST(GToBCheck, ElementScanStaysBelowTheCount) {
    HostBuffers h;
    for (int s = 1; s <= LIM_ELEMENTS; ++s) h.set_record(s, spline(1));
    h.set_word(PW_ELEMENT_COUNT, 2000);
    std::vector<int16_t> flags(5000);
    EXPECT_EQ(gg2bb_chk(h, flags), -1);
    std::vector<int16_t> expected(5000, 0);
    expected[1999] = GB_RUN;
    EXPECT_EQ(flags, expected);
}

class GToBAutofix : public ::testing::Test {
protected:
    HostBuffers pattern, checked;
    std::vector<int16_t> flags = std::vector<int16_t>(5000);
    // A call that hands the library a stitch table with one sewing stitch.
    void give_stitch_table(int16_t dx) {
        pattern.set_elements({point_rec(0xC4, 0, 0, 0, dx, 0), end_rec()});
        pgx_stno2gno(pattern.stitches.data(), pattern.tags.data(), pattern.elements.data(), pattern.points.data(),
                     pattern.params.data(), 0);
        ASSERT_GT(pattern.word(PW_STITCH_COUNT), 0);
        checked.set_elements({{0xC4, 0x00, 0x00, 0xC8, 0x96, 0x00, 0x96, 0x00}, line(150), feed_rec(5, 5)});
        checked.set_word(PW_ELEMENT_COUNT, 4);
        checked.set_word(PW_STITCH_COUNT, pattern.word(PW_STITCH_COUNT));
    }
};

TEST_F(GToBAutofix, OnlyThePitchByteChanges) {
    give_stitch_table(120);
    const auto feed_before = checked.record(3);
    EXPECT_EQ(gg2bb_chk(checked, flags, 1), 0);
    EXPECT_EQ(checked.record(1), (Rec{0xC4, 0x00, 0x00, 0x00, 0x96, 0x00, 0x96, 0x00}));
    EXPECT_EQ(checked.record(2), line(127));
    EXPECT_EQ(checked.record(3), feed_before);
}

TEST_F(GToBAutofix, LongStitchesKeepThePitch) {
    give_stitch_table(128);
    const auto before = checked.elements;
    EXPECT_EQ(gg2bb_chk(checked, flags, 1), -1);
    EXPECT_EQ(checked.elements, before);
    EXPECT_EQ(flags[1], GB_PITCH);
    EXPECT_EQ(flags[2], GB_PITCH);
}

TEST_F(GToBAutofix, NoStitchTableNoFix) {
    give_stitch_table(120);
    host_stitches = nullptr;  // as at load: no call has handed a table in yet
    const auto before = checked.elements;
    EXPECT_EQ(gg2bb_chk(checked, flags, 1), -1);
    EXPECT_EQ(checked.elements, before);
}

int16_t check_b(HostBuffers& h, std::vector<uint16_t>& flags) {
    return pd_bb2gg_chk(h.elements.data(), h.params.data(), flags.data());
}

TEST(BToGCheck, FlagsWhatTheGFormDoesNotTake) {
    struct BCase {
        const char* name;
        Records records;
        std::vector<std::pair<int, int16_t>> flagged;
    };
    const BCase cases[] = {
        {"accepted",
         {feed_rec(3, 3), line(200), func_rec(2), func_rec(8), func_rec(11), func_rec(13), func_rec(20),
          func_rec(25, 1, 2), func_rec(27), func_rec(29, 9), func_rec(30), param(0x24, 2, 30), param(0x25, 2, 3),
          param(0x26, 2, 3), param(0x2A, 9, 0), line(), zigzag_params(3, 0, 0), func_rec(28, 3, 5), end_rec()},
         {}},
        {"code 28 without p1 3",
         {func_rec(28, 0, 1), func_rec(28, 1, 1), func_rec(28, 2, 1), func_rec(28, 4, 1), func_rec(28, 3, 200)},
         {{1, BG_UNSUPPORTED}, {2, BG_UNSUPPORTED}, {3, BG_UNSUPPORTED}, {4, BG_UNSUPPORTED}}},
        {"codes the G form lacks",
         {func_rec(9), func_rec(10), func_rec(14), func_rec(19), func_rec(21), func_rec(24), func_rec(26)},
         {{1, BG_UNSUPPORTED}, {2, BG_UNSUPPORTED}, {3, BG_UNSUPPORTED}, {4, BG_UNSUPPORTED}, {5, BG_UNSUPPORTED},
          {6, BG_UNSUPPORTED}, {7, BG_UNSUPPORTED}}},
    };
    for (const BCase& c : cases) {
        SCOPED_TRACE(c.name);
        HostBuffers h;
        h.set_elements(c.records);
        h.set_word(PW_ELEMENT_COUNT, (uint16_t)(c.records.size() + 1));
        std::vector<uint16_t> flags(5000, 0x5555);
        const auto before = h.elements;
        const int16_t r = check_b(h, flags);
        std::vector<uint16_t> expected(5000, 0);
        for (auto [slot, flag] : c.flagged) expected[slot] = (uint16_t)flag;
        EXPECT_EQ(flags, expected);
        EXPECT_EQ(r, c.flagged.empty() ? 0 : -1);
        EXPECT_EQ(h.elements, before);
    }
}

TEST(BToGCheck, NarrowZigzagIsWidened) {
    HostBuffers h;
    h.set_elements({zigzag_line(), zigzag_params(0, 1, 5), zigzag_line(), zigzag_params(0, 2, 5), end_rec()});
    h.set_word(PW_ELEMENT_COUNT, 6);
    std::vector<uint16_t> flags(5000);
    EXPECT_EQ(check_b(h, flags), -1);
    EXPECT_EQ(flags[2], BG_ZZ_WIDTH_FIXED);
    EXPECT_EQ(flags[4], 0);
    EXPECT_EQ(h.record(2), zigzag_params(0, 2, 5));
}

// Word 1 far beyond the records: only slots below 5000 are looked at, on
// buffers of exactly the documented sizes.
TEST(BToGCheck, StaysWithinItsArrays) {
    HostBuffers h;
    for (int s = 1; s <= LIM_ELEMENTS; s += 2) {
        h.set_record(s, zigzag_line());
        if (s + 1 <= LIM_ELEMENTS) h.set_record(s + 1, zigzag_params(0, 1, 5));
    }
    h.set_word(PW_ELEMENT_COUNT, 30000);
    std::vector<uint16_t> flags(5000);
    EXPECT_EQ(check_b(h, flags), -1);
    EXPECT_EQ(flags[4998], BG_ZZ_WIDTH_FIXED);
    EXPECT_EQ(h.record(4998), zigzag_params(0, 2, 5));
    EXPECT_EQ(h.record(5000), zigzag_params(0, 1, 5));  // slot 5000 is not examined
}

TEST(StreamChecks, MissingBuffersAreRefused) {
    HostBuffers h;
    std::vector<int16_t> flags(5000, 9);
    std::vector<uint16_t> uflags(5000, 9);
    EXPECT_EQ(pd_gg2bb_chk(nullptr, h.params.data(), flags.data(), 0), 51);
    EXPECT_EQ(pd_gg2bb_chk(h.elements.data(), h.params.data(), nullptr, 0), 51);
    EXPECT_EQ(pd_bb2gg_chk(h.elements.data(), nullptr, uflags.data()), 51);
    EXPECT_EQ(flags, std::vector<int16_t>(5000, 9));
    EXPECT_EQ(uflags, std::vector<uint16_t>(5000, 9));
}

}  // namespace
