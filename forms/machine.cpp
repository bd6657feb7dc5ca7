// machine.cpp -- the sewing machine's pattern memory, its stitch record,
// byte-pair feed steps and the panel's step forward and back.
//
// Invariant: the machine's memory is reached only as the buffer handed over
// with its length, never through an address; every record read is checked
// to lie wholly inside it, and a step the panel asks for that needs a record
// outside it does nothing.
#include "forms/machine.h"

#include "frame/host.h"
#include "frame/le.h"
#include "frame/port.h"
#include "generate/pitch.h"
#include "vrn32_g2.h"

// ---- the memory ----------------------------------------------------------------

static mach_memory handed_over = {nullptr, 0};

void mach_memory_set(uint8_t* bytes, uint32_t length) { handed_over = {bytes, bytes ? length : 0}; }

int16_t mach_memory_get(mach_memory* out) {
    if (handed_over.bytes != nullptr) {
        *out = handed_over;
        return ST_OK;
    }
    // Nothing handed over: the machine's own report, which here is always
    // "no stored image".  An address it gave would not become a pointer.
    port_stored_image_get();
    return ST_FAIL;
}

// Record i of the memory, or nullptr when it does not lie wholly inside.
static const uint8_t* memory_record(uint32_t i) {
    mach_memory m;
    if (mach_memory_get(&m) != 0) return nullptr;
    if ((uint64_t)(i + 1) * MACH_RECORD_BYTES > m.length) return nullptr;
    return m.bytes + (size_t)i * MACH_RECORD_BYTES;
}

// ---- the stitch record -------------------------------------------------------------

static int16_t load_be16(const uint8_t* p) { return (int16_t)((p[0] << 8) | p[1]); }

int16_t mach_record_decode(const uint8_t rec[MACH_RECORD_BYTES], uint8_t* code, uint8_t* value, int16_t* dx,
                           int16_t* dy) {
    *code = rec[0] & SC_CODE_MASK;
    *value = rec[1];
    *dx = load_be16(rec + 2);
    *dy = load_be16(rec + 4);
    return ST_OK;
}

uint16_t mach_swap16(uint16_t v) { return (uint16_t)((v << 8) | (v >> 8)); }

