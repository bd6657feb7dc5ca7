// The machine-code rules of a stitch table, one routine at a time, on small
// tables laid out raw.
#include "edit/codechk.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/attach.h"

using S = HostBuffers::Stitch;

namespace {

struct CodeRules : ::testing::Test {
    HostBuffers h;
    void SetUp() override { attach(h); }
    // Records of the given codes from index 0, each moving (1, 0); word 0
    // := count.
    void lay(const std::vector<uint8_t>& codes, uint16_t count) {
        for (size_t i = 0; i < codes.size(); ++i) h.set_stitch((int)i, {codes[i], 0, 1, 0});
        h.set_word(PW_STITCH_COUNT, count);
    }
};

TEST_F(CodeRules, Code6PresentLooksBelowWordZeroOnly) {
    struct Case {
        std::vector<uint8_t> codes;
        uint16_t count;
        int16_t expect;
    } cases[] = {
        {{1, 3, 6, 1, 31}, 0, 0},       // nothing to look at
        {{1, 3, 6, 1, 31}, 0x8000, -1},  // a negative count
        {{1, 3, 6, 1, 31}, 2, 0},       // the code 6 is the record under test
        {{1, 3, 6, 1, 31}, 3, -1},
        {{0x66, 31}, 1, -1},             // speed bits do not hide the code
        {{1, 3, 1, 31}, 4, 0},
    };
    for (const Case& c : cases) {
        lay(c.codes, c.count);
        EXPECT_EQ(codechk_code6_present(), c.expect) << "count " << c.count;
    }
    // A count beyond the table: the reader stops at the capacity.
    lay({1, 3, 1}, 20001);
    EXPECT_EQ(codechk_code6_present(), ST_STITCHES_FULL);
}

}  // namespace

// ---- the code check through its export --------------------------------------

namespace {

// A code record: {code, value byte, word}.  For code 25 the value byte is
// the selector and the word the on/off switch.
struct R {
    uint8_t code;
    uint8_t value = 0;
    int16_t word = 0;
};

struct CodeCheck : ::testing::Test {
    HostBuffers h;
    std::vector<uint16_t> marks = std::vector<uint16_t>(LIM_STITCHES, 0x7777);  // exactly 20000 entries

