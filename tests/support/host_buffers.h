// host_buffers.h -- a host's five buffers at their documented sizes, with
// small helpers to lay out element records and read back stitches and tags.
#pragma once
#include <cstdint>
#include <vector>

#include "vrn32_g2.h"

struct HostBuffers {
    std::vector<uint8_t> stitches = std::vector<uint8_t>(STITCH_BUFFER_BYTES);
    std::vector<uint8_t> tags = std::vector<uint8_t>(TAG_BUFFER_BYTES);
    std::vector<uint8_t> elements = std::vector<uint8_t>(ELEMENT_BUFFER_BYTES);
    std::vector<uint8_t> points = std::vector<uint8_t>(POINT_BUFFER_BYTES);
    std::vector<uint8_t> params = std::vector<uint8_t>(PARAM_BUFFER_BYTES);

    // Element records from slot 1 on (slot 0 stays the zero head).
    void set_elements(const std::vector<std::vector<uint8_t>>& records) {
        int slot = 1;
        for (const auto& r : records) set_record(slot++, r);
    }
    void set_record(int slot, const std::vector<uint8_t>& r) {
        for (int b = 0; b < 8; ++b) elements[8 * slot + b] = b < (int)r.size() ? r[b] : 0;
    }
    std::vector<uint8_t> record(int slot) const {
        return std::vector<uint8_t>(elements.begin() + 8 * slot, elements.begin() + 8 * slot + 8);
    }

    uint16_t word(int n) const { return (uint16_t)(params[2 * n] | (params[2 * n + 1] << 8)); }
    void set_word(int n, uint16_t v) {
        params[2 * n] = (uint8_t)v;
        params[2 * n + 1] = (uint8_t)(v >> 8);
    }

    // Stitch i as {code, value, dx, dy}.
    struct Stitch {
        uint8_t code;
        uint8_t value;
        int16_t dx, dy;
        bool operator==(const Stitch&) const = default;
    };
    Stitch stitch(int i) const {
        const uint8_t* p = &stitches[6 * i];
        return {p[0], p[1], (int16_t)(p[2] | (p[3] << 8)), (int16_t)(p[4] | (p[5] << 8))};
    }
    std::vector<Stitch> stitch_table() const {
        std::vector<Stitch> out;
        for (int i = 0; i < word(PW_STITCH_COUNT) && i < LIM_STITCHES; ++i) out.push_back(stitch(i));
        return out;
    }
    // Stitch i laid raw into the stitch buffer (no code-dependent layout).
    void set_stitch(int i, const Stitch& s) {
        uint8_t* p = &stitches[6 * i];
        p[0] = s.code;
        p[1] = s.value;
        p[2] = (uint8_t)s.dx;
        p[3] = (uint8_t)((uint16_t)s.dx >> 8);
        p[4] = (uint8_t)s.dy;
        p[5] = (uint8_t)((uint16_t)s.dy >> 8);
    }
    uint16_t tag(int i) const { return (uint16_t)(tags[2 * i] | (tags[2 * i + 1] << 8)); }
    void set_tag(int i, uint16_t v) {
        tags[2 * i] = (uint8_t)v;
        tags[2 * i + 1] = (uint8_t)(v >> 8);
    }
    // Tags from index 0 on; word 0 := their count.
    void set_tags(const std::vector<uint16_t>& list) {
        for (size_t i = 0; i < list.size(); ++i) set_tag((int)i, list[i]);
        set_word(PW_STITCH_COUNT, (uint16_t)list.size());
    }
    std::vector<uint16_t> tag_table() const {
        std::vector<uint16_t> out;
        for (int i = 0; i < word(PW_STITCH_COUNT) && i < LIM_STITCHES; ++i) out.push_back(tag(i));
        return out;
    }
};

// Record builders for tests: little-endian moves.
inline std::vector<uint8_t> point_rec(uint8_t shape, uint8_t attr, uint8_t code, uint8_t pitch, int16_t dx,
                                      int16_t dy) {
    return {shape, attr, code, pitch, (uint8_t)dx, (uint8_t)((uint16_t)dx >> 8), (uint8_t)dy,
            (uint8_t)((uint16_t)dy >> 8)};
}
inline std::vector<uint8_t> feed_rec(int16_t dx, int16_t dy) { return point_rec(0x88, 0, 0, 0x78, dx, dy); }
inline std::vector<uint8_t> func_rec(uint8_t code, uint8_t p1 = 0, uint8_t p2 = 0) {
    return {1, code, p1, 0, p2, 0, 0, 0};
}
inline std::vector<uint8_t> end_rec() { return func_rec(SC_END); }
