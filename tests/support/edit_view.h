// edit_view.h -- what a host sees after an editing call: its records in slot
// order, the needle positions of its stitches, and whether the records
// regenerate to exactly the stitches and tags the call handed back.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "support/host_buffers.h"
#include "vrn32_g2.h"

using Records = std::vector<std::vector<uint8_t>>;
using Export = int16_t(VRN_CALL*)(void*, void*, void*, void*, void*);

inline int16_t call_export(Export fn, HostBuffers& h) {
    return fn(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data());
}

// Slots 1 .. word 1 - 1.
inline Records records_of(const HostBuffers& h) {
    Records out;
    for (int s = 1; s < h.word(PW_ELEMENT_COUNT) && s <= LIM_ELEMENTS; ++s) out.push_back(h.record(s));
    return out;
}

// The position after each needle drop (codes 1, 3 and 27).
inline std::vector<std::pair<int, int>> needle_positions(const HostBuffers& h) {
    std::vector<std::pair<int, int>> out;
    int x = 0, y = 0;
    for (const HostBuffers::Stitch& s : h.stitch_table()) {
        const int code = s.code & 0x1F;
        if (code != 1 && code != 3 && code != 27) continue;
        x += s.dx;
        y += s.dy;
        out.push_back({x, y});
    }
    return out;
}

// A successful edit's records regenerate to what it returned.
inline ::testing::AssertionResult regenerates_alike(const HostBuffers& h) {
    HostBuffers again = h;
    pgx_stno2gno(again.stitches.data(), again.tags.data(), again.elements.data(), again.points.data(),
                 again.params.data(), 20000);
    if (again.stitch_table() != h.stitch_table()) return ::testing::AssertionFailure() << "stitches differ";
    if (again.tag_table() != h.tag_table()) return ::testing::AssertionFailure() << "tags differ";
    return ::testing::AssertionSuccess();
}
