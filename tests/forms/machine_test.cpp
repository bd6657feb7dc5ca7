// The machine-side routines: the byte-pair codec, feed pairs back to
// records, panel stepping over a small memory of machine records, the name
// field and the removal of code 2 after code 20.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "forms/image.h"
#include "forms/machine.h"
#include "frame/host.h"
#include "support/attach.h"
#include "support/host_buffers.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct EncodeCase {
    int16_t carry, delta;
    int16_t status;
    uint8_t byte;
    int16_t carry_after;
};

TEST(MachineBytes, EncodeAndDecode) {
    const EncodeCase cases[] = {
        {0, 0, 0, 0x00, 0},    {0, 1, 0, 0x00, 1},     {0, -1, 0, 0x00, -1},  {0, 2, 0, 0x01, 0},
        {0, 3, 0, 0x01, 1},    {0, -3, 0, 0x81, -1},   {1, 1, 0, 0x01, 0},    {-1, 40, 0, 0x13, 1},
        {0, 63, 0, 0x1F, 1},   {0, -63, 0, 0x9F, -1},  {1, 62, 0, 0x1F, 1},
        // Beyond 63 refused before any masking; 130 once gave 0x01.
        {0, 64, -66, 0xEE, 7}, {1, 63, -66, 0xEE, 1}, {0, -64, -66, 0xEE, 0}, {0, 130, -66, 0xEE, 0},
        {0, -130, -66, 0xEE, 0}, {0, 256, -66, 0xEE, 0},
    };
    for (const EncodeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "carry " << c.carry << " delta " << c.delta);
        uint8_t byte = 0xEE;
        int16_t carry = c.carry;
        EXPECT_EQ(mach_byte_encode(c.delta, &byte, &carry), c.status);
        EXPECT_EQ(byte, c.byte);
        EXPECT_EQ(carry, c.status == 0 ? c.carry_after : c.carry);  // a refusal changes nothing
        if (c.status == 0) {
            int16_t decoded = 0;
            mach_byte_decode(byte, &decoded);
            EXPECT_EQ(decoded + carry, c.carry + c.delta);  // the decoder inverts the encoder
        }
    }
    // Bits 5-6 (the feed-pair mark) are not part of the value.
    const std::pair<uint8_t, int16_t> decodes[] = {{0x60, 0}, {0x65, 10}, {0xE5, -10}, {0x9F, -62}, {0x7F, 62}};
    for (auto [byte, value] : decodes) {
        int16_t out = 99;
        mach_byte_decode(byte, &out);
        EXPECT_EQ(out, value) << (int)byte;
    }
}

TEST(MachineBytes, FeedPairsBackToRecordsStayInTheirTables) {
    HostBuffers h;
    // Three straight feed pairs (+10, 0), a fourth past the count.
    const Bytes pairs = {0x65, 0x00, 0x65, 0x00, 0x65, 0x00, 0x65, 0x00};
    int16_t i = 0, n = 0;
    ASSERT_EQ(mach_byte_feeds_to_records(pairs.data(), h.stitches.data(), &i, &n, 3), 0);
    EXPECT_EQ(i, 3);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(h.stitch(0), (HostBuffers::Stitch{3, 0, 30, 0}));
    EXPECT_EQ(h.stitch(1), (HostBuffers::Stitch{0, 0, 0, 0}));

    // A turn of 90 degrees ends the run; the next call starts there.
    const Bytes turning = {0x65, 0x00, 0x60, 0x05, 0x60, 0x05};
    i = 0, n = 5;
    ASSERT_EQ(mach_byte_feeds_to_records(turning.data(), h.stitches.data(), &i, &n, 3), 0);
    EXPECT_EQ(i, 1);
    EXPECT_EQ(n, 6);
    EXPECT_EQ(h.stitch(5), (HostBuffers::Stitch{3, 0, 10, 0}));

    // No room for the records at the end of the output table: -34, nothing
    // written or consumed.
    i = 0, n = LIM_STITCHES;
    EXPECT_EQ(mach_byte_feeds_to_records(pairs.data(), h.stitches.data(), &i, &n, 3), -34);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(n, LIM_STITCHES);
}

// Machine records (big-endian moves): stitch, feed, stitch, code 5.
Bytes machine_records() {
    return {0x01, 0, 0x00, 0x0A, 0xFF, 0xFE,   // stitch (10, -2)
            0x03, 0, 0x01, 0x2C, 0x00, 0x14,   // feed (300, 20)
            0x21, 0, 0xFF, 0xF6, 0x00, 0x07,   // stitch at speed 1 (-10, 7)
            0x05, 9, 0x12, 0x34, 0x56, 0x78};  // code 5
}

class PanelSteps : public ::testing::Test {
protected:
    HostBuffers h;
    Bytes memory = machine_records();
    void SetUp() override {
        attach(h);
        mach_memory_set(memory.data(), (uint32_t)memory.size());
        mach_pending_step = {};
    }
    void TearDown() override { mach_memory_set(nullptr, 0); }
    mach_step take() {
        mach_step s = mach_pending_step;
        mach_pending_step = {};
        return s;
    }
};

bool same(const mach_step& a, const mach_step& b) {
    return a.pending == b.pending && a.code == b.code && a.mark == b.mark && a.dx == b.dx && a.dy == b.dy &&
           a.time == b.time;
}

