// patterns.h -- the benchmark patterns: one family of elements each, built
// to a target stitch count, and a host's five buffers to run them in.
//
// A pattern is built by repeating a small unit of element records of its
// family until the regenerated stitch table holds about the target count;
// the count is measured through the library itself, so the builder never
// has to predict how a generator divides an element.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "vrn32_g2.h"

enum class Family {
    feeds_lines,
    free_stitches,
    arcs_circles,
    polylines,
    even_polylines,
    splines,
    zigzag,
    multi_pass,
    tacks,
};

struct FamilyInfo {
    Family family;
    const char* name;
    double floor_goal;  // time at most this many floors; 0 = reported only
};

extern const std::vector<FamilyInfo> all_families;

// The host's buffers at their documented sizes.
struct Host {
    std::vector<uint8_t> stitches = std::vector<uint8_t>(STITCH_BUFFER_BYTES);
    std::vector<uint8_t> tags = std::vector<uint8_t>(TAG_BUFFER_BYTES);
    std::vector<uint8_t> elements = std::vector<uint8_t>(ELEMENT_BUFFER_BYTES);
    std::vector<uint8_t> points = std::vector<uint8_t>(POINT_BUFFER_BYTES);
    std::vector<uint8_t> params = std::vector<uint8_t>(PARAM_BUFFER_BYTES);

    uint16_t word(int n) const { return (uint16_t)(params[2 * n] | (params[2 * n + 1] << 8)); }
    // Element records from slot 1 on, everything else zero.
    void load(const std::vector<uint8_t>& element_bytes);
    int16_t stno2gno(uint16_t stitch);
};

struct Built {
    bool ok = false;
    std::string why;                 // when not ok
    std::vector<uint8_t> elements;   // the whole element buffer, slot 0 the head
    int records = 0;                 // element records, the end record included
    int stitches = 0;                // word 0 after a framed call
};

// The pattern of a family closest to `target` stitches that fits the
// buffers; cached, so every caller sees the same bytes.
const Built& pattern_for(Family family, int target);

// Patterns of many short elements at a fixed stitch count (about 10000):
// the cost of a call as the element count grows, not the stitch count.
enum class ShortKind { two_point_polylines, short_arcs, free_stitches };
struct ShortInfo {
    ShortKind kind;
    const char* name;
};
extern const std::vector<ShortInfo> all_short_kinds;
extern const int kElementCounts[3];  // records: 1000, 2500, 5000 (end record included)
const Built& short_pattern_for(ShortKind kind, int records);

// 64-bit FNV-1a over a byte range.
uint64_t fnv1a(const uint8_t* p, size_t n);
