// stream_convert.cpp -- the G stream to the B stream and back.
//
// Neither direction translates stitch records: the element records are
// converted, loaded (with the upgrade their version tag asks for) and
// regenerated, and the outgoing stream is assembled from the host's
// buffers.  The G stream is big-endian, the B stream native.
//
// Invariant: a conversion rewrites the stream and sets its length only on
// success; on any failure the length stays 0.  `converting` is 0 again
// before either returns.
#include "forms/stream_convert.h"

#include <cstdio>
#include <cstring>

#include "forms/byte_forms.h"
#include "forms/streams.h"
#include "forms/version.h"
#include "frame/frame.h"
#include "frame/header.h"
#include "frame/host.h"
#include "frame/status.h"
#include "generate/geo_base.h"
#include "pattern/backup.h"
#include "pattern/records.h"

static constexpr int RECORD_BYTES = 8;
static constexpr int HEADER_BYTES = PATTERN_HEADER_BYTES;
static constexpr uint8_t B_FORM_MARK = '@';
static constexpr uint8_t G_FORM_MARK = 'P';
static constexpr uint16_t B_RESERVED_VALUE = 1000;

static bool is_end_record(const uint8_t* rec) { return rec[0] == EK_CODE && (rec[1] == SC_END || rec[1] == SC_END_ALT); }

static void swap_bytes(uint8_t* p) {
    const uint8_t t = p[0];
    p[0] = p[1];
    p[1] = t;
}

static void store_length(uint32_t* length, uint32_t v) { store_u32((uint8_t*)length, v); }

// ---- headers -----------------------------------------------------------------------

// A carried 32-bit value as the B header's 16 bits: 0 when it does not fit.
static uint16_t carried_16(const uint8_t* native_field) {
    const int32_t v = (int32_t)load_u32(native_field);
    return v >= -32768 && v <= 32767 ? (uint16_t)(int16_t)v : 0;
}

int16_t hdr_gg_to_bb(const uint8_t g_header[64], uint8_t b_header[64]) {
    uint8_t native[HEADER_BYTES];
    std::memcpy(native, g_header, HEADER_BYTES);
    swap_header(native);  // the G stream's byte order is its own inverse

    std::memset(b_header, 0, HEADER_BYTES);
    const uint8_t digits[4] = {g_header[HDR_NUMBER + 1], g_header[HDR_NUMBER + 2], g_header[HDR_NUMBER + 3], 0};
    store_i16(b_header + HDR_NUMBER, ver_decimal_parse(digits));
    store_u16(b_header + HDR_ELEMENT_BYTES, load_u16(native + HDR_ELEMENT_BYTES));
    b_header[HDR_RESERVED_6] = g_header[HDR_RESERVED_6];
    store_u16(b_header + HDR_CARRIED_A, carried_16(native + HDR_CARRIED_A));
    store_u16(b_header + HDR_CARRIED_B, carried_16(native + HDR_CARRIED_B));
    store_u16(b_header + HDR_RESERVED_24, B_RESERVED_VALUE);
    store_u16(b_header + HDR_RESERVED_28, B_RESERVED_VALUE);
    std::memcpy(b_header + HDR_NAME, g_header + HDR_NAME, HDR_NAME_BYTES);
    store_u16(b_header + HDR_RESERVED_42, load_u16(native + HDR_RESERVED_42));
    std::memcpy(b_header + HDR_VERSION_TAG, g_header + HDR_VERSION_TAG, HDR_VERSION_TAG_BYTES);
    return 0;
}

// '0' and three digits; a number above 999 gives the first three
// characters of its decimal text.
static void number_text(uint16_t number, uint8_t out[4]) {
    char text[8];
    std::snprintf(text, sizeof text, number > 999 ? "%u" : "%03u", (unsigned)number);
    out[0] = '0';
    std::memcpy(out + 1, text, 3);
}

static void store_stitch_bytes(uint8_t* header, int32_t records) {
    const uint32_t bytes = (uint32_t)records * 6;
    store_u16(header + HDR_STITCH_BYTES, (uint16_t)(bytes >> 16));
    store_u16(header + HDR_STITCH_BYTES + 2, (uint16_t)(bytes & 0xFFFF));
}

struct stitch_summary {
    uint16_t last_mark = 0, needle_drops = 0, longest = 0;
    int16_t max_x = 0, min_x = 0, max_y = 0, min_y = 0;
};

static bool is_needle_drop(uint8_t code) {
    return code == 0x01 || code == 0x21 || code == 0x41 || code == 0x61 || code == 0x07;
}

