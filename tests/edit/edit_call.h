// edit_call.h -- runs one editing export on a pattern of element records and
// reads back what the host sees: the records in slot order up to word 1,
// the stitch table, tags and words.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "support/host_buffers.h"
#include "vrn32_g2.h"

using Records = std::vector<std::vector<uint8_t>>;
using EditExport = int16_t(VRN_CALL*)(void*, void*, void*, void*, void*);

// The value record (byte 1 '*') of increment v.
inline std::vector<uint8_t> star(int8_t v) { return func_rec(FC_VALUE, (uint8_t)v); }
inline std::vector<uint8_t> sewn_line(int16_t dx, int16_t dy, uint8_t pitch = 10) {
    return point_rec(0xC8, 0, 0, pitch, dx, dy);
}
inline std::vector<uint8_t> free_stitch(int16_t dx, int16_t dy, uint8_t speed = 0) {
    return point_rec(0xC4, 0, speed, 0, dx, dy);
}

struct EditCall {
    HostBuffers h;

    void load(const Records& records, uint16_t word2 = 0) {
        h.set_elements(records);
        h.set_word(PW_DATA_MODE, 1);
        h.set_word(PW_DROP_END_FEED, word2);
    }
    void entry1(int16_t dx, int16_t dy) {
        h.points[4] = (uint8_t)dx, h.points[5] = (uint8_t)((uint16_t)dx >> 8);
        h.points[6] = (uint8_t)dy, h.points[7] = (uint8_t)((uint16_t)dy >> 8);
    }
    int16_t run(EditExport fn, std::initializer_list<std::pair<int, uint16_t>> words = {}) {
        for (const auto& [w, v] : words) h.set_word(w, v);
        return fn(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data());
    }
    // As run, keeping the buffers as they went in (for the rollback check).
    HostBuffers input;
    int16_t call(EditExport fn, std::initializer_list<std::pair<int, uint16_t>> words) {
        for (const auto& [w, v] : words) h.set_word(w, v);
        input = h;
        return run(fn);
    }
    // Slots 1 .. word 1 - 1, the records the host holds after the call.
    Records records() const {
        Records out;
        for (int s = 1; s < h.word(PW_ELEMENT_COUNT) && s <= LIM_ELEMENTS; ++s) out.push_back(h.record(s));
        return out;
    }
    std::vector<HostBuffers::Stitch> stitches() const { return h.stitch_table(); }
};

// The stitches a query regenerates from records.
inline std::vector<HostBuffers::Stitch> regenerated(const Records& records) {
    EditCall q;
    q.load(records);
    pgx_stno2gno(q.h.stitches.data(), q.h.tags.data(), q.h.elements.data(), q.h.points.data(), q.h.params.data(), 0);
    return q.stitches();
}
