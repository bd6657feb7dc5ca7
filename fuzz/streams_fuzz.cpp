// streams_fuzz.cpp -- fuzz target: any bytes as a G or B byte stream, as
// element records and words, handed to the stream conversions and to the
// two checks before a conversion.
//
// The input format is the harness's (harness.h); its argument picks the
// operation (arg % 6: G to B, B to G, the G check, the G check with
// autofix, the B check, the merge on a G stream with max_length arg / 6),
// bit 0 of its fill byte appends an end record to the records.  For the conversions the records are the stream from its
// first byte on (header included), in a block of exactly the size the
// stream buffer must have.
//
// Properties checked on every call, whatever the bytes:
//   - a conversion returns 0 or a code it documents; on failure the length
//     is 0 and the stream is unchanged; on success the length is that of
//     the stream it wrote, within the buffer; `converting` is 0 again;
//   - after a conversion word 0 is within the stitch capacity (the b form's
//     8001 records for G to B);
//   - a check returns 0, -1, 30 or 31 and flags only with its own codes,
//     only slots it examined, -1 exactly when it flagged one;
//   - the same input gives the same bytes again after another input ran,
//     from the same header state (which outlives calls by design).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "forms/streams.h"
#include "frame/header.h"
#include "fuzz/harness.h"
#include "vrn32_g2.h"

