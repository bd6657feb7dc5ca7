// The return to the origin through its two exports: the test on open and
// closed patterns, with and without a return mark, and the re-making of the
// closing with word 2 = 0 and 1.
#include <gtest/gtest.h>

#include <vector>

#include "support/host_buffers.h"
#include "support/rollback.h"
#include "vrn32_g2.h"

namespace {

using Records = std::vector<std::vector<uint8_t>>;

std::vector<uint8_t> line(int16_t dx, int16_t dy, uint8_t pitch = 20) {
    return point_rec(0xC0 | EK_LINE, 0, 0, pitch, dx, dy);
}

struct ReturnEnd : ::testing::Test {
    HostBuffers h;
    void load(const Records& recs, uint16_t word2 = 0) {
        h = HostBuffers();
        h.set_elements(recs);
        h.set_word(PW_DROP_END_FEED, word2);
    }
    int16_t chk() {
        return pgx_returnend_chk(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(),
                                 h.params.data());
    }
    int16_t make(uint16_t mode) {
        return pgx_returnend_make(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(),
                                  h.params.data(), mode);
    }
    Records records() const {
        Records out;
        for (int s = 1; s < h.word(PW_ELEMENT_COUNT); ++s) out.push_back(h.record(s));
        return out;
    }
};

TEST_F(ReturnEnd, TestsTheClosing) {
    struct Case {
        const char* name;
        Records recs;
        int16_t expect;
    } cases[] = {
        {"open", {feed_rec(30, 20), line(100, 0), end_rec()}, -1},
        {"closed", {feed_rec(30, 20), line(100, 0), func_rec(2), feed_rec(-130, -20), end_rec()}, 0},
        {"back at the start after sewing", {line(100, 0), line(-100, 0), end_rec()}, -1},
        {"closed from the mark",
         {feed_rec(30, 20), func_rec(6), line(100, 0), func_rec(2), feed_rec(-100, 0), end_rec()},
         0},
        {"open from the mark", {feed_rec(30, 20), func_rec(6), line(100, 0), func_rec(2), feed_rec(-130, -20), end_rec()},
         -1},
    };
    for (const Case& c : cases) {
        load(c.recs);
        const auto elements_in = h.elements;
        EXPECT_EQ(chk(), c.expect) << c.name;
        EXPECT_EQ(h.elements, elements_in) << c.name;  // nothing written back
    }
    // A failed entry gives its API code as it stands.
    load({point_rec(0xC0 | EK_SPLINE, EA_MARK_NEXT, 0, 30, 10, 0), end_rec()});
    EXPECT_EQ(chk(), API_FAILED);
}

TEST_F(ReturnEnd, MakesTheClosingAgain) {
    const auto open = Records{feed_rec(30, 20), line(100, 0), end_rec()};
    const auto closed = Records{feed_rec(30, 20), line(100, 0), func_rec(2), feed_rec(-130, -20), end_rec()};
    const auto short_feed = Records{feed_rec(30, 20), line(100, 0), func_rec(2), feed_rec(-100, 0), end_rec()};
    struct Case {
        const char* name;
        Records recs;
        uint16_t word2, mode;
        Records expect;
    } cases[] = {
        {"open, mode 0", open, 0, 0, closed},
        {"open, mode 0, word 2 = 1", open, 1, 0, closed},
        {"open, mode 1", open, 0, 1, open},
        {"closed, mode 0", closed, 0, 0, closed},
        {"closed, mode 0, word 2 = 1", closed, 1, 0, closed},
        // Word 2 = 0 keeps the old feed and adds the rest of the way;
        // word 2 = 1 replaces it.
        {"short of the start, mode 0",
         short_feed,
         0,
         0,
         {feed_rec(30, 20), line(100, 0), func_rec(2), feed_rec(-100, 0), feed_rec(-30, -20), end_rec()}},
        {"short of the start, mode 0, word 2 = 1", short_feed, 1, 0, closed},
        {"back to the mark",
         {feed_rec(30, 20), func_rec(6), line(100, 0), end_rec()},
         0,
         0,
         {feed_rec(30, 20), func_rec(6), line(100, 0), func_rec(2), feed_rec(-100, 0), end_rec()}},
        {"code 2 after code 20 goes in any mode",
         {line(100, 0), func_rec(20), func_rec(2), feed_rec(-100, 0), end_rec()},
         0,
         7,
         {line(100, 0), func_rec(20), feed_rec(-100, 0), end_rec()}},
    };
    for (const Case& c : cases) {
        load(c.recs, c.word2);
        EXPECT_EQ(make(c.mode), 0) << c.name;
        EXPECT_EQ(records(), c.expect) << c.name;
        EXPECT_EQ(h.word(PW_DROP_END_FEED), c.word2) << c.name;
        if (c.mode == 0) {
            EXPECT_EQ(chk(), 0) << c.name;
        }
    }
}

TEST_F(ReturnEnd, AClosingThatDoesNotFitChangesNothing) {
    // 19998 stitches ending 301 away from the start: the closing would add a
    // code 2 and three feed stitches.
    Records recs{line(300, 0, 1)};
    for (int k = 0; k < 98; ++k) {
        recs.push_back(line(100, 0, 1));
        recs.push_back(line(-100, 0, 1));
    }
    for (auto r : {line(48, 0, 1), line(-48, 0, 1), line(1, 0, 1), end_rec()}) recs.push_back(r);
    load(recs);
    const HostBuffers input = h;
    ASSERT_EQ(query_of(input).stitch_count, 19998);
    uint16_t word_in[PW_WORDS];
    for (int w = 0; w < PW_WORDS; ++w) word_in[w] = h.word(w);
    EXPECT_EQ(make(0), API_STITCHES_FULL);
    EXPECT_TRUE(rolled_back(input, h));
    // The rebuild leaves its own values in words 16, 20, 21, 24 and 25.
    for (int w : {2, 4, 5, 6, 7, 8, 14, 15, 38}) EXPECT_EQ(h.word(w), word_in[w]) << "word " << w;
    EXPECT_EQ(make(1), 0);  // the rebuild alone fits
}

}  // namespace
