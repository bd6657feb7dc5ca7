// stream_checks.cpp -- the checks of element records before a conversion:
// what the B form cannot carry (pd_gg2bb_chk) and what the G form does not
// take from a B stream (pd_bb2gg_chk).
//
// Each check writes one flag per record slot, 0 for an accepted record, and
// answers -1 when it flagged any.  Invariant: both stay within the 5000
// flags and the records below the element count they were given, however
// large the host's words are.
#include "forms/stream_checks.h"

#include "forms/stream_convert.h"
#include "frame/frame.h"
#include "frame/host.h"
#include "generate/geo_base.h"
#include "pattern/records.h"

static constexpr int FLAG_SLOTS = 5000;

static decoded_element decode_slot(int s) {
    decoded_element d{};
    rec_decode(host_elements + 8 * s, &d);
    return d;
}

static void flags_clear(uint8_t* flags) {
    for (int s = 0; s < FLAG_SLOTS; ++s) store_u16(flags + 2 * s, 0);
}

static int16_t flags_result(const uint8_t* flags, int count) {
    for (int s = 0; s < count; ++s)
        if (load_u16(flags + 2 * s) != 0) return -1;
    return 0;
}

static bool is_tack_kind(uint8_t kind) { return kind == FC_TACK_START || kind == FC_TACK_END || kind == FC_OVERLAP; }

static int16_t tack_count(const decoded_element& d) {
    return d.kind == FC_TACK_START ? d.start_count : d.kind == FC_TACK_END ? d.end_count : d.overlap_count;
}

// ---- G to B ------------------------------------------------------------------------

// The longest sewing stitch of the stitch table the library was last given,
// or no table at all: the autofix may then shorten no pitch.
static bool stitches_fit_b_pitch() {
    if (host_stitches == nullptr) return false;
    const int16_t count = pw_i(PW_STITCH_COUNT);
    for (int16_t i = 0; i < count; ++i) {
        const uint8_t* p = host_stitches + 6 * i;
        if ((p[0] & SC_CODE_MASK) != SC_STITCH) continue;
        if (geo_hypot(load_i16(p + 2), load_i16(p + 4)) > 127.0) return false;
    }
    return true;
}

// Only the pitch byte changes, to what the encoder writes for the record.
static void autofix_pitches(int count) {
    if (!stitches_fit_b_pitch()) return;
    for (int s = 0; s < count; ++s) {
        const decoded_element d = decode_slot(s);
        if (d.kind != 1 || d.pitch <= B_MAX_PITCH) continue;
        host_elements[8 * s + 3] = d.type == EK_FREE_STITCH ? 0 : B_MAX_PITCH;
    }
}

static bool code28_fits_b(const decoded_element& d) {
    if (d.dx == 0 || d.dx == 3) return d.dy >= 0 && d.dy <= 9;
    if (d.dx == 1 || d.dx == 2) return d.dy >= 0 && d.dy <= 2;
    return false;
}

static bool accepted_in_b(uint8_t kind) {
    if (kind == 0 || kind == SC_FEED) return true;
    if (kind >= 2 && kind <= 8) return true;
    if (kind >= 11 && kind <= 13) return true;
    return kind == 20 || kind == 27 || kind == 30 || kind == 31;
}

// The last record of the element starting at s: the first sewn point from s
// on whose marker is 0, or the last record below count.
static int element_last_record(int s, int count) {
    for (int j = s; j < count - 1; ++j) {
        const decoded_element d = decode_slot(j);
        if (d.kind == 1 && d.marker == 0) return j;
    }
    return count - 1;
}

// Flags the zigzag parameters of a ' ' record that follows a zigzag record.
static int16_t zigzag_flag(int s) {
    if (decode_slot(s - 1).zigzag == 0) return 0;
    const decoded_element d = decode_slot(s);
    int16_t flag = 0;
    if (d.zz_kind == 3) flag = GB_ZZ_KIND;
    if (d.zz_width > B_MAX_ZIGZAG_WIDTH) flag = GB_ZZ_WIDTH;
    if (d.zz_pitch < 5) flag = GB_ZZ_PITCH;
    return flag;
}

