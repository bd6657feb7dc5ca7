// version.cpp -- version tags, the upgrade of old element records and the
// load of converted element records.
//
// A tag names the software that wrote the records: 'E' and 'T' with a
// number are two earlier series, 'G' and 'X' current data, any other letter
// older than every threshold.  Each upgrade step has its own thresholds.
//
// Invariant: a tag is read within its 4 bytes; the number is bytes 1..3,
// copied and terminated before they are parsed.
#include "forms/version.h"

#include <cstring>

#include "forms/streams.h"
#include "frame/frame.h"
#include "frame/header.h"
#include "frame/host.h"
#include "frame/status.h"
#include "generate/regen.h"
#include "pattern/backup.h"
#include "pattern/link.h"
#include "pattern/nav.h"
#include "pattern/records.h"

static constexpr int RECORD_BYTES = 8;
static constexpr uint16_t CHECK_OUT_OF_AREA = 0x0001;
static constexpr uint16_t CHECK_REBUILD_FAILED = 0x0100;

static const uint8_t seam_end_record[RECORD_BYTES] = {EK_CODE, SC_SEAM_END, 0, 0, 0, 0, 0, 0};

// ---- tags ----------------------------------------------------------------------

int16_t ver_decimal_parse(const uint8_t* s) {
    int16_t value = 0;
    for (int i = 0; i < 6 && s[i] != 0; ++i) value = (int16_t)(value * 10 + (s[i] - '0'));
    return value;
}

static int16_t tag_number(const uint8_t tag[4]) {
    const uint8_t digits[4] = {tag[1], tag[2], tag[3], 0};
    return ver_decimal_parse(digits);
}

// The thresholds of one step, for the two series that have numbers.
struct version_threshold {
    int16_t e_series;
    int16_t t_series;
};

static constexpr version_threshold BEFORE_E18 = {18, 103};
static constexpr version_threshold BEFORE_E30 = {30, 113};
static constexpr version_threshold BEFORE_E48 = {48, 160};
static constexpr version_threshold NEEDS_REGENERATION = {41, 125};

static bool tag_is_older(const uint8_t tag[4], version_threshold t) {
    switch (tag[0]) {
        case 'E': return tag_number(tag) < t.e_series;
        case 'T': return tag_number(tag) < t.t_series;
        case 'G':
        case 'X': return false;
        default: return true;
    }
}

static bool has_sewn_point_of(const uint8_t* records, int16_t count, uint8_t type) {
    for (int16_t s = 0; s < count; ++s) {
        decoded_element d{};
        rec_decode(records + RECORD_BYTES * s, &d);
        if (d.kind == 1 && d.type == type) return true;
    }
    return false;
}

int16_t ver_before_e18(const uint8_t tag[4]) { return tag_is_older(tag, BEFORE_E18) ? -1 : 0; }
int16_t ver_before_e30(const uint8_t tag[4]) { return tag_is_older(tag, BEFORE_E30) ? -1 : 0; }

int16_t ver_before_e48(const uint8_t tag[4], const uint8_t* records, int16_t count) {
    return tag_is_older(tag, BEFORE_E48) && has_sewn_point_of(records, count, EK_FREE_STITCH) ? -1 : 0;
}

int16_t ver_needs_regeneration(const uint8_t tag[4], const uint8_t* records, int16_t count) {
    return tag_is_older(tag, NEEDS_REGENERATION) && has_sewn_point_of(records, count, EK_SPLINE) ? -1 : 0;
}

// ---- upgrade steps ---------------------------------------------------------------

static uint8_t decoded_kind(const uint8_t* rec) {
    decoded_element d{};
    rec_decode(rec, &d);
    return d.kind;
}

