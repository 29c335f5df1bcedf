// Result of an operation that can fail: ok, or not ok with an error text.
// Errors do not cross module boundaries as exceptions (Overview, Conventions).
#pragma once

#include <string>
#include <utility>

struct TStatus {
  bool ok = true;
  std::string error;  // empty when ok

  static TStatus Ok() { return TStatus{}; }
  static TStatus Fail(std::string text) { return TStatus{false, std::move(text)}; }
  explicit operator bool() const { return ok; }
};