// The flag of the record at s and the slot after the records it covers.
static int check_g_record(int s, int count, uint8_t* flags) {
    const decoded_element d = decode_slot(s);
    int16_t flag = 0;
    int next = s + 1;
    if (d.kind == 1) {
        if (d.pitch > B_MAX_PITCH) flag = GB_PITCH;
        if (d.type == EK_POLYLINE_EVEN) {
            flag = GB_KIND28;
        } else {
            const int last = element_last_record(s, count);
            if ((d.type == EK_SPLINE || d.type == EK_POLYLINE) && last - s + 1 >= B_MAX_RUN)
                store_i16(flags + 2 * last, GB_RUN);
            next = last + 1;
        }
    } else if (d.kind == 25) {
        flag = GB_UNSUPPORTED;
    } else if (d.kind == 28) {
        if (!code28_fits_b(d)) flag = GB_UNSUPPORTED;
    } else if (d.kind == 29) {
        if (d.dx < 0 || d.dx > 3) flag = GB_UNSUPPORTED;
    } else if (d.kind == FC_PARAMS) {
        flag = zigzag_flag(s);
    } else if (is_tack_kind(d.kind)) {
        if (tack_count(d) > B_MAX_TACK_COUNT) flag = GB_TACK;
    } else if (d.kind == FC_VALUE) {
        flag = GB_VALUE_RECORD;
    } else if (!accepted_in_b(d.kind)) {
        flag = GB_UNSUPPORTED;
    }
    if (flag != 0) store_i16(flags + 2 * s, flag);
    return next;
}

// ---- B to G ------------------------------------------------------------------------

static bool accepted_in_g(uint8_t kind) {
    if (kind <= SC_FEED) return true;  // empty, sewn and feed points (codes 1 and 3 decode as points)
    if (kind >= 2 && kind <= 8) return true;
    if (kind >= 11 && kind <= 13) return true;
    if (kind == 20 || kind == 25 || kind == 27 || (kind >= 29 && kind <= 31)) return true;
    return is_tack_kind(kind) || kind == FC_VALUE;
}

static void check_b_record(int s, uint8_t* flags) {
    const decoded_element d = decode_slot(s);
    int16_t flag = 0;
    if (d.kind == 28) {
        if (d.dx != 3) flag = BG_UNSUPPORTED;
    } else if (d.kind == FC_PARAMS) {
        if (decode_slot(s - 1).zigzag != 0 && d.zz_width < 2) {
            flag = BG_ZZ_WIDTH_FIXED;
            host_elements[8 * s + 6] = 2;
        }
    } else if (!accepted_in_g(d.kind)) {
        flag = BG_UNSUPPORTED;
    }
    if (flag != 0) store_i16(flags + 2 * s, flag);
}

// ---- exports -------------------------------------------------------------------------

// The two buffers and the flags taken, the working state set, every flag 0;
// null (nothing touched) when a buffer is missing.
static uint8_t* check_begin(void* elements, void* params, void* flags) {
    if (elements == nullptr || params == nullptr || flags == nullptr) return nullptr;
    host_elements = (uint8_t*)elements;
    host_params = (uint8_t*)params;
    api_init_state();
    flags_clear((uint8_t*)flags);
    return (uint8_t*)flags;
}

extern "C" {

int16_t VRN_CALL pd_gg2bb_chk(void* elements, void* params, int16_t* flags, int16_t autofix) {
    uint8_t* flag_bytes = check_begin(elements, params, flags);
    if (flag_bytes == nullptr) return API_FAILED;
    const int16_t count = pw_i(PW_ELEMENT_COUNT);
    if (count > B_MAX_ELEMENTS) return GB_TOO_MANY_ELEMENTS;
    if (pw_i(PW_STITCH_COUNT) > LIM_BYTE_STITCHES) return GB_TOO_MANY_STITCHES;
    if (autofix == 1) autofix_pitches(count);
    for (int s = 1; s < count;) s = check_g_record(s, count, flag_bytes);
    return flags_result(flag_bytes, count);
}

int16_t VRN_CALL pd_bb2gg_chk(void* elements, void* params, uint16_t* flags) {
    uint8_t* flag_bytes = check_begin(elements, params, flags);
    if (flag_bytes == nullptr) return API_FAILED;
    const int count = pw_i(PW_ELEMENT_COUNT) < FLAG_SLOTS ? pw_i(PW_ELEMENT_COUNT) : FLAG_SLOTS;
    for (int s = 1; s < count; ++s) check_b_record(s, flag_bytes);
    return flags_result(flag_bytes, count);
}
}
