// The binding of the host's API: the table of the host's VMA_ functions as
// the plug-in found them by name in the process's main program. Bound once,
// at library load, on the thread that loads the library.
#pragma once

#include <string>
#include <utility>

#include "plugin/frame/VelmoAPI.h"

namespace orvane {

// The bound host functions; a member is null while unbound.
struct TVelmoApi {
#define ORVANE_VMA_DECLARE_MEMBER(Result, Name, Params) Name##_t Name = nullptr;
  ORVANE_VMA_FUNCTIONS(ORVANE_VMA_DECLARE_MEMBER)
#undef ORVANE_VMA_DECLARE_MEMBER
};

// The process-wide table of bound host functions (all null while unbound).
// Read it only after BindHostApi succeeded; it is written only at library
// load and never changes afterwards.
const TVelmoApi& HostApi();

// True when every host function is bound.
bool HostApiBound();

// Looks up all 54 functions by name in the process's main program. Returns
// true when all were found (at once when already bound). When one is
// missing every entry is cleared and the result is false.
bool BindHostApi();

// Calls a host function that returns a host-owned text and copies the text
// at once: "" when the function is not bound or returns null. Every call of a
// VMA_ function that returns `const char*` goes through this, e.g.
// HostText(HostApi().VMA_GetCurrentFolder).
template <typename Function, typename... Args>
std::string HostText(Function function, Args&&... args) {
  if (function == nullptr) return std::string();
  const char* text = function(std::forward<Args>(args)...);
  return text != nullptr ? std::string(text) : std::string();
}

// A header field (name without ":") of the host's current mail, or of the
// message in compose window `compose`, read into a buffer of `bufferSize`
// bytes, so at most bufferSize - 1 characters; "" when the field is absent
// or the function is not bound. Not trimmed.
std::string CurrentMailHeader(const char* field, int bufferSize);
std::string ComposeHeader(VmaWindow compose, const char* field, int bufferSize);

// The names of the host functions in binding order (kVmaFunctionCount of
// them); for diagnostics and tests.
const char* const* VmaFunctionNames();

}  // namespace orvane
