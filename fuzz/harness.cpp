// harness.cpp -- fuzz bytes into host buffers, one query call, and the
// properties that every call keeps.
//
// Properties checked on every call, whatever the bytes:
//   - the result is 0, a code the frame's entry can fail with, or the raw
//     value the query documents (an owner slot; -1 for no range);
//   - word 0 never exceeds the stitch capacity, word 3 reads 1, and word 0
//     is 0 exactly when the entry failed;
//   - the point list and every word but 0, 1 and 3 are as the host gave
//     them, on success and on failure;
//   - the element buffer changes only where the entry may change it: the
//     first zero record after the head becomes the end record, and the move
//     of a point record (a nearly closed chain) is corrected;
//   - a successful entry tags every stitch with a slot of the list, and the
//     answers name records that exist;
//   - the same input gives the same bytes again after another pattern ran.
#include "fuzz/harness.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vrn32_g2.h"

namespace fuzz {

const size_t Host::size[5] = {STITCH_BUFFER_BYTES, TAG_BUFFER_BYTES, ELEMENT_BUFFER_BYTES, POINT_BUFFER_BYTES,
                              PARAM_BUFFER_BYTES};

enum { STITCHES, TAGS, ELEMENTS, POINTS, PARAMS };

Host::Host() {
    for (int b = 0; b < 5; ++b) part[b] = static_cast<uint8_t*>(std::calloc(size[b], 1));
}

Host::~Host() {
    for (uint8_t* p : part) std::free(p);
}

uint16_t Host::word(int n) const { return (uint16_t)(part[PARAMS][2 * n] | (part[PARAMS][2 * n + 1] << 8)); }

static uint16_t u16_at(const uint8_t* p) { return (uint16_t)(p[0] | (p[1] << 8)); }

Input parse(const uint8_t* data, size_t size) {
    Input in;
    uint8_t head[5] = {0, 0, 0, 0, 0};
    size_t at = size < 5 ? size : 5;
    if (at > 0) std::memcpy(head, data, at);
    in.arg = u16_at(head);
    in.fill = head[2];
    in.from_head = (head[3] & 0x08) != 0;
    in.repeat = head[4] == 0 ? 1 : head[4];
    const int words = head[3] & 0x07;
    const int points = head[3] >> 4;
    for (int k = 0; k < words && at + 3 <= size; ++k, at += 3)
        in.words.push_back({(uint8_t)(data[at] % PW_WORDS), u16_at(data + at + 1)});
    for (int k = 0; k < points && at + 4 <= size; ++k, at += 4) in.points.insert(in.points.end(), data + at, data + at + 4);
    in.records = data + at;
    in.record_bytes = size - at;
    return in;
}

void lay_out(const Input& in, Host& h) {
    std::memset(h.part[STITCHES], in.fill, Host::size[STITCHES]);
    std::memset(h.part[TAGS], in.fill, Host::size[TAGS]);
    std::memset(h.part[ELEMENTS], 0, Host::size[ELEMENTS]);
    std::memset(h.part[POINTS], 0, Host::size[POINTS]);
    std::memset(h.part[PARAMS], 0, Host::size[PARAMS]);

    if (!in.points.empty()) std::memcpy(h.part[POINTS], in.points.data(), in.points.size());
    for (auto [index, value] : in.words) {
        h.part[PARAMS][2 * index] = (uint8_t)value;
        h.part[PARAMS][2 * index + 1] = (uint8_t)(value >> 8);
    }
    size_t at = in.from_head ? 0 : 8;
    for (int r = 0; r < in.repeat && in.record_bytes > 0 && at < Host::size[ELEMENTS]; ++r) {
        size_t n = in.record_bytes;
        if (n > Host::size[ELEMENTS] - at) n = Host::size[ELEMENTS] - at;
        std::memcpy(h.part[ELEMENTS] + at, in.records, n);
        at += n;
    }
}

[[noreturn]] static void fail(const char* what, long a = 0, long b = 0) {
    std::fprintf(stderr, "fuzz property broken: %s (%ld, %ld)\n", what, a, b);
    std::abort();
}

static void expect(bool ok, const char* what, long a = 0, long b = 0) {
    if (!ok) fail(what, a, b);
}

// The codes the frame's entry can fail with: the images of the status map.
// 57 is absent on purpose: the area check is never on.
static bool is_entry_failure(int16_t r) {
    static const int16_t codes[] = {51, 55, 56, 58, 59, 60, 64, 67, 70, 72, 73, 74,
                                    75, 76, 77, 82, 83, 84, 87, 89, 90, 108, 232};
    for (int16_t c : codes)
        if (r == c) return true;
    return false;
}

static bool is_end_record(const uint8_t* rec) {
    static const uint8_t end[8] = {EK_CODE, SC_END, 0, 0, 0, 0, 0, 0};
    return std::memcmp(rec, end, 8) == 0;
}

// Only the first zero record after the head may turn into the end record,
// and a point record may get a new move; nothing else of the host's
// records changes.
static void check_elements(const uint8_t* before, const uint8_t* after) {
    int ends_made = 0;
    for (int slot = 0; slot < LIM_ELEMENTS + 1; ++slot) {
        const uint8_t* b = before + 8 * slot;
        const uint8_t* a = after + 8 * slot;
        if (std::memcmp(a, b, 8) == 0) continue;
        if (slot > 0 && b[0] == 0 && b[1] == 0 && b[2] == 0 && is_end_record(a)) {
            expect(++ends_made == 1, "two end records made", slot);
            continue;
        }
        expect((b[0] & EK_POINT_BIT) != 0, "a record that is no point record changed", slot, b[0]);
        expect(slot < LIM_ELEMENTS, "the record past the capacity changed", slot);
        expect(std::memcmp(a, b, 4) == 0, "a corrected point record changed beyond its move", slot,
               (long)(a[0] << 8 | a[1]));
    }
}

static void check_words_and_points(const Host& h, const uint8_t* points_in, const uint8_t* params_in) {
    expect(std::memcmp(h.part[POINTS], points_in, POINT_BUFFER_BYTES) == 0, "point list changed");
    for (int w = 0; w < PW_WORDS; ++w) {
        if (w == PW_STITCH_COUNT || w == PW_ELEMENT_COUNT || w == PW_DATA_MODE) continue;
        uint16_t in = (uint16_t)(params_in[2 * w] | (params_in[2 * w + 1] << 8));
        expect(h.word(w) == in, "parameter word changed", w, h.word(w));
    }
    expect(h.word(PW_STITCH_COUNT) <= LIM_STITCHES, "word 0 above the capacity", h.word(PW_STITCH_COUNT));
    expect(h.word(PW_DATA_MODE) == 1, "word 3 not 1 after the entry", h.word(PW_DATA_MODE));
}

// After a successful entry every stitch names a slot of the list.
static void check_tags(const Host& h) {
    const int stitches = h.word(PW_STITCH_COUNT);
    const int elements = h.word(PW_ELEMENT_COUNT);
    expect(elements >= 1 && elements <= LIM_ELEMENTS, "element count out of range", elements);
    for (int i = 0; i < stitches; ++i) {
        uint16_t tag = u16_at(h.part[TAGS] + 2 * i);
        expect((tag & TAG_ELEMENT_MASK) < elements, "tag names a slot beyond the list", i, tag);
    }
}

static void check_answer(const Host& h, const Input& in, Query q, const Outcome& o) {
    const bool entered = h.word(PW_STITCH_COUNT) > 0;
    if (!entered) {
        expect(is_entry_failure(o.result), "entry failed with a code it cannot give", o.result);
        return;
    }
    check_tags(h);
    const int stitches = h.word(PW_STITCH_COUNT);
    const int elements = h.word(PW_ELEMENT_COUNT);
    if (q == Query::stitch_to_element) {
        expect(o.result >= 0 && o.result < elements, "owner outside the list", o.result, elements);
        if (in.arg >= stitches) expect(o.result == 0, "owner of a stitch beyond word 0", in.arg, o.result);
        if (o.result > 0) {
            const uint8_t* rec = h.part[ELEMENTS] + 8 * o.result;
            // The walk takes any record with bit 0 of byte 0 (and not bit 7)
            // as a code record.
            bool point = (rec[0] & EK_POINT_BIT) != 0;
            bool function = (rec[0] & EK_CODE) != 0 && (rec[1] & 0xE0) != 0x20;
            expect(point || function, "owner is neither a point nor a function record", o.result, rec[1]);
        }
    } else {
        expect(o.result == 0 || o.result == -1, "range query gave neither 0 nor -1", o.result);
        if (o.result == 0)
            expect(o.first <= o.last && o.last < stitches, "range outside the stitches", o.first, o.last);
    }
}

Outcome run_checked(const Input& in, Query q) {
    Host h;
    lay_out(in, h);
    std::vector<uint8_t> elements_in(h.part[ELEMENTS], h.part[ELEMENTS] + ELEMENT_BUFFER_BYTES);
    std::vector<uint8_t> points_in(h.part[POINTS], h.part[POINTS] + POINT_BUFFER_BYTES);
    std::vector<uint8_t> params_in(h.part[PARAMS], h.part[PARAMS] + PARAM_BUFFER_BYTES);

    Outcome o;
    if (q == Query::stitch_to_element) {
        o.result = pgx_stno2gno(h.part[0], h.part[1], h.part[2], h.part[3], h.part[4], in.arg);
    } else {
        // Separate blocks too, so a stray write beside them is caught.
        uint16_t* first = new uint16_t(0xA5A5);
        uint16_t* last = new uint16_t(0x5A5A);
        o.result = pgx_gno2stno(h.part[0], h.part[1], h.part[2], h.part[3], h.part[4], in.arg, first, last);
        o.first = *first;
        o.last = *last;
        delete first;
        delete last;
    }

    check_words_and_points(h, points_in.data(), params_in.data());
    check_elements(elements_in.data(), h.part[ELEMENTS]);
    check_answer(h, in, q, o);
    for (int b = 0; b < 5; ++b) o.bytes[b].assign(h.part[b], h.part[b] + Host::size[b]);
    return o;
}

// A small pattern unlike most inputs, run between the two runs of an input
// so that state one call leaves behind shows up as a difference: a value
// record nobody takes, feeds, free stitches, codes and a zigzag line.
static const uint8_t stir_bytes[] = {
    0x03, 0x00, 0x5C, 0x02, 0x00,                    // stitch 3, fill 0x5C, two words
    0x07, 0x30, 0x00, 0x0D, 0x02, 0x00,              // word 7 = 48, word 13 = 2
    0x01, 0x2A, 0x11, 0x00, 0x00, 0x00, 0x00, 0x00,  // '*' 17
    0x88, 0x00, 0x00, 0x78, 0x90, 0x01, 0x20, 0xFE,  // feed (400, -480)
    0xC4, 0x00, 0x20, 0x00, 0x1E, 0x00, 0x0A, 0x00,  // free stitch (30, 10)
    0x01, 0x19, 0x07, 0x00, 0x09, 0x00, 0x00, 0x00,  // code 25 (7, 9)
    0xCA, 0x00, 0x00, 0x1E, 0x64, 0x00, 0x00, 0x00,  // zigzag line (100, 0)
    0x01, 0x20, 0x00, 0x00, 0x00, 0x02, 0x14, 0x0C,  // ' ' kind 2, width 20, pitch 12
    0x01, 0x2A, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00,  // '*' 5, left pending
    0xD4, 0x01, 0x00, 0x14, 0x0A, 0x00, 0x14, 0x00,  // spline, three points
    0xD4, 0x01, 0x00, 0x14, 0x14, 0x00, 0xF6, 0xFF,
    0xD4, 0x00, 0x00, 0x14, 0x0A, 0x00, 0x05, 0x00,
    0x01, 0x1F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // end
};

void expect_same(const Outcome& once, const Outcome& again) {
    if (!(once == again)) {
        for (int b = 0; b < 5; ++b)
            if (once.bytes[b] != again.bytes[b]) {
                size_t at = 0;
                while (once.bytes[b][at] == again.bytes[b][at]) ++at;
                fail("the same input gave other bytes (buffer, offset)", b, (long)at);
            }
        fail("the same input gave another answer", once.result, again.result);
    }
}

int one_input(const uint8_t* data, size_t size, Query q) {
    Input in = parse(data, size);
    Outcome once = run_checked(in, q);
    Input stir = parse(stir_bytes, sizeof stir_bytes);
    run_checked(stir, q == Query::stitch_to_element ? Query::element_to_stitches : Query::stitch_to_element);
    expect_same(once, run_checked(in, q));
    return 0;
}

}  // namespace fuzz
