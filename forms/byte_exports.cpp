// byte_exports.cpp -- the exports of the 4-byte stitch forms.
//
// pd_ga2ba and pd_ba2aa convert stitch data only: they point the library at
// the buffers they are given, forget the others of an earlier call and set
// word 3 to 2 while they run, so tagging stays off.  pd_aa_ba2g and
// pgx_aa_ba2gg build element records and run the whole frame on them.
//
// Invariant: a host count is checked before it drives a copy, and a missing
// buffer is refused before anything is touched.
#include <algorithm>
#include <cstring>

#include "forms/byte_forms.h"
#include "forms/streams.h"
#include "frame/frame.h"
#include "frame/header.h"
#include "frame/host.h"
#include "frame/status.h"
#include "pattern/backup.h"

static constexpr uint32_t BA2AA_COPY_BYTES = 48000;
static constexpr int16_t FORM_B = 16;

// Only the stitch table and the parameter block of this call; no path may
// reach a buffer kept from an earlier one.
static void attach_stitch_data(uint8_t* stitches, uint8_t* params) {
    host_stitches = stitches;
    host_params = params;
    host_tags = nullptr;
    host_elements = nullptr;
    host_points = nullptr;
}

// Word 3 := 2 and the working state for stitch data; the old word 3 back.
static uint16_t enter_stitch_mode() {
    const uint16_t data_mode = pw(PW_DATA_MODE);
    pw_set(PW_DATA_MODE, 2);
    api_init_state();
    return data_mode;
}

// The G stream behind a successful frame: the header state's copy turned, then
// the host's elements, tags and stitches turned in place and copied out.
static uint32_t write_g_stream(uint8_t* stream) {
    pattern_header[HDR_FORM_MARK] = 'P';
    uint8_t header[PATTERN_HEADER_BYTES];
    std::memcpy(header, pattern_header, sizeof header);
    swap_header(header);  // the state itself stays native

    // A successful frame leaves both counts within the buffers; the caps
    // only make that plain.
    const uint32_t element_bytes = 8u * std::min<uint32_t>(pw(PW_ELEMENT_COUNT), LIM_ELEMENTS + 1);
    const uint32_t stitches = (uint32_t)std::clamp<int>(image_stitch_count, 0, LIM_STITCHES);
    swap_elements(host_elements);  // the frame's exit left an end record
    swap_tags(host_tags, (int16_t)stitches);
    swap_stitches(host_stitches);

    uint8_t* at = stream;
    std::memcpy(at, header, sizeof header);
    at += sizeof header;
    std::memcpy(at, host_elements, element_bytes);
    at += element_bytes;
    std::memcpy(at, host_tags, 2 * stitches);
    at += 2 * stitches;
    std::memcpy(at, host_stitches, 6 * stitches);
    return (uint32_t)sizeof header + element_bytes + 8 * stitches;
}

