# Cross toolchain: 32-bit Windows with mingw-w64 (Debian's i686-w64-mingw32).
# The -posix compilers use the winpthreads thread model, which std::thread
# needs; the default (-win32) ones have no std::thread in this GCC.
#
#   cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(ORVANE_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${ORVANE_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ORVANE_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${ORVANE_MINGW_PREFIX}-windres)
set(CMAKE_AR ${ORVANE_MINGW_PREFIX}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${ORVANE_MINGW_PREFIX}-ranlib CACHE FILEPATH "")

# Look for headers and libraries in the target's sysroot only; programs (the
# host tools that generate sources) on the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${ORVANE_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# System libraries of the Win32 platform backend, appended to every link
# (after the static libraries that need them). CMake's own default list for
# this toolchain lacks comctl32, version and ws2_32. A cache entry, because
# the platform module of CMake sets the *_INIT values after this file.
set(_orvane_win_libs
    "-luser32 -lkernel32 -lgdi32 -lcomctl32 -ladvapi32 -lversion -lshell32 -lole32 -lws2_32")
set(CMAKE_C_STANDARD_LIBRARIES "${_orvane_win_libs}" CACHE STRING "Libraries linked by default")
set(CMAKE_CXX_STANDARD_LIBRARIES "${_orvane_win_libs}" CACHE STRING "Libraries linked by default")

# Wine runs the cross-built test programs when CTest is used in this tree.
find_program(ORVANE_WINE wine)
if(ORVANE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ORVANE_WINE})
endif()
