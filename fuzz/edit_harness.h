// edit_harness.h -- what the fuzz targets of the editing exports share: one
// export called on a host laid out from fuzz bytes (harness.h), checked
// with the properties of every editing call (tests/support/edit_property.h),
// and the same input run again after another pattern to prove that no call
// leaves state behind that changes the next.
//
// The family targets take the export and its arguments from the input's
// first bytes: byte 0 picks the export of the family (modulo its count),
// byte 1 seeds the draw of its words and scalar arguments (edit_exports.h)
// for the pattern the input lays out; words and point-list entries that the
// input gives then replace the drawn ones.  Scalar arguments the input
// cannot give as words: a, b := words 14, 15 when the input names them.
#pragma once
#include <cstddef>
#include <cstdint>

#include "fuzz/harness.h"
#include "support/edit_exports.h"

namespace fuzz {

// Calls `e` on the laid-out host with the arguments of `c` (its outputs are
// replaced by heap blocks of their own), checks every property and returns
// the result, the first two outputs and the buffers.  Aborts on a broken
// property.
Outcome edit_checked(Host& h, const edit_exports::Export& e, edit_exports::Call c);

// One fuzz iteration of a family target (see above).
int family_input(const uint8_t* data, size_t size, edit_exports::Family family);

// The rows of a family, in table order.
int family_rows(edit_exports::Family family, const edit_exports::Export* rows[], int max);

}  // namespace fuzz