// Old software ended a seam implicitly where a feed began; a seam end now
// goes before every feed that follows sewing.
int16_t ver_insert_code2_before_feeds(const uint8_t* source, int16_t* count, uint8_t* destination) {
    const int16_t start = *count;
    int16_t inserted = 0;
    bool sewing = false;
    for (int16_t s = 0; s < start; ++s) {
        const uint8_t* rec = source + RECORD_BYTES * s;
        const uint8_t kind = decoded_kind(rec);
        if (kind == SC_STITCH) sewing = true;
        if (kind == SC_SEAM_END || kind == 7) sewing = false;
        if (kind == SC_FEED || kind == SC_FEED_END) {
            if (sewing) {
                if (start + inserted >= LIM_ELEMENTS) return ST_ELEMENTS_FULL;
                std::memcpy(destination + RECORD_BYTES * (s + inserted), seam_end_record, RECORD_BYTES);
                ++inserted;
            }
            sewing = false;
        }
        std::memcpy(destination + RECORD_BYTES * (s + inserted), rec, RECORD_BYTES);
    }
    *count = (int16_t)(start + inserted);
    return ST_OK;
}

static bool is_function(const uint8_t* rec, uint8_t code) {
    return rec[0] == EK_CODE && (rec[1] & 0xE0) != 0x20 && (rec[1] & SC_CODE_MASK) == code;
}

int16_t ver_drop_code2_after_code20(const uint8_t* source, int16_t* count, uint8_t* destination) {
    bool after_20 = false;  // the record before the first counts as a feed
    int16_t kept = 0;
    for (int16_t s = 0; s < *count; ++s) {
        uint8_t rec[RECORD_BYTES];
        std::memcpy(rec, source + RECORD_BYTES * s, RECORD_BYTES);
        const bool drop = after_20 && is_function(rec, SC_SEAM_END);
        after_20 = is_function(rec, 20);
        if (drop) continue;
        std::memcpy(destination + RECORD_BYTES * kept++, rec, RECORD_BYTES);
    }
    *count = kept;
    return ST_OK;
}

// A free stitch the encoder refuses (longer than the longest stitch) keeps
// its bytes with only the three fields cleared, rather than coming back as
// eight zero bytes.
int16_t ver_clear_subkind4_flags(const uint8_t* source, int16_t count, uint8_t* destination) {
    for (int16_t s = 0; s < count; ++s) {
        uint8_t rec[RECORD_BYTES];
        std::memcpy(rec, source + RECORD_BYTES * s, RECORD_BYTES);
        decoded_element d{};
        rec_decode(rec, &d);
        if (d.kind == 1 && d.type == EK_FREE_STITCH) {
            d.marker = d.attribute = d.zigzag = 0;
            uint8_t encoded[RECORD_BYTES] = {};
            if (rec_encode(&d, encoded) == ST_OK) {
                std::memcpy(rec, encoded, RECORD_BYTES);
            } else {
                rec[0] &= (uint8_t)~EK_ZIGZAG_BIT;
                rec[1] &= (uint8_t)~(EA_MASK | EA_MARK_MASK);
            }
        }
        std::memcpy(destination + RECORD_BYTES * s, rec, RECORD_BYTES);
    }
    return ST_OK;
}

// ---- upgrade and load --------------------------------------------------------------

// Slots 0 .. n - 1 in slot order, the last to the end; tail and cursor on it.
static void link_records_in_order(int16_t n) {
    link_clear();
    for (int16_t s = 0; s + 1 < n; ++s) link_set_next(s, (int16_t)(s + 1));
    link_set_next((int16_t)(n - 1), (int16_t)LINK_END);
    elem_tail_set((int16_t)(n - 1));
    elem_cursor_set((int16_t)(n - 1));
}

