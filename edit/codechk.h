// codechk.h -- the machine-code rules of a stitch table, the code check that
// marks every stitch breaking one, and the return to the origin.
//
// The single rules look at the records before the stitch index held in
// word 0: for a whole-table test word 0 is the stitch count; the code check
// sets it to the index of the stitch under test.  None of them writes the
// stitch table.
#pragma once
#include <cstdint>

#include "vrn32_g2.h"

// 0 when no code 6 stands in records 0 .. word 0 - 1; -1 when one does or
// word 0 is negative; a read error (-34 past the capacity) is returned.
int16_t codechk_code6_present();