static stitch_summary summarise_stitches(const uint8_t* stitches) {
    stitch_summary s;
    int16_t x = 0, y = 0;
    for (int i = 0; i < LIM_STITCHES; ++i) {
        const uint8_t* p = stitches + 6 * i;
        const int16_t dx = load_i16(p + 2), dy = load_i16(p + 4);
        if (p[0] == SC_RETURN_MARK) s.last_mark = (uint16_t)i;
        if (is_needle_drop(p[0])) {
            ++s.needle_drops;
            const uint16_t length = (uint16_t)geo_hypot_f(dx, dy);
            if (length > s.longest) s.longest = length;
        }
        const int code = p[0] & SC_CODE_MASK;
        if (code == SC_STITCH || code == SC_FEED || code == SC_FEED_END) {
            x = (int16_t)(x + dx);
            y = (int16_t)(y + dy);
            if (x > s.max_x) s.max_x = x;
            if (x < s.min_x) s.min_x = x;
            if (y > s.max_y) s.max_y = y;
            if (y < s.min_y) s.min_y = y;
        }
        if (p[0] == SC_END || p[0] == SC_END_ALT) break;
    }
    return s;
}

void hdr_build(const uint8_t* stitches, uint8_t header[64], uint8_t form_mark, uint16_t number) {
    const stitch_summary s = summarise_stitches(stitches);
    number_text(number, header + HDR_NUMBER);
    store_u16(header + HDR_ELEMENT_BYTES, (uint16_t)(pw(PW_ELEMENT_COUNT) * 8));
    header[HDR_FORM_MARK] = form_mark;
    store_stitch_bytes(header, image_stitch_count);
    std::memset(header + HDR_NAME, 0, HDR_NAME_BYTES);
    store_u16(header + HDR_LAST_MARK, s.last_mark);
    store_u16(header + HDR_RESERVED_42, 0);
    store_u16(header + HDR_STITCH_RECORDS, (uint16_t)image_stitch_count);
    store_u16(header + HDR_NEEDLE_DROPS, s.needle_drops);
    store_u16(header + HDR_LONGEST, s.longest);
    store_i16(header + HDR_MAX_X, s.max_x);
    store_i16(header + HDR_MIN_X, s.min_x);
    store_i16(header + HDR_MAX_Y, s.max_y);
    store_i16(header + HDR_MIN_Y, s.min_y);
}

// ---- element records -----------------------------------------------------------------

int16_t conv_element_bytes_length(const uint8_t* records, uint16_t* length) {
    for (int i = 0; i < LIM_ELEMENTS; ++i) {
        if (is_end_record(records + RECORD_BYTES * i)) {
            *length = (uint16_t)(RECORD_BYTES * (i + 1));
            return 0;
        }
    }
    return -1;
}

int16_t conv_g_to_b_code28(uint8_t* records, uint16_t* length) {
    for (int i = 0; i < B_MAX_ELEMENTS; ++i) {
        uint8_t* rec = records + RECORD_BYTES * i;
        if (is_end_record(rec)) {
            *length = (uint16_t)(RECORD_BYTES * (i + 1));
            return 0;
        }
        if (rec[0] == EK_CODE && rec[1] == 28) {
            rec[3] = rec[4];
            rec[4] = 0;
        }
    }
    return -1;
}

// Slots s + 1 .. *count - 1 one slot down; the slot they leave is zeroed.
static void delete_record(uint8_t* records, int s, int16_t* count) {
    std::memmove(records + RECORD_BYTES * s, records + RECORD_BYTES * (s + 1),
                 (size_t)RECORD_BYTES * (*count - s - 1));
    std::memset(records + RECORD_BYTES * (*count - 1), 0, RECORD_BYTES);
    --*count;
}

static bool is_tack_kind(uint8_t kind) { return kind == FC_TACK_START || kind == FC_TACK_END || kind == FC_OVERLAP; }

static int16_t tack_count(const decoded_element& d) {
    return d.kind == FC_TACK_START ? d.start_count : d.kind == FC_TACK_END ? d.end_count : d.overlap_count;
}

