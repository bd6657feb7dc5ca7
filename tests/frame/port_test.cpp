// Machine-service placeholders: the byte copy on overlapping ranges and the
// text conversion that must stay inside its output.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frame/port.h"

namespace {

TEST(PortCopy, OverlappingRangesBehaveAsMove) {
    uint8_t buf[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(port_memcpy(buf + 2, buf, 6), buf + 2);
    EXPECT_EQ(std::memcmp(buf, "\0\1\0\1\2\3\4\5\10\11", 10), 0);
    port_memcpy(buf, buf + 2, 6);
    EXPECT_EQ(std::memcmp(buf, "\0\1\2\3\4\5\4\5\10\11", 10), 0);
}

TEST(PortText, BoundedByOutputSize) {
    char out[8];
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(port_int_to_text(-1234, out, 8, 10), 5);
    EXPECT_EQ(std::string(out), "-1234");
    EXPECT_EQ(port_int_to_text(255, out, 8, 16), 2);
    EXPECT_EQ(std::string(out), "ff");

    // "1234567" needs 8 bytes with its terminator: 7 are too few.
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(port_int_to_text(1234567, out, 7, 10), -1);
    EXPECT_EQ(out[0], '\0');
    EXPECT_EQ(out[7], 'x');
    EXPECT_EQ(port_int_to_text(1234567, out, 8, 10), 7);
    EXPECT_EQ(std::string(out), "1234567");

    EXPECT_EQ(port_int_to_text(5, out, 8, 1), -1);
    EXPECT_EQ(port_int_to_text(5, out, 0, 10), -1);
    EXPECT_EQ(port_int_to_text(5, nullptr, 8, 10), -1);
}

}  // namespace
