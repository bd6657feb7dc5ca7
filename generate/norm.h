// norm.h -- normalisation of the stitch table: feed-run ends and corners
// become code 27, zero-move sewing stitches and trailing records are dropped.
#pragma once
#include <cstdint>

int16_t norm_stitches();
// Whether the last run left a table that another run, with tagging off and
// the same capacity, would leave exactly as it is.
bool norm_settled();
