// byte_forms.cpp -- the 4-byte stitch forms and the conversions between
// them, the 6-byte stitch table and element records.
//
// The b form is the 6-byte table squeezed into 4-byte records; the a form
// is the b form in the code set of the A series (every sewing run opens
// with a zero stitch, feeds are code 3); the element builder turns either
// into one-stitch element records that regenerate to the same stitches.
//
// Invariant: a table keeps one representation of its move components.  The
// accessors decode and encode by the representation they are told, so a
// record that is read and written back keeps its bytes, and a length test
// sees the true move whatever the table holds.
#include "forms/byte_forms.h"

#include <cstring>
#include <initializer_list>

#include "frame/frame.h"
#include "frame/host.h"
#include "generate/geo_base.h"
#include "generate/pitch.h"
#include "pattern/stitch.h"

static constexpr int SC_PARAM_25 = 25;
static constexpr int SC_CODE_28 = 28;
static constexpr int SC_CODE_29 = 29;
static constexpr int SC_CODE_20 = 20;
static constexpr double BYTE_MOVE_MAX = 127.0;
static constexpr int SCRATCH_BYTES = LIM_STITCHES * 6;

// ---- components ------------------------------------------------------------

static int16_t decode(uint8_t byte, byte_moves moves) {
    if (moves == MOVES_TWOS_COMPLEMENT) return (int8_t)byte;
    return (byte & 0x80) ? (int16_t)(-(byte & 0x7F)) : (int16_t)byte;
}

// Components are -127..127; outside that only the low byte is kept.
static uint8_t encode(int16_t v, byte_moves moves) {
    if (moves == MOVES_TWOS_COMPLEMENT || v >= 0) return (uint8_t)v;
    return (uint8_t)(128 - v);
}

static int16_t index_status(int i) {
    if (i >= LIM_BYTE_STITCHES) return ST_STITCHES_FULL;
    if (i < 0) return ST_FAIL;
    return ST_OK;
}

static void put4(uint8_t* rec, uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
    rec[0] = b0;
    rec[1] = b1;
    rec[2] = b2;
    rec[3] = b3;
}

// ---- accessors ---------------------------------------------------------------

int16_t stitch_read4(int16_t i, const uint8_t* table, byte_moves moves, uint8_t* code, int16_t* a, int16_t* b) {
    int16_t st = index_status(i);
    if (st != ST_OK) return st;
    const uint8_t* rec = table + BYTE_STITCH_BYTES * i;
    *code = rec[0];
    switch (rec[0] & SC_CODE_MASK) {
        case SC_PARAM_25:
        case SC_CODE_28:
            *a = (int8_t)rec[1];
            *b = (int16_t)(rec[2] << 8 | rec[3]);
            break;
        case SC_CODE_29:
            *a = (int8_t)rec[1];
            *b = 0;
            break;
        default:
            *a = decode(rec[2], moves);
            *b = decode(rec[3], moves);
            break;
    }
    return ST_OK;
}

int16_t stitch_read4_plain(int16_t i, const uint8_t* table, byte_moves moves, uint8_t* code, int16_t* a, int16_t* b) {
    return stitch_read4(i, table, moves, code, a, b);
}

int16_t stitch_write4(int16_t i, uint8_t* table, byte_moves moves, uint8_t code, int16_t a, int16_t b) {
    int16_t st = index_status(i);
    if (st != ST_OK) return st;
    uint8_t* rec = table + BYTE_STITCH_BYTES * i;
    switch (code & SC_CODE_MASK) {
        case SC_STITCH:
        case SC_FEED:
        case SC_FEED_END:
            st = stitch_move_check4(a, b);
            if (st != ST_OK) return st;
            if (geo_hypot(a, b) > BYTE_MOVE_MAX) return ST_TOO_LONG;
            break;
        case SC_SEAM_END:
            put4(rec, code, 0, 0, 0);
            return ST_OK;
        case SC_PARAM_25:
            return ST_CORRUPT;
        case SC_CODE_28:
            put4(rec, code, (uint8_t)a, (uint8_t)((uint16_t)b >> 8), (uint8_t)(b & 0xFF));
            return ST_OK;
        case SC_CODE_29:
            if (a > 3) return ST_CORRUPT;
            put4(rec, code, (uint8_t)a, 0, 0);
            return ST_OK;
        default:
            break;
    }
    put4(rec, code, 0, encode(a, moves), encode(b, moves));
    return ST_OK;
}

int16_t stitch_write4_w(uint16_t i, uint8_t* table, byte_moves moves, uint8_t code, int16_t a, int16_t b) {
    if (i >= LIM_BYTE_STITCHES) return ST_STITCHES_FULL;
    return stitch_write4((int16_t)i, table, moves, code, a, b);
}

