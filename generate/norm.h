// norm.h -- normalisation of the stitch table: feed-run ends and corners
// become code 27, zero-move sewing stitches and trailing records are dropped.
#pragma once
#include <cstdint>

int16_t norm_stitches();