// One G record to the B form in place: 0, a refusal, or 1 when the record
// is dropped.  run: the records so far of the kind-20 or kind-24 element.
static int16_t convert_g_record(uint8_t* rec, int16_t swap, int* run) {
    decoded_element d{};
    rec_decode(rec, &d);
    const bool continues = (rec[0] & EK_POINT_BIT) && d.marker != 0;
    int16_t result = 0;
    if (d.kind == 1) {
        if (d.pitch > B_MAX_PITCH) return API_B_PITCH;
        if (swap == 1) swap_bytes(rec + 4), swap_bytes(rec + 6);
        if (d.type == EK_POLYLINE_EVEN) return API_B_KIND28;
        if (d.type == EK_SPLINE || d.type == EK_POLYLINE) {
            if (++*run >= B_MAX_RUN) return API_B_RUN;
        } else {
            *run = 0;
        }
    } else if (d.kind == SC_FEED) {
        if (swap == 1) swap_bytes(rec + 4), swap_bytes(rec + 6);
    } else if (d.kind == FC_PARAMS) {
        if (swap == 1) swap_bytes(rec + 2);
        if (rec[5] == 3) return API_B_ZZ_KIND;
        if (rec[6] > B_MAX_ZIGZAG_WIDTH) return API_B_ZZ_WIDTH;
    } else if (is_tack_kind(d.kind)) {
        if (tack_count(d) > B_MAX_TACK_COUNT) return API_B_TACK;
    } else if (d.kind == 25 || (d.kind == 29 && (d.dx < 0 || d.dx > 3))) {
        result = 1;
    }
    if (!continues) *run = 0;
    return result;
}

// Tags of the stitches the b form dropped are dropped too, so that tag k
// belongs to b-form record k.  The b form keeps the code byte of every
// record it keeps, and the codes it drops are never among those it keeps,
// so a stitch is kept exactly when its code byte is the next b record's.
static void compact_tags(const uint8_t* stitches, int16_t count, const uint8_t* b_form, int16_t written) {
    int16_t kept = 0;
    for (int16_t i = 0; i < count && kept < written; ++i) {
        if (stitches[6 * i] != b_form[BYTE_STITCH_BYTES * kept]) continue;
        store_u16(host_tags + 2 * kept, load_u16(host_tags + 2 * i));
        ++kept;
    }
    std::memset(host_tags + 2 * kept, 0, 2 * (size_t)(count - kept));
}

// The regenerated table as the b form over the stitch buffer; word 0 := the
// b form's record count.  The bytes behind its end record are zero.
static int16_t stitches_to_b_form() {
    const int16_t count = pw_i(PW_STITCH_COUNT);
    const size_t copy_bytes = 6 * (size_t)count;
    std::memset(backup_stitch_records, 0, copy_bytes);
    int16_t written = 0;
    int16_t r = conv_ga_to_ba_records(host_stitches, LIM_STITCHES, backup_stitch_records, count, &written);
    if (r != 0) return r;
    compact_tags(host_stitches, count, backup_stitch_records, written);
    std::memcpy(host_stitches, backup_stitch_records, copy_bytes);
    pw_set(PW_STITCH_COUNT, (uint16_t)written);
    return 0;
}

int16_t conv_gg_to_bb_elements(uint8_t* records, int16_t* count, int16_t swap, uint8_t b_header[64],
                               const uint8_t load_header[64]) {
    if (pw_i(PW_STITCH_COUNT) > LIM_BYTE_STITCHES) return API_STITCHES_FULL;
    if (*count > LIM_ELEMENTS) return API_ELEMENTS_FULL;
    int run = 0;
    for (int s = 0; s < *count;) {
        int16_t r = convert_g_record(records + RECORD_BYTES * s, swap, &run);
        if (r == 1) {
            delete_record(records, s, count);
            pw_set(PW_ELEMENT_COUNT, (uint16_t)*count);
            continue;
        }
        if (r != 0) return r;
        ++s;
    }

    backup_elements_save();
    int16_t r = conv_load_elements(load_header);
    if (r != 0) return r;
    r = stitches_to_b_form();
    if (r != 0) return r;

    uint16_t length = 0;
    r = conv_g_to_b_code28(records, &length);
    if (r != 0) return r;
    *count = (int16_t)(length / RECORD_BYTES);
    pw_set(PW_ELEMENT_COUNT, (uint16_t)*count);
    store_u16(b_header + HDR_ELEMENT_BYTES, (uint16_t)(*count * RECORD_BYTES));
    b_header[HDR_FORM_MARK] = B_FORM_MARK;
    store_u32(b_header + HDR_STITCH_BYTES, (uint32_t)pw_i(PW_STITCH_COUNT) * BYTE_STITCH_BYTES);
    return 0;
}

