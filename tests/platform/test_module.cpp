// A module for the platform tests: a version resource and one function.

extern "C" __attribute__((visibility("default"))) const char OrvaneVersionResource[] =
    "\\VarFileInfo\\Translation=040C04E4\0"
    "\\StringFileInfo\\040C04E4\\ProductName=Test Module\0"
    "\\StringFileInfo\\040C04E4\\FileVersion=2.0.0.20\0";  // the literal's own NUL ends the list

extern "C" __attribute__((visibility("default"))) int PlatformTestModuleAnswer() { return 42; }
