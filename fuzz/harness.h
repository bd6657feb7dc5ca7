// harness.h -- what the fuzz targets share: turning fuzz bytes into a
// host's five buffers, calling a query on them, and the properties every
// call must keep whatever the bytes were.
//
// Each buffer is its own heap block of exactly the documented size, so the
// sanitizer's red zones sit right behind the last byte a host owns.  A
// failed property prints what broke and aborts, which the fuzzer and the
// replay runner both report as a failure.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzz {

// The parsed input.  Layout of the fuzz bytes:
//   0-1  the query's argument (stitch or element number), little-endian
//   2    fill byte for the stitch table and the tags
//   3    bits 0-2: number of parameter words set (k); bit 3: the records
//        start at slot 0 instead of 1 (the head is fuzzed too);
//        bits 4-7: number of point-list entries given (p)
//   4    repeat: the record block is laid down this many times (0 as 1),
//        so a short input can fill the element buffer
//   then k x 3 bytes: word index (taken mod 39), value (little-endian)
//   then p x 4 bytes: point-list entries 0..p-1
//   the rest: element records, 8 bytes each; everything not given is 0.
struct Input {
    uint16_t arg = 0;
    uint8_t fill = 0;
    bool from_head = false;
    int repeat = 1;
    std::vector<std::pair<uint8_t, uint16_t>> words;
    std::vector<uint8_t> points;
    const uint8_t* records = nullptr;
    size_t record_bytes = 0;
};

Input parse(const uint8_t* data, size_t size);

enum class Query { stitch_to_element, element_to_stitches };

// The host's five buffers as separate heap blocks of their exact sizes.
struct Host {
    Host();
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;
    uint8_t* part[5];  // stitches, tags, elements, points, params
    static const size_t size[5];
    uint16_t word(int n) const;
};

// Lays an input into a host's buffers.
void lay_out(const Input& in, Host& h);

// Everything a call hands back: the result, the two outputs of the range
// query, and a copy of the five buffers.
struct Outcome {
    int16_t result = 0;
    uint16_t first = 0, last = 0;
    std::vector<uint8_t> bytes[5];
    bool operator==(const Outcome&) const = default;
};

// Runs the query on fresh buffers laid out from the input and checks every
// property that holds for any input; returns what came back.
Outcome run_checked(const Input& in, Query q);

// Aborts, naming the first differing buffer and offset, unless two runs of
// one input gave the same answer and bytes.
void expect_same(const Outcome& once, const Outcome& again);

// One fuzz iteration: the input, a different pattern, the input again; the
// two runs of the input must agree byte for byte.
int one_input(const uint8_t* data, size_t size, Query q);

}  // namespace fuzz