int16_t conv_bb_to_gg_elements(uint8_t* records, int16_t* count, const uint8_t load_header[64]) {
    if (pw_i(PW_STITCH_COUNT) > LIM_BYTE_STITCHES) return API_STITCHES_FULL;
    if (*count > LIM_ELEMENTS) return API_ELEMENTS_FULL;
    for (int s = 0; s < *count; ++s) {
        uint8_t* rec = records + RECORD_BYTES * s;
        if (rec[0] == EK_CODE && rec[1] == 28) {
            rec[4] = rec[3];
            rec[3] = 0;
        }
    }
    backup_elements_save();
    return conv_load_elements(load_header);
}

// ---- exports -------------------------------------------------------------------------

template <typename... Buffers>
static bool buffers_present(Buffers*... buffers) {
    return ((buffers != nullptr) && ...);
}

static void take_buffers(void* stitches, void* tags, void* elements, void* points, void* params) {
    host_stitches = (uint8_t*)stitches;
    host_tags = (uint8_t*)tags;
    host_elements = (uint8_t*)elements;
    host_points = (uint8_t*)points;
    host_params = (uint8_t*)params;
}

static int16_t mapped(int16_t r) { return r < 0 ? err_map(r) : r; }

// The native header a B stream's records are loaded with: what the G header
// takes from the B header (number, carried values, name, version tag).
static void b_load_header(const uint8_t* b_header, uint8_t out[64]) {
    std::memset(out, 0, HEADER_BYTES);
    number_text(load_u16(b_header + HDR_NUMBER), out + HDR_NUMBER);
    store_u32(out + HDR_CARRIED_A, (uint32_t)(int32_t)load_i16(b_header + HDR_CARRIED_A));
    store_u32(out + HDR_CARRIED_B, (uint32_t)(int32_t)load_i16(b_header + HDR_CARRIED_B));
    std::memcpy(out + HDR_NAME, b_header + HDR_NAME, HDR_NAME_BYTES);
    std::memcpy(out + HDR_VERSION_TAG, b_header + HDR_VERSION_TAG, HDR_VERSION_TAG_BYTES);
}

