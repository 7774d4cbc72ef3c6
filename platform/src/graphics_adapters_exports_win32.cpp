// The request of OpenGL programs on Windows for the high-performance GPU of a hybrid-graphics
// machine: NVIDIA's Optimus and AMD's PowerXpress drivers look for these two exports of the
// program's executable. Being exports, the request is fixed when the program is linked; the
// program links them in with --undefined (apps/brindle-launcher).
#include <windows.h>

extern "C" {
__declspec(dllexport) DWORD NvOptimusEnablement = 0x00000001;
__declspec(dllexport) int AmdPowerXpressRequestHighPerformance = 1;
}
