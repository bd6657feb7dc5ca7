// Normalisation of the stitch table: feed-run ends and corners, dropping of
// empty sewing stitches with their tags, and the end of data.
#include <gtest/gtest.h>

#include <vector>

#include "generate/norm.h"
#include "pattern/stitch.h"
#include "pattern/tags.h"
#include "support/attach.h"

namespace {

using S = HostBuffers::Stitch;

struct NormTest : ::testing::Test {
    HostBuffers h;
    void SetUp() override {
        attach(h);
        tagging_flags = TAGGING_ACTIVE | TAGGING_SUSPENDED;  // as the rebuild runs it
        h.set_word(PW_DATA_MODE, 1);
    }
    void put(int i, S s, uint16_t tag = 0) {
        h.set_stitch(i, s);
        h.set_tag(i, tag);
    }
    void load(const std::vector<S>& table) {
        for (size_t i = 0; i < table.size(); ++i) put((int)i, table[i], (uint16_t)(100 + i));
        h.set_word(PW_STITCH_COUNT, (uint16_t)table.size());
    }
    std::vector<uint8_t> codes() const {
        std::vector<uint8_t> out;
        for (const S& s : h.stitch_table()) out.push_back(s.code);
        return out;
    }
};

TEST_F(NormTest, FeedRunCornersAndEnds) {
    struct Case {
        const char* name;
        std::vector<S> table;
        std::vector<uint8_t> expected_codes;
    } cases[] = {
        {"90-degree turn, then the run's end",
         {{3, 0, 40, 0}, {3, 0, 40, 0}, {3, 0, 0, 40}, {1, 0, 10, 0}, {31, 0, 0, 0}},
         {3, 27, 27, 1, 31}},
        {"straight run: only its end",
         {{1, 0, 5, 0}, {3, 0, 40, 0}, {3, 0, 40, 1}, {3, 0, 40, 0}, {1, 0, 5, 0}, {31, 0, 0, 0}},
         {1, 3, 3, 27, 1, 31}},
        {"short previous feed: no corner test",
         {{1, 0, 5, 0}, {3, 0, 2, 1}, {3, 0, 50, 50}, {1, 0, 5, 0}, {31, 0, 0, 0}},
         {1, 3, 27, 1, 31}},
        {"short feed inside a run keeps the previous direction",
         {{1, 0, 5, 0}, {3, 0, 40, 0}, {3, 0, 3, 3}, {3, 0, 0, 40}, {1, 0, 5, 0}, {31, 0, 0, 0}},
         {1, 3, 27, 27, 1, 31}},
        {"record 0 is never rewritten", {{3, 0, 40, 0}, {1, 0, 5, 0}, {31, 0, 0, 0}}, {3, 1, 31}},
        {"run ended by the end code", {{1, 0, 5, 0}, {3, 0, 40, 0}, {0x23, 0, 40, 0}, {31, 0, 0, 0}}, {1, 3, 27, 31}},
        {"run ended by the end of data", {{1, 0, 5, 0}, {3, 0, 40, 0}, {3, 0, 0, 40}}, {1, 27, 27}},
    };
    for (const Case& c : cases) {
        load(c.table);
        norm_stitches();
        EXPECT_EQ(codes(), c.expected_codes) << c.name;
    }
}

TEST_F(NormTest, RewrittenFeedLosesItsValueAndSpeedBits) {
    load({{1, 0, 5, 0}, {0x43, 9, 40, 0}, {1, 0, 5, 0}, {31, 0, 0, 0}});
    norm_stitches();
    EXPECT_EQ(h.stitch(1), (S{27, 0, 40, 0}));
}

TEST_F(NormTest, EmptySewingStitchDroppedWithItsTag) {
    load({{1, 0, 10, 0}, {1, 0, 0, 0}, {0x21, 0, 0, 0}, {0x41, 3, 5, 5}, {25, 7, 300, 0}, {31, 0, 0, 0}});
    put(6, {0, 0, 0, 0}, 0x1234);  // the tag just past the table
    norm_stitches();
    EXPECT_EQ(h.stitch_table(), (std::vector<S>{{1, 0, 10, 0}, {0x41, 3, 5, 5}, {25, 7, 300, 0}, {31, 0, 0, 0}}));
    // Tags 101 and 102 went with their stitches; each drop pulls in the tag
    // that stood just past the table.
    EXPECT_EQ(h.tag_table(), (std::vector<uint16_t>{100, 103, 104, 105}));
    EXPECT_EQ(h.tag(4), 0x1234);
    EXPECT_EQ(h.tag(5), 0x1234);
}

TEST_F(NormTest, TagsStayOutsideDataMode1) {
    h.set_word(PW_DATA_MODE, 0);
    load({{1, 0, 10, 0}, {1, 0, 0, 0}, {1, 0, 5, 5}, {31, 0, 0, 0}});
    norm_stitches();
    EXPECT_EQ(h.word(PW_STITCH_COUNT), 3);
    EXPECT_EQ(h.tag_table(), (std::vector<uint16_t>{100, 101, 102}));
}

TEST_F(NormTest, ValueCarryingEmptyStitchIsKept) {
    load({{1, 0, 10, 0}, {1, 5, 0, 0}, {1, 0, 5, 5}, {31, 0, 0, 0}});
    norm_stitches();
    EXPECT_EQ(h.stitch_table(), (std::vector<S>{{1, 0, 10, 0}, {1, 5, 0, 0}, {1, 0, 5, 5}, {31, 0, 0, 0}}));
}

TEST_F(NormTest, RecordsAfterEndCodesDropped) {
    for (uint8_t end : {8, 30, 31}) {
        load({{1, 0, 10, 0}, {end, 0, 0, 0}, {1, 0, 5, 0}, {31, 0, 0, 0}});
        norm_stitches();
        EXPECT_EQ(h.stitch_table(), (std::vector<S>{{1, 0, 10, 0}, {end, 0, 0, 0}})) << int(end);
    }
}

// A run reports a settled table only when a second run, with tagging off as
// after the rebuild, would change nothing: that run is made and compared,
// records, tags, words and latch.  Clean tables settle; a dropped stitch or
// a rewritten record does not.
TEST_F(NormTest, SettledTableIsLeftAsItIs) {
    struct Case {
        const char* name;
        std::vector<S> table;
        bool settled;
    } cases[] = {
        {"stitches and feed runs", {{1, 0, 10, 0}, {3, 0, 40, 0}, {3, 0, 0, 40}, {1, 0, 5, 0}, {31, 0, 0, 0}}, true},
        {"values on stitches", {{1, 7, 10, 0}, {3, 0, 40, 0}, {0x21, 4, 0, 0}, {31, 0, 0, 0}}, true},
        {"records after the end code", {{1, 0, 10, 0}, {31, 0, 0, 0}, {1, 0, 0, 0}, {3, 5, 1, 1}}, true},
        {"an empty stitch between feeds",
         {{3, 0, 40, 0}, {1, 0, 0, 0}, {3, 0, 2, 1}, {3, 0, -40, 0}, {1, 0, 5, 0}, {31, 0, 0, 0}},
         false},
        {"a value on a feed inside its run",
         {{1, 0, 5, 0}, {3, 9, 40, 0}, {3, 0, 40, 0}, {1, 0, 5, 0}, {31, 0, 0, 0}},
         false},
        {"a seam end with a move", {{1, 0, 5, 0}, {2, 0, 4, 4}, {3, 0, 40, 0}, {1, 0, 5, 0}, {31, 0, 0, 0}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tagging_flags = TAGGING_ACTIVE | TAGGING_SUSPENDED;
        load(c.table);
        norm_stitches();
        ASSERT_EQ(norm_settled(), c.settled);
        if (!c.settled) continue;
        const HostBuffers first = h;
        const uint8_t value = pending_value, latched = value_latched;
        tagging_flags = 0;
        norm_stitches();
        EXPECT_TRUE(h.stitches == first.stitches);
        EXPECT_TRUE(h.tags == first.tags);
        EXPECT_TRUE(h.params == first.params);
        EXPECT_EQ(pending_value, value);
        EXPECT_EQ(value_latched, latched);
        EXPECT_TRUE(norm_settled());
    }
}

TEST_F(NormTest, EmptyTable) {
    h.set_word(PW_STITCH_COUNT, 0x8000);  // negative as a count
    EXPECT_EQ(norm_stitches(), 0);
    EXPECT_EQ(h.word(PW_STITCH_COUNT), 0);
}

TEST_F(NormTest, DropInFullTableStaysInBounds) {
    for (int i = 0; i < LIM_STITCHES - 1; ++i) put(i, {1, 0, 1, 0}, (uint16_t)i);
    put(5, {1, 0, 0, 0}, 5);
    put(LIM_STITCHES - 1, {31, 0, 0, 0}, LIM_STITCHES - 1);
    h.set_word(PW_STITCH_COUNT, LIM_STITCHES);
    norm_stitches();
    ASSERT_EQ(h.word(PW_STITCH_COUNT), LIM_STITCHES - 1);
    EXPECT_EQ(h.stitch(LIM_STITCHES - 2), (S{31, 0, 0, 0}));
    EXPECT_EQ(h.tag(4), 4);
    EXPECT_EQ(h.tag(5), 6);
    EXPECT_EQ(h.tag(LIM_STITCHES - 2), LIM_STITCHES - 1);
    EXPECT_EQ(h.tag(LIM_STITCHES - 1), 0) << "nothing exists past the last tag";
}

}  // namespace
