// sample.cpp -- the sample export pair.  The library neither calls the
// function nor reads or writes the variable.
#include "vrn32_g2.h"

extern "C" {

int32_t nVexa2 = 0;

int16_t VRN_CDECL fnVexa2(void) { return 42; }
}
