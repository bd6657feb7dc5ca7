// codechk.cpp -- the machine-code rules of a stitch table, the code check
// built on them, and the test and re-making of the return to the origin.
//
// Every rule reads the table through the stitch-table reader, so no index
// outside the capacity reaches the host's buffer whatever word 0 says, and
// the check never writes a mark outside the caller's 20000 entries.  The
// re-making is an edit: when its rebuild fails, the host's pattern is as
// the entry left it.
#include "edit/codechk.h"

#include "edit/transaction.h"
#include "frame/frame.h"
#include "frame/host.h"
#include "pattern/stitch.h"

static int code_of(uint8_t code_byte) { return code_byte & SC_CODE_MASK; }

static bool is_feed(int code) { return code == SC_FEED || code == SC_FEED_END; }

// The code of record i, or -1 when it cannot be read.
static int code_at(int16_t i) {
    uint8_t code;
    uint16_t a, b;
    if (stitch_read(i, &code, &a, &b) != 0) return -1;
    return code_of(code);
}

// ---- single rules ------------------------------------------------------------

int16_t codechk_not_repeated(int8_t code) {
    const int16_t before = (int16_t)(pw_i(PW_STITCH_COUNT) - 1);
    if (before >= 0 && code_at(before) == code) return ST_REPEATED;
    return 0;
}

int16_t codechk_code6_present() {
    const int16_t count = pw_i(PW_STITCH_COUNT);
    if (count == 0) return 0;
    if (count < 0) return ST_FAIL;
    for (int16_t i = 0; i < count; ++i) {
        uint8_t code;
        uint16_t a, b;
        int16_t r = stitch_read(i, &code, &a, &b);
        if (r != 0) return r;
        if (code_of(code) == SC_RETURN_MARK) return ST_FAIL;
    }
    return 0;
}

int16_t codechk_code6_add() {
    if (codechk_code6_present() == ST_FAIL) return ST_MARK_EXISTS;
    const int16_t before = (int16_t)(pw_i(PW_STITCH_COUNT) - 1);
    if (before < 0) return 0;
    const int code = code_at(before);
    if (code >= 0 && !is_feed(code)) return ST_MARK_NOT_AFTER_FEED;
    return 0;
}

int16_t codechk_end_code_add() {
    const int16_t before = (int16_t)(pw_i(PW_STITCH_COUNT) - 1);
    if (before < 1) return ST_END_NOT_ALLOWED;
    for (int16_t i = before;; --i) {
        uint8_t code_byte;
        uint16_t a, b;
        int16_t r = stitch_read(i, &code_byte, &a, &b);
        if (r != 0) return r;
        const int code = code_of(code_byte);
        if (code == SC_STITCH || code == 7) return ST_END_NOT_ALLOWED;
        if (code == SC_SEAM_END || is_feed(code)) return 0;
    }
}

// The selector that stands for a code, or -1.  Code 29 is selected by its
// value: only values 0 .. 12 have a selector, so a negative value byte never
// passes for the selector of codes 5, 11, 12 or 13.
static int selector_of(int code, int16_t value) {
    switch (code) {
        case 5: return 0;
        case 11: return 1;
        case 12: return 2;
        case 13: return 3;
        case 29: return value >= 0 && value <= CK_SELECTORS - 5 ? value + 4 : -1;
        default: return -1;
    }
}

// The code a selector stands for and the first value that code carries, or
// false for selectors outside 0 .. 16.
static bool target_of(int16_t selector, int* code, int16_t* value) {
    static const uint8_t function_codes[4] = {5, 11, 12, 13};
    if (selector < 0 || selector >= CK_SELECTORS) return false;
    *code = selector < 4 ? function_codes[selector] : 29;
    *value = selector < 4 ? 0 : (int16_t)(selector - 4);
    return true;
}

// Reads record i of a table as the stitch-table reader does.
static bool read_from(const uint8_t* table, int16_t i, int* code, int16_t* value) {
    uint8_t code_byte;
    uint16_t a, b;
    if (stitch_read_from(i, table, LIM_STITCHES, &code_byte, &a, &b) != 0) return false;
    *code = code_of(code_byte);
    *value = (int16_t)a;
    return true;
}

int16_t codechk_referenced(int16_t from, int16_t to, const uint8_t* table, int8_t code, int16_t value) {
    const int selector = selector_of(code, value);
    if (selector < 0) return 0;
    for (int16_t i = from; i <= to && i >= 0; ++i) {
        int c;
        int16_t v;
        if (!read_from(table, i, &c, &v)) break;
        if (c == 25 && v == selector) return ST_FAIL;
    }
    return 0;
}

int16_t codechk_reference_target(int16_t from, int16_t to, const uint8_t* table, int16_t selector) {
    int target;
    int16_t target_value;
    if (!target_of(selector, &target, &target_value)) return 0;
    for (int16_t i = from; i <= to && i >= 0; ++i) {
        int c;
        int16_t v;
        if (!read_from(table, i, &c, &v)) break;
        if (c == target && v == target_value) return ST_FAIL;
    }
    return 0;
}

int16_t codechk_dispatch(int8_t code) {
    switch (code) {
        case SC_SEAM_END: {
            if (stitch_check_sewn_before((uint16_t)pw(PW_STITCH_COUNT)) != 0) return ST_NOT_AFTER_STITCH;
            const int16_t before = (int16_t)(pw_i(PW_STITCH_COUNT) - 1);
            if (before >= 0 && code_at(before) == 20) return ST_SEAM_END_AFTER_20;
            return 0;
        }
        case 4:
        case 5:
        case 7:
        case 20:
            return codechk_not_repeated(code);
        case SC_RETURN_MARK:
            return codechk_code6_add();
        case SC_END:
            return codechk_end_code_add();
        default:
            return 0;
    }
}