int16_t ver_upgrade(const uint8_t tag[4], int16_t* stitch_count, int16_t* element_count, uint8_t* destination) {
    if (*element_count < 0 || *element_count > LIM_ELEMENTS) return ST_ELEMENTS_FULL;
    bool applied = false;
    if (ver_before_e18(tag) != 0) {
        applied = true;
        int16_t r = ver_insert_code2_before_feeds(element_work_area, element_count, destination);
        if (r != 0) return r;
    } else {
        std::memcpy(destination, element_work_area, (size_t)RECORD_BYTES * *element_count);
    }
    if (ver_before_e30(tag) != 0) {
        applied = true;
        ver_drop_code2_after_code20(destination, element_count, destination);
    }
    if (ver_before_e48(tag, destination, *element_count) != 0) {
        applied = true;
        ver_clear_subkind4_flags(destination, *element_count, destination);
    }
    if (ver_needs_regeneration(tag, destination, *element_count) != 0) applied = true;
    if (!applied) return ST_OK;

    if (*element_count > 0) link_records_in_order(*element_count);
    pw_set(PW_DATA_MODE, 1);
    int16_t r = conv_regenerate_stitches(*element_count);
    if (r != 0) return r;
    pw_set(PW_ELEMENT_COUNT, (uint16_t)*element_count);
    image_stitch_count = pw_i(PW_STITCH_COUNT);
    *stitch_count = pw_i(PW_STITCH_COUNT);
    hdr_mark_converted();
    return ST_OK;
}

int16_t conv_regenerate_stitches(int16_t n) {
    elem_tail_set((int16_t)(n - 1));
    elem_cursor_set(0);
    int16_t r = gen_rebuild_stitches();
    if (r != 0) {
        check_flags |= r == ST_OUT_OF_AREA ? CHECK_OUT_OF_AREA : CHECK_REBUILD_FAILED;
        link_clear();
        link_set_next(0, (int16_t)LINK_END);
        return r;
    }
    image_stitch_count = pw_i(PW_STITCH_COUNT);
    return ST_OK;
}

void hdr_load(const uint8_t* src) { std::memcpy(pattern_header, src, PATTERN_HEADER_BYTES); }

int16_t conv_load_elements(const uint8_t header[64]) {
    int16_t n = pw_i(PW_ELEMENT_COUNT);
    int16_t stitches = 0;  // a stream brings no stitch data of its own
    if (n >= 1) {
        hdr_load(header);
        int16_t r = ver_upgrade(header + 60, &stitches, &n, host_elements);
        if (r != 0) return r;
        if (converting == 1) stitches = 0;
        image_stitch_count = stitches;
        pw_set(PW_ELEMENT_COUNT, (uint16_t)n);
        link_records_in_order(n);
    } else {
        stitches = pw_i(PW_STITCH_COUNT);
    }
    if (n <= 0 || stitches != 0) return ST_OK;
    pw_set(PW_DATA_MODE, 1);
    return conv_regenerate_stitches(n);
}

// ---- export ----------------------------------------------------------------------

// The stitch table and tags as the entry's regeneration left them: its
// records, zero behind them (a failed rebuild may have written there).
static void restore_entry_stitches() {
    const int16_t count = backup_stitches_restore();
    const size_t kept = count < 0 ? 0 : (size_t)count > LIM_STITCHES ? LIM_STITCHES : (size_t)count;
    std::memset(host_stitches + 6 * kept, 0, 6 * (LIM_STITCHES - kept));
    std::memset(host_tags + 2 * kept, 0, 2 * (LIM_STITCHES - kept));
}

extern "C" int16_t VRN_CALL pdverchn(void* stitches, void* tags, void* elements, void* points, void* params,
                                     const uint8_t* tag) {
    if (tag == nullptr) return API_FAILED;
    int16_t r = api_enter((uint8_t*)stitches, (uint8_t*)tags, (uint8_t*)elements, (uint8_t*)points,
                          (uint8_t*)params);
    if (r != 0) return r;
    const int16_t element_count = pw_i(PW_ELEMENT_COUNT);
    if (element_count > 0) {
        // A failed upgrade leaves the pattern as the entry made it.
        backup_stitches_save();
        backup_elements_save();
        int16_t n = element_count, stitch_count = 0;
        r = ver_upgrade(tag, &stitch_count, &n, host_elements);
        if (r != 0) {
            backup_elements_restore();
            restore_entry_stitches();
            pw_set(PW_ELEMENT_COUNT, (uint16_t)element_count);
            return err_map(r);
        }
    }
    return api_leave(ST_OK);
}
