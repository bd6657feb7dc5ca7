// The sample export pair, as a host sees it.
#include <gtest/gtest.h>

#include "vrn32_g2.h"

TEST(SampleExports, FunctionAndVariable) {
    EXPECT_EQ(fnVexa2(), 42);
    EXPECT_EQ(nVexa2, 0);
}
