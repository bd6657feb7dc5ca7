// codechk.cpp -- the machine-code rules of a stitch table.
//
// Every rule reads the table through the stitch-table reader, so no index
// outside the capacity reaches the host's buffer whatever word 0 says.
#include "edit/codechk.h"

#include "frame/host.h"
#include "pattern/stitch.h"

static int code_of(uint8_t code_byte) { return code_byte & SC_CODE_MASK; }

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
