// Stitch numbers to element numbers and back, on a pattern of machine
// codes: every code stitch belongs to its own function record.
#include <gtest/gtest.h>

#include <vector>

#include "edit/numbers.h"
#include "pattern/list_fixture.h"
#include "support/attach.h"
#include "support/host_buffers.h"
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

}  // namespace
