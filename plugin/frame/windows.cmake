# Windows additions to the plug-in library Orvane: its resources and its
# exports. Included by plugin/frame/CMakeLists.txt when ORVANE_WIN32, after
# the target Orvane exists:
#
#   if(ORVANE_WIN32)
#     include(windows.cmake)
#   endif()
#
# Exports: the VMC_ callbacks and NewsProtocolHandler are extern "C",
# __stdcall and __declspec(dllexport) (platform/callconv.h), which mingw
# names "_VMC_OnStart@0". The host and rundll32 find them by their plain
# names, so the linker drops the decoration: --kill-at. Only dllexport
# symbols are exported (mingw exports everything only when nothing is marked).
enable_language(RC)

# The string table: orvanestrings.inc is the one source; make_rc_strings
# (plugin/strings) turns it into a STRINGTABLE in Windows-1252. It must run
# on the build machine, so it is compiled here with the host's C++ compiler.
find_program(ORVANE_HOST_CXX NAMES c++ g++ clang++ REQUIRED)
set(_strings_src ${CMAKE_SOURCE_DIR}/plugin/strings)
set(_rc_gen_dir ${CMAKE_CURRENT_BINARY_DIR}/rc)
set(_rc_tool ${_rc_gen_dir}/make_rc_strings)
add_custom_command(
  OUTPUT ${_rc_tool}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_rc_gen_dir}
  COMMAND ${ORVANE_HOST_CXX} -std=c++20 -O1 -I${CMAKE_SOURCE_DIR}
          ${_strings_src}/make_rc_strings.cpp ${_strings_src}/cp1252.cpp -o ${_rc_tool}
  DEPENDS ${_strings_src}/make_rc_strings.cpp ${_strings_src}/cp1252.cpp
          ${_strings_src}/cp1252.h ${_strings_src}/orvanestrings.inc
  COMMENT "Building make_rc_strings for the build machine"
  VERBATIM)
add_custom_command(
  OUTPUT ${_rc_gen_dir}/orvane_strings.rc
  COMMAND ${_rc_tool} ${_rc_gen_dir}/orvane_strings.rc
  DEPENDS ${_rc_tool}
  COMMENT "Generating the string table resource"
  VERBATIM)

set(_orvane_rc ${CMAKE_CURRENT_LIST_DIR}/Orvane.rc)
set_source_files_properties(${_orvane_rc} PROPERTIES
  OBJECT_DEPENDS ${_rc_gen_dir}/orvane_strings.rc
  INCLUDE_DIRECTORIES ${_rc_gen_dir})
target_sources(Orvane PRIVATE ${_orvane_rc})
target_link_options(Orvane PRIVATE "LINKER:--kill-at")