    void lay(const std::vector<R>& recs) {
        for (size_t i = 0; i < recs.size(); ++i) h.set_stitch((int)i, {recs[i].code, recs[i].value, recs[i].word, 0});
        h.set_word(PW_STITCH_COUNT, (uint16_t)recs.size());
    }
    int16_t check(uint16_t first, int16_t last) {
        return pgx_codechk(h.stitches.data(), (uint16_t*)h.params.data(), first, last, marks.data());
    }
    std::vector<int16_t> marks_of(size_t n) const {
        std::vector<int16_t> out;
        for (size_t i = 0; i < n; ++i) out.push_back((int16_t)marks[i]);
        return out;
    }
};

const uint8_t ON = 1, OFF = 0;

TEST_F(CodeCheck, MarksEveryRuleBreaker) {
    struct Case {
        const char* name;
        std::vector<R> recs;
        std::vector<int16_t> expect;
    } cases[] = {
        {"20, 20, 2", {{1}, {1}, {20}, {20}, {2}, {3}, {31}}, {0, 0, 0, -9, -2, 0, 0}},
        {"repeats of 4, 5 and 7", {{4}, {4}, {5}, {5}, {7}, {7}, {3}, {31}}, {0, -9, 0, -9, 0, -9, 0, 0}},
        {"speed bits are not the code", {{0x41}, {0x54}, {0x34}, {0x23}, {0x3F}}, {0, 0, -9, 0, 0}},
        {"a second 6 after a feed", {{1}, {3}, {6}, {1}, {3}, {6}, {3}, {31}}, {0, 0, 0, 0, 0, -3, 0, 0}},
        {"a first 6 after a stitch", {{1}, {6}, {3}, {31}}, {0, -4, 0, 0}},
        {"a 6 at index 0", {{6}, {1}, {27}, {31}}, {0, 0, 0, 0}},
        {"31 after 7", {{1}, {7}, {31}}, {0, 0, -99}},
        {"31 after a stitch, codes between", {{1}, {1}, {5}, {31}}, {0, 0, 0, -99}},
        {"31 after a feed, codes between", {{1}, {27}, {9}, {31}}, {0, 0, 0, 0}},
        {"31 after a seam end", {{1}, {2}, {31}}, {0, 0, 0}},
        {"31 at index 0", {{31}}, {-99}},
        {"31 at index 1", {{3}, {31}}, {0, -99}},
        {"31 whose walk back meets no movement", {{5}, {9}, {31}}, {0, 0, 0}},
        {"selector 2 and a code 12", {{25, 2, ON}, {1}, {12}, {3}, {31}}, {-5, 0, -5, 0, 0}},
        {"selector 0 and a code 5", {{5}, {25, 0, ON}, {3}, {31}}, {-5, -5, 0, 0}},
        {"selector 5 and code 29 value 1", {{29, 1}, {25, 5, ON}, {3}, {31}}, {-5, -5, 0, 0}},
        {"code 29 value 2 is not selector 5", {{29, 2}, {25, 5, ON}, {3}, {31}}, {0, 0, 0, 0}},
        {"off without on", {{25, 3, OFF}, {3}, {31}}, {-8, 0, 0}},
        {"on, on", {{25, 3, ON}, {25, 3, ON}, {3}, {31}}, {0, -6, 0, 0}},
        {"on, off, off", {{25, 3, ON}, {25, 3, OFF}, {25, 3, OFF}, {3}, {31}}, {0, 0, -7, 0, 0}},
        {"selectors are kept apart", {{25, 3, ON}, {25, 4, OFF}, {25, 16, ON}, {25, 3, OFF}, {3}, {31}},
         {0, -8, 0, 0, 0, 0}},
        {"a switch mark replaces a conflict", {{12}, {25, 2, ON}, {25, 2, ON}, {3}, {31}}, {-5, -5, -6, 0, 0}},
        {"selectors outside 0..16", {{25, 17, OFF}, {25, 0xFF, OFF}, {25, 17, ON}, {25, 17, ON}, {3}, {31}},
         {0, 0, 0, 0, 0, 0}},
        // Code 29 with value byte 0xFF reads as -1: no selector, not selector 3.
        {"code 29 of a negative value", {{25, 3, ON}, {29, 0xFF}, {25, 3, OFF}, {3}, {31}}, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        h = HostBuffers();
        std::fill(marks.begin(), marks.end(), 0x7777);
        lay(c.recs);
        const int16_t n = (int16_t)c.recs.size();
        int16_t expect_count = 0;
        for (int16_t m : c.expect) expect_count += m != 0;
        EXPECT_EQ(check(0, (int16_t)(n - 1)), expect_count) << c.name;
        EXPECT_EQ(marks_of(c.recs.size()), c.expect) << c.name;
        EXPECT_EQ(h.word(PW_STITCH_COUNT), n) << c.name;
        for (size_t i = c.recs.size(); i < marks.size(); ++i) ASSERT_EQ(marks[i], 0) << c.name << " entry " << i;
    }
}

TEST_F(CodeCheck, CountsAndMarksOnlyTheRange) {
    lay({{1}, {20}, {20}, {20}, {20}, {3}, {31}});
    EXPECT_EQ(check(2, 3), 2);
    EXPECT_EQ(marks_of(7), (std::vector<int16_t>{0, 0, -9, -9, 0, 0, 0}));
    EXPECT_EQ(check(4, 2), 0);  // an empty range clears the marks all the same
    EXPECT_EQ(marks_of(7), std::vector<int16_t>(7, 0));
}

TEST_F(CodeCheck, NeverLooksOrWritesPastTheTable) {
    // A table of 20000 records whose last one repeats the one before it.
    for (int i = 0; i < LIM_STITCHES; ++i) h.set_stitch(i, {20, 0, 0, 0});
    h.set_word(PW_STITCH_COUNT, LIM_STITCHES);
    EXPECT_EQ(check(19998, 30000), 2);
    EXPECT_EQ((int16_t)marks[19999], -9);
    EXPECT_EQ(h.word(PW_STITCH_COUNT), LIM_STITCHES);
    EXPECT_EQ(check(20000, 30000), 0);  // nothing to examine above the table
    EXPECT_EQ(check(0xFFFF, 100), 0);
    EXPECT_EQ(marks[19999], 0);
}

TEST_F(CodeCheck, ReferencesStopBeforeTheEndCode) {
    // A code 12 left behind the end code is no part of the data.
    lay({{25, 2, ON}, {1}, {3}, {31}});
    h.set_stitch(4, {12, 0, 0, 0});
    EXPECT_EQ(check(0, 3), 0);
    EXPECT_EQ(marks_of(5), std::vector<int16_t>(5, 0));
    // Word 0 below 1: no data to refer to.
    h.set_word(PW_STITCH_COUNT, 0);
    h.set_stitch(1, {12, 0, 0, 0});
    EXPECT_EQ(check(0, 1), 0);
    EXPECT_EQ(h.word(PW_STITCH_COUNT), 0);
}

TEST_F(CodeCheck, MissingBuffersAreRefused) {
    lay({{20}, {20}});
    EXPECT_EQ(pgx_codechk(nullptr, (uint16_t*)h.params.data(), 0, 1, marks.data()), API_FAILED);
    EXPECT_EQ(pgx_codechk(h.stitches.data(), nullptr, 0, 1, marks.data()), API_FAILED);
    EXPECT_EQ(pgx_codechk(h.stitches.data(), (uint16_t*)h.params.data(), 0, 1, nullptr), API_FAILED);
    EXPECT_EQ(marks[1], 0x7777);
}

}  // namespace
