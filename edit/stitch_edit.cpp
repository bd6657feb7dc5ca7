// stitch_edit.cpp -- the one-stitch edits (being built).
#include "edit/stitch_edit.h"

int16_t exec_stitch_add() { return ST_FAIL; }
int16_t core_stitch_add() { return ST_FAIL; }
