// Result of a benchmark helper operation: ok, or an error text.
#pragma once

#include <string>
#include <utility>

namespace orvane::bench {

struct SourceStatus {
  bool ok = true;
  std::string error;  // empty when ok

  static SourceStatus Ok() { return {}; }
  static SourceStatus Fail(std::string text) { return {false, std::move(text)}; }
  explicit operator bool() const { return ok; }
};

}  // namespace orvane::bench
