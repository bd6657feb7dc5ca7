// The G and B byte streams: conversions both ways through the exports,
// compared byte for byte with streams worked out by hand, round trips, and
// every refusal.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "forms/stream_convert.h"
#include "forms/streams.h"
#include "frame/host.h"
#include "support/attach.h"
#include "support/host_buffers.h"
#include "vrn32_g2.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Records = std::vector<Bytes>;

constexpr size_t STREAM_BYTES = 64 + ELEMENT_BUFFER_BYTES + 8 * LIM_STITCHES;

Bytes be16(uint16_t v) { return {(uint8_t)(v >> 8), (uint8_t)v}; }
Bytes le16(uint16_t v) { return {(uint8_t)v, (uint8_t)(v >> 8)}; }

// A G element record from native fields: moves big-endian where the G
// stream turns them.
Bytes g_point(uint8_t shape, uint8_t attr, uint8_t flags, uint8_t pitch, int16_t dx, int16_t dy) {
    Bytes r = {shape, attr, flags, pitch};
    for (uint8_t b : be16((uint16_t)dx)) r.push_back(b);
    for (uint8_t b : be16((uint16_t)dy)) r.push_back(b);
    return r;
}

class Streams : public ::testing::Test {
protected:
    HostBuffers h;
    Bytes stream = Bytes(STREAM_BYTES);
    Bytes header_out = Bytes(64, 0xEE);
    uint32_t length = 0xDEADBEEF;

    void TearDown() override { EXPECT_EQ(converting, 0); }

