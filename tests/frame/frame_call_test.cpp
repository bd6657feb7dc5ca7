// The frame around a whole call: entry and exit on patterns of machine
// codes, compared byte for byte with what the records must give.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "frame/frame.h"
#include "frame/header.h"
#include "frame/host.h"
#include "pattern/link.h"
#include "support/host_buffers.h"

namespace {

using Stitch = HostBuffers::Stitch;
using Records = std::vector<std::vector<uint8_t>>;

class FrameCall : public ::testing::Test {
protected:
    HostBuffers h;
    int16_t enter() {
        return api_enter(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data());
    }
    std::vector<uint8_t> header(int from, int to) const {
        return std::vector<uint8_t>(pattern_header + from, pattern_header + to);
    }
    // Words 4..38, the ones a call hands in.
    std::vector<uint8_t> words_from_4() const { return {h.params.begin() + 8, h.params.end()}; }
    // Distinct values in every word and point entry the entry must keep.
    void fill_inputs() {
        for (int w = 4; w < PW_WORDS; ++w) h.set_word(w, (uint16_t)(100 + w));
        h.set_word(PW_POINT_COUNT, 9);
        for (size_t i = 0; i < h.points.size(); ++i) h.points[i] = (uint8_t)(i * 7 + 3);
    }
};

const Records machine_codes = {func_rec(5), func_rec(25, 7, 9), func_rec(29, 5), end_rec()};
const std::vector<Stitch> machine_code_stitches = {{5, 0, 0, 0}, {25, 7, 9, 0}, {29, 5, 0, 0}, {31, 0, 0, 0}};

TEST_F(FrameCall, MachineCodesThroughEntryAndExit) {
    h.set_elements(machine_codes);
    fill_inputs();
    const auto words_in = words_from_4();
    const auto points_in = h.points;
    const auto elements_in = h.elements;
    std::memset(pattern_header, 0xAA, PATTERN_HEADER_BYTES);

    ASSERT_EQ(enter(), 0);
    EXPECT_EQ(h.stitch_table(), machine_code_stitches);
    EXPECT_EQ(h.tag_table(), (std::vector<uint16_t>{0, 1, 2, 3}));  // each code names the record before it
    EXPECT_EQ(h.word(PW_STITCH_COUNT), 4);
    EXPECT_EQ(h.word(PW_ELEMENT_COUNT), 5);
    EXPECT_EQ(h.word(PW_DATA_MODE), 1);
    EXPECT_EQ(words_from_4(), words_in);
    EXPECT_EQ(h.points, points_in);
    EXPECT_EQ(header(4, 6), (std::vector<uint8_t>{40, 0}));
    EXPECT_EQ(header(8, 12), (std::vector<uint8_t>{0, 0, 24, 0}));
    EXPECT_EQ(header(16, 24), std::vector<uint8_t>(8, 0));
    EXPECT_EQ(header(0, 4), std::vector<uint8_t>(4, 0xAA));
    EXPECT_EQ(end_x, 0);
    EXPECT_EQ(end_y, 0);

    EXPECT_EQ(api_leave(0), 0);
    EXPECT_EQ(h.elements, elements_in);
    EXPECT_EQ(h.stitch_table(), machine_code_stitches);
    EXPECT_EQ(h.word(PW_ELEMENT_COUNT), 5);
    EXPECT_EQ(header(4, 6), (std::vector<uint8_t>{40, 0}));
    EXPECT_EQ(header(8, 12), (std::vector<uint8_t>{0, 0, 24, 0}));
}

TEST_F(FrameCall, NullBufferTouchesNothing) {
    h.set_elements(machine_codes);
    h.set_word(PW_DATA_MODE, 2);
    const auto elements_in = h.elements;
    const auto params_in = h.params;
    EXPECT_EQ(api_enter(h.stitches.data(), h.tags.data(), h.elements.data(), nullptr, h.params.data()), 51);
    EXPECT_EQ(api_enter(nullptr, h.tags.data(), h.elements.data(), h.points.data(), h.params.data()), 51);
    EXPECT_EQ(h.params, params_in);
    EXPECT_EQ(h.elements, elements_in);
    EXPECT_EQ(h.stitches, std::vector<uint8_t>(STITCH_BUFFER_BYTES, 0));
}

// The stitches end at code 30 or 8, so the exit appends an end record; the
// buffer does not grow on a second call.
TEST_F(FrameCall, EndRecordAppendedAfterCode30) {
    h.set_elements({func_rec(5), func_rec(30)});
    ASSERT_EQ(enter(), 0);
    EXPECT_EQ(h.record(3), end_rec());  // the empty record after the codes became the end record
    EXPECT_EQ(h.stitch_table(), (std::vector<Stitch>{{5, 0, 0, 0}, {30, 0, 0, 0}}));
    EXPECT_EQ(h.word(PW_ELEMENT_COUNT), 4);

    EXPECT_EQ(api_leave(0), 0);
    EXPECT_EQ(h.word(PW_ELEMENT_COUNT), 5);
    EXPECT_EQ(h.record(4), end_rec());
    EXPECT_EQ(h.word(PW_STITCH_COUNT), 2);
    EXPECT_EQ(header(4, 6), (std::vector<uint8_t>{40, 0}));
    EXPECT_EQ(header(8, 12), (std::vector<uint8_t>{0, 0, 12, 0}));

    const auto after_first = h.elements;
    ASSERT_EQ(enter(), 0);
    EXPECT_EQ(api_leave(0), 0);
    EXPECT_EQ(h.elements, after_first);
    EXPECT_EQ(h.word(PW_ELEMENT_COUNT), 5);
}

TEST_F(FrameCall, EndRecordAppendedAfterCode8) {
    h.set_elements({func_rec(8), end_rec()});
    ASSERT_EQ(enter(), 0);
    EXPECT_EQ(h.stitch_table(), (std::vector<Stitch>{{8, 0, 0, 0}}));  // nothing after code 8
    EXPECT_EQ(api_leave(0), 0);
    EXPECT_EQ(h.record(3), end_rec());
    EXPECT_EQ(h.word(PW_ELEMENT_COUNT), 4);
    EXPECT_EQ(h.word(PW_STITCH_COUNT), 1);
}

TEST_F(FrameCall, NoSlotForTheEndRecord) {
    for (int s = 1; s < LIM_ELEMENTS; ++s) h.set_record(s, func_rec(5));
    ASSERT_EQ(enter(), 0);
    EXPECT_EQ(h.word(PW_ELEMENT_COUNT), 5000);
    EXPECT_EQ(h.word(PW_STITCH_COUNT), 4999);
    const auto elements_in = h.elements;
    last_error = 0;
    EXPECT_EQ(api_leave(0), 56);
    EXPECT_EQ(last_error, 0);  // returned without mapping
    EXPECT_EQ(h.elements, elements_in);
}

TEST_F(FrameCall, OperationStatusSkipsTheExitWork) {
    h.set_elements({func_rec(5), func_rec(30)});
    ASSERT_EQ(enter(), 0);
    const auto elements_in = h.elements;
    last_error = 0;
    EXPECT_EQ(api_leave(122), 122);  // positive: unchanged, nothing appended
    EXPECT_EQ(last_error, 0);
    EXPECT_EQ(h.elements, elements_in);
    EXPECT_EQ(h.word(PW_ELEMENT_COUNT), 4);

    ASSERT_EQ(enter(), 0);
    EXPECT_EQ(api_leave(ST_POINTS_FULL), 108);  // negative: mapped, nothing appended
    EXPECT_EQ(h.elements, elements_in);
}

// The entry puts the host's words back; a rebuild at the exit resets them.
TEST_F(FrameCall, ResetWordsAfterARebuild) {
    h.set_elements({func_rec(5), func_rec(30)});
    fill_inputs();
    ASSERT_EQ(enter(), 0);
    EXPECT_EQ(h.word(PW_OP_KIND), 116);
    EXPECT_EQ(h.word(PW_CENTRE_Y), 125);
    EXPECT_EQ(pitch_in, 107);

    ASSERT_EQ(api_leave(0), 0);  // the end record is appended and the stitches rebuilt
    EXPECT_EQ(h.word(PW_OP_KIND), 2);
    EXPECT_EQ(h.word(PW_SIDE), 1);
    EXPECT_EQ(h.word(PW_ANGLE), 0);
    EXPECT_EQ(h.word(PW_CENTRE_X), 0);
    EXPECT_EQ(h.word(PW_CENTRE_Y), 0);
    EXPECT_EQ(h.word(PW_STITCH_N), 106);  // words the rebuild does not reset stay
}

// A polyline of 301 points fills the whole point list before the walk gives
// up; the host must still find its own list and words.
TEST_F(FrameCall, FailedEntryRestoresPointListAndWords) {
    const auto middle = point_rec(0xC0 | EK_POLYLINE, EA_MARK_NEXT, 0, 30, 10, 0);
    for (int s = 1; s <= 300; ++s) h.set_record(s, middle);
    h.set_record(301, point_rec(0xC0 | EK_POLYLINE, EA_MARK_LAST, 0, 30, 10, 0));
    h.set_record(302, end_rec());
    fill_inputs();
    const auto points_in = h.points;
    const auto words_in = words_from_4();
    std::memset(pattern_header, 0xAA, PATTERN_HEADER_BYTES);

    EXPECT_EQ(enter(), 108);
    EXPECT_EQ(h.points, points_in);
    EXPECT_EQ(words_from_4(), words_in);
    EXPECT_EQ(h.word(PW_STITCH_COUNT), 0);
    EXPECT_EQ(h.word(PW_ELEMENT_COUNT), 303);
    EXPECT_EQ(h.word(PW_DATA_MODE), 1);
    EXPECT_EQ(header(4, 6), (std::vector<uint8_t>{0, 0}));
    EXPECT_EQ(header(8, 12), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(link_table[0], LINK_END);  // empty list
}

// An end record in the head slot leaves a list without records: the rebuild
// succeeds (and resets its words) but yields no stitch.
TEST_F(FrameCall, NoStitchFailsEntryAndRestoresWords) {
    h.set_record(0, end_rec());
    fill_inputs();
    const auto points_in = h.points;
    const auto words_in = words_from_4();
    EXPECT_EQ(enter(), 51);
    EXPECT_EQ(h.points, points_in);
    EXPECT_EQ(words_from_4(), words_in);
    EXPECT_EQ(h.word(PW_STITCH_COUNT), 0);
    EXPECT_EQ(h.word(PW_ELEMENT_COUNT), 0);  // the last linked record is the head
}

TEST_F(FrameCall, UnterminatedChainFailsEntry) {
    h.set_elements({func_rec(5), point_rec(0xC0 | EK_SPLINE, EA_MARK_NEXT, 0, 30, 10, 0), end_rec()});
    fill_inputs();
    const auto elements_in = h.elements;
    const auto words_in = words_from_4();
    EXPECT_EQ(enter(), 51);
    EXPECT_EQ(h.word(PW_STITCH_COUNT), 0);
    EXPECT_EQ(h.elements, elements_in);
    EXPECT_EQ(words_from_4(), words_in);
}

// A list taken out of slot order is written back in list order.
TEST_F(FrameCall, ExitWritesTheListBackInListOrder) {
    h.set_elements({func_rec(5), func_rec(7), end_rec()});
    ASSERT_EQ(enter(), 0);
    link_set_next(0, 2);
    link_set_next(2, 1);
    link_set_next(1, 3);
    EXPECT_EQ(api_leave(0), 0);
    EXPECT_EQ(h.record(1), func_rec(7));
    EXPECT_EQ(h.record(2), func_rec(5));
    EXPECT_EQ(h.record(3), end_rec());
    EXPECT_EQ(h.stitch_table(), (std::vector<Stitch>{{7, 0, 0, 0}, {5, 0, 0, 0}, {31, 0, 0, 0}}));
    EXPECT_EQ(h.tag_table(), (std::vector<uint16_t>{0, 1, 2}));
    EXPECT_EQ(h.word(PW_ELEMENT_COUNT), 4);
    EXPECT_EQ(header(4, 6), (std::vector<uint8_t>{32, 0}));
    EXPECT_EQ(header(8, 12), (std::vector<uint8_t>{0, 0, 18, 0}));
}

TEST_F(FrameCall, BrokenListIsNeverWrittenBack) {
    struct Case {
        const char* name;
        int16_t slot, next;  // the broken link
    };
    const Case cases[] = {{"cycle 1 -> 2 -> 1", 2, 1}, {"free entry inside", 1, 0}, {"link beyond capacity", 1, 6000}};
    // In stitch-data mode the exit skips the compaction and goes straight to
    // appending the end record: that path must refuse the list too.
    for (uint16_t mode : {1, 2}) {
        for (const Case& c : cases) {
            HostBuffers g;
            g.set_elements({func_rec(5), func_rec(30)});
            ASSERT_EQ(api_enter(g.stitches.data(), g.tags.data(), g.elements.data(), g.points.data(), g.params.data()),
                      0);
            g.set_word(PW_DATA_MODE, mode);
            const auto elements_in = g.elements;
            link_table_put(c.slot, (uint16_t)c.next);
            EXPECT_EQ(api_leave(0), 51) << c.name << ", mode " << mode;
            EXPECT_EQ(g.elements, elements_in) << c.name << ", mode " << mode;
        }
    }
}

}  // namespace

namespace {

// The walk's refusals reach the host mapped, and a refused entry leaves no
// stitches behind: word 0 = 0.
TEST_F(FrameCall, WalkFailuresReachTheHostMapped) {
    const auto line = [](uint8_t pitch, int16_t dx) { return point_rec(0xC0 | EK_LINE, 0, 0, pitch, dx, 0); };
    const auto poly = [](uint8_t marker, uint8_t pitch) { return point_rec(0xC0 | EK_POLYLINE, marker, 0, pitch, 10, 5); };
    struct Case {
        const char* what;
        Records records;
        int16_t status;
    } cases[] = {
        {"empty record in the list", {line(10, 20), std::vector<uint8_t>{0x02, 1}, end_rec()}, 51},
        {"function code 0", {func_rec(0), end_rec()}, 51},
        {"tack start before a code", {{1, 0x24, 2, 3, 0, 0, 0, 0}, func_rec(5), end_rec()}, 51},
        {"continuation changes its pitch", {poly(EA_MARK_NEXT, 10), poly(EA_MARK_LAST, 11), end_rec()}, 89},
        {"pitch 0", {line(0, 20), end_rec()}, 58},
        {"pitch above 200", {line(201, 20), end_rec()}, 59},
        {"overlap on a line", {line(10, 20), {1, 0x26, 2, 3, 0, 0, 0, 0}, end_rec()}, 77},
    };
    for (const Case& c : cases) {
        h = HostBuffers{};
        h.set_elements(c.records);
        EXPECT_EQ(enter(), c.status) << c.what;
        EXPECT_EQ(h.word(PW_STITCH_COUNT), 0) << c.what;
    }
}

}  // namespace