int16_t conv_put_signed(int16_t i, uint8_t* table, uint8_t code, int16_t dx, int16_t dy) {
    return stitch_write4(i, table, MOVES_SIGN_MAGNITUDE, code, dx, dy);
}

// ---- record moves --------------------------------------------------------------

// Record from to record to, through the accessors.
static int16_t move_record(int from, int to, uint8_t* table, byte_moves moves) {
    uint8_t code = 0;
    int16_t a = 0, b = 0;
    int16_t st = stitch_read4_plain((int16_t)from, table, moves, &code, &a, &b);
    if (st != ST_OK) return st;
    return stitch_write4((int16_t)to, table, moves, code, a, b);
}

int16_t conv_byterec_delete(int16_t start, int16_t count, int16_t n, uint8_t* table, byte_moves moves) {
    if (n >= count - start) return start;
    for (int j = start; j <= count - n - 1; ++j) {
        int16_t st = move_record(j + n, j, table, moves);
        if (st != ST_OK) return st;
    }
    return (int16_t)(count - n);
}

// n only enters the limit: the records move by one slot whatever it is.
int16_t conv_slots_open(int16_t from, int16_t count, int16_t n, uint8_t* table, byte_moves moves) {
    if ((int)count + n >= LIM_BYTE_STITCHES) return ST_STITCHES_FULL;
    if (from >= count) return ST_CORRUPT;
    for (int k = count - 1; k >= from; --k) {
        int16_t st = move_record(k, k + 1, table, moves);
        if (st != ST_OK) return st;
    }
    return ST_OK;
}

// ---- 6-byte table to b form ------------------------------------------------------

// Codes the b form keeps as moves.
static bool is_b_move(int c) {
    return (c >= SC_STITCH && c <= 8) || (c >= 11 && c <= 13) || c == SC_CODE_20 || c == SC_FEED_END;
}

static bool fits_byte_move(int16_t v) { return v >= -127 && v <= 127; }

// A read status ends the conversion at once: nothing is known of the record
// it could not read, so no end record is written for it.
int16_t conv_ga_to_ba_records(const uint8_t* table, int16_t table_count, uint8_t* dest, int16_t count,
                              int16_t* written) {
    int o = 0;
    uint8_t end[BYTE_STITCH_BYTES] = {SC_END, 0, 0, 0};
    *written = 0;
    for (int i = 0; i < count; ++i) {
        uint8_t code = 0;
        uint16_t a = 0, b = 0;
        int16_t st = stitch_read_from((int16_t)i, table, table_count, &code, &a, &b);
        if (st != ST_OK) return st;
        const uint8_t value = table[6 * i + 1];
        const int c = code & SC_CODE_MASK;
        if (c == SC_END || c == SC_END_ALT) {
            put4(end, code, value, (uint8_t)a, (uint8_t)b);
            break;
        }
        uint8_t x = 0, y = 0;
        if (is_b_move(c)) {
            if (!fits_byte_move((int16_t)a) || !fits_byte_move((int16_t)b)) return API_TOO_LONG;
            x = encode((int16_t)a, MOVES_SIGN_MAGNITUDE);
            y = encode((int16_t)b, MOVES_SIGN_MAGNITUDE);
        } else if (c == SC_CODE_28 || c == SC_CODE_29) {
            x = (uint8_t)(b & 0xFF);
        } else {
            continue;  // code 25 and the codes the b form has no place for
        }
        if (o > LIM_BYTE_STITCHES) return API_STITCHES_FULL;
        put4(dest + BYTE_STITCH_BYTES * o, code, value, x, y);
        *written = (int16_t)++o;
    }
    if (o > LIM_BYTE_STITCHES) return API_STITCHES_FULL;
    std::memcpy(dest + BYTE_STITCH_BYTES * o, end, sizeof end);
    *written = (int16_t)(o + 1);
    return ST_OK;
}

// ---- b form to a form --------------------------------------------------------------

// A sewing stitch that opens a run gets a zero stitch in front of it.
static int16_t open_run(int i, uint16_t* count, uint8_t* table) {
    int16_t st = conv_slots_open((int16_t)i, (int16_t)*count, 1, table, MOVES_SIGN_MAGNITUDE);
    *count = (uint16_t)(*count + 1);  // also when the opening failed
    if (st != ST_OK) return st;
    return conv_put_signed((int16_t)i, table, SC_STITCH, 0, 0);
}

