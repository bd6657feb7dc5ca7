// Stitch numbers to element numbers and back, on a pattern of machine
// codes: every code stitch belongs to its own function record.
#include <gtest/gtest.h>

#include <vector>

#include "edit/numbers.h"
#include "pattern/list_fixture.h"
#include "support/attach.h"
#include "support/host_buffers.h"
#include "support/rollback.h"
#include "vrn32_g2.h"

namespace {

class Numbers : public ::testing::Test {
protected:
    HostBuffers h;
    void SetUp() override { h.set_elements({func_rec(5), func_rec(7), end_rec()}); }
    int16_t owner(uint16_t stitch) {
        return pgx_stno2gno(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data(),
                            stitch);
    }
    int16_t range(uint16_t element, uint16_t* first, uint16_t* last) {
        return pgx_gno2stno(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data(),
                            element, first, last);
    }
};

TEST_F(Numbers, StitchToElement) {
    const auto elements_in = h.elements;
    struct Case {
        uint16_t stitch;
        int16_t element;
    };
    const Case cases[] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0xFFFF, 0}};  // beyond word 0: none
    for (const Case& c : cases) EXPECT_EQ(owner(c.stitch), c.element) << "stitch " << c.stitch;
    EXPECT_EQ(h.word(PW_STITCH_COUNT), 3);
    EXPECT_EQ(h.word(PW_ELEMENT_COUNT), 4);
    EXPECT_EQ(h.elements, elements_in);  // a query leaves the records alone
}

TEST_F(Numbers, ElementToStitches) {
    for (uint16_t element = 1; element <= 3; ++element) {
        uint16_t first = 0xAAAA, last = 0xAAAA;
        EXPECT_EQ(range(element, &first, &last), 0) << "element " << element;
        EXPECT_EQ(first, element - 1);
        EXPECT_EQ(last, element - 1);
    }
}

TEST_F(Numbers, ElementBeyondTheTableIsRefused) {
    for (uint16_t element : {5000, 5001, 0xFFFF}) {
        uint16_t first = 0xAAAA, last = 0xAAAA;
        EXPECT_EQ(range(element, &first, &last), -1) << "element " << element;
        EXPECT_EQ(first, 0xAAAA);
        EXPECT_EQ(last, 0xAAAA);
    }
}

TEST_F(Numbers, FailedEntryAndMissingBuffers) {
    // A spline that never ends: the entry fails with 51 before any lookup.
    h.set_elements({point_rec(0xC0 | EK_SPLINE, EA_MARK_NEXT, 0, 30, 10, 0), end_rec()});
    uint16_t first = 0xAAAA, last = 0xAAAA;
    EXPECT_EQ(owner(0), 51);
    EXPECT_EQ(range(1, &first, &last), 51);
    EXPECT_EQ(first, 0xAAAA);

    const auto params_in = h.params;
    EXPECT_EQ(pgx_stno2gno(h.stitches.data(), h.tags.data(), nullptr, h.points.data(), h.params.data(), 0), 51);
    EXPECT_EQ(pgx_gno2stno(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data(), 1,
                           nullptr, &last),
              51);
    EXPECT_EQ(h.params, params_in);
}

TEST(ElementOrdinal, CountsListStepsAndRefusesBrokenLists) {
    HostBuffers h;
    attach(h);
    set_links({3, 2, LINK_END, 1});  // 0 -> 3 -> 1 -> 2
    struct Case {
        int16_t slot;
        int16_t result;
        uint16_t ordinal;
    } cases[] = {{0, 0, 0}, {3, 0, 1}, {1, 0, 2}, {2, 0, 3}, {4, -1, 0xAAAA}, {-2, -1, 0xAAAA}};
    for (const Case& c : cases) {
        uint16_t ordinal = 0xAAAA;
        EXPECT_EQ(sect_element_ordinal(c.slot, &ordinal), c.result) << c.slot;
        EXPECT_EQ(ordinal, c.ordinal) << c.slot;
    }
    const std::vector<uint16_t> broken[] = {
        {1, 0},              // a free link leads back to the head
        {1, LINK_UNLINKED},  // an unlinked slot
        {1, 6000},           // beyond the capacity
        {1, 3, 4, 1},        // a cycle that never reaches slot 2
    };
    for (const auto& links : broken) {
        set_links(links);
        uint16_t ordinal = 0xAAAA;
        EXPECT_EQ(sect_element_ordinal(2, &ordinal), -1);
        EXPECT_EQ(ordinal, 0xAAAA);
    }
}

// ---- the element of a stitch, and the cut of a range --------------------------------

using Records = std::vector<std::vector<uint8_t>>;

