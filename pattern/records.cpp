// records.cpp -- the element records: the slot store over the host's element
// buffer, the record builders, the codec between a record and its unpacked
// form, and the global element_state.
//
// Every access to the host buffer goes through rec_read/rec_write, which
// refuse any slot outside 0..4999, so no record index steered by the host
// can reach past the buffer.  The two unpackers differ on purpose:
// rec_decode gives point records kind 1/3, rec_state_load gives the raw
// sewn bit 0x40/0 and its own kinds for parameter records.
#include "pattern/records.h"

#include <cstring>

#include "frame/host.h"
#include "generate/geo_base.h"

decoded_element element_state;

static const int kStoreSlots = 5000;

static bool is_parameter(const uint8_t rec[8]) { return rec[0] == EK_CODE && (rec[1] & 0xE0) == 0x20; }

// ---- slot store -------------------------------------------------------------

int16_t rec_read(int16_t slot, uint8_t out[8]) {
    if (slot < 0) return ST_FAIL;
    if (slot >= kStoreSlots) return ST_ELEMENTS_FULL;
    std::memcpy(out, host_elements + 8 * slot, 8);
    return ST_OK;
}

int16_t rec_write(int16_t slot, const uint8_t rec[8]) {
    if (slot < 0) return ST_FAIL;
    if (slot >= kStoreSlots) return ST_ELEMENTS_FULL;
    std::memcpy(host_elements + 8 * slot, rec, 8);
    return ST_OK;
}

void rec_clear_all() { std::memset(host_elements, 0, 8 * kStoreSlots); }

// ---- builders ---------------------------------------------------------------

void rec_encode_head(int8_t sewing, int16_t type, int16_t attribute, int16_t joined, int16_t zigzag, int8_t marker,
                     uint8_t* b0, uint8_t* b1) {
    const bool sewn = (uint8_t)sewing == EK_SEWN_BIT;
    uint8_t head = (uint8_t)(EK_POINT_BIT | (uint8_t)sewing | (uint8_t)type);
    if (sewn && type != EK_FREE_STITCH) head |= (uint8_t)zigzag;
    uint8_t attr = (uint8_t)attribute;
    if (sewn && type != EK_FREE_STITCH && (attribute == EA_MULTI_SAME || attribute == EA_MULTI_BACK))
        attr |= (uint8_t)joined;
    // Arcs and circles know only "first of two" (1); curves keep the corner mark.
    if (type == EK_CIRCLE || type == EK_ARC) {
        if (marker != 0) attr |= EA_MARK_NEXT;
    } else if (type == EK_SPLINE || type == EK_POLYLINE || type == EK_POLYLINE_EVEN) {
        if (marker == EA_MARK_NEXT) attr |= EA_MARK_NEXT;
        if (marker == EA_MARK_CORNER) attr |= EA_MARK_CORNER;
    }
    *b0 = head;
    *b1 = attr;
}

void rec_make_point(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3, uint16_t dx, uint16_t dy, uint8_t rec[8]) {
    rec[0] = b0;
    rec[1] = b1;
    rec[2] = b2;
    rec[3] = b3;
    store_u16(rec + 4, dx);
    store_u16(rec + 6, dy);
}

int16_t rec_make_pass_params(int16_t attribute, uint16_t distance, uint8_t passes, uint8_t rec[8]) {
    if (attribute == EA_NONE) {
        rec[2] = rec[3] = rec[4] = 0;
        return ST_FAIL;
    }
    rec[0] = EK_CODE;
    rec[1] = FC_PARAMS;
    store_u16(rec + 2, distance);
    rec[4] = attribute == EA_OFFSET ? 0 : passes;
    return ST_OK;
}

int16_t rec_make_zigzag_params(int16_t zigzag, uint8_t kind, uint8_t width, uint8_t pitch, uint8_t rec[8]) {
    if (zigzag != EK_ZIGZAG_BIT) return ST_FAIL;
    rec[0] = EK_CODE;
    rec[1] = FC_PARAMS;
    rec[5] = kind;
    rec[6] = width;
    rec[7] = pitch;
    return ST_OK;
}

void rec_make_param(uint8_t code, uint8_t b2, uint8_t b3, uint8_t rec[8]) {
    const uint8_t r[8] = {EK_CODE, (uint8_t)(0x20 | code), b2, b3, 0, 0, 0, 0};
    std::memcpy(rec, r, 8);
}

