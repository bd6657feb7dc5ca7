// streams.h -- the G and B byte streams of a pattern and their conversions.
#pragma once
#include <cstdint>

// 1 while a stream conversion loads its converted records: the load then
// always regenerates the stitch table and tags.  0 between calls.
extern uint8_t converting;
