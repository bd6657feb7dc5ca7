// The checks of the one-stitch, length, speed, code and value exports as one
// table: each refusal gives its code and leaves the host's records, words 0
// and 1 and every word the call hands in as they came.
#include <gtest/gtest.h>

#include <vector>

#include "support/host_buffers.h"
#include "vrn32_g2.h"

namespace {

using Records = std::vector<std::vector<uint8_t>>;
using Export = int16_t(VRN_CALL*)(void*, void*, void*, void*, void*);

// Stitches: 0 feed (27), 1..5 line (1 carries 5), 6 code 5, 7 end.
const Records plain = {feed_rec(30, -20), point_rec(0xC8, 0, 0, 10, 50, 0), func_rec(FC_VALUE, 5), func_rec(5),
                       end_rec()};
// Stitches: 0 feed, 1..5 line, 6 code 20, 7 code 2, 8 feed, 9 code 6, 10..11 line, 12 end.
const Records coded = {feed_rec(30, -20), point_rec(0xC8, 0, 0, 10, 50, 0), func_rec(20), func_rec(2),
                       feed_rec(10, 10), func_rec(6), point_rec(0xC8, 0, 0, 10, 20, 0), end_rec()};

struct Refusal {
    const char* what;
    Export call;
    const Records* pattern;
    std::vector<std::pair<int, uint16_t>> words;
    int16_t dx, dy;  // point-list entry 1
    int16_t status;
};

const Refusal refusals[] = {
    {"samadd beyond the data", pdmsamadd, &plain, {{14, 8}}, 0, 0, 127},
    {"samadd on a code", pdmsamadd, &plain, {{14, 6}}, 0, 0, 125},
    {"sitdel beyond the data", pdmsitdel, &plain, {{14, 9}}, 0, 0, 127},
    {"sitdel on a code", pdmsitdel, &plain, {{14, 6}}, 0, 0, 125},
    {"1stdel beyond the data, any count", pdm1stdel, &plain, {{14, 8}, {6, 0}}, 0, 0, 127},
    {"1stdel one past the end", pdm1stdel, &plain, {{14, 2}, {6, 7}}, 0, 0, 52},
    {"1stdel none", pdm1stdel, &plain, {{14, 2}, {6, 0}}, 0, 0, 53},
    {"1stmov no move", pdm1stmov, &plain, {{14, 3}}, 0, 0, 123},
    {"1stmov no needle drop before", pdm1stmov, &plain, {{14, 0}}, 5, 0, 126},
    {"1stmov too long", pdm1stmov, &plain, {{14, 3}}, 191, 0, 59},
    {"1stkot no move", pdm1stkot, &plain, {{14, 3}}, 0, 0, 123},
    {"1stkot too long before", pdm1stkot, &plain, {{14, 3}}, 191, 0, 59},
    {"1stkot no needle drop after", pdm1stkot, &plain, {{14, 7}}, 1, 0, 131},
    {"1stkot too long after", pdm1stkot, &plain, {{14, 2}}, -195, 0, 59},
    {"1stkot cursor beyond the table", pdm1stkot, &plain, {{14, 20001}}, 1, 0, 55},
    {"alllen on a code", pdmalllen, &plain, {{14, 6}, {7, 5}}, 0, 0, 124},
    {"alllen pitch above", pdmalllen, &plain, {{14, 1}, {7, 201}}, 0, 0, 52},
    {"alllen pitch 0", pdmalllen, &plain, {{14, 1}, {7, 0}}, 0, 0, 53},
    {"alllen cursor beyond the table", pdmalllen, &plain, {{14, 20000}, {7, 5}}, 0, 0, 55},
    {"nstlen pitch above", pdmnstlen, &plain, {{14, 1}, {6, 2}, {7, 201}}, 0, 0, 52},
    {"nstlen pitch negative", pdmnstlen, &plain, {{14, 1}, {6, 2}, {7, 0xFFFF}}, 0, 0, 53},
    {"nstlen count past the end", pdmnstlen, &plain, {{14, 2}, {6, 7}, {7, 5}}, 0, 0, 52},
    {"nstlen count 0", pdmnstlen, &plain, {{14, 2}, {6, 0}, {7, 5}}, 0, 0, 53},
    {"allspd on a feed", pdmallspd, &plain, {{14, 0}, {8, 0x20}}, 0, 0, 124},
    {"allspd seam-end bit", pdmallspd, &plain, {{14, 1}, {8, 0x01}}, 0, 0, 52},
    {"allspd cursor beyond the table", pdmallspd, &plain, {{14, 20000}, {8, 0x20}}, 0, 0, 55},
    {"nstspd count past the end", pdmnstspd, &plain, {{14, 2}, {6, 7}, {8, 0x20}}, 0, 0, 52},
    {"nstspd count 0", pdmnstspd, &plain, {{14, 2}, {6, 0}, {8, 0x20}}, 0, 0, 53},
    {"nstspd feed bit", pdmnstspd, &plain, {{14, 2}, {6, 1}, {8, 0x02}}, 0, 0, 52},
    {"nstspd end code", pdmnstspd, &plain, {{14, 2}, {6, 1}, {8, 0x1E}}, 0, 0, 52},
    {"nstspd top bit", pdmnstspd, &plain, {{14, 2}, {6, 1}, {8, 0x80}}, 0, 0, 52},
    {"cdeadd beyond the data", pdmcdeadd, &plain, {{14, 9}, {9, 5}}, 0, 0, 127},
    {"cdeadd parameter code", pdmcdeadd, &plain, {{14, 3}, {9, 0x28}}, 0, 0, 52},
    {"cdeadd code record beyond 31", pdmcdeadd, &plain, {{14, 3}, {9, 0x40}}, 0, 0, 52},
    {"cdeadd 2 after 20", pdmcdeadd, &coded, {{14, 7}, {9, 2}}, 0, 0, 83},
    {"cdeadd 20 before 2", pdmcdeadd, &coded, {{14, 7}, {9, 20}}, 0, 0, 84},
    {"cdeadd second 6", pdmcdeadd, &coded, {{14, 2}, {9, 6}}, 0, 0, 60},
    {"cdeadd 6 after a stitch", pdmcdeadd, &plain, {{14, 3}, {9, 6}}, 0, 0, 74},
    {"cdedel beyond the data", pdmcdedel, &plain, {{14, 8}}, 0, 0, 127},
    {"cdedel on a stitch", pdmcdedel, &plain, {{14, 3}}, 0, 0, 128},
    {"cdedel on a feed", pdmcdedel, &plain, {{14, 0}}, 0, 0, 128},
    {"dzdata beyond the data", pdmdzdata, &plain, {{14, 8}, {34, 3}}, 0, 0, 127},
    {"dzdata on a code", pdmdzdata, &plain, {{14, 6}, {34, 3}}, 0, 0, 124},
    {"dzdata above 126", pdmdzdata, &plain, {{14, 1}, {34, 127}}, 0, 0, 98},
    {"dzdata below -126", pdmdzdata, &plain, {{14, 1}, {34, (uint16_t)-127}}, 0, 0, 98},
    {"dzdata whole word", pdmdzdata, &plain, {{14, 2}, {34, 0x0105}}, 0, 0, 98},
    {"dzdata nothing to do", pdmdzdata, &plain, {{14, 2}, {34, 0}}, 0, 0, 0},
};

TEST(EditRefusals, EachCheckRefusesAndChangesNothing) {
    for (const Refusal& r : refusals) {
        HostBuffers h;
        h.set_elements(*r.pattern);
        h.set_word(PW_DATA_MODE, 1);
        for (const auto& [w, v] : r.words) h.set_word(w, v);
        h.points[4] = (uint8_t)r.dx, h.points[5] = (uint8_t)((uint16_t)r.dx >> 8);
        h.points[6] = (uint8_t)r.dy, h.points[7] = (uint8_t)((uint16_t)r.dy >> 8);
        const auto elements_in = h.elements;
        const auto points_in = h.points;
        EXPECT_EQ(r.call(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data()),
                  r.status)
            << r.what;
        EXPECT_EQ(h.elements, elements_in) << r.what;
        EXPECT_EQ(h.points, points_in) << r.what;
        EXPECT_EQ(h.word(PW_STITCH_COUNT), r.pattern == &plain ? 8 : 13) << r.what;
        EXPECT_EQ(h.word(PW_RANGE_START), r.words[0].second) << r.what;
        for (size_t k = 1; k < r.words.size(); ++k) EXPECT_EQ(h.word(r.words[k].first), r.words[k].second) << r.what;
    }
}

}  // namespace
