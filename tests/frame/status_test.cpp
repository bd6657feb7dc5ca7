// Status mapping: the table of internal codes, the default for unlisted
// codes and what last_error keeps.
#include <gtest/gtest.h>

#include "frame/host.h"
#include "frame/status.h"

namespace {

struct MapCase {
    int16_t internal;
    int16_t api;
};

TEST(StatusMap, TableOfCodes) {
    const MapCase cases[] = {
        {0, 0},        {-1, 51},     {-30, 51},    {-31, 51},    {-32, 51},    {-33, 56},    {-34, 55},
        {-35, 57},     {-36, 70},    {-37, 82},    {-38, 51},    {-39, 64},    {-44, 108},   {-46, 67},
        {-47, 51},     {-52, 58},    {-55, 59},    {-56, 60},    {-58, 72},    {-59, 73},    {-60, 74},
        {-61, 75},     {-62, 76},    {-63, 77},    {-64, 83},    {-65, 84},    {-67, 87},    {-70, 89},
        {-71, 90},     {-72, 232},   {-2, 51},     {-42, 51},    {-80, 51},    {-86, 51},    {-32768, 51},
        {122, 122},    {51, 51},     {1004, 1004}, {32767, 32767},
    };
    for (const MapCase& c : cases) EXPECT_EQ(err_map(c.internal), c.api) << "internal " << c.internal;
}

TEST(StatusMap, KeepsEveryNonZeroResult) {
    last_error = 777;
    EXPECT_EQ(err_map(0), 0);
    EXPECT_EQ(last_error, 777);  // success is not stored
    EXPECT_EQ(err_map(122), 122);
    EXPECT_EQ(last_error, 122);
    EXPECT_EQ(err_map(-44), 108);
    EXPECT_EQ(last_error, 108);
    EXPECT_EQ(err_map(-99), 51);
    EXPECT_EQ(last_error, 51);
}

}  // namespace