int16_t conv_ba_to_aa(uint8_t* table, uint16_t* count) {
    bool run_start = true;
    int16_t st = ST_OK;
    for (int i = 0; i < *count;) {
        uint8_t code = 0;
        int16_t a = 0, b = 0;
        st = stitch_read4((int16_t)i, table, MOVES_SIGN_MAGNITUDE, &code, &a, &b);
        if (st != ST_OK) return st;
        const int c = code & SC_CODE_MASK;
        if (c == SC_END) return ST_OK;
        if (c == SC_STITCH) {
            if (run_start) st = open_run(i, count, table);
            run_start = false;
        } else if (c == SC_SEAM_END) {
            run_start = true;
        } else if ((c >= SC_FEED && c <= 7) || (c >= 11 && c <= 13)) {
            // kept as it is
        } else if (c == SC_CODE_20) {
            st = conv_put_signed((int16_t)i, table, 4, 0, 0);
        } else if (c == SC_FEED_END) {
            st = conv_put_signed((int16_t)i, table, SC_FEED, a, b);
        } else if (c == SC_END_ALT) {
            st = conv_put_signed((int16_t)i, table, SC_END, 0, 0);  // the scan goes on behind it
        } else {
            int16_t left = conv_byterec_delete((int16_t)i, (int16_t)*count, 1, table, MOVES_SIGN_MAGNITUDE);
            if (left < 0) return left;
            *count = (uint16_t)left;
            continue;  // the next record has moved into slot i
        }
        if (st != ST_OK) return st;
        ++i;
    }
    return st;
}

// ---- sign fix and b-form clean-up -------------------------------------------------

int16_t conv_aa_sign_fix(uint8_t* table) {
    for (int i = 0; i < LIM_BYTE_STITCHES; ++i) {
        uint8_t* rec = table + BYTE_STITCH_BYTES * i;
        if (rec[0] == SC_END) return ST_OK;
        const int c = rec[0] & SC_CODE_MASK;
        if (c == SC_PARAM_25 || c == SC_CODE_28 || c == SC_CODE_29) continue;  // parameters, not moves
        for (int k = 2; k <= 3; ++k) rec[k] = encode(decode(rec[k], MOVES_SIGN_MAGNITUDE), MOVES_TWOS_COMPLEMENT);
    }
    return ST_FAIL;
}

int16_t conv_ba_clean(uint8_t* table, uint8_t* scratch) {
    std::memcpy(scratch, table, SCRATCH_BYTES);
    const uint16_t data_mode = pw(PW_DATA_MODE);
    pw_set(PW_DATA_MODE, 2);
    api_init_state();
    uint16_t count = pw(PW_STITCH_COUNT);
    int16_t st = conv_ba_clean_body(scratch, &count);
    pw_set(PW_STITCH_COUNT, count);
    pw_set(PW_DATA_MODE, data_mode);
    return st;
}

// Codes the element builder reads.
static bool builder_reads(int c) {
    return (c >= SC_STITCH && c <= 7) || (c >= 11 && c <= 13) || c == SC_CODE_20 || c >= SC_FEED_END;
}

// Pass 1 over all count records, also behind the end record: what the
// builder does not read goes.
static int16_t clean_codes(uint8_t* table, uint16_t* count) {
    for (int i = 0; i < *count;) {
        uint8_t code = 0;
        int16_t a = 0, b = 0;
        int16_t st = stitch_read4((int16_t)i, table, MOVES_TWOS_COMPLEMENT, &code, &a, &b);
        if (st != ST_OK) return st;
        if (builder_reads(code & SC_CODE_MASK)) {
            ++i;
            continue;
        }
        int16_t left = conv_byterec_delete((int16_t)i, (int16_t)*count, 1, table, MOVES_TWOS_COMPLEMENT);
        if (left < 0) return left;
        *count = (uint16_t)left;
    }
    return ST_OK;
}

// A feed before a non-feed, or before a turn of 15 degrees or more, ends
// its run: code 27.
static int16_t mark_feed_end(int i, uint8_t* table, int16_t a, int16_t b) {
    uint8_t next = 0;
    int16_t na = 0, nb = 0;
    int16_t st = stitch_read4((int16_t)(i + 1), table, MOVES_TWOS_COMPLEMENT, &next, &na, &nb);
    if (st != ST_OK) return st;
    const int nc = next & SC_CODE_MASK;
    if (nc != SC_FEED && nc != SC_FEED_END)
        return stitch_write4_w((uint16_t)i, table, MOVES_TWOS_COMPLEMENT, SC_FEED_END, a, b);
    if (geo_turn_is_corner(a, b, na, nb) == 0)
        stitch_write4_w((uint16_t)i, table, MOVES_TWOS_COMPLEMENT, SC_FEED_END, a, b);  // a refusal is ignored
    return ST_OK;
}

