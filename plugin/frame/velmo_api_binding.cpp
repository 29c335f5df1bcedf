#include "plugin/frame/velmo_api_binding.h"

#include <type_traits>

#include <vector>

#include "platform/module.h"
#include "platform/types.h"

// The plug-in hands the host's window handles to the platform layer as they are.
static_assert(std::is_same_v<VmaWindow, plat::WindowHandle>,
              "a host window handle is a platform window handle");

namespace orvane {

namespace {

TVelmoApi g_hostApi;
bool g_hostApiBound = false;

#define ORVANE_VMA_NAME(Result, Name, Params) #Name,
constexpr const char* kNames[] = {ORVANE_VMA_FUNCTIONS(ORVANE_VMA_NAME)};
#undef ORVANE_VMA_NAME

static_assert(sizeof(kNames) / sizeof(kNames[0]) == kVmaFunctionCount,
              "the host API has 54 functions");

}  // namespace

const TVelmoApi& HostApi() { return g_hostApi; }

bool HostApiBound() { return g_hostApiBound; }

const char* const* VmaFunctionNames() { return kNames; }

namespace {

// Calls a host function that writes a text into a caller buffer of `size`
// bytes; the text always ends within the buffer.
template <typename Read>
std::string ReadIntoBuffer(int size, Read read) {
  if (size <= 0) return std::string();
  std::vector<char> buffer(static_cast<std::size_t>(size) + 1, '\0');
  read(buffer.data(), size);
  buffer[static_cast<std::size_t>(size)] = '\0';
  return std::string(buffer.data());
}

}  // namespace

std::string CurrentMailHeader(const char* field, int bufferSize) {
  if (!g_hostApi.VMA_GetSpecifiedHeader) return std::string();
  return ReadIntoBuffer(bufferSize, [&](char* buffer, int size) {
    g_hostApi.VMA_GetSpecifiedHeader(field, buffer, size);
  });
}

std::string ComposeHeader(VmaWindow compose, const char* field, int bufferSize) {
  if (!g_hostApi.VMA_CompGetSpecifiedHeader) return std::string();
  return ReadIntoBuffer(bufferSize, [&](char* buffer, int size) {
    g_hostApi.VMA_CompGetSpecifiedHeader(compose, field, buffer, size);
  });
}

bool BindHostApi() {
  if (g_hostApiBound) return true;
  TVelmoApi bound;
  bool complete = true;
#define ORVANE_VMA_BIND(Result, Name, Params)                              \
  bound.Name = reinterpret_cast<Name##_t>(plat::FindInMainProgram(#Name)); \
  if (bound.Name == nullptr) complete = false;
  ORVANE_VMA_FUNCTIONS(ORVANE_VMA_BIND)
#undef ORVANE_VMA_BIND
  // All or nothing: a partly bound table would let some callbacks run
  // against a host that is not the one they were written for.
  if (!complete) {
    g_hostApi = TVelmoApi{};
    return false;
  }
  g_hostApi = bound;
  g_hostApiBound = true;
  return true;
}

}  // namespace orvane
