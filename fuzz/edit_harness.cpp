// edit_harness.cpp -- one editing call on fuzz bytes, its properties, and the
// second run of the same input after a stirring pattern.
//
// Every output and the code check's marks get heap blocks of exactly their
// size, like the five buffers, so the sanitizers see a stray write beside
// any of them.
#include "fuzz/edit_harness.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/edit_property.h"
#include "vrn32_g2.h"

namespace fuzz {

enum { STITCHES, TAGS, ELEMENTS, POINTS, PARAMS };

int family_rows(edit_exports::Family family, const edit_exports::Export* rows[], int max) {
    int n = 0;
    for (const edit_exports::Export& e : edit_exports::exports)
        if (e.family == family && n < max) rows[n++] = &e;
    return n;
}

Outcome edit_checked(Host& h, const edit_exports::Export& e, edit_exports::Call c) {
    uint16_t* out[3];
    for (int k = 0; k < 3; ++k) out[k] = new uint16_t(0xA5A5), c.out[k] = out[k];
    c.marks = new uint16_t[LIM_STITCHES];
    // A RECORDS call reads records 1 .. word 5 - 1: a block of exactly that.
    const int16_t words5 = (int16_t)h.word(PW_POINT_COUNT);
    const int record_count = words5 >= 1 && words5 <= LIM_ELEMENTS ? words5 : 1;
    uint8_t* records = new uint8_t[8 * (size_t)record_count]();
    pattern_gen::Rng records_rng{(uint64_t)record_count * 31 + 7};
    edit_exports::draw_records(records_rng, records, record_count);
    c.records = records;
    static edit_property::Copy scratch;
    int16_t result = 0;
    const std::string why = edit_property::checked_call(e, e.fn, h.part, c, scratch, &result);
    if (!why.empty()) {
        std::fprintf(stderr, "fuzz property broken: %s:%s (result %d)\n", e.name, why.c_str(), result);
        std::abort();
    }
    Outcome o;
    o.result = result;
    o.first = *out[0];
    o.last = *out[1];
    for (int b = 0; b < 5; ++b) o.bytes[b].assign(h.part[b], h.part[b] + Host::size[b]);
    for (uint16_t* p : out) delete p;
    delete[] c.marks;
    delete[] records;
    return o;
}

static void put_word(Host& h, int w, uint16_t v) {
    h.part[PARAMS][2 * w] = (uint8_t)v;
    h.part[PARAMS][2 * w + 1] = (uint8_t)(v >> 8);
}

static Outcome run_family(const Input& in, edit_exports::Family family) {
    const edit_exports::Export* rows[edit_exports::EXPORT_COUNT];
    const int n = family_rows(family, rows, edit_exports::EXPORT_COUNT);
    if (n == 0) return Outcome{};
    const edit_exports::Export& e = *rows[(in.arg & 0xFF) % n];

    Host h;
    lay_out(in, h);
    // The draw sees the pattern as a query regenerates it.
    static edit_property::Copy scratch;
    const edit_property::View counts = edit_property::query_of(h.part, scratch);
    pattern_gen::Rng rng{(uint64_t)(in.arg >> 8) * 0x9E3779B97F4A7C15ULL + 1};
    edit_exports::Call c;
    edit_exports::draw_arguments(e, rng, counts.stitch_count, counts.element_count, h.part[ELEMENTS], h.part[PARAMS],
                                 h.part[POINTS], c);
    for (auto [index, value] : in.words) {
        put_word(h, index, value);
        if (index == PW_RANGE_START) c.a = value;
        if (index == PW_RANGE_END) c.b = value;
    }
    if (!in.points.empty()) std::memcpy(h.part[POINTS], in.points.data(), in.points.size());
    return edit_checked(h, e, c);
}

// A valued zigzag line with tacks, a spline and codes: run between the two
// runs of an input so that state one call leaves behind shows up.
static const uint8_t stir_bytes[] = {
    0x03, 0x25, 0x00, 0x00, 0x00,                    // export 3, seed 0x25
    0x01, 0x24, 0x02, 0x03, 0x00, 0x00, 0x00, 0x00,  // '$' one stroke of 3
    0xCA, 0x00, 0x00, 0x0A, 0x3C, 0x00, 0x00, 0x00,  // zigzag line (60, 0)
    0x01, 0x20, 0x00, 0x00, 0x00, 0x00, 0x04, 0x0A,  // ' ' kind 0
    0x01, 0x2A, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00,  // '*' 5
    0x01, 0x19, 0x07, 0x00, 0x09, 0x00, 0x00, 0x00,  // code 25 (7, 9)
    0xD4, 0x01, 0x00, 0x14, 0x0A, 0x00, 0x14, 0x00,  // spline, three points
    0xD4, 0x01, 0x00, 0x14, 0x14, 0x00, 0xF6, 0xFF,
    0xD4, 0x00, 0x00, 0x14, 0x0A, 0x00, 0x05, 0x00,
    0x01, 0x1F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // end
};

int family_input(const uint8_t* data, size_t size, edit_exports::Family family) {
    const Input in = parse(data, size);
    const Outcome once = run_family(in, family);
    run_family(parse(stir_bytes, sizeof stir_bytes), family);
    expect_same(once, run_family(in, family));
    return 0;
}

}  // namespace fuzz
