// transaction.cpp -- the edit transaction shared by the editing operations,
// and the exported byte copy.
//
// pgx_memcpy runs no call frame: it neither reads nor writes the host's five
// buffers or any working state, only the n bytes at dst.  Overlapping ranges
// are safe because the copy goes through port_memcpy, which moves.
#include "edit/transaction.h"

#include "frame/port.h"

extern "C" int16_t VRN_CALL pgx_memcpy(void* dst, const void* src, uint32_t n) {
    port_memcpy(dst, src, n);
    return 0;
}
