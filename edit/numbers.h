// numbers.h -- the mapping between stitch numbers and element numbers.
// The two queries are exports; their prototypes are in vrn32_g2.h.
#pragma once
#include "vrn32_g2.h"
