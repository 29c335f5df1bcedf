# Socket layer of the platform: target orvane_platform_net (plat::net).
# Included by platform/CMakeLists.txt.

set(_orvane_net_dir ${CMAKE_CURRENT_LIST_DIR})

# The portable half of the layer, compiled with either backend; the headers it
# shares with the backends are in common/.
set(_orvane_net_portable
  net_errors.cpp net_resolve.cpp net_socket_count.cpp poller.cpp tcp_listener.cpp tcp_socket.cpp
  tls_client.cpp)
list(TRANSFORM _orvane_net_portable PREPEND ${_orvane_net_dir}/)

add_library(orvane_platform_net STATIC
  ${_orvane_net_dir}/net.h
  ${_orvane_net_dir}/wake_signal.h
  ${_orvane_net_dir}/tcp_socket.h
  ${_orvane_net_dir}/tcp_listener.h
  ${_orvane_net_dir}/poller.h
  ${_orvane_net_dir}/tls_client.h
  ${_orvane_net_portable})

if(ORVANE_WIN32)
  # Winsock backend: platform/win32/net_*.cpp, TLS on Schannel (SSPI) and
  # the system's certificate store.
  file(GLOB _orvane_net_win32 ${_orvane_net_dir}/win32/net_*.cpp)
  target_sources(orvane_platform_net PRIVATE ${_orvane_net_win32})
  target_link_libraries(orvane_platform_net PUBLIC ws2_32 secur32 crypt32 bcrypt)
else()
  target_sources(orvane_platform_net PRIVATE
    ${_orvane_net_dir}/native/net_internal.h
    ${_orvane_net_dir}/native/net_common.cpp
    ${_orvane_net_dir}/native/net_wake_signal.cpp
    ${_orvane_net_dir}/native/net_resolve.cpp
    ${_orvane_net_dir}/native/net_tcp_socket.cpp
    ${_orvane_net_dir}/native/net_tcp_listener.cpp
    ${_orvane_net_dir}/native/net_poller.cpp
    ${_orvane_net_dir}/native/tls_openssl.cpp)
  find_package(Threads REQUIRED)
  # TLS: Debian's OpenSSL (libssl-dev).
  find_package(OpenSSL REQUIRED)
  target_link_libraries(orvane_platform_net PUBLIC Threads::Threads PRIVATE OpenSSL::SSL OpenSSL::Crypto)
endif()

# Detached threads (the name lookup) come from the platform library.
target_link_libraries(orvane_platform_net PUBLIC orvane_platform)

cmake_path(GET _orvane_net_dir PARENT_PATH _orvane_net_root)
target_include_directories(orvane_platform_net PUBLIC ${_orvane_net_root})