namespace {

constexpr size_t STREAM_BYTES = 64 + ELEMENT_BUFFER_BYTES + 8 * LIM_STITCHES;
constexpr size_t FLAG_BYTES = 5000 * 2;

enum Op {
    G_TO_B,
    B_TO_G,
    G_CHECK,
    G_CHECK_AUTOFIX,
    B_CHECK,
    G_MERGE,
    TABLE_TO_B,      // pd_ga2ba
    B_TO_A,          // pd_ba2aa
    BYTES_TO_G,      // pd_aa_ba2g
    BYTES_TO_GG,     // pgx_aa_ba2gg
    CODE_STITCH,     // pgx_1ga_2_1g
    OPS
};

[[noreturn]] void fail(const char* what, long a = 0, long b = 0) {
    std::fprintf(stderr, "fuzz property broken: %s (%ld, %ld)\n", what, a, b);
    std::abort();
}

void expect(bool ok, const char* what, long a = 0, long b = 0) {
    if (!ok) fail(what, a, b);
}

bool one_of(int16_t r, std::initializer_list<int16_t> codes) {
    for (int16_t c : codes)
        if (r == c) return true;
    return false;
}

// The entry's and the regeneration's codes, and the B form's refusals.
bool conversion_code(int16_t r) {
    return one_of(r, {0, 51, 55, 56, 58, 59, 60, 64, 67, 70, 72, 73, 74, 75, 76, 77, 80, 82, 83, 84, 87, 89, 90, 108,
                      232, 2000, 2001, 2002, 2004, 2005});
}

struct Result {
    int16_t status = 0;
    std::vector<uint8_t> bytes;  // the five buffers, then the stream or flags
    bool operator==(const Result&) const = default;
};

uint8_t* block(size_t n) { return static_cast<uint8_t*>(std::calloc(n, 1)); }

// The records from the stream's first byte, repeated; an end record after
// them when asked.
void lay_stream(const fuzz::Input& in, uint8_t* stream) {
    size_t at = 0;
    for (int r = 0; r < in.repeat && in.record_bytes > 0 && at < STREAM_BYTES; ++r) {
        size_t n = in.record_bytes < STREAM_BYTES - at ? in.record_bytes : STREAM_BYTES - at;
        std::memcpy(stream + at, in.records, n);
        at += n;
    }
    static const uint8_t end[8] = {EK_CODE, SC_END, 0, 0, 0, 0, 0, 0};
    if ((in.fill & 1) && at + 8 <= STREAM_BYTES) std::memcpy(stream + at, end, 8);
}

int16_t convert(Op op, fuzz::Host& h, const fuzz::Input& in, std::vector<uint8_t>& out) {
    uint8_t* stream = block(STREAM_BYTES);
    uint8_t* header = block(64);
    uint32_t* length = static_cast<uint32_t*>(std::calloc(1, sizeof(uint32_t)));
    lay_stream(in, stream);
    std::vector<uint8_t> stream_in(stream, stream + STREAM_BYTES);
    *length = 0xA5A5A5A5u;
    int16_t r = op == G_TO_B ? pd_gg2bb_byte(h.part[0], h.part[1], h.part[2], h.part[3], h.part[4], header, stream,
                                             length)
                             : pd_bb2gg_byte(h.part[0], h.part[1], h.part[2], h.part[3], h.part[4], header, stream,
                                             length);
    expect(conversion_code(r), "a conversion gave a code it does not document", r, op);
    expect(converting == 0, "converting left set", op);
    if (r != 0) {
        expect(*length == 0, "a failed conversion set a length", (long)*length);
        expect(std::memcmp(stream, stream_in.data(), STREAM_BYTES) == 0, "a failed conversion wrote its stream");
    } else {
        expect(*length >= 64 && *length <= STREAM_BYTES, "length outside the stream", (long)*length);
    }
    if (r == 0) {
        const uint16_t limit = op == G_TO_B ? LIM_BYTE_STITCHES + 1 : LIM_STITCHES;
        expect(h.word(PW_STITCH_COUNT) <= limit, "word 0 above the capacity", h.word(PW_STITCH_COUNT), op);
    }
    out.insert(out.end(), stream, stream + STREAM_BYTES);
    out.insert(out.end(), header, header + 64);
    out.insert(out.end(), (uint8_t*)length, (uint8_t*)length + sizeof *length);
    std::free(stream);
    std::free(header);
    std::free(length);
    return r;
}

int16_t merge(fuzz::Host& h, const fuzz::Input& in, std::vector<uint8_t>& out) {
    uint8_t* stream = block(STREAM_BYTES);
    lay_stream(in, stream);
    std::vector<uint8_t> stream_in(stream, stream + STREAM_BYTES);
    const int16_t max_length = (int16_t)(in.arg >> 4);
    int16_t r = pgx_dxf_gdate_merge(h.part[0], h.part[1], h.part[2], h.part[3], h.part[4], stream, max_length);
    expect(r <= 0 || conversion_code(r), "the merge gave a code it does not document", r);
    if (r != 0) expect(std::memcmp(stream, stream_in.data(), STREAM_BYTES) == 0, "a failed merge wrote its stream");
    expect(std::memcmp(stream, stream_in.data(), 64) == 0, "the merge changed the stream's header");
    out.insert(out.end(), stream, stream + STREAM_BYTES);
    std::free(stream);
    return r;
}

// The records laid from the stitch buffer's first byte instead.
void lay_stitch_table(const fuzz::Input& in, uint8_t* at, size_t room) {
    std::memset(at, 0, room);
    size_t n = 0;
    for (int r = 0; r < in.repeat && in.record_bytes > 0 && n < room; ++r) {
        size_t k = in.record_bytes < room - n ? in.record_bytes : room - n;
        std::memcpy(at + n, in.records, k);
        n += k;
    }
    static const uint8_t end4[4] = {SC_END, 0, 0, 0};
    if ((in.fill & 1) && n + 4 <= room) std::memcpy(at + n, end4, 4);
}

// The conversions of the 4-byte forms: their codes, the length they set.
int16_t byte_forms(Op op, fuzz::Host& h, const fuzz::Input& in, std::vector<uint8_t>& out) {
    const int16_t form = (in.arg >> 4) & 1 ? 16 : 0;
    int16_t r = 0;
    if (op == TABLE_TO_B) {
        lay_stitch_table(in, h.part[0], fuzz::Host::size[0]);
        r = pd_ga2ba(h.part[0], h.part[4]);
    } else if (op == B_TO_A) {
        lay_stitch_table(in, h.part[0], fuzz::Host::size[0]);
        uint8_t* destination = block(48000);
        r = pd_ba2aa(h.part[0], destination, h.part[4]);
        out.insert(out.end(), destination, destination + 48000);
        std::free(destination);
    } else if (op == BYTES_TO_G) {
        lay_stitch_table(in, h.part[0], fuzz::Host::size[0]);
        r = pd_aa_ba2g(h.part[0], h.part[1], h.part[2], h.part[3], h.part[4], form);
    } else if (op == BYTES_TO_GG) {
        uint8_t* stream = block(STREAM_BYTES);
        uint32_t* length = static_cast<uint32_t*>(std::calloc(1, sizeof(uint32_t)));
        lay_stitch_table(in, stream, STREAM_BYTES);
        *length = 0xA5A5A5A5u;
        r = pgx_aa_ba2gg(h.part[0], h.part[1], h.part[2], h.part[3], h.part[4], stream, form, length);
        if (r != 0) expect(*length == 0, "a failed conversion set a length", (long)*length);
        if (r == 0) expect(*length >= 64 && *length <= STREAM_BYTES, "length outside the stream", (long)*length);
        out.insert(out.end(), stream, stream + STREAM_BYTES);
        std::free(stream);
        std::free(length);
    } else {
        uint8_t* stitch = block(6);
        uint8_t* element = block(8);
        std::memcpy(stitch, in.records, in.record_bytes < 6 ? in.record_bytes : 6);
        r = pgx_1ga_2_1g(stitch, element);
        expect(r == 0, "the code-stitch conversion did not give 0", r);
        out.insert(out.end(), element, element + 8);
        std::free(stitch);
        std::free(element);
    }
    expect(conversion_code(r), "a 4-byte conversion gave a code it does not document", r, op);
    expect(converting == 0, "converting left set", op);
    return r;
}

// The library's last stitch table must still be valid for the autofix: a
// query on these buffers hands it one, then the records and words are laid
// out again as the input gives them.
void hand_a_stitch_table(fuzz::Host& h, const fuzz::Input& in) {
    pgx_stno2gno(h.part[0], h.part[1], h.part[2], h.part[3], h.part[4], 0);
    std::vector<uint8_t> stitches(h.part[0], h.part[0] + fuzz::Host::size[0]);
    fuzz::lay_out(in, h);
    std::memcpy(h.part[0], stitches.data(), stitches.size());
}

int16_t check(Op op, fuzz::Host& h, const fuzz::Input& in, std::vector<uint8_t>& out) {
    uint8_t* flags = block(FLAG_BYTES);
    std::memset(flags, 0x5A, FLAG_BYTES);
    if (op == G_CHECK_AUTOFIX) hand_a_stitch_table(h, in);
    const int16_t count = (int16_t)h.word(PW_ELEMENT_COUNT);
    int16_t r = op == B_CHECK ? pd_bb2gg_chk(h.part[2], h.part[4], (uint16_t*)flags)
                              : pd_gg2bb_chk(h.part[2], h.part[4], (int16_t*)flags, op == G_CHECK_AUTOFIX ? 1 : 0);
    expect(one_of(r, {0, -1, 30, 31}) && (op != B_CHECK || r <= 0), "a check gave a code it does not document", r);
    const int examined = count < 0 ? 0 : count < 5000 ? count : 5000;
    bool flagged = false;
    for (int s = 0; s < 5000; ++s) {
        const int16_t f = (int16_t)(flags[2 * s] | (flags[2 * s + 1] << 8));
        if (f == 0) continue;
        expect(r <= 0 && s >= 1 && s < examined, "a flag outside the slots examined", s, f);
        const bool known = op == B_CHECK ? (f == 29 || f == 303) : (f >= 32 && f <= 40);
        expect(known, "a flag the check does not document", s, f);
        flagged = true;
    }
    if (r <= 0) expect((r == -1) == flagged, "result and flags disagree", r);
    out.insert(out.end(), flags, flags + FLAG_BYTES);
    std::free(flags);
    return r;
}

Result run(const fuzz::Input& in) {
    const Op op = (Op)((in.arg & 0x0F) % OPS);
    // The header state outlives calls on purpose (pgx_aa_ba2gg writes it out
    // as it stands); each run starts from the state at load.
    hdr_clear();
    fuzz::Host h;
    fuzz::lay_out(in, h);
    Result res;
    if (op == G_TO_B || op == B_TO_G)
        res.status = convert(op, h, in, res.bytes);
    else if (op == G_MERGE)
        res.status = merge(h, in, res.bytes);
    else if (op >= TABLE_TO_B)
        res.status = byte_forms(op, h, in, res.bytes);
    else
        res.status = check(op, h, in, res.bytes);
    for (int b = 0; b < 5; ++b) res.bytes.insert(res.bytes.end(), h.part[b], h.part[b] + fuzz::Host::size[b]);
    return res;
}

// A B stream of a line, tagged E010, converted between two runs of an
// input: it loads a header, upgrades and regenerates.
std::vector<uint8_t> stir_input() {
    std::vector<uint8_t> in = {B_TO_G, 0, 0x01, 0, 0};  // B to G, an end record appended
    std::vector<uint8_t> header(64, 0);
    header[0] = 7;
    header[4] = 24;  // head, line, end
    header[7] = '@';
    std::memcpy(header.data() + 60, "E010", 4);
    in.insert(in.end(), header.begin(), header.end());
    in.insert(in.end(), 8, 0);
    for (uint8_t b : {0xC8, 0x00, 0x00, 0x14, 0x50, 0x00, 0x00, 0x00}) in.push_back(b);
    return in;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::Input in = fuzz::parse(data, size);
    const Result once = run(in);
    static const std::vector<uint8_t> stir = stir_input();
    run(fuzz::parse(stir.data(), stir.size()));
    const Result again = run(in);
    if (!(once == again)) {
        size_t at = 0;
        while (at < once.bytes.size() && at < again.bytes.size() && once.bytes[at] == again.bytes[at]) ++at;
        fail("the same input gave other bytes (status, offset)", once.status, (long)at);
    }
    return 0;
}
