// Element records: slot store, builders, decode/encode and the state load.
#include "pattern/records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "support/attach.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytes_of(const uint8_t* p) { return Bytes(p, p + 8); }

struct Records : ::testing::Test {
    HostBuffers h;
    void SetUp() override { attach(h); }
};

// ---- slot store -------------------------------------------------------------

TEST_F(Records, StoreRefusesSlotsOutsideTheBuffer) {
    const Bytes rec = {1, 2, 3, 4, 5, 6, 7, 8};
    uint8_t out[8] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    EXPECT_EQ(rec_write(4999, rec.data()), 0);
    EXPECT_EQ(rec_read(4999, out), 0);
    EXPECT_EQ(bytes_of(out), rec);
    const std::vector<uint8_t> before = h.elements;
    EXPECT_EQ(rec_write(5000, rec.data()), ST_ELEMENTS_FULL);
    EXPECT_EQ(rec_write(-1, rec.data()), ST_FAIL);
    EXPECT_EQ(h.elements, before);
    std::fill(out, out + 8, 0xAA);
    EXPECT_EQ(rec_read(5000, out), ST_ELEMENTS_FULL);
    EXPECT_EQ(rec_read(-32768, out), ST_FAIL);
    EXPECT_EQ(bytes_of(out), Bytes(8, 0xAA));
}

