# Windows additions to the stand-in host velmo-standin. Included by
# standin/CMakeLists.txt when WIN32, after the target exists:
#
#   if(WIN32)
#     include(windows.cmake)
#   endif()
#
# The plug-in binds the VMA_ functions with GetProcAddress(GetModuleHandle(
# NULL), "VMA_GetVersion"): the program exports them (extern "C", __stdcall,
# __declspec(dllexport)) and the linker drops the "@N" decoration that
# __stdcall adds (--kill-at). ENABLE_EXPORTS also makes an import library,
# which nothing needs but does no harm. The console stays: the stand-in reads
# its commands from standard input.
target_link_options(velmo-standin PRIVATE "LINKER:--kill-at")
