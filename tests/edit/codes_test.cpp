// Machine codes, speed, length and value records: the pay-back into the
// next value record and the list walk check, on lists laid out by hand.
#include <gtest/gtest.h>

#include <vector>

#include "edit/codes.h"
#include "pattern/link.h"
#include "support/attach.h"
#include "support/host_buffers.h"

namespace {

using Records = std::vector<std::vector<uint8_t>>;

std::vector<uint8_t> value_rec(int8_t v) { return func_rec(FC_VALUE, (uint8_t)v); }

class PayBack : public ::testing::Test {
protected:
    HostBuffers h;
    void SetUp() override { attach(h); }
    // Records into slots 1..n, linked in order.
    void lay(const Records& records) {
        h.set_elements(records);
        link_slots_in_order((int)records.size());
    }
    // The records along the list from the head.
    Records walk() const {
        Records out;
        for (uint16_t s = link_table[0]; s != LINK_END && out.size() < 50; s = link_table[s]) out.push_back(h.record(s));
        return out;
    }
};

const std::vector<uint8_t> line = point_rec(0xC8, 0, 0, 10, 50, 0);

TEST_F(PayBack, PaysIntoTheFirstValueRecordHoweverFar) {
    lay({line, value_rec(10), line, feed_rec(5, 5), func_rec(5), line, value_rec(100), line, value_rec(7), end_rec()});
    EXPECT_EQ(dz_adjust_next(2, -30), 0);
    EXPECT_EQ(walk(), (Records{line, value_rec(10), line, feed_rec(5, 5), func_rec(5), line, value_rec(70), line,
                               value_rec(7), end_rec()}));
    EXPECT_EQ(link_table[7], LINK_UNLINKED);  // the old record is only unlinked: a rollback restores it
}

TEST_F(PayBack, OutcomesThatChangeNothing) {
    struct Case {
        int8_t next;
        int16_t delta;
        int16_t result;
    };
    for (const Case& c : {Case{100, 27, 1}, Case{100, 26, 0}, Case{-100, -27, 2}, Case{-100, -26, 0}}) {
        lay({line, value_rec(c.next), end_rec()});
        EXPECT_EQ(dz_adjust_next(1, c.delta), c.result) << (int)c.next << " + " << c.delta;
        if (c.result != 0) {
            EXPECT_EQ(walk(), (Records{line, value_rec(c.next), end_rec()}));
        }
    }
    lay({line, value_rec(5), line, end_rec()});
    EXPECT_EQ(dz_adjust_next(2, 40), 3);  // nothing behind slot 2
    EXPECT_EQ(walk(), (Records{line, value_rec(5), line, end_rec()}));
}

TEST_F(PayBack, FullTableGivesTheInsertionsStatus) {
    lay({line, value_rec(5), end_rec()});
    for (int s = 4; s < LIM_ELEMENTS; ++s) link_table[s] = LINK_UNLINKED;
    EXPECT_EQ(dz_adjust_next(1, 3), ST_ELEMENTS_FULL);
    EXPECT_EQ(walk(), (Records{line, value_rec(5), end_rec()}));
}

TEST_F(PayBack, BrokenListIsAFailureNotAMissingRecord) {
    lay({line, line, end_rec()});
    link_table[2] = LINK_UNLINKED;
    EXPECT_LT(dz_adjust_next(1, 3), 0);
    link_table[2] = 1;  // a cycle without a value record
    EXPECT_LT(dz_adjust_next(1, 3), 0);
}

TEST_F(PayBack, WalkCheck) {
    lay({line, line, end_rec()});
    EXPECT_EQ(dz_walk_check(), 0);
    link_table[2] = 5000;
    EXPECT_EQ(dz_walk_check(), -1);
    link_table[2] = LINK_UNLINKED;
    EXPECT_EQ(dz_walk_check(), -1);
    link_table[2] = 1;  // cycle
    EXPECT_EQ(dz_walk_check(), -1);
}

}  // namespace