extern "C" {

int16_t VRN_CALL pd_ga2ba(void* stitches, void* params) {
    if (stitches == nullptr || params == nullptr) return API_FAILED;
    uint8_t* table = (uint8_t*)stitches;
    host_params = (uint8_t*)params;
    const int16_t count = pw_i(PW_STITCH_COUNT);
    if (count < 0 || count > LIM_STITCHES) return API_STITCHES_FULL;  // the copy would run past both tables

    attach_stitch_data(table, (uint8_t*)params);
    const uint16_t data_mode = enter_stitch_mode();
    pw_set(PW_RECORD_COUNT, (uint16_t)count);
    // Cleared as far as the copy reaches, so that what lies behind the b form
    // is zero, not an earlier call's scratch.
    const uint32_t copy_bytes = 6u * (uint32_t)count;
    std::memset(backup_stitch_records, 0, copy_bytes);
    int16_t written = 0;
    int16_t r = conv_ga_to_ba_records(table, LIM_STITCHES, backup_stitch_records, count, &written);
    std::memcpy(table, backup_stitch_records, copy_bytes);  // whatever the result
    pw_set(PW_DATA_MODE, data_mode);
    return r;
}

int16_t VRN_CALL pd_ba2aa(const void* source, void* destination, void* params) {
    if (source == nullptr || destination == nullptr || params == nullptr) return API_FAILED;
    uint8_t* table = (uint8_t*)destination;
    attach_stitch_data((uint8_t*)source, (uint8_t*)params);
    std::memmove(table, source, BA2AA_COPY_BYTES);
    pw_set(PW_RECORD_COUNT, pw(PW_STITCH_COUNT));
    const uint16_t data_mode = enter_stitch_mode();
    uint16_t count = pw(PW_RECORD_COUNT);
    int16_t r = conv_ba_to_aa(table, &count);
    pw_set(PW_RECORD_COUNT, count);
    pw_set(PW_DATA_MODE, data_mode);
    return r == 0 ? 0 : err_map(r);
}

int16_t VRN_CALL pd_aa_ba2g(void* stitches, void* tags, void* elements, void* points, void* params, int16_t form) {
    if (!stitches || !tags || !elements || !points || !params) return API_FAILED;
    host_params = (uint8_t*)params;
    if (pw_i(PW_STITCH_COUNT) < 0) return API_STITCHES_FULL;

    host_stitches = (uint8_t*)stitches;
    host_tags = (uint8_t*)tags;
    host_elements = (uint8_t*)elements;
    host_points = (uint8_t*)points;
    pitch_in = pw_i(PW_PITCH);
    centre_copy_x = pw_i(PW_CENTRE_X);
    centre_copy_y = pw_i(PW_CENTRE_Y);
    api_init_state();

    if (conv_aa_sign_fix(host_stitches) != 0) return err_map(ST_CONVERT);
    int16_t status = 0;
    if (form == FORM_B) {
        status = conv_ba_clean(host_stitches, backup_stitch_records);
        // The cleaned count lies below 8000 on success: pass 1 read every record.
        if (status == 0) std::memcpy(host_stitches, backup_stitch_records, 6u * pw(PW_STITCH_COUNT));
    }
    if (status == 0) {
        int16_t element_count = 0;
        status = conv_stitches_to_elements(host_stitches, pw_i(PW_STITCH_COUNT), host_elements, &element_count, 32);
        if (status == 0) {
            pw_set(PW_ELEMENT_COUNT, (uint16_t)element_count);
            pw_set(PW_DATA_MODE, 1);
            status = api_enter(host_stitches, host_tags, host_elements, host_points, host_params);
        }
    }
    return api_leave(status);
}

int16_t VRN_CALL pgx_aa_ba2gg(void* stitches, void* tags, void* elements, void* points, void* params, void* stream,
                              int16_t form, uint32_t* length) {
    if (!stitches || !tags || !elements || !points || !params || !stream || !length) return API_FAILED;
    *length = 0;
    host_params = (uint8_t*)params;
    const int16_t count = pw_i(PW_STITCH_COUNT);
    if (count < 0 || count >= LIM_BYTE_STITCHES) return API_STITCHES_FULL;

    host_stitches = (uint8_t*)stitches;
    host_tags = (uint8_t*)tags;
    host_elements = (uint8_t*)elements;
    host_points = (uint8_t*)points;
    api_init_state();
    std::memmove(stitches, stream, BYTE_STITCH_BYTES * (uint32_t)count);
    int16_t r = pd_aa_ba2g(stitches, tags, elements, points, params, form);
    if (r != 0) return r;
    *length = write_g_stream((uint8_t*)stream);
    return 0;
}

// Caller-cleaned, under its plain name.
int16_t VRN_CDECL pgx_1ga_2_1g(const void* stitch, void* element) {
    if (stitch == nullptr || element == nullptr) return API_FAILED;
    const uint8_t* s = (const uint8_t*)stitch;
    uint8_t* e = (uint8_t*)element;
    const uint8_t c = s[0] & SC_CODE_MASK;
    std::memset(e, 0, 8);
    e[0] = EK_CODE;
    e[1] = c;
    if (c == 25 || c == 28) {
        e[2] = s[1];
        e[4] = s[2];  // the low byte of p2
    } else if (c == 29) {
        e[2] = s[1];
    }
    return 0;
}
}
