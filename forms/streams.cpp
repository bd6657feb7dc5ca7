// streams.cpp -- the G and B byte streams of a pattern and their conversions.
//
// Invariant: `converting` is 0 whenever a conversion returns.
#include "forms/streams.h"

uint8_t converting;