    // A G header: number, name and tag as given, element bytes from the
    // record count, form mark 'P'.
    static Bytes g_header(const char* number, size_t records, const char* tag, const char* name = "ABCDEFGH") {
        Bytes hd(64, 0);
        std::memcpy(hd.data(), number, 4);
        hd[4] = (uint8_t)((records * 8) >> 8);
        hd[5] = (uint8_t)(records * 8);
        hd[7] = 'P';
        std::memcpy(hd.data() + 32, name, 8);
        std::memcpy(hd.data() + 60, tag, 4);
        return hd;
    }
    // Stream := header, the zero head record, records (G order as given).
    void lay_stream(const Bytes& header, const Records& records) {
        std::fill(stream.begin(), stream.end(), 0);
        std::memcpy(stream.data(), header.data(), 64);
        size_t at = 64 + 8;
        for (const Bytes& r : records) {
            std::memcpy(stream.data() + at, r.data(), 8);
            at += 8;
        }
    }
    int16_t gg2bb() {
        return pd_gg2bb_byte(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data(),
                             header_out.data(), stream.data(), &length);
    }
    int16_t bb2gg() {
        return pd_bb2gg_byte(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data(),
                             header_out.data(), stream.data(), &length);
    }
    Bytes stream_part(size_t from, size_t n) const { return Bytes(stream.begin() + from, stream.begin() + from + n); }
    Bytes used_stream() const { return stream_part(0, length); }
};

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A free stitch, a code-28 record and the end record: every byte of both
// streams by hand.
TEST_F(Streams, SmallPatternBothWays) {
    Bytes g = g_header("0123", 4, "G000");
    const Bytes carried_a_g = {0xFF, 0xFE, 0xFF, 0xFF};  // -2: each half byte-swapped
    std::memcpy(g.data() + 16, carried_a_g.data(), 4);
    const Bytes carried_b_g = {0x01, 0x00, 0x70, 0x11};  // 70000 (0x00011170): does not fit 16 bits
    std::memcpy(g.data() + 20, carried_b_g.data(), 4);
    g[42] = 0x01, g[43] = 0x02;
    const Bytes g_free = g_point(0xC4, 0, 0, 0, 30, -4);
    const Bytes code28 = {0x01, 0x1C, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00};
    lay_stream(g, {g_free, code28, end_rec()});

    ASSERT_EQ(gg2bb(), 0);
    EXPECT_EQ(header_out, g);
    Bytes b_header(64, 0);
    const Bytes b_fields[] = {le16(123), le16(32), {0, '@'}, {12, 0, 0, 0}};
    std::memcpy(b_header.data(), cat({b_fields[0], {0, 0}, b_fields[1], b_fields[2], b_fields[3]}).data(), 12);
    b_header[16] = 0xFE, b_header[17] = 0xFF;
    b_header[24] = 0xE8, b_header[25] = 0x03;
    b_header[28] = 0xE8, b_header[29] = 0x03;
    std::memcpy(b_header.data() + 32, "ABCDEFGH", 8);
    b_header[42] = 0x02, b_header[43] = 0x01;
    std::memcpy(b_header.data() + 60, "G000", 4);
    const Bytes b_elements = cat({Bytes(8, 0), {0xC4, 0x00, 0x00, 0x00, 0x1E, 0x00, 0xFC, 0xFF},
                                  {0x01, 0x1C, 0x01, 0x02, 0x00, 0x00, 0x00, 0x00}, end_rec()});
    const Bytes b_tags = {0, 0, 1, 0, 2, 0};
    const Bytes b_stitches = {0x01, 0x00, 0x1E, 0x84, 0x1C, 0x01, 0x02, 0x00, 0x1F, 0x00, 0x00, 0x00};
    ASSERT_EQ(length, 114u);
    EXPECT_EQ(used_stream(), cat({b_header, b_elements, b_tags, b_stitches}));
    EXPECT_EQ(h.word(PW_STITCH_COUNT), 3);
    EXPECT_EQ(h.word(PW_ELEMENT_COUNT), 4);

    // And back: the G header is built from the regenerated stitches.
    HostBuffers fresh;
    h = fresh;
    ASSERT_EQ(bb2gg(), 0);
    Bytes g_back(64, 0);
    std::memcpy(g_back.data(), "0123", 4);
    g_back[4] = 0x00, g_back[5] = 0x20;
    g_back[7] = 'P';
    g_back[11] = 18;  // 3 stitch records x 6, big-endian
    std::memcpy(g_back.data() + 16, carried_a_g.data(), 4);
    std::memcpy(g_back.data() + 32, "ABCDEFGH", 8);
    g_back[45] = 3;     // stitch records
    g_back[47] = 1;     // needle drops
    g_back[49] = 30;    // longest: trunc(30.27)
    g_back[53] = 30;    // max x
    g_back[58] = 0xFF;  // min y -4
    g_back[59] = 0xFC;
    std::memcpy(g_back.data() + 60, "G000", 4);
    const Bytes g_elements = cat({Bytes(8, 0), g_free, code28, end_rec()});
    const Bytes g_tags = {0, 0, 0, 1, 0, 2};
    const Bytes g_stitches = {0x01, 0x00, 0x00, 0x1E, 0xFF, 0xFC, 0x1C, 0x01, 0x00, 0x02,
                              0x00, 0x00, 0x1F, 0x00, 0x00, 0x00, 0x00, 0x00};
    ASSERT_EQ(length, 120u);
    EXPECT_EQ(used_stream(), cat({g_back, g_elements, g_tags, g_stitches}));
    EXPECT_EQ(header_out, g_back);
    // The host's buffers are left in the G stream's order.
    EXPECT_EQ(h.record(1), g_free);
    EXPECT_EQ(Bytes(h.tags.begin(), h.tags.begin() + 6), g_tags);
}


// A B stream from native records (code 28 in the B layout) and a tag.
Bytes b_stream_of(const Records& records, const char* tag, uint16_t number = 7) {
    Bytes hd(64, 0);
    const Bytes n = le16(number), eb = le16((uint16_t)(8 * (records.size() + 1)));
    std::copy(n.begin(), n.end(), hd.begin());
    std::copy(eb.begin(), eb.end(), hd.begin() + 4);
    hd[7] = '@';
    std::memcpy(hd.data() + 60, tag, 4);
    Bytes out = cat({hd, Bytes(8, 0)});
    for (const Bytes& r : records) out.insert(out.end(), r.begin(), r.end());
    return out;
}


