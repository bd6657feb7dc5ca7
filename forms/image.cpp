// image.cpp -- the machine-side pattern image: load, compare, name field.
//
// Invariant: an image is used only after its header's sizes were checked
// against its length and against the host's buffers, so no copy or
// comparison reaches past either.
#include "forms/image.h"

#include <cstring>

#include "forms/machine.h"
#include "forms/version.h"
#include "frame/frame.h"
#include "frame/header.h"
#include "frame/host.h"
#include "pattern/backup.h"
#include "pattern/link.h"
#include "vrn32_g2.h"

namespace {

// Where the parts of an image lie.
struct image_layout {
    int32_t element_bytes;
    int16_t elements;  // element_bytes / 8
    int16_t stitches;  // stitch_bytes / 6
    int32_t tags_at, stitches_at, end;
};

bool layout_of(const uint8_t* image, uint32_t length, image_layout* out) {
    if (image == nullptr || length < PATTERN_HEADER_BYTES) return false;
    const int32_t element_bytes = load_u16(image + HDR_ELEMENT_BYTES);
    const uint32_t stitch_bytes =
        ((uint32_t)load_u16(image + HDR_STITCH_BYTES) << 16) | load_u16(image + HDR_STITCH_BYTES + 2);
    if (element_bytes > ELEMENT_BUFFER_BYTES || stitch_bytes / 6 > LIM_STITCHES) return false;
    image_layout l;
    l.element_bytes = element_bytes;
    l.elements = (int16_t)(element_bytes / 8);
    l.stitches = (int16_t)(stitch_bytes / 6);
    l.tags_at = PATTERN_HEADER_BYTES + element_bytes;
    l.stitches_at = l.tags_at + (l.elements != 0 ? 2 * l.stitches : 0);
    l.end = l.stitches_at + 6 * l.stitches;
    if ((uint32_t)l.end > length) return false;
    *out = l;
    return true;
}

bool host_buffers_present() { return host_stitches && host_tags && host_elements && host_params; }

// The stored image, checked; false when there is none or it is unusable.
bool stored_image(mach_memory* m, image_layout* l) {
    return mach_memory_get(m) == 0 && host_buffers_present() && layout_of(m->bytes, m->length, l);
}

// The list runs 0 -> 1 -> ... -> last -> end.
bool list_in_slot_order_to(int16_t last) {
    int16_t slot = 0;
    for (int steps = 0; steps < LIM_ELEMENTS; ++steps) {
        const uint16_t next = link_table[slot];
        if (next == LINK_END) return slot == last;
        if (next != slot + 1 || next >= LIM_ELEMENTS) return false;
        slot = (int16_t)next;
    }
    return false;
}

// The pattern number of a header: three digits after its '0', or -1.
int16_t header_number(const uint8_t* header) {
    int16_t number = 0;
    for (int k = 1; k < 4; ++k) {
        const uint8_t c = header[HDR_NUMBER + k];
        if (c < '0' || c > '9') return -1;
        number = (int16_t)(number * 10 + (c - '0'));
    }
    return number;
}

}  // namespace

int16_t image_copy_header(const uint8_t* image, uint32_t length) {
    if (image == nullptr || length < PATTERN_HEADER_BYTES) return ST_FAIL;
    hdr_load(image);
    return ST_OK;
}

int16_t image_copy_all(const uint8_t* image, uint32_t length) {
    image_layout l;
    if (!host_buffers_present() || !layout_of(image, length, &l)) return ST_FAIL;
    hdr_load(image);
    std::memcpy(host_elements, image + PATTERN_HEADER_BYTES, (size_t)l.element_bytes);
    if (l.elements != 0) std::memcpy(host_tags, image + l.tags_at, 2 * (size_t)l.stitches);
    std::memcpy(host_stitches, image + l.stitches_at, 6 * (size_t)l.stitches);
    return ST_OK;
}