// Pass 2: zero stitches go, feed runs end in code 27.
static int16_t clean_moves(uint8_t* table, uint16_t* count) {
    for (int i = 0; i < *count;) {
        uint8_t code = 0;
        int16_t a = 0, b = 0;
        int16_t st = stitch_read4((int16_t)i, table, MOVES_TWOS_COMPLEMENT, &code, &a, &b);
        if (st != ST_OK) return st;
        const int c = code & SC_CODE_MASK;
        if (c == SC_END) return ST_OK;
        if (c == SC_STITCH && a == 0 && b == 0) {
            int16_t left = conv_byterec_delete((int16_t)i, (int16_t)*count, 1, table, MOVES_TWOS_COMPLEMENT);
            if (left < 0) return left;
            *count = (uint16_t)left;
            continue;
        }
        if (c == SC_FEED) {
            st = mark_feed_end(i, table, a, b);
            if (st != ST_OK) return st;
        }
        ++i;
    }
    return ST_OK;
}

int16_t conv_ba_clean_body(uint8_t* table, uint16_t* count) {
    int16_t st = clean_codes(table, count);
    if (st != ST_OK) return st;
    return clean_moves(table, count);
}

// ---- element records ------------------------------------------------------------------

static constexpr uint8_t LINE_HEAD = EK_POINT_BIT | EK_SEWN_BIT | EK_LINE;         // 0xC8
static constexpr uint8_t FEED_HEAD = EK_POINT_BIT | EK_LINE;                       // 0x88
static constexpr uint8_t FREE_HEAD = EK_POINT_BIT | EK_SEWN_BIT | EK_FREE_STITCH;  // 0xC4

static void put_point(uint8_t* rec, uint8_t head, uint8_t flags, uint8_t pitch, int16_t dx, int16_t dy) {
    rec[0] = head;
    rec[1] = 0;
    rec[2] = flags;
    rec[3] = pitch;
    store_i16(rec + 4, dx);
    store_i16(rec + 6, dy);
}

static void put_function(uint8_t* rec, uint8_t code, uint8_t p1, uint8_t p2) {
    static const uint8_t zero[8] = {};
    std::memcpy(rec, zero, sizeof zero);
    rec[0] = EK_CODE;
    rec[1] = code;
    rec[2] = p1;
    rec[4] = p2;
}

static bool is_end_function(const uint8_t* rec) {
    return rec[0] == EK_CODE && (rec[1] == SC_END || rec[1] == SC_END_ALT);
}

// The records one builder writes, slot by slot from 1, with the feed moves
// summed since the last feed record.  Every input record writes at most one
// record besides the flush of the feeds before it, and a feed that is
// summed writes none, so count records never need more than count + 1
// slots: within 5001 for any count below 5000.
struct element_writer {
    uint8_t* elements;
    int k = 1;
    int16_t fx = 0, fy = 0;  // 16-bit sums

    uint8_t* next() { return elements + 8 * k++; }
    void feed(int16_t dx, int16_t dy) {
        if (dx != 0 || dy != 0) put_point(next(), FEED_HEAD, 0, MAX_FEED_STEP, dx, dy);
        fx = fy = 0;
    }
    void end() {
        if (!is_end_function(elements + 8 * (k - 1))) put_function(next(), SC_END, 0, 0);
    }
};

// The element records of one sign-fixed 4-byte record; false after code 31.
static bool build_record(element_writer& w, uint8_t code, int16_t a, int16_t b) {
    const int c = code & SC_CODE_MASK;
    if (c != SC_FEED && c != SC_FEED_END) w.feed(w.fx, w.fy);
    switch (c) {
        case SC_STITCH:
            if (a != 0 || b != 0) put_point(w.next(), LINE_HEAD, code & SC_SPEED_MASK, MAX_STITCH_DEFAULT, a, b);
            return true;
        case SC_FEED:
            w.fx = (int16_t)(w.fx + a);
            w.fy = (int16_t)(w.fy + b);
            return true;
        case SC_FEED_END:
            w.feed((int16_t)(a + w.fx), (int16_t)(b + w.fy));  // a zero sum leaves no record
            return true;
        case SC_CODE_28:
            put_function(w.next(), (uint8_t)c, (uint8_t)a, (uint8_t)((uint16_t)b >> 8));
            return true;
        case SC_CODE_29:
            put_function(w.next(), (uint8_t)c, (uint8_t)a, 0);
            return true;
        case SC_END:
            return false;
        default:
            if (builder_reads(c)) put_function(w.next(), (uint8_t)c, 0, 0);  // 2, 4-7, 11-13, 20, 30
            return true;
    }
}