// ---- the code check ------------------------------------------------------------

// For each selector: ever switched on, and on now.  Lives for one check.
static uint8_t selector_ever_on[CK_SELECTORS], selector_on[CK_SELECTORS];

static void mark(uint8_t* marks, int16_t i, int16_t value) { store_i16(marks + 2 * i, value); }

// The on/off bookkeeping of a code 25: the mark it earns, or 0.
static int16_t selector_switch(int16_t selector, uint16_t on_off) {
    if (selector < 0 || selector >= CK_SELECTORS) return 0;
    int16_t result = 0;
    if (on_off == 0) {
        if (!selector_ever_on[selector]) result = CK_P25_OFF_WITHOUT_ON;
        else if (!selector_on[selector]) result = CK_P25_OFF_TWICE;
        selector_on[selector] = 0;
    } else {
        selector_ever_on[selector] = 1;
        if (selector_on[selector]) result = CK_P25_ON_TWICE;
        selector_on[selector] = 1;
    }
    return result;
}

// The mark of stitch i (word 0 already i); data_last is W - 1.
static int16_t check_one(const uint8_t* table, int16_t i, int16_t data_last) {
    uint8_t code_byte;
    uint16_t a, b;
    if (stitch_read_from(i, table, LIM_STITCHES, &code_byte, &a, &b) != 0) return 0;
    const int code = code_of(code_byte);
    int16_t result = 0;
    switch (code) {
        case SC_SEAM_END:
            if (i >= 1 && code_at((int16_t)(i - 1)) == 20) result = CK_SEAM_END_AFTER_20;
            break;
        case 4:
        case 7:
        case 20:
            if (codechk_not_repeated((int8_t)code) != 0) result = CK_REPEATED;
            break;
        case 5:
            if (codechk_not_repeated((int8_t)code) != 0) result = CK_REPEATED;
            [[fallthrough]];
        case 11:
        case 12:
        case 13:
        case 29:
            if (codechk_referenced(0, data_last, table, (int8_t)code, (int16_t)a) != 0) result = CK_P25_CONFLICT;
            break;
        case SC_RETURN_MARK: {
            const int16_t r = codechk_code6_add();
            if (r == ST_MARK_EXISTS) result = CK_MARK_EXISTS;
            if (r == ST_MARK_NOT_AFTER_FEED) result = CK_MARK_NOT_AFTER_FEED;
            break;
        }
        case 25: {
            const int16_t selector = (int16_t)a;
            if (codechk_reference_target(0, data_last, table, selector) != 0) result = CK_P25_CONFLICT;
            const int16_t switched = selector_switch(selector, b);
            if (switched != 0) result = switched;
            break;
        }
        case SC_END:
            if (codechk_end_code_add() == ST_END_NOT_ALLOWED) result = CK_END_NOT_ALLOWED;
            break;
        default:
            break;
    }
    return result;
}

int16_t core_code_check(uint16_t first, int16_t last, const uint8_t* table, uint8_t* marks) {
    const int16_t count = pw_i(PW_STITCH_COUNT);
    for (int16_t i = 0; i < LIM_STITCHES; ++i) mark(marks, i, 0);
    for (int s = 0; s < CK_SELECTORS; ++s) selector_ever_on[s] = selector_on[s] = 0;

    // The reference tests look at the stitch data only, never past the table.
    const int16_t data_last = (int16_t)((count > LIM_STITCHES ? LIM_STITCHES : count) - 1);
    const int end = last < LIM_STITCHES - 1 ? last : LIM_STITCHES - 1;
    int16_t marked = 0;
    for (int i = first; i <= end; ++i) {
        pw_set(PW_STITCH_COUNT, (uint16_t)i);
        const int16_t m = check_one(table, (int16_t)i, data_last);
        mark(marks, (int16_t)i, m);
        if (m != 0) ++marked;
    }
    pw_set(PW_STITCH_COUNT, (uint16_t)count);
    return marked;
}

// ---- exports ---------------------------------------------------------------------

extern "C" int16_t VRN_CALL pgx_codechk(uint8_t* stitches, uint16_t* params, uint16_t first, int16_t last,
                                        uint16_t* marks) {
    if (stitches == nullptr || params == nullptr || marks == nullptr) return API_FAILED;
    // No call frame runs: only these two buffers are the current ones.
    host_stitches = stitches;
    host_params = (uint8_t*)params;
    api_init_state();
    return core_code_check(first, last, stitches, (uint8_t*)marks);
}

static int16_t enter(void* stitches, void* tags, void* elements, void* points, void* params) {
    return api_enter((uint8_t*)stitches, (uint8_t*)tags, (uint8_t*)elements, (uint8_t*)points,
                     (uint8_t*)params);
}

// The caller's mode is the closed flag of the finish: 0 re-makes the closing.
static uint16_t returnend_mode;

static int16_t core_returnend_make() { return edit_finish(0, returnend_mode); }

extern "C" int16_t VRN_CALL pgx_returnend_chk(void* stitches, void* tags, void* elements, void* points,
                                              void* params) {
    int16_t r = enter(stitches, tags, elements, points, params);
    if (r != 0) return r;
    return retend_check(pw(PW_STITCH_COUNT));
}

extern "C" int16_t VRN_CALL pgx_returnend_make(void* stitches, void* tags, void* elements, void* points,
                                               void* params, uint16_t mode) {
    int16_t r = enter(stitches, tags, elements, points, params);
    if (r != 0) return r;
    returnend_mode = mode;
    // The finish is the core: it runs with the caller's flag, not the one
    // the transaction's begin worked out.
    const exec_b_options options{true, false, false};
    return api_leave(exec_shape_b(core_returnend_make, options));
}
