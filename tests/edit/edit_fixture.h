// edit_fixture.h -- a pattern entered through the frame with an edit
// transaction open, for unit tests of what runs inside one: the list as it
// stands, the stitches the records regenerate to, and the rollback at the end.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "edit/transaction.h"
#include "frame/frame.h"
#include "generate/regen.h"
#include "pattern/link.h"
#include "support/host_buffers.h"

using Records = std::vector<std::vector<uint8_t>>;

class EditFixture : public ::testing::Test {
protected:
    HostBuffers h;
    HostBuffers entered;  // the buffers right after the entry
    std::vector<HostBuffers::Stitch> before;
    uint16_t closed = 0;
    bool open = false;

    void enter(const Records& records) {
        h.set_elements(records);
        ASSERT_EQ(api_enter(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data()),
                  0);
        entered = h;
        before = h.stitch_table();
    }
    void begin(const Records& records) {
        enter(records);
        edit_begin(&closed, &tx_saved_tail, &tx_saved_cursor);
        open = true;
    }
    void TearDown() override {
        if (open) edit_end(ST_FAIL, tx_saved_tail, tx_saved_cursor);
        open = false;
    }

    // The records along the list from the head's successor to its end.
    Records list() const {
        Records out;
        uint16_t s = link_table[0];
        for (int steps = 0; s != LINK_END && s < LIM_ELEMENTS && steps < LIM_ELEMENTS; ++steps) {
            out.push_back(h.record(s));
            s = link_table[s];
        }
        return out;
    }
    std::vector<HostBuffers::Stitch> regenerated() {
        EXPECT_EQ(gen_rebuild_stitches(), 0);
        return h.stitch_table();
    }
};

inline std::vector<uint8_t> zigzag_params(uint8_t kind) { return {1, 0x20, 0, 0, 0, kind, 4, 10}; }
inline std::vector<uint8_t> tack_start_rec(uint8_t stroke, uint8_t count) { return {1, 0x24, stroke, count, 0, 0, 0, 0}; }
inline std::vector<uint8_t> value_rec(uint8_t v) { return {1, 0x2A, v, 0, 0, 0, 0, 0}; }
inline std::vector<uint8_t> line_rec(int16_t dx, uint8_t flags = 0) { return point_rec(0xC8, 0, flags, 10, dx, 0); }
inline std::vector<uint8_t> zz_line_rec(int16_t dx) { return point_rec(0xCA, 0, 0, 10, dx, 0); }
inline std::vector<uint8_t> free_rec(int16_t dx, int16_t dy, uint8_t pitch = 0) {
    return point_rec(0xC4, 0, 0, pitch, dx, dy);
}