std::vector<uint8_t> line(int16_t dx, int16_t dy, uint8_t pitch = 10) {
    return point_rec(0xC0 | EK_LINE, 0, 0, pitch, dx, dy);
}
std::vector<uint8_t> free_stitch(int16_t dx, int16_t dy) { return point_rec(0xC0 | EK_FREE_STITCH, 0, 0, 0, dx, dy); }
const std::vector<uint8_t> start_tack = {1, 0x24, 4, 2, 0, 0, 0, 0};  // two strokes of 2
const std::vector<uint8_t> zigzag_params = {1, 0x20, 0, 0, 0, 0, 4, 10};

struct Cut : ::testing::Test {
    HostBuffers h;
    void load(const Records& recs) {
        h = HostBuffers();
        h.set_elements(recs);
    }
    int16_t element_of(int16_t stitch, uint16_t* element, uint16_t* last_record, uint16_t* needs_cut) {
        return pgx_stno2gno2(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data(),
                             stitch, element, last_record, needs_cut);
    }
    int16_t cut(uint16_t from, uint16_t to, uint16_t* first, uint16_t* last) {
        h.set_word(PW_RANGE_START, from);
        h.set_word(PW_RANGE_END, to);
        return pgx_sttend_bun(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data(),
                              first, last);
    }
    std::pair<uint16_t, uint16_t> stitches_of(uint16_t element) {
        uint16_t first = 0xAAAA, last = 0xAAAA;
        HostBuffers copy = h;
        pgx_gno2stno(copy.stitches.data(), copy.tags.data(), copy.elements.data(), copy.points.data(),
                     copy.params.data(), element, &first, &last);
        return {first, last};
    }
};

TEST_F(Cut, ElementOfAStitchAndWhetherAnEditCutsIt) {
    // Stitches: 0 the feed, 1..10 the line, 11, 12 the free stitches, 13 the
    // feed, 14..17 the '$' tack, 18..22 the tacked line, 23 the end code.
    const Records recs = {feed_rec(30, 20), line(100, 0), zigzag_params, free_stitch(10, 0), free_stitch(0, 10),
                          feed_rec(-50, 0), start_tack, line(50, 0), end_rec()};
    // The line carries a ' ' record without zigzag: its group ends there.
    struct Case {
        int16_t stitch, result;
        uint16_t element, last_record, needs_cut;
    } cases[] = {
        {0, 0, 1, 1, 0xFFFF},      // a feed is never cut
        {1, 0, 2, 3, 0xFFFF},      // the first stitch of the line
        {5, 0, 2, 3, 0},           // the middle of the line
        {12, 0, 5, 5, 0xFFFF},     // a free stitch
        {20, 0, 8, 8, 0},          // the body of the tacked line
        {23, 0, 9, 9, 0xFFFF},     // the end code
        {24, -1, 0xFFFF, 0, 0},    // beyond word 0
        {-3, -1, 0xFFFF, 0, 0},
    };
    for (const Case& c : cases) {
        load(recs);
        uint16_t element = 0xAAAA, last_record = 0xAAAA, needs_cut = 0xAAAA;
        EXPECT_EQ(element_of(c.stitch, &element, &last_record, &needs_cut), c.result) << c.stitch;
        EXPECT_EQ(element, c.element) << c.stitch;
        EXPECT_EQ(last_record, c.last_record) << c.stitch;
        EXPECT_EQ(needs_cut, c.needs_cut) << c.stitch;
    }
    // Inside the start tack the prologue explodes the tack, as an edit would;
    // the query leaves the host's pattern as the entry made it.
    load(recs);
    const HostBuffers input = h;
    uint16_t element = 0, last_record = 0, needs_cut = 0;
    EXPECT_EQ(element_of(15, &element, &last_record, &needs_cut), ST_ISO_EXPLODED);
    EXPECT_TRUE(rolled_back(input, h));
    EXPECT_EQ(element_of(15, nullptr, &last_record, &needs_cut), API_FAILED);
}

TEST_F(Cut, CutsARangeIntoRecordsOfItsOwn) {
    // Stitches: 0 the feed, 1..10 the line, 11 the end code.
    const Records plain = {feed_rec(30, 20), line(100, 0), end_rec()};
    struct Case {
        const char* name;
        uint16_t from, to, first, last;
        Records expect;
    } cases[] = {
        {"inside one line", 4, 7, 3, 3, {feed_rec(30, 20), line(30, 0), line(30, 0), line(40, 0), end_rec()}},
        {"one cut", 4, 4, 2, 2, {feed_rec(30, 20), line(30, 0), line(70, 0), end_rec()}},
        // At the first stitch after a feed nothing is cut: the feed's number.
        {"the first stitch of the line", 1, 1, 1, 1, plain},
        {"up to word 0: the end record", 4, 12, 3, 4, {feed_rec(30, 20), line(30, 0), line(70, 0), end_rec()}},
    };
    for (const Case& c : cases) {
        load(plain);
        uint16_t first = 0xAAAA, last = 0xAAAA;
        EXPECT_EQ(cut(c.from, c.to, &first, &last), 0) << c.name;
        EXPECT_EQ(first, c.first) << c.name;
        EXPECT_EQ(last, c.last) << c.name;
        Records got;
        for (int s = 1; s < h.word(PW_ELEMENT_COUNT); ++s) got.push_back(h.record(s));
        EXPECT_EQ(got, c.expect) << c.name;
        EXPECT_EQ(h.word(PW_CURSOR), c.from) << c.name;
    }
}

