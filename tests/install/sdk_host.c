/* sdk_host.c -- a Windows host in the Windows SDK's ABI, linked by an
 * MSVC-compatible linker against vrn32_g2.lib alone, without a C runtime.
 * It reaches functions of both calling conventions and the variable
 * through the import library and exits with one bit per check: 15 when
 * all hold.  Built freestanding, so only the header's own needs count. */
#include "vrn32_g2.h"

__declspec(dllimport) void __stdcall ExitProcess(unsigned code);

static uint8_t source[8] = {1, 2, 3, 4, 5, 6, 7, 8}, copy[8];
static uint8_t buffer[8];

void __cdecl entry(void) {
    unsigned code = 0;
    if (fnVexa2() == 42) code |= 1;
    if (pgx_memcpy(copy, source, sizeof copy) == 0 && copy[0] == 1 && copy[7] == 8) code |= 2;
    if (nVexa2 == 0) code |= 4;
    /* Missing buffers are refused before any file is touched. */
    if (fGet_Adat(buffer, 0, buffer, buffer, buffer, "no such file") == API_FAILED) code |= 8;
    ExitProcess(code);
}