int16_t image_load() {
    mach_memory m;
    if (mach_memory_get(&m) != 0) return ST_OK;  // no stored image
    image_layout l;
    if (!stored_image(&m, &l) || image_copy_all(m.bytes, m.length) != 0) return ST_FAIL;
    pw_set(PW_STITCH_COUNT, (uint16_t)l.stitches);
    image_stitch_count = l.stitches;
    if (l.elements > 0) {
        backup_elements_save();
        int16_t stitches = l.stitches, elements = l.elements;
        int16_t r = ver_upgrade(m.bytes + HDR_VERSION_TAG, &stitches, &elements, host_elements);
        if (r != 0) return r;
        pw_set(PW_ELEMENT_COUNT, (uint16_t)elements);
    } else {
        pw_set(PW_ELEMENT_COUNT, 0);
        image_drop_code2_after_code20();
        image_stitch_count = pw_i(PW_STITCH_COUNT);
    }
    return api_relink_stored_image();
}

int16_t image_verify() {
    mach_memory m;
    image_layout l;
    if (!stored_image(&m, &l)) return ST_FAIL;
    const uint8_t* image = m.bytes;
    if (std::memcmp(host_elements, image + PATTERN_HEADER_BYTES, (size_t)l.element_bytes) != 0) return ST_FAIL;
    if (l.elements != 0 && std::memcmp(host_tags, image + l.tags_at, 2 * (size_t)l.stitches) != 0) return ST_FAIL;
    if (std::memcmp(host_stitches, image + l.stitches_at, 6 * (size_t)l.stitches) != 0) return ST_FAIL;
    return list_in_slot_order_to((int16_t)(l.elements > 0 ? l.elements - 1 : 0)) ? ST_OK : ST_FAIL;
}

int16_t image_verify_all(const uint8_t name_field[IMAGE_NAME_FIELD_BYTES]) {
    if (image_verify() != 0) return ST_FAIL;
    mach_memory m;
    mach_memory_get(&m);
    uint8_t stored[IMAGE_NAME_FIELD_BYTES];
    image_name_field(m.bytes + HDR_NAME, header_number(m.bytes), stored);
    return std::memcmp(stored, name_field, sizeof stored) == 0 ? ST_OK : ST_FAIL;
}

int16_t image_name_field(const uint8_t name[8], int16_t number, uint8_t out[IMAGE_NAME_FIELD_BYTES]) {
    bool ended = false, all_dashes = true;
    for (int k = 0; k < 8; ++k) {
        ended = ended || name[k] == 0;
        out[k] = ended ? ' ' : name[k];
        if (!ended && name[k] != '-') all_dashes = false;
    }
    if (number >= 0 && number <= 999) {
        out[8] = (uint8_t)('0' + number / 100);
        out[9] = (uint8_t)('0' + number / 10 % 10);
        out[10] = (uint8_t)('0' + number % 10);
    } else {
        out[8] = out[9] = out[10] = '*';
    }
    out[11] = 0;
    return all_dashes ? ST_FAIL : ST_OK;
}

int16_t image_drop_code2_after_code20() {
    if (host_stitches == nullptr || host_params == nullptr) return ST_FAIL;
    int16_t n = pw_i(PW_STITCH_COUNT);
    if (n < 0) n = 0;
    if (n > LIM_STITCHES) n = LIM_STITCHES;
    int16_t kept = 0;
    uint8_t before = 0;  // the code of the record before, as read
    for (int16_t i = 0; i < n; ++i) {
        const uint8_t code = host_stitches[6 * i] & SC_CODE_MASK;
        if (!(code == SC_SEAM_END && before == 20)) {
            if (kept != i) std::memmove(host_stitches + 6 * kept, host_stitches + 6 * i, 6);
            ++kept;
        }
        before = code;
    }
    pw_set(PW_STITCH_COUNT, (uint16_t)kept);
    return ST_OK;
}