extern "C" {

int16_t VRN_CALL pd_gg2bb_byte(void* stitches, void* tags, void* elements, void* points, void* params,
                               uint8_t* header, uint8_t* stream, uint32_t* length) {
    if (!buffers_present(stitches, tags, elements, points, params, header, stream, length)) return API_FAILED;
    take_buffers(stitches, tags, elements, points, params);
    pitch_in = pw_i(PW_PITCH);
    centre_copy_x = pw_i(PW_CENTRE_X);
    centre_copy_y = pw_i(PW_CENTRE_Y);
    store_length(length, 0);
    std::memcpy(header, stream, HEADER_BYTES);

    uint16_t element_bytes = 0;
    if (conv_element_bytes_length(stream + HEADER_BYTES, &element_bytes) != 0) return err_map(ST_FAIL);
    std::memcpy(host_elements, stream + HEADER_BYTES, element_bytes);
    api_init_state();
    int16_t count = (int16_t)(element_bytes / RECORD_BYTES);
    pw_set(PW_ELEMENT_COUNT, (uint16_t)count);
    converting = 1;

    uint8_t b_header[HEADER_BYTES];
    hdr_gg_to_bb(header, b_header);
    uint8_t load_header[HEADER_BYTES];
    std::memcpy(load_header, header, HEADER_BYTES);
    swap_header(load_header);
    int16_t r = conv_gg_to_bb_elements(host_elements, &count, 1, b_header, load_header);
    converting = 0;
    if (r != 0) return mapped(r);

    const size_t element_part = (size_t)count * RECORD_BYTES;
    const size_t stitch_count = (size_t)pw(PW_STITCH_COUNT);
    uint8_t* at = stream;
    std::memcpy(at, b_header, HEADER_BYTES);
    std::memcpy(at += HEADER_BYTES, host_elements, element_part);
    std::memcpy(at += element_part, host_tags, 2 * stitch_count);
    std::memcpy(at += 2 * stitch_count, host_stitches, BYTE_STITCH_BYTES * stitch_count);
    store_length(length, (uint32_t)(HEADER_BYTES + element_part + 6 * stitch_count));
    return 0;
}

int16_t VRN_CALL pd_bb2gg_byte(void* stitches, void* tags, void* elements, void* points, void* params,
                               uint8_t* header, uint8_t* stream, uint32_t* length) {
    if (!buffers_present(stitches, tags, elements, points, params, header, stream, length)) return API_FAILED;
    take_buffers(stitches, tags, elements, points, params);
    pw_set(PW_DATA_MODE, 1);
    store_length(length, 0);
    uint8_t b_header[HEADER_BYTES];
    std::memcpy(b_header, stream, HEADER_BYTES);
    std::memcpy(header, b_header, HEADER_BYTES);

    int16_t count = (int16_t)(load_u16(b_header + HDR_ELEMENT_BYTES) / RECORD_BYTES);
    pw_set(PW_ELEMENT_COUNT, (uint16_t)count);
    if (count >= LIM_ELEMENTS) return API_ELEMENTS_FULL;
    if (load_u32(b_header + HDR_STITCH_BYTES) / BYTE_STITCH_BYTES >= LIM_BYTE_STITCHES) return API_STITCHES_FULL;
    std::memcpy(host_elements, stream + HEADER_BYTES, (size_t)count * RECORD_BYTES);
    api_init_state();
    std::memset(header, 0, HEADER_BYTES);
    // Without element records nothing is regenerated: the stream then
    // carries no stitches, not those an earlier call left counted, and word
    // 0 says so.
    if (count == 0) image_stitch_count = 0;

    uint8_t load_header[HEADER_BYTES];
    b_load_header(b_header, load_header);
    int16_t r = conv_bb_to_gg_elements(host_elements, &count, load_header);
    if (r != 0) return mapped(r);

    // A second load of the upgraded records, converting: it always
    // regenerates.
    converting = 0;
    backup_elements_save();
    converting = 1;
    r = conv_load_elements(load_header);
    if (r == 0) {
        if (count == 0) pw_set(PW_STITCH_COUNT, 0);
        const int16_t n = image_stitch_count;
        const int16_t elements_now = pw_i(PW_ELEMENT_COUNT);
        hdr_build(host_stitches, header, G_FORM_MARK, load_u16(b_header + HDR_NUMBER));
        std::memcpy(header + HDR_CARRIED_A, load_header + HDR_CARRIED_A, 8);
        std::memset(header + HDR_RESERVED_24, 0, 8);
        std::memcpy(header + HDR_NAME, b_header + HDR_NAME, HDR_NAME_BYTES);
        std::memcpy(header + HDR_VERSION_TAG, b_header + HDR_VERSION_TAG, HDR_VERSION_TAG_BYTES);

        swap_header(header);
        swap_elements(host_elements);
        swap_tags(host_tags, n);
        swap_stitches(host_stitches);
        const size_t element_part = (size_t)elements_now * RECORD_BYTES;
        uint8_t* at = stream + HEADER_BYTES;
        std::memcpy(at, host_elements, element_part);
        std::memcpy(at += element_part, host_tags, 2 * (size_t)n);
        std::memcpy(at += 2 * (size_t)n, host_stitches, 6 * (size_t)n);
        std::memcpy(stream, header, HEADER_BYTES);
        store_length(length, (uint32_t)(HEADER_BYTES + element_part + 8 * (size_t)n));
    }
    converting = 0;
    return mapped(r);
}

// The merge of short stitches on the element records of a G stream: the
// stream's element part is merged in place, its header and its tags and
// stitch records stay as they are.
int16_t VRN_CALL pgx_dxf_gdate_merge(void* stitches, void* tags, void* elements, void* points, void* params,
                                     uint8_t* stream, int16_t max_length) {
    if (!buffers_present(stitches, tags, elements, points, params, stream)) return API_FAILED;
    uint8_t header[HEADER_BYTES];
    std::memcpy(header, stream, HEADER_BYTES);
    const uint16_t element_bytes = load_u16_be(header + HDR_ELEMENT_BYTES);
    if (element_bytes > ELEMENT_BUFFER_BYTES) return API_ELEMENTS_FULL;
    uint8_t* records = (uint8_t*)elements;
    std::memcpy(records, stream + HEADER_BYTES, element_bytes);
    if (swap_elements(records) != 0) return API_FAILED;

    const int16_t r = pgx_gdate_merge(stitches, tags, elements, points, params, max_length);
    if (r != 0) return r;
    swap_elements_2(records);
    // The merge keeps the slot count; the stream's element part is never
    // written beyond what its header announces.
    size_t merged = (size_t)pw(PW_ELEMENT_COUNT) * RECORD_BYTES;
    if (merged > element_bytes) merged = element_bytes;
    std::memcpy(stream, header, HEADER_BYTES);
    std::memcpy(stream + HEADER_BYTES, records, merged);
    return 0;
}
}