TEST_F(Records, ClearAllLeavesTheRecordBeyondTheFirst5000) {
    std::fill(h.elements.begin(), h.elements.end(), 0x5A);
    rec_clear_all();
    EXPECT_TRUE(std::all_of(h.elements.begin(), h.elements.begin() + 8 * 5000, [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(h.record(5000), Bytes(8, 0x5A));
}

// ---- builders ---------------------------------------------------------------

struct HeadCase {
    int8_t sewing;
    int16_t type, attribute, joined, zigzag;
    int8_t marker;
    uint8_t b0, b1;
};

TEST_F(Records, EncodeHeadCases) {
    const HeadCase cases[] = {
        {0x40, 8, 8, 0x80, 2, 0, 0xCA, 0x88},   // sewn line: zigzag and joined kept
        {0x40, 8, 24, 0x80, 2, 1, 0xCA, 0x18},  // joined only with 8 or 16; lines take no marker
        {0, 8, 0, 0x80, 2, 1, 0x88, 0x00},      // a feed ignores zigzag and joined
        {0x40, 4, 16, 0x80, 2, 2, 0xC4, 0x10},  // a free stitch ignores zigzag, joined and marker
        {0x40, 16, 0, 0, 0, 2, 0xD0, 0x01},     // arcs: any marker becomes 1
        {0x40, 12, 0, 0, 0, 1, 0xCC, 0x01},
        {0x40, 12, 0, 0, 0, 0, 0xCC, 0x00},
        {0x40, 20, 0, 0, 2, 2, 0xD6, 0x02},  // curves keep the corner mark
        {0x40, 24, 16, 0x80, 0, 1, 0xD8, 0x91},
        {0x40, 28, 0, 0, 0, 3, 0xDC, 0x00},  // no other marker exists
    };
    for (const HeadCase& c : cases) {
        uint8_t b0 = 0xEE, b1 = 0xEE;
        rec_encode_head(c.sewing, c.type, c.attribute, c.joined, c.zigzag, c.marker, &b0, &b1);
        EXPECT_EQ(b0, c.b0) << "type " << c.type << " marker " << (int)c.marker;
        EXPECT_EQ(b1, c.b1) << "type " << c.type << " marker " << (int)c.marker;
    }
}

TEST_F(Records, BuildersWriteOnlyTheBytesTheyName) {
    struct Case {
        const char* name;
        void (*build)(uint8_t*);
        int16_t result;
        Bytes expected;
    };
    const Case cases[] = {
        {"pass params without attribute", [](uint8_t* r) { (void)rec_make_pass_params(0, 0x1234, 5, r); }, -1,
         {0xAA, 0xAA, 0, 0, 0, 0xAA, 0xAA, 0xAA}},
        {"pass params, multiple", [](uint8_t* r) { (void)rec_make_pass_params(8, 0xFFFD, 5, r); }, 0,
         {1, 0x20, 0xFD, 0xFF, 5, 0xAA, 0xAA, 0xAA}},
        {"pass params, offset has no passes", [](uint8_t* r) { (void)rec_make_pass_params(24, 7, 5, r); }, 0,
         {1, 0x20, 7, 0, 0, 0xAA, 0xAA, 0xAA}},
        {"zigzag params off", [](uint8_t* r) { (void)rec_make_zigzag_params(0, 1, 2, 3, r); }, -1, Bytes(8, 0xAA)},
        {"zigzag params on", [](uint8_t* r) { (void)rec_make_zigzag_params(2, 1, 20, 5, r); }, 0,
         {1, 0x20, 0xAA, 0xAA, 0xAA, 1, 20, 5}},
        {"value change", [](uint8_t* r) { rec_make_value_change(0xFB, r); }, 0, {1, 0x2A, 0xFB, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}},
        {"param", [](uint8_t* r) { rec_make_param(5, 2, 9, r); }, 0, {1, 0x25, 2, 9, 0, 0, 0, 0}},
        {"function", [](uint8_t* r) { rec_make_function(25, 0x80, 0xFF, r); }, 0, {1, 25, 0x80, 0, 0xFF, 0, 0, 0}},
        {"function zeroed", [](uint8_t* r) { rec_make_function_zeroed(28, 3, 4, r); }, 0, {1, 28, 3, 0, 4, 0, 0, 0}},
        {"point", [](uint8_t* r) { rec_make_point(0xC8, 1, 0x20, 10, 0xFFFF, 0x0102, r); }, 0,
         {0xC8, 1, 0x20, 10, 0xFF, 0xFF, 2, 1}},
    };
    for (const Case& c : cases) {
        uint8_t rec[8];
        std::fill(rec, rec + 8, 0xAA);
        c.build(rec);
        EXPECT_EQ(bytes_of(rec), c.expected) << c.name;
    }
    uint8_t rec[8] = {};
    EXPECT_EQ(rec_make_pass_params(0, 0, 0, rec), ST_FAIL);
    EXPECT_EQ(rec_make_pass_params(16, 0, 2, rec), 0);
    EXPECT_EQ(rec_make_zigzag_params(1, 0, 0, 0, rec), ST_FAIL);
    EXPECT_EQ(rec_make_zigzag_params(2, 0, 0, 0, rec), 0);
}

// ---- decode -----------------------------------------------------------------

TEST_F(Records, DecodeByRecordClass) {
    struct Case {
        Bytes rec;
        uint8_t kind, type, marker, attribute, joined, zigzag;
        int16_t dx, dy;
    };
    const Case cases[] = {
        {{0xDA, 0x92, 0xE0, 10, 5, 0, 0xFB, 0xFF}, 1, 24, 2, 16, 0x80, 2, 5, -5},  // sewn polyline
        {{0x88, 0, 0, 0x78, 0x10, 0, 0, 0x80}, 3, 8, 0, 0, 0, 0, 16, -32768},     // feed
        {{1, 25, 0xF0, 0, 5, 0, 0, 0}, 25, 0, 0, 0, 0x55, 0, -16, 5},             // function, p1/p2 sign-extended
        {{1, 3, 0, 0, 0, 0, 0, 0}, 3, 0, 0, 0, 0x55, 0, 0, 0},                    // code 3 looks like a feed
        {{0, 0, 0, 0, 0, 0, 0, 0}, 0, 0, 0, 0, 0x55, 0, 0x77, 0x77},              // empty
        {{1, 0x28, 9, 9, 9, 9, 9, 9}, 0, 0, 0, 0, 0x55, 0, 0x77, 0x77},           // unknown parameter: empty
        {{1, 0x2A, 7, 0, 0, 0, 0, 0}, 0x2A, 0, 0, 0, 0x55, 0, 0x77, 0x77},        // value not decoded
    };
    for (const Case& c : cases) {
        decoded_element d{};
        d.type = d.marker = d.attribute = d.zigzag = 0x33;
        d.joined = 0x55;  // written only for point records
        d.dx = d.dy = 0x77;
        EXPECT_EQ(rec_decode(c.rec.data(), &d), 0);
        EXPECT_EQ(d.kind, c.kind) << (int)c.rec[0] << "/" << (int)c.rec[1];
        EXPECT_EQ(d.type, c.type) << (int)c.rec[1];
        EXPECT_EQ(d.marker, c.marker) << (int)c.rec[1];
        EXPECT_EQ(d.attribute, c.attribute) << (int)c.rec[1];
        EXPECT_EQ(d.joined, c.joined) << (int)c.rec[1];
        EXPECT_EQ(d.zigzag, c.zigzag) << (int)c.rec[1];
        EXPECT_EQ(d.dx, c.dx) << (int)c.rec[1];
        EXPECT_EQ(d.dy, c.dy) << (int)c.rec[1];
    }
}

TEST_F(Records, DecodeParameterFields) {
    decoded_element d{};
    const Bytes point = {0xC8, 0, 0xE0, 200, 0, 0, 0, 0};
    rec_decode(point.data(), &d);
    EXPECT_EQ(d.code_flags, -32);
    EXPECT_EQ(d.pitch, 200);

    d = decoded_element{};
    d.dx = 99;
    const Bytes params = {1, 0x20, 0xFE, 0xFF, 3, 1, 20, 5};
    rec_decode(params.data(), &d);
    EXPECT_EQ(d.kind, 0x20);
    EXPECT_EQ(d.distance, -2);
    EXPECT_EQ(d.passes, 3);
    EXPECT_EQ(d.zz_kind, 1);
    EXPECT_EQ(d.zz_width, 20);
    EXPECT_EQ(d.zz_pitch, 5);
    EXPECT_EQ(d.dx, 99);  // not a field of ' '

    // Each tack record sets its own pair and clears the other two.
    d.start_mode = d.end_mode = d.overlap_mode = d.start_count = d.end_count = d.overlap_count = 9;
    const Bytes overlap = {1, 0x26, 6, 0xFF, 0, 0, 0, 0};
    rec_decode(overlap.data(), &d);
    EXPECT_EQ(d.kind, 0x26);
    EXPECT_EQ(d.overlap_mode, 6);
    EXPECT_EQ(d.overlap_count, -1);
    EXPECT_EQ(d.start_mode + d.end_mode + d.start_count + d.end_count, 0);
}

// ---- encode -----------------------------------------------------------------

TEST_F(Records, EncodeCases) {
    auto with = [](auto set) {
        decoded_element d{};
        set(d);
        return d;
    };
    struct Case {
        const char* name;
        decoded_element in;
        uint8_t old_byte2;
        Bytes expected;
    };
    const Case cases[] = {
        {"' ' without attribute or zigzag", with([](decoded_element& d) {
             d.kind = 0x20;
             d.distance = 5;
             d.passes = 3;
             d.zz_kind = 1;
             d.zz_width = 20;
             d.zz_pitch = 4;
         }),
         0, Bytes(8, 0)},
        {"' ' of an offset zigzag element", with([](decoded_element& d) {
             d.kind = 0x20;
             d.attribute = 24;
             d.zigzag = 2;
             d.distance = -3;
             d.passes = 4;
             d.zz_kind = 1;
             d.zz_width = 20;
             d.zz_pitch = 4;
         }),
         0, {1, 0x20, 0xFD, 0xFF, 0, 1, 20, 4}},
        {"' ' of a multiple element", with([](decoded_element& d) {
             d.kind = 0x20;
             d.attribute = 8;
             d.distance = 2;
             d.passes = 3;
         }),
         0, {1, 0x20, 2, 0, 3, 0, 0, 0}},
        {"'*' over a zeroed record", with([](decoded_element& d) { d.kind = 0x2A; }), 0, {1, 0x2A, 0, 0, 0, 0, 0, 0}},
        {"'*' keeps the old value", with([](decoded_element& d) { d.kind = 0x2A; }), 0xF9, {1, 0x2A, 0xF9, 0, 0, 0, 0, 0}},
        {"'$'", with([](decoded_element& d) {
             d.kind = 0x24;
             d.start_mode = 4;
             d.start_count = 12;
             d.end_mode = 6;
         }),
         0, {1, 0x24, 4, 12, 0, 0, 0, 0}},
        {"'&'", with([](decoded_element& d) {
             d.kind = 0x26;
             d.overlap_mode = 2;
             d.overlap_count = 3;
             d.end_count = 9;
         }),
         0, {1, 0x26, 2, 3, 0, 0, 0, 0}},
        {"feed ignores the other fields", with([](decoded_element& d) {
             d.kind = 3;
             d.type = 20;
             d.zigzag = 2;
             d.pitch = 9;
             d.marker = 1;
             d.dx = -1;
             d.dy = 300;
         }),
         0, {0x88, 0, 0, 0x78, 0xFF, 0xFF, 0x2C, 0x01}},
        {"sewn zigzag line, joined passes", with([](decoded_element& d) {
             d.kind = 1;
             d.type = 8;
             d.zigzag = 2;
             d.attribute = 16;
             d.joined = 0x80;
             d.code_flags = 0x20;
             d.pitch = 30;
             d.dx = -1;
             d.dy = 2;
         }),
         0, {0xCA, 0x90, 0x20, 30, 0xFF, 0xFF, 2, 0}},
        {"free stitch of exactly the maximum length", with([](decoded_element& d) {
             d.kind = 1;
             d.type = 4;
             d.pitch = 50;
             d.zigzag = 2;
             d.dx = 120;
             d.dy = -160;
         }),
         0, {0xC4, 0, 0, 0, 120, 0, 0x60, 0xFF}},
        {"function", with([](decoded_element& d) {
             d.kind = 25;
             d.dx = -16;
             d.dy = 5;
             d.pitch = 7;
         }),
         0, {1, 25, 0xF0, 0, 5, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        uint8_t rec[8] = {0xAA, 0xAA, c.old_byte2, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
        EXPECT_EQ(rec_encode(&c.in, rec), 0) << c.name;
        EXPECT_EQ(bytes_of(rec), c.expected) << c.name;
    }
}

TEST_F(Records, EncodeRefusesAFreeStitchBeyondTheMaximum) {
    decoded_element d{};
    d.kind = 1;
    d.type = 4;
    d.dx = 121;
    d.dy = 160;
    uint8_t rec[8] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    EXPECT_EQ(rec_encode(&d, rec), ST_TOO_LONG);
    EXPECT_EQ(bytes_of(rec), Bytes(8, 0));
    max_stitch_length = 201;
    EXPECT_EQ(rec_encode(&d, rec), 0);
}

TEST_F(Records, FunctionCodes1And3ReencodeAsPoints) {
    decoded_element d{};
    const Bytes code3 = {1, 3, 0, 0, 0, 0, 0, 0};
    rec_decode(code3.data(), &d);
    EXPECT_EQ(d.kind, 3);
    EXPECT_EQ(d.type, 0);
    uint8_t rec[8] = {};
    rec_encode(&d, rec);
    EXPECT_EQ(bytes_of(rec), (Bytes{0x88, 0, 0, 0x78, 0, 0, 0, 0}));

    d = decoded_element{};
    const Bytes code1 = {1, 1, 0, 0, 0, 0, 0, 0};
    rec_decode(code1.data(), &d);
    rec_encode(&d, rec);
    EXPECT_EQ(bytes_of(rec), (Bytes{0xC0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(Records, DecodeThenEncodeGivesTheRecordBack) {
    const Bytes records[] = {
        {0xC8, 0x00, 0x20, 10, 0x10, 0x00, 0xF0, 0xFF}, {0xDE, 0x8A, 0x40, 12, 1, 0, 2, 0},
        {0xD0, 0x01, 0x00, 20, 0, 1, 0, 1},             {0x88, 0, 0, 0x78, 0x34, 0x12, 0, 0},
        {1, 31, 0, 0, 0, 0, 0, 0},                      {1, 28, 0x81, 0, 0xFF, 0, 0, 0},
        {1, 0x24, 2, 5, 0, 0, 0, 0},                    {1, 0x25, 8, 99, 0, 0, 0, 0},
        {1, 0x26, 6, 1, 0, 0, 0, 0},                    {1, 0x2A, 0x82, 0, 0, 0, 0, 0},
    };
    for (const Bytes& r : records) {
        decoded_element d{};
        rec_decode(r.data(), &d);
        uint8_t out[8];
        std::copy(r.begin(), r.end(), out);  // '*' keeps its value only over itself
        rec_encode(&d, out);
        EXPECT_EQ(bytes_of(out), r) << (int)r[0] << "/" << (int)r[1];
    }
}

// ---- state load -------------------------------------------------------------

TEST_F(Records, StateLoadCases) {
    struct Case {
        Bytes rec;
        int16_t result;
        uint16_t record_class;
        uint8_t kind;
    };
    const Case cases[] = {
        {{1, 0x20, 2, 0, 3, 1, 20, 5}, 0, 1, 0},  // ' '
        {{1, 0x2A, 5, 0, 0, 0, 0, 0}, 0, 1, 0},   // '*'
        {{1, 0x24, 2, 5, 0, 0, 0, 0}, 0, 1, 4},
        {{1, 0x25, 4, 0xFE, 0, 0, 0, 0}, 0, 1, 5},
        {{1, 0x26, 6, 3, 0, 0, 0, 0}, 0, 1, 6},
        {{1, 0x28, 0, 0, 0, 0, 0, 0}, -1, 1, 0},  // code 8
        {{1, 0x31, 0, 0, 0, 0, 0, 0}, -1, 1, 0},  // code 17
        {{1, 31, 0, 0, 0, 0, 0, 0}, 0, 2, 31},
        {{1, 25, 0xF0, 0, 5, 0, 0, 0}, 0, 2, 25},
        {{0xC8, 0, 0, 10, 0, 0, 0, 0}, 0, 0, 0x40},
        {{0x88, 0, 0, 0x78, 0, 0, 0, 0}, 0, 0, 0},
        {{0, 0, 0, 0, 0, 0, 0, 0}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        h.set_record(3, c.rec);
        uint16_t record_class = 0xEEEE;
        EXPECT_EQ(rec_state_load(3, &record_class), c.result) << (int)c.rec[1];
        EXPECT_EQ(record_class, c.record_class) << (int)c.rec[1];
        EXPECT_EQ(element_state.kind, c.kind) << (int)c.rec[1];
    }
    uint16_t record_class = 0;
    EXPECT_EQ(rec_state_load(5000, &record_class), ST_ELEMENTS_FULL);
    EXPECT_EQ(rec_state_load(-1, &record_class), ST_FAIL);
}

TEST_F(Records, StateLoadFieldsFollowTheirOwnConventions) {
    h.set_record(1, {0xDA, 0x92, 0xE0, 10, 5, 0, 0xFB, 0xFF});
    h.set_record(2, {1, 0x26, 6, 0xFD, 0, 0, 0, 0});
    h.set_record(3, {1, 25, 0xF0, 0, 5, 0, 0, 0});
    h.set_record(4, {1, 0x20, 0xFE, 0xFF, 3, 1, 20, 5});
    uint16_t cls;

    rec_state_load(1, &cls);
    EXPECT_EQ(element_state.kind, 0x40);
    EXPECT_EQ(element_state.type, 24);
    EXPECT_EQ(element_state.zigzag, 2);
    EXPECT_EQ(element_state.joined, 0x80);
    EXPECT_EQ(element_state.attribute, 16);
    EXPECT_EQ(element_state.marker, 2);
    EXPECT_EQ(element_state.code_flags, -32);
    EXPECT_EQ(element_state.pitch, 10);
    EXPECT_EQ(element_state.dx, 5);
    EXPECT_EQ(element_state.dy, -5);

    // '&' puts its count into end_count; overlap_count is never touched.
    element_state.overlap_count = 77;
    rec_state_load(2, &cls);
    EXPECT_EQ(element_state.overlap_mode, 6);
    EXPECT_EQ(element_state.end_count, -3);
    EXPECT_EQ(element_state.overlap_count, 77);
    EXPECT_EQ(element_state.dx, 0);  // cleared

    rec_state_load(3, &cls);  // p1 and p2 are not loaded
    EXPECT_EQ(element_state.dx, 0);
    EXPECT_EQ(element_state.dy, 0);

    rec_state_load(4, &cls);
    EXPECT_EQ(element_state.distance, -2);
    EXPECT_EQ(element_state.passes, 3);
    EXPECT_EQ(element_state.zz_kind, 1);
    EXPECT_EQ(element_state.zz_width, 20);
    EXPECT_EQ(element_state.zz_pitch, 5);
    EXPECT_EQ(element_state.overlap_count, 77);
}

}  // namespace