uint32_t mach_swap32(uint32_t v) {
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

// ---- byte-pair feed steps ----------------------------------------------------------------

static constexpr uint16_t PAIR_STEP_PITCH = 30;  // feed steps of the byte-pair form
static constexpr uint8_t BYTE_SIGN = 0x80;
static constexpr uint8_t BYTE_MAGNITUDE = 0x1F;

// The range is tested before anything is masked, so no |v| beyond 63 can
// wrap into a small step.
int16_t mach_byte_encode(int16_t delta, uint8_t* out, int16_t* carry) {
    const int v = *carry + delta;
    const int magnitude = v < 0 ? -v : v;
    if (magnitude > 2 * BYTE_MAGNITUDE + 1) return ST_BYTE_RANGE;
    const int half = magnitude >> 1;
    *out = half == 0 ? 0 : (uint8_t)((v < 0 ? BYTE_SIGN : 0) | half);
    *carry = (int16_t)(v > 0 ? v - 2 * half : v + 2 * half);
    return ST_OK;
}

int16_t mach_byte_decode(uint8_t byte, int16_t* out) {
    const int16_t magnitude = (int16_t)((byte & BYTE_MAGNITUDE) * 2);
    *out = (byte & BYTE_SIGN) ? (int16_t)-magnitude : magnitude;
    return ST_OK;
}

int16_t mach_feed_to_byte_pairs(const uint8_t* stitches, uint8_t* pairs, int16_t index, int16_t* n,
                                int16_t* carry_x, int16_t* carry_y) {
    if (index < 0 || index >= LIM_STITCHES) return ST_FAIL;
    const uint8_t* rec = stitches + 6 * index;
    const int16_t move_x = (int16_t)(load_i16(rec + 2) + *carry_x);
    const int16_t move_y = (int16_t)(load_i16(rec + 4) + *carry_y);
    uint16_t steps = 0;
    int16_t r = step_append_move(SC_FEED, PAIR_STEP_PITCH, move_x, move_y, &steps);
    if (r != 0) return r;
    // The carries went into the move; what the encoding leaves over goes on.
    int16_t left_x = 0, left_y = 0;
    for (uint16_t k = 0; k < steps; ++k) {
        if (*n < 0 || *n >= MACH_PAIRS_MAX) return ST_PAIRS_FULL;
        uint8_t x = 0, y = 0;
        if (mach_byte_encode(step_table[k].dx, &x, &left_x) != 0) return ST_BYTE_RANGE;
        if (mach_byte_encode(step_table[k].dy, &y, &left_y) != 0) return ST_BYTE_RANGE;
        pairs[2 * *n] = (uint8_t)(x | MACH_FEED_PAIR);
        pairs[2 * *n + 1] = y;
        ++*n;
    }
    *carry_x = left_x;
    *carry_y = left_y;
    return ST_OK;
}

static bool is_feed_pair(const uint8_t* pair) { return (pair[0] & MACH_FEED_PAIR) == MACH_FEED_PAIR; }

int16_t mach_byte_feeds_to_records(const uint8_t* pairs, uint8_t* records, int16_t* i, int16_t* n, int16_t count) {
    if (*i < 0 || *n < 0) return ST_FAIL;
    int16_t at = *i;
    int16_t sum_x = 0, sum_y = 0, prev_x = 0, prev_y = 0;
    bool first = true;
    for (; at < count; ++at) {
        const uint8_t* pair = pairs + 2 * at;
        if (!is_feed_pair(pair)) break;
        int16_t dx = 0, dy = 0;
        mach_byte_decode(pair[0], &dx);
        mach_byte_decode(pair[1], &dy);
        if (!first && geo_turn_is_corner(prev_x, prev_y, dx, dy) == 0) break;
        sum_x = (int16_t)(sum_x + dx);
        sum_y = (int16_t)(sum_y + dy);
        prev_x = dx, prev_y = dy, first = false;
    }
    uint16_t steps = 0;
    int16_t r = step_append_move(SC_FEED, MAX_FEED_STEP, sum_x, sum_y, &steps);
    if (r != 0) return r;
    if (*n + steps > LIM_STITCHES) return ST_STITCHES_FULL;
    for (uint16_t k = 0; k < steps; ++k) {
        uint8_t* rec = records + 6 * (*n + k);
        rec[0] = SC_FEED;
        rec[1] = 0;
        store_i16(rec + 2, step_table[k].dx);
        store_i16(rec + 4, step_table[k].dy);
    }
    *n = (int16_t)(*n + steps);
    *i = at;
    return ST_OK;
}

// ---- panel stepping ----------------------------------------------------------------------

mach_step mach_pending_step;

static bool is_feed(uint8_t code) { return code == SC_FEED || code == SC_FEED_END; }

// The step over one record; only stitches and feeds move the needle.
static mach_step step_over(const uint8_t* rec) {
    mach_step step{};
    uint8_t value = 0;
    int16_t dx = 0, dy = 0;
    mach_record_decode(rec, &step.code, &value, &dx, &dy);
    if (step.code == SC_STITCH || is_feed(step.code)) step.dx = dx, step.dy = dy;
    step.pending = 1;
    step.time = MACH_STEP_TIME;
    return step;
}

int16_t mach_jog_forward() {
    if (mach_pending_step.pending || host_params == nullptr) return ST_FAIL;
    const uint16_t at = pw(PW_CURSOR);
    const uint8_t* rec = at == 0xFFFF ? nullptr : memory_record(at);
    if (rec == nullptr) return ST_FAIL;
    const mach_step step = step_over(rec);
    if (step.code == SC_STITCH) {
        port_step_move();
    } else if (is_feed(step.code)) {
        port_step_feed();
        port_step_move();
    } else {
        port_step_code();
    }
    mach_pending_step = step;
    pw_set(PW_CURSOR, (uint16_t)(at + 1));
    return ST_OK;
}

// Record 0 has nothing before it: a step back onto it follows no feed.
int16_t mach_jog_back() {
    if (host_params == nullptr) return ST_FAIL;
    const uint16_t at = pw(PW_CURSOR);
    if (at == 0) return ST_FAIL;
    const uint16_t back = (uint16_t)(at - 1);
    const uint8_t* rec = memory_record(back);
    if (rec == nullptr) return ST_FAIL;
    bool feed_before = false;
    if (back > 0) {
        uint8_t code = 0, value = 0;
        int16_t dx = 0, dy = 0;
        mach_record_decode(memory_record(back - 1), &code, &value, &dx, &dy);
        feed_before = is_feed(code);
    }
    mach_step step = step_over(rec);
    step.dx = (int16_t)-step.dx;
    step.dy = (int16_t)-step.dy;
    if (feed_before && step.code == SC_STITCH) step.mark = MACH_STEP_AFTER_FEED;
    mach_pending_step = step;
    pw_set(PW_CURSOR, back);
    return ST_OK;
}