void rec_make_function(uint8_t code, uint8_t p1, uint8_t p2, uint8_t rec[8]) {
    const uint8_t r[8] = {EK_CODE, code, p1, 0, p2, 0, 0, 0};
    std::memcpy(rec, r, 8);
}

void rec_make_function_zeroed(uint8_t code, uint8_t p1, uint8_t p2, uint8_t rec[8]) {
    rec_zero(rec);
    rec_make_function(code, p1, p2, rec);
}

void rec_zero(uint8_t rec[8]) { std::memset(rec, 0, 8); }

void rec_make_value_change(uint8_t value, uint8_t rec[8]) {
    rec[0] = EK_CODE;
    rec[1] = FC_VALUE;
    rec[2] = value;
}

// ---- bit-field tables shared by the state load and the point decode ---------

struct bit_field {
    uint8_t mask;
    uint8_t decoded_element::* field;
};

static const bit_field kShapeFields[] = {
    {EK_SEWN_BIT, &decoded_element::kind},
    {EK_KIND_MASK, &decoded_element::type},
    {EK_ZIGZAG_BIT, &decoded_element::zigzag},
    {0xFF, nullptr},
};
static const bit_field kAttrFields[] = {
    {EA_SEWN_LINK, &decoded_element::joined},
    {EA_MASK, &decoded_element::attribute},
    {EA_MARK_MASK, &decoded_element::marker},
    {0xFF, nullptr},
};

static void load_bits(const bit_field* table, uint8_t byte, decoded_element* out) {
    for (; table->mask != 0xFF; ++table) out->*(table->field) = byte & table->mask;
}

// The tack-like parameter records: code -> its own mode and count fields.
// The overlap keeps its count in end_count here; overlap_count stays untouched.
struct tack_fields {
    uint8_t code;
    int16_t decoded_element::* mode;
    int16_t decoded_element::* count;
};

static const tack_fields kStateTackFields[] = {
    {FC_TACK_START & 0x1F, &decoded_element::start_mode, &decoded_element::start_count},
    {FC_TACK_END & 0x1F, &decoded_element::end_mode, &decoded_element::end_count},
    {FC_OVERLAP & 0x1F, &decoded_element::overlap_mode, &decoded_element::end_count},
    {0xFF, nullptr, nullptr},
};

// ---- codec ------------------------------------------------------------------

static void clear_shape(decoded_element* out) {
    out->kind = out->type = out->marker = out->attribute = out->zigzag = 0;
}

// Point records: the bit fields go through the shared tables into a scratch
// copy first, then the decoded fields are set (kind 1 sewn, 3 feed).
static void rec_decode_head(const uint8_t rec[8], decoded_element* out) {
    decoded_element scratch{};
    load_bits(kShapeFields, rec[0], &scratch);
    load_bits(kAttrFields, rec[1], &scratch);
    out->kind = scratch.kind ? 1 : 3;
    out->type = scratch.type;
    out->zigzag = scratch.zigzag;
    out->marker = scratch.marker;
    out->attribute = scratch.attribute;
    out->joined = scratch.joined;
}

static void decode_parameter(const uint8_t rec[8], decoded_element* out) {
    const uint8_t code = rec[1] & 0x1F;
    clear_shape(out);
    switch (code) {
        case FC_PARAMS & 0x1F:
            out->kind = FC_PARAMS;
            out->distance = load_i16(rec + 2);
            out->passes = rec[4];
            out->zz_kind = rec[5];
            out->zz_width = rec[6];
            out->zz_pitch = rec[7];
            return;
        case FC_TACK_START & 0x1F:
        case FC_TACK_END & 0x1F:
        case FC_OVERLAP & 0x1F: {
            out->kind = (uint8_t)(0x20 | code);
            out->start_mode = out->end_mode = out->overlap_mode = 0;
            out->start_count = out->end_count = out->overlap_count = 0;
            int16_t* mode = code == 4 ? &out->start_mode : code == 5 ? &out->end_mode : &out->overlap_mode;
            int16_t* count = code == 4 ? &out->start_count : code == 5 ? &out->end_count : &out->overlap_count;
            *mode = (int8_t)rec[2];
            *count = (int8_t)rec[3];
            return;
        }
        case FC_VALUE & 0x1F:
            out->kind = FC_VALUE;  // the value itself stays in the record
            return;
        default:
            return;  // never written by any operation: decoded as an empty record
    }
}