TEST_F(PanelSteps, ForwardOverEachRecordThenBack) {
    const mach_step forward[] = {{1, 1, 0, 10, -2, 100}, {1, 3, 0, 300, 20, 100}, {1, 1, 0, -10, 7, 100},
                                 {1, 5, 0, 0, 0, 100}};
    for (int k = 0; k < 4; ++k) {
        ASSERT_EQ(mach_jog_forward(), 0);
        EXPECT_EQ(h.word(PW_CURSOR), k + 1);
        EXPECT_TRUE(same(take(), forward[k])) << k;
    }
    // Past the last record of the memory: nothing.
    EXPECT_EQ(mach_jog_forward(), -1);
    EXPECT_EQ(h.word(PW_CURSOR), 4);

    // Back: the negated move; a stitch stepped back onto after a feed is marked.
    const mach_step back[] = {{1, 5, 0, 0, 0, 100}, {1, 1, 255, 10, -7, 100}, {1, 3, 0, -300, -20, 100},
                              {1, 1, 0, -10, 2, 100}};
    for (int k = 0; k < 4; ++k) {
        ASSERT_EQ(mach_jog_back(), 0);
        EXPECT_EQ(h.word(PW_CURSOR), 3 - k);
        EXPECT_TRUE(same(take(), back[k])) << k;
    }
    // At record 0 there is nothing to step back to.
    EXPECT_EQ(mach_jog_back(), -1);
    EXPECT_EQ(h.word(PW_CURSOR), 0);
    EXPECT_EQ(mach_pending_step.pending, 0);
}

TEST_F(PanelSteps, PendingStepAndRecordsOutsideTheMemory) {
    ASSERT_EQ(mach_jog_forward(), 0);
    EXPECT_EQ(mach_jog_forward(), -1);  // the first step is still pending
    EXPECT_EQ(h.word(PW_CURSOR), 1);

    // Back from a cursor beyond the memory: the record it needs is not there.
    take();
    h.set_word(PW_CURSOR, 6);
    EXPECT_EQ(mach_jog_back(), -1);
    EXPECT_EQ(h.word(PW_CURSOR), 6);
    // A memory cut in the middle of record 1.
    mach_memory_set(memory.data(), 10);
    h.set_word(PW_CURSOR, 1);
    EXPECT_EQ(mach_jog_forward(), -1);
    ASSERT_EQ(mach_jog_back(), 0);  // record 0 lies whole inside
    EXPECT_TRUE(same(take(), {1, 1, 0, -10, 2, 100}));

    // Without any memory neither does anything.
    mach_memory_set(nullptr, 0);
    EXPECT_EQ(mach_jog_forward(), -1);
    h.set_word(PW_CURSOR, 2);
    EXPECT_EQ(mach_jog_back(), -1);
    EXPECT_EQ(h.word(PW_CURSOR), 2);
}

TEST(MachineImage, NameField) {
    struct Case {
        const char* name;  // 8 bytes
        int16_t number;
        const char* field;  // 11 characters, then the zero byte
        int16_t result;
    };
    const Case cases[] = {
        {"SEAT_L01", 7, "SEAT_L01007", 0},
        {"AB\0XY---", 123, "AB      123", 0},
        {"--------", 45, "--------045", -1},
        {"---\0ABCD", 999, "---     999", -1},
        {"\0ABCDEFG", 0, "        000", -1},
        {"PANEL-1\0", -1, "PANEL-1 ***", 0},
        {"PANEL-1\0", 1000, "PANEL-1 ***", 0},
    };
    for (const Case& c : cases) {
        uint8_t out[IMAGE_NAME_FIELD_BYTES];
        std::memset(out, 0xEE, sizeof out);
        EXPECT_EQ(image_name_field((const uint8_t*)c.name, c.number, out), c.result) << c.field;
        EXPECT_EQ(std::memcmp(out, c.field, 11), 0) << c.field;
        EXPECT_EQ(out[11], 0);
    }
}

TEST(MachineImage, Code2AfterCode20IsDropped) {
    HostBuffers h;
    attach(h);
    const std::vector<HostBuffers::Stitch> in = {{1, 0, 5, 5},  {20, 0, 0, 0}, {2, 0, 0, 0}, {2, 0, 0, 0},
                                                 {20, 0, 0, 0}, {0x42, 0, 0, 0}, {3, 0, 9, 9}, {31, 0, 0, 0}};
    for (size_t i = 0; i < in.size(); ++i) h.set_stitch((int)i, in[i]);
    h.set_word(PW_STITCH_COUNT, (uint16_t)in.size());
    ASSERT_EQ(image_drop_code2_after_code20(), 0);
    // The second code 2 follows a code 2; code 2 with speed bits is code 2.
    EXPECT_EQ(h.stitch_table(), (std::vector<HostBuffers::Stitch>{
                                    {1, 0, 5, 5}, {20, 0, 0, 0}, {2, 0, 0, 0}, {20, 0, 0, 0}, {3, 0, 9, 9}, {31, 0, 0, 0}}));

    // No stored image on this platform.
    EXPECT_EQ(image_load(), 0);
    EXPECT_EQ(image_verify(), -1);
    const uint8_t field[IMAGE_NAME_FIELD_BYTES] = {};
    EXPECT_EQ(image_verify_all(field), -1);
}

}  // namespace
