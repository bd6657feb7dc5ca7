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