int16_t rec_decode(const uint8_t rec[8], decoded_element* out) {
    if (is_parameter(rec)) {
        decode_parameter(rec, out);
    } else if (rec[0] == EK_CODE) {
        clear_shape(out);
        out->kind = rec[1] & 0x1F;
        out->dx = (int8_t)rec[2];
        out->dy = (int8_t)rec[4];
    } else if (rec[0] & EK_POINT_BIT) {
        rec_decode_head(rec, out);
        out->code_flags = (int8_t)rec[2];
        out->pitch = rec[3];
        out->dx = load_i16(rec + 4);
        out->dy = load_i16(rec + 6);
    } else {
        clear_shape(out);
    }
    return ST_OK;
}

int16_t rec_encode(const decoded_element* in, uint8_t rec[8]) {
    const uint8_t old_value = rec[2];
    rec_zero(rec);
    switch (in->kind) {
        case 1: {
            uint8_t b0, b1;
            rec_encode_head(EK_SEWN_BIT, in->type, in->attribute, in->joined, in->zigzag, (int8_t)in->marker, &b0, &b1);
            if (in->type == EK_FREE_STITCH) {
                if (geo_hypot_f((float)in->dx, (float)in->dy) > max_stitch_length) return ST_TOO_LONG;
                rec_make_point(b0, b1, (uint8_t)in->code_flags, 0, (uint16_t)in->dx, (uint16_t)in->dy, rec);
            } else {
                rec_make_point(b0, b1, (uint8_t)in->code_flags, (uint8_t)in->pitch, (uint16_t)in->dx,
                               (uint16_t)in->dy, rec);
            }
            return ST_OK;
        }
        case 3:
            rec_make_point(EK_POINT_BIT | EK_LINE, 0, 0, MAX_FEED_STEP, (uint16_t)in->dx, (uint16_t)in->dy, rec);
            return ST_OK;
        case FC_PARAMS:
            // The element's attribute and zigzag bit decide which halves exist.
            rec_make_pass_params(in->attribute, (uint16_t)in->distance, (uint8_t)in->passes, rec);
            rec_make_zigzag_params(in->zigzag, (uint8_t)in->zz_kind, (uint8_t)in->zz_width, (uint8_t)in->zz_pitch,
                                   rec);
            return ST_OK;
        case FC_TACK_START:
            rec_make_param(4, (uint8_t)in->start_mode, (uint8_t)in->start_count, rec);
            return ST_OK;
        case FC_TACK_END:
            rec_make_param(5, (uint8_t)in->end_mode, (uint8_t)in->end_count, rec);
            return ST_OK;
        case FC_OVERLAP:
            rec_make_param(6, (uint8_t)in->overlap_mode, (uint8_t)in->overlap_count, rec);
            return ST_OK;
        case FC_VALUE:
            rec_make_param(10, old_value, 0, rec);
            return ST_OK;
        default:
            rec_make_function(in->kind, (uint8_t)in->dx, (uint8_t)in->dy, rec);
            return ST_OK;
    }
}

int16_t rec_state_load(int16_t slot, uint16_t* record_class) {
    const int16_t keep_overlap_count = element_state.overlap_count;
    element_state = decoded_element{};
    element_state.overlap_count = keep_overlap_count;

    uint8_t rec[8];
    const int16_t read = rec_read(slot, rec);
    if (read != ST_OK) return read;

    if (rec[0] != EK_CODE) {
        *record_class = 0;
        load_bits(kShapeFields, rec[0], &element_state);
        load_bits(kAttrFields, rec[1], &element_state);
        element_state.code_flags = (int8_t)rec[2];
        element_state.pitch = rec[3];
        element_state.dx = load_i16(rec + 4);
        element_state.dy = load_i16(rec + 6);
        return ST_OK;
    }
    if (!is_parameter(rec)) {
        *record_class = 2;
        element_state.kind = rec[1] & 0x1F;
        return ST_OK;
    }
    *record_class = 1;
    const uint8_t code = rec[1] & 0x1F;
    if (code == (FC_PARAMS & 0x1F)) {
        element_state.distance = load_i16(rec + 2);
        element_state.passes = rec[4];
        element_state.zz_kind = rec[5];
        element_state.zz_width = rec[6];
        element_state.zz_pitch = rec[7];
        return ST_OK;
    }
    if (code == (FC_VALUE & 0x1F)) return ST_OK;
    for (const tack_fields* row = kStateTackFields; row->code != 0xFF; ++row) {
        if (row->code != code) continue;
        element_state.kind = code;
        element_state.*(row->mode) = (int8_t)rec[2];
        element_state.*(row->count) = (int8_t)rec[3];
        return ST_OK;
    }
    return ST_FAIL;
}
