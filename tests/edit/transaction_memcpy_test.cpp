// The exported byte copy: memmove semantics, exactly n bytes, result 0.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "vrn32_g2.h"

namespace {

struct CopyCase {
    const char* what;
    size_t dst, src, n;
};

const CopyCase copy_cases[] = {
    {"disjoint", 40, 2, 16},
    {"overlap, destination above", 9, 4, 30},
    {"overlap, destination below", 4, 9, 30},
    {"onto itself", 5, 5, 20},
    {"all but one byte, upwards", 1, 0, 63},
    {"nothing", 12, 30, 0},
};

TEST(TransactionMemcpy, MovesExactlyNBytesAsIfThroughATemporary) {
    for (const CopyCase& c : copy_cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> buf(64);
        for (size_t i = 0; i < buf.size(); ++i) buf[i] = (uint8_t)(0x40 + 3 * i);

        std::vector<uint8_t> want = buf;
        std::vector<uint8_t> moved(buf.begin() + c.src, buf.begin() + c.src + c.n);
        for (size_t i = 0; i < c.n; ++i) want[c.dst + i] = moved[i];

        EXPECT_EQ(pgx_memcpy(buf.data() + c.dst, buf.data() + c.src, (uint32_t)c.n), 0);
        EXPECT_EQ(buf, want);
    }
}

}  // namespace
