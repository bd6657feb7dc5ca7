// dllmain.cpp -- the DLL's entry routine.
//
// The library needs no set-up: all of its storage is static and starts at
// zero, and every call sets its working state again.  So the entry routine
// accepts every notification and does nothing.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
