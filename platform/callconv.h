// Calling convention and export markers for functions that cross module
// boundaries: the plug-in's VMC_ callbacks and the host's VMA_ functions use
// the Windows standard calling convention and are found by their plain names.
#pragma once

#if defined(_WIN32)
#define PLAT_STDCALL __stdcall
#define PLAT_EXPORT __declspec(dllexport)
#else
#define PLAT_STDCALL
#define PLAT_EXPORT __attribute__((visibility("default")))
#endif