TEST_F(Cut, NumbersNameTheRangeOnFreeStitchesAndTacks) {
    // Stitches: 0 the feed, 1..4 the tack, 5..14 the tacked line, 15 the
    // free stitch, 16 the end code.
    const Records recs = {feed_rec(30, 20), start_tack, line(100, 0), free_stitch(10, 10), end_rec()};
    struct Case {
        uint16_t from, to;
    } cases[] = {{7, 12}, {8, 15}, {15, 16}};
    for (const Case& c : cases) {
        load(recs);
        uint16_t first = 0, last = 0;
        ASSERT_EQ(cut(c.from, c.to, &first, &last), 0) << c.from;
        EXPECT_EQ(stitches_of(first).first, c.from) << c.from;  // the range's first record starts it
        EXPECT_EQ(stitches_of(last).second, c.to - 1) << c.from;  // and its last record ends before word 15
    }
}

TEST_F(Cut, ChecksAndAFailedCut) {
    load({feed_rec(30, 20), line(100, 0), end_rec()});
    uint16_t first = 0xAAAA, last = 0xAAAA;
    EXPECT_EQ(cut(4, 13, &first, &last), API_CURSOR_RANGE);
    EXPECT_EQ(cut(13, 13, &first, &last), API_CURSOR_RANGE);
    EXPECT_EQ(cut(7, 4, &first, &last), API_RANGE_ORDER);
    EXPECT_EQ(cut(4, 7, nullptr, &last), API_FAILED);
    EXPECT_EQ(first, 0xAAAA);

    // A closed even-pitch polyline with an end tack and an overlap: cut in
    // the middle, it no longer regenerates (the overlap is on an open
    // piece), so the cut is refused before anything is written back.
    load({feed_rec(30, 20), point_rec(0xDC, 1, 0, 10, 100, 0), point_rec(0xDC, 1, 0, 10, 0, 100),
          point_rec(0xDC, 0, 0, 10, -100, -100), {1, 0x25, 6, 6, 0, 0, 0, 0}, {1, 0x26, 2, 4, 0, 0, 0, 0}, end_rec()});
    const HostBuffers overlapped = h;
    EXPECT_EQ(cut(10, 14, &first, &last), API_OVERLAP_OPEN);
    EXPECT_TRUE(rolled_back(overlapped, h));

    // Every slot in use: the cut finds no free slot.
    Records full(4998, line(20, 0));
    full.push_back(end_rec());
    load(full);
    const HostBuffers input = h;
    EXPECT_EQ(cut(1, 1, &first, &last), API_ELEMENTS_FULL);
    EXPECT_TRUE(rolled_back(input, h));
}

TEST_F(Cut, RegeneratesWithThePitchOfThisCall) {
    // An edit that leaves its own save behind, with word 7 = 10.
    load({feed_rec(30, 20), line(100, 0), end_rec()});
    h.set_word(PW_PITCH, 10);
    ASSERT_EQ(pgx_returnend_make(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(),
                                 h.params.data(), 1),
              0);
    // A zigzag line without a ' ' record takes the pitch of word 7.
    load({feed_rec(30, 20), line(100, 0), point_rec(0xC0 | EK_LINE | EK_ZIGZAG_BIT, 0, 0, 10, 0, 80), end_rec()});
    h.set_word(PW_PITCH, 20);
    uint16_t first = 0, last = 0;
    ASSERT_EQ(cut(4, 4, &first, &last), 0);
    HostBuffers again = h;  // the same records regenerated at pitch 20, and at 10
    for (uint16_t pitch : {20, 10}) {
        HostBuffers q = again;
        q.set_word(PW_PITCH, pitch);
        pgx_stno2gno(q.stitches.data(), q.tags.data(), q.elements.data(), q.points.data(), q.params.data(), 0);
        if (pitch == 20) EXPECT_EQ(h.stitch_table(), q.stitch_table());
        else EXPECT_NE(h.stitch_table(), q.stitch_table());
    }
}

}  // namespace