int16_t conv_stitches_to_elements(const uint8_t* table, int16_t count, uint8_t* elements, int16_t* element_count,
                                  int16_t mode) {
    (void)mode;  // every caller builds one-stitch lines
    if (count >= LIM_ELEMENTS) return ST_ELEMENTS_FULL;
    element_writer w{elements};
    std::memset(elements, 0, 8);  // the head: an end record left there would end the list
    for (int i = 0; i < count; ++i) {
        uint8_t code = 0;
        int16_t a = 0, b = 0;
        int16_t st = stitch_read4((int16_t)i, table, MOVES_TWOS_COMPLEMENT, &code, &a, &b);
        if (st != ST_OK) return st;
        if (!build_record(w, code, a, b)) break;
    }
    w.end();
    if (w.k > LIM_ELEMENTS) return ST_ELEMENTS_FULL;
    *element_count = (int16_t)w.k;
    return ST_OK;
}

// ---- reached by no export ----------------------------------------------------------------

int16_t conv_slots_open_table(int16_t from, int16_t count, int16_t n, uint8_t* table) {
    if ((int)count + n >= LIM_STITCHES) return ST_STITCHES_FULL;
    if (from >= count) return ST_CORRUPT;
    for (int k = count - 1; k >= from; --k) {
        uint8_t code = 0;
        uint16_t a = 0, b = 0;
        int16_t st = stitch_read_from_plain((int16_t)k, table, LIM_STITCHES, &code, &a, &b);
        if (st == ST_OK) st = stitch_write_to(table, LIM_STITCHES, (int16_t)(k + 1), (int8_t)code, a, b);
        if (st != ST_OK) return st;
    }
    return ST_OK;
}

// The earlier builder: free-stitch records from a 6-byte table, feeds 3 and
// 27 alike summed up to the next record that is not a feed.
int16_t conv_stitches_to_elements_old(const uint8_t* table, int16_t count, uint8_t* elements, int16_t* element_count) {
    if (count >= LIM_ELEMENTS) return ST_ELEMENTS_FULL;
    element_writer w{elements};
    std::memset(elements, 0, 8);
    for (int i = 0; i < count; ++i) {
        if (w.k >= LIM_ELEMENTS) return ST_ELEMENTS_FULL;
        uint8_t code = 0;
        uint16_t a = 0, b = 0;
        int16_t st = stitch_read_from((int16_t)i, table, LIM_STITCHES, &code, &a, &b);
        if (st != ST_OK) return st;
        const int c = code & SC_CODE_MASK;
        if (c == SC_FEED || c == SC_FEED_END) {
            w.fx = (int16_t)(w.fx + (int16_t)a);
            w.fy = (int16_t)(w.fy + (int16_t)b);
            continue;
        }
        w.feed(w.fx, w.fy);
        if (w.k >= LIM_ELEMENTS) return ST_ELEMENTS_FULL;
        if (c == SC_END) break;  // it writes the end record below
        if (c == SC_STITCH)
            put_point(w.next(), FREE_HEAD, code & SC_SPEED_MASK, MAX_STITCH_DEFAULT, (int16_t)a, (int16_t)b);
        else if (c == SC_CODE_28)
            put_function(w.next(), (uint8_t)c, (uint8_t)a, (uint8_t)(b & 0xFF));
        else if (c == SC_CODE_29 && (int16_t)a < 4)
            put_function(w.next(), (uint8_t)c, (uint8_t)a, 0);
        else if (c == SC_SEAM_END || (c >= 4 && c <= 7) || (c >= 11 && c <= 13) || c == SC_CODE_20 || c == SC_END_ALT)
            put_function(w.next(), (uint8_t)c, 0, 0);
    }
    if (w.k >= LIM_ELEMENTS) return ST_ELEMENTS_FULL;
    put_function(w.next(), SC_END, 0, 0);
    *element_count = (int16_t)w.k;
    return ST_OK;
}

int16_t conv_region_code(int16_t a, int16_t b, int16_t c, int16_t d) {
    const int16_t m = a > b ? a : b;
    if (c < m) return d < m ? (a < b ? 64 : 96) : 0;
    return d < c ? 32 : 0;
}

int16_t conv_outputs_zero(uint16_t* o1, uint16_t* o2, uint16_t* o3, uint16_t* o4, uint16_t* o5, uint16_t* o6,
                          uint16_t* o7) {
    for (uint16_t* out : {o1, o2, o3, o4, o5, o6, o7})
        if (out != nullptr) *out = 0;
    return ST_OK;
}
