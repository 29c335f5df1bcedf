// Memory that the host and the plug-in hand each other through the VMA_
// functions.
//
// Texts the host returns belong to the host. Each function that returns one
// keeps, per thread, its last result until its next call on the same thread;
// the plug-in copies the text at once and never frees it. Blocks the plug-in
// asks for with VMA_Alloc / VMA_ReAlloc are the plug-in's, released with
// VMA_Free. VMA_Free or VMA_ReAlloc of anything else (a host text, a block
// the host never handed out, one freed already) is reported and the block is
// left alone: freeing it would corrupt the host's memory.
#pragma once

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace standin {

class HostMemory {
 public:
  // Reports a misuse (the text of an "error" line).
  using ReportFn = std::function<void(const std::string& problem)>;

  explicit HostMemory(ReportFn report);
  // Releases the blocks the plug-in did not free.
  ~HostMemory();
  HostMemory(const HostMemory&) = delete;
  HostMemory& operator=(const HostMemory&) = delete;

  // The calling thread's text of `function` (a VMA_ function's name) is now
  // `text`; returns it, valid until the next Keep for the same function on
  // the same thread.
  static char* Keep(std::string_view function, std::string text);

  // VMA_Alloc: a block of `size` bytes (and one more for a NUL), null for a
  // negative size or when memory runs out.
  void* Alloc(int size);
  // VMA_ReAlloc: the block resized (null `block`: a new one); null on
  // failure, the old block then stays valid.
  void* ReAlloc(void* block, int size);
  // VMA_Free: releases a block of Alloc / ReAlloc; null is allowed.
  void Free(void* block);

 private:
  struct FreeBlock {
    void operator()(void* block) const { std::free(block); }
  };
  using Block = std::unique_ptr<void, FreeBlock>;

  // Reports a block that `function` got and that is not the plug-in's, and
  // what became of it.
  void Refuse(std::string_view function, const void* block, std::string_view outcome);

  ReportFn report_;
  std::mutex mutex_;
  std::map<void*, Block> blocks_;  // handed out and not yet freed
};

}  // namespace standin