Bytes zz(uint8_t kind, uint8_t width, uint8_t pitch) { return {1, 0x20, 0, 0, 0, kind, width, pitch}; }
Bytes chain(uint8_t shape, int n, int16_t dx, int16_t dy, uint8_t pitch = 20) {
    Bytes out;
    for (int k = 0; k < n; ++k) {
        Bytes r = point_rec(shape, k + 1 < n ? 1 : 0, 0, pitch, dx, dy);
        out.insert(out.end(), r.begin(), r.end());
    }
    return out;
}
Records split(const Bytes& b) {
    Records out;
    for (size_t at = 0; at + 8 <= b.size(); at += 8) out.emplace_back(b.begin() + at, b.begin() + at + 8);
    return out;
}
Records join(std::initializer_list<Records> parts) {
    Records out;
    for (const Records& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Patterns of every kind the B form takes.
struct RoundTrip {
    const char* name;
    Records records;
};

const RoundTrip round_trips[] = {
    {"feed, line, free stitch", {feed_rec(100, 30), point_rec(0xC8, 0, 0x20, 25, 120, 45), point_rec(0xC4, 0, 0, 0, -40, 60),
                                 end_rec()}},
    {"zigzag line", {point_rec(0xCA, 0, 0, 20, 150, 0), zz(1, 12, 6), end_rec()}},
    {"arc and circle", {point_rec(0xD0, 1, 0, 20, -120, 120), point_rec(0xD0, 0, 0, 20, -120, -120),
                        feed_rec(50, 0), point_rec(0xCC, 1, 0, 20, -100, 100), point_rec(0xCC, 0, 0, 20, -100, -100),
                        end_rec()}},
    {"spline of 63 records", join({split(chain(0xD4, 63, 12, 3)), {end_rec()}})},
    {"polyline with passes", join({split(chain(0xD8, 4, 40, 30)), {{1, 0x20, 8, 0, 3, 0, 0, 0}, end_rec()}})},
    {"tacks of nine", {{1, 0x24, 2, 9, 0, 0, 0, 0}, point_rec(0xC8, 0, 0, 20, 200, 0), {1, 0x25, 4, 9, 0, 0, 0, 0},
                       end_rec()}},
    {"machine codes", {func_rec(5), point_rec(0xC8, 0, 0, 20, 60, 0), func_rec(2), {1, 0x1C, 3, 7, 0, 0, 0, 0},
                       func_rec(29, 2), func_rec(20), feed_rec(0, -80), end_rec()}},
};

// G -> B -> G gives the G stream back byte for byte.
TEST_F(Streams, RoundTripsOfEveryBKind) {
    for (const RoundTrip& c : round_trips) {
        SCOPED_TRACE(c.name);
        HostBuffers fresh;
        h = fresh;
        const Bytes b0 = b_stream_of(c.records, "X100", 42);
        std::fill(stream.begin(), stream.end(), 0);
        std::copy(b0.begin(), b0.end(), stream.begin());
        ASSERT_EQ(bb2gg(), 0);
        const Bytes g1 = used_stream();

        h = fresh;
        ASSERT_EQ(gg2bb(), 0);
        const Bytes b1 = used_stream();
        EXPECT_EQ(Bytes(b1.begin() + 64, b1.begin() + 64 + 8 * (c.records.size() + 1)),
                  Bytes(b0.begin() + 64, b0.end()));

        h = fresh;
        std::fill(stream.begin() + (long)b1.size(), stream.end(), 0);
        ASSERT_EQ(bb2gg(), 0);
        EXPECT_EQ(used_stream(), g1);
    }
}

struct Refusal {
    const char* name;
    Records records;  // native; turned into a G stream
    uint16_t word0;
    int16_t status;
};

// G stream of native records: each turned into the G order.
void g_records(Records& records) {
    for (Bytes& r : records) {
        const bool point = r[0] & 0x80;
        const bool swapped_code = r[0] == 1 && !(r[1] == 0x1C || r[1] == 0x1D || (r[1] >= 0x20 && r[1] <= 0x2A));
        if (point || swapped_code) std::swap(r[4], r[5]), std::swap(r[6], r[7]);
        if (r[0] == 1 && r[1] == 0x20) std::swap(r[2], r[3]);
    }
}

TEST_F(Streams, GToBRefusals) {
    const Refusal cases[] = {
        {"stitch count given above 8000", {point_rec(0xC8, 0, 0, 20, 40, 0), end_rec()}, 8001, 55},
        {"pitch above 127", {point_rec(0xC8, 0, 0, 128, 400, 0), end_rec()}, 0, 80},
        {"spline of 64 records", join({split(chain(0xD4, 64, 12, 3)), {end_rec()}}), 0, 2000},
        {"zigzag kind 3", {point_rec(0xCA, 0, 0, 20, 150, 0), zz(3, 12, 6), end_rec()}, 0, 2001},
        {"zigzag width 101", {point_rec(0xCA, 0, 0, 20, 150, 0), zz(1, 101, 6), end_rec()}, 0, 2002},
        {"tack of ten", {{1, 0x24, 2, 10, 0, 0, 0, 0}, point_rec(0xC8, 0, 0, 20, 200, 0), end_rec()}, 0, 2004},
        {"even-pitch polyline", {point_rec(0xDC, 1, 0, 20, 40, 0), point_rec(0xDC, 0, 0, 20, 0, 40), end_rec()}, 0,
         2005},
        {"stitch longer than 127", {point_rec(0xC4, 0, 0, 0, 150, 0), end_rec()}, 0, 59},
        {"more than 2000 B records", join({Records(2000, func_rec(5)), {end_rec()}}), 0, 51},
        {"no end record", Records(5000, func_rec(5)), 0, 51},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        HostBuffers fresh;
        h = fresh;
        h.set_word(PW_STITCH_COUNT, c.word0);
        Records g = c.records;
        g_records(g);
        lay_stream(g_header("0001", g.size() + 1, "G000"), g);
        const Bytes before = stream;
        length = 0xDEADBEEF;
        EXPECT_EQ(gg2bb(), c.status);
        EXPECT_EQ(length, 0u);
        EXPECT_TRUE(stream == before);
    }
}

TEST_F(Streams, BToGRefusals) {
    const Bytes base = b_stream_of({point_rec(0xC8, 0, 0, 20, 40, 0), end_rec()}, "G000");
    struct Case {
        const char* name;
        uint16_t element_bytes;
        uint32_t stitch_bytes;
        uint16_t word0;
        int16_t status;
        bool header_is_b;
    };
    const Case cases[] = {
        {"5000 element records", 5000 * 8, 0, 0, 56, true},
        {"8000 stitch records", 24, 8000 * 4, 0, 55, true},
        {"stitch count given above 8000", 24, 0, 8001, 55, false},
        {"records that do not regenerate", 24, 0, 0, 82, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostBuffers fresh;
        h = fresh;
        h.set_word(PW_STITCH_COUNT, c.word0);
        Bytes b = base;
        b[4] = (uint8_t)c.element_bytes, b[5] = (uint8_t)(c.element_bytes >> 8);
        for (int k = 0; k < 4; ++k) b[8 + k] = (uint8_t)(c.stitch_bytes >> (8 * k));
        if (c.status == 82) {
            // A line of 20000 steps does not fit the step table.
            const Bytes long_line = point_rec(0xC8, 0, 0, 1, 20000, 0);
            std::copy(long_line.begin(), long_line.end(), b.begin() + 72);
        }
        std::fill(stream.begin(), stream.end(), 0);
        std::copy(b.begin(), b.end(), stream.begin());
        const Bytes before = stream;
        length = 0xDEADBEEF;
        EXPECT_EQ(bb2gg(), c.status);
        EXPECT_EQ(length, 0u);
        EXPECT_TRUE(stream == before);
        EXPECT_EQ(header_out, c.header_is_b ? Bytes(b.begin(), b.begin() + 64) : Bytes(64, 0));
    }
}

// The B number is G bytes 1..3 alone: byte 4 (the high byte of the element
// bytes) is not zero from 32 records on.
TEST_F(Streams, BNumberFromThreeDigits) {
    Records g = join({Records(38, func_rec(5)), {end_rec()}});
    g_records(g);
    lay_stream(g_header("0123", 40, "G000"), g);
    ASSERT_EQ(stream[4], 0x01);
    ASSERT_EQ(gg2bb(), 0);
    EXPECT_EQ(stream_part(0, 2), le16(123));
}

TEST_F(Streams, GNumberFromTheBNumber) {
    const uint16_t numbers[] = {123, 7, 999, 1234, 65535};
    const char* texts[] = {"0123", "0007", "0999", "0123", "0655"};
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(numbers[k]);
        HostBuffers fresh;
        h = fresh;
        const Bytes b = b_stream_of({point_rec(0xC8, 0, 0, 20, 0x0102, 0), end_rec()}, "G000", numbers[k]);
        std::fill(stream.begin(), stream.end(), 0);
        std::copy(b.begin(), b.end(), stream.begin());
        ASSERT_EQ(bb2gg(), 0);
        EXPECT_EQ(std::string((const char*)stream.data(), 4), texts[k]);
        EXPECT_EQ(h.record(1)[4], 0x01);  // dx 0x0102 big-endian in the host's buffer
        EXPECT_EQ(h.record(1)[5], 0x02);
    }
}

// A code-9 record regenerates as a stitch the b form has no place for: the
// B stream declares one record fewer and keeps each tag beside its record.
TEST_F(Streams, DroppedStitchesLeaveTheirTags) {
    Records g = {point_rec(0xC8, 0, 0, 20, 40, 0), func_rec(9), point_rec(0xC8, 0, 0, 20, 0, 40), end_rec()};
    HostBuffers query;
    query.set_elements(g);
    pgx_stno2gno(query.stitches.data(), query.tags.data(), query.elements.data(), query.points.data(),
                 query.params.data(), 0);
    const int n = query.word(PW_STITCH_COUNT);
    std::vector<uint16_t> expected_tags;
    for (int i = 0; i < n; ++i)
        if (query.stitch(i).code != 9) expected_tags.push_back(query.tag(i));
    ASSERT_EQ((int)expected_tags.size(), n - 1);

    g_records(g);
    lay_stream(g_header("0001", 5, "G000"), g);
    ASSERT_EQ(gg2bb(), 0);
    EXPECT_EQ(h.word(PW_STITCH_COUNT), n - 1);
    EXPECT_EQ(stream_part(8, 4), (Bytes{(uint8_t)(4 * (n - 1)), 0, 0, 0}));
    const size_t tags_at = 64 + 5 * 8;
    EXPECT_EQ(length, tags_at + 6u * (n - 1));
    for (int k = 0; k < n - 1; ++k) {
        EXPECT_EQ(stream_part(tags_at + 2 * k, 2), le16(expected_tags[k])) << k;
        EXPECT_EQ(h.tag(k), expected_tags[k]);
    }
    EXPECT_EQ(h.tag(n - 1), 0);
    // The last b record is the end record, and nothing stale follows it.
    const size_t stitches_at = tags_at + 2 * (n - 1);
    EXPECT_EQ(stream[stitches_at + 4 * (n - 2)], 0x1F);
    EXPECT_EQ(Bytes(h.stitches.begin() + 4 * (n - 1), h.stitches.begin() + 6 * n), Bytes(2 * n + 4, 0));
}

// The version tag is the G header's; element record 7's move lies where a
// header image would keep its tag.
TEST_F(Streams, TagFromTheStreamHeader) {
    Records g = {point_rec(0xC8, 0, 0, 20, 40, 0), feed_rec(10, 0), func_rec(5), func_rec(5), func_rec(5),
                 func_rec(5), point_rec(0xC8, 0, 0, 20, 0x47, 0x30), end_rec()};
    g_records(g);
    lay_stream(g_header("0001", 9, "E017"), g);
    ASSERT_EQ(gg2bb(), 0);
    EXPECT_EQ(h.word(PW_ELEMENT_COUNT), 10);
    EXPECT_EQ(h.record(2), func_rec(2));
    EXPECT_EQ(stream_part(64 + 16, 8), func_rec(2));
}

TEST_F(Streams, DeletedRecordsAndTheCode30End) {
    Records g = {func_rec(25, 3, 7), point_rec(0xC8, 0, 0, 20, 40, 0), func_rec(29, 4), func_rec(30)};
    g_records(g);
    lay_stream(g_header("0001", 5, "G000"), g);
    ASSERT_EQ(gg2bb(), 0);
    EXPECT_EQ(h.word(PW_ELEMENT_COUNT), 3);
    EXPECT_EQ(stream_part(64, 24), cat({Bytes(8, 0), point_rec(0xC8, 0, 0, 20, 40, 0), func_rec(30)}));
}

// A B stream without element records gives a G stream without stitches,
// whatever an earlier call regenerated.
TEST_F(Streams, EmptyBStreamCarriesNoStitches) {
    const Bytes b = b_stream_of({point_rec(0xC8, 0, 0, 20, 40, 0), end_rec()}, "G000");
    std::copy(b.begin(), b.end(), stream.begin());
    ASSERT_EQ(bb2gg(), 0);
    ASSERT_GT(length, 64u);
    HostBuffers fresh;
    h = fresh;
    std::fill(stream.begin(), stream.end(), 0);
    stream[7] = '@';
    h.set_word(PW_STITCH_COUNT, 900);
    ASSERT_EQ(bb2gg(), 0);
    EXPECT_EQ(length, 64u);
    EXPECT_EQ(h.word(PW_STITCH_COUNT), 0);
    EXPECT_EQ(stream_part(44, 2), be16(0));
    EXPECT_EQ(stream_part(8, 4), Bytes(4, 0));
}

int16_t dxf_merge(HostBuffers& h, Bytes& stream, int16_t max_length) {
    return pgx_dxf_gdate_merge(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data(),
                               stream.data(), max_length);
}

// Short sewing records become splines inside the G stream; its header,
// tags and stitch records stay.
TEST_F(Streams, MergeOnAGStream) {
    Records g = {point_rec(0xC8, 0, 0, 10, 5, 0), point_rec(0xC8, 0, 0, 10, 5, 0), point_rec(0xC8, 0, 0, 10, 50, 0),
                 point_rec(0xC8, 0, 0, 10, 5, 0), feed_rec(3, 0), end_rec()};
    g_records(g);
    lay_stream(g_header("0001", 7, "G000"), g);
    for (size_t at = 64 + 56; at < 64 + 56 + 40; ++at) stream[at] = (uint8_t)(0xA0 + at);  // tags and stitches
    const Bytes before = stream;
    ASSERT_EQ(dxf_merge(h, stream, 20), 0);
    Records merged = {point_rec(0xD4, 1, 0, 10, 5, 0), point_rec(0xD4, 0, 0, 10, 5, 0), point_rec(0xC8, 0, 0, 10, 50, 0),
                      point_rec(0xD4, 0, 0, 10, 5, 0), feed_rec(3, 0), end_rec()};
    g_records(merged);
    Bytes expected = before;
    for (size_t k = 0; k < merged.size(); ++k) std::copy(merged[k].begin(), merged[k].end(), expected.begin() + 72 + 8 * k);
    EXPECT_TRUE(stream == expected);
}

TEST_F(Streams, MergeRefusalsLeaveTheStream) {
    lay_stream(g_header("0001", 3, "G000"), {point_rec(0xC8, 0, 0, 10, 0x500, 0), end_rec()});
    stream[4] = 0x9C, stream[5] = 0x49;  // 40009 element bytes
    Bytes before = stream;
    EXPECT_EQ(dxf_merge(h, stream, 20), 56);
    EXPECT_TRUE(stream == before);
    EXPECT_EQ(h.elements, HostBuffers().elements);  // nothing copied

    for (int s = 1; s <= LIM_ELEMENTS; ++s) h.set_record(s, func_rec(5));
    std::fill(stream.begin(), stream.end(), 0);
    std::copy(h.elements.begin(), h.elements.end(), stream.begin() + 64);
    stream[4] = 0x9C, stream[5] = 0x48;  // 40008 element bytes, no end record
    before = stream;
    EXPECT_EQ(dxf_merge(h, stream, 20), 51);
    EXPECT_TRUE(stream == before);
}

// The header fields built from the stitches: the last code byte 6, drops
// of any speed and code 7, the longest of them, the extremes of codes 1, 3
// and 27; nothing behind the end record; the fields it does not own stay.
TEST(HeaderBuild, FieldsFromTheStitches) {
    HostBuffers h;
    attach(h);
    const HostBuffers::Stitch table[] = {{0x01, 0, 3, 4},  {0x06, 0, 0, 0},   {0x07, 0, 0, 10}, {0x21, 0, -5, 0},
                                         {0x03, 0, 0, -20}, {0x06, 0, 0, 0},   {0x1B, 0, 1, 1},  {0x1F, 0, 0, 0},
                                         {0x01, 0, 90, 90}, {0x06, 0, 0, 0}};
    for (int i = 0; i < 10; ++i) h.set_stitch(i, table[i]);
    h.set_word(PW_ELEMENT_COUNT, 3);
    image_stitch_count = 8;
    Bytes header(64, 0xAA);
    hdr_build(h.stitches.data(), header.data(), 'P', 1234);
    Bytes expected(64, 0xAA);
    const Bytes fields = cat({{'0', '1', '2', '3'}, le16(24), {0xAA, 'P'}, le16(0), le16(48)});
    std::copy(fields.begin(), fields.end(), expected.begin());
    std::fill(expected.begin() + 32, expected.begin() + 40, 0);  // name
    const Bytes tail = cat({le16(5), le16(0), le16(8), le16(3), le16(10)});
    std::copy(tail.begin(), tail.end(), expected.begin() + 40);
    const Bytes extremes = cat({le16(3), le16((uint16_t)-2), le16(4), le16((uint16_t)-16)});
    std::copy(extremes.begin(), extremes.end(), expected.begin() + 52);
    EXPECT_EQ(header, expected);
}

TEST_F(Streams, MissingAddressesAreRefused) {
    lay_stream(g_header("0001", 3, "G000"), {point_rec(0xC8, 0, 0, 20, 40, 0), end_rec()});
    const Bytes before = stream;
    EXPECT_EQ(pd_gg2bb_byte(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data(),
                            header_out.data(), stream.data(), nullptr),
              51);
    EXPECT_EQ(pd_bb2gg_byte(h.stitches.data(), h.tags.data(), h.elements.data(), h.points.data(), h.params.data(),
                            nullptr, stream.data(), &length),
              51);
    EXPECT_EQ(pd_bb2gg_byte(h.stitches.data(), nullptr, h.elements.data(), h.points.data(), h.params.data(),
                            header_out.data(), stream.data(), &length),
              51);
    EXPECT_TRUE(stream == before);
    EXPECT_EQ(header_out, Bytes(64, 0xEE));
}

}  // namespace
