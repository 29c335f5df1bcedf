#include "standin/host_memory.h"

#include <utility>

namespace standin {

namespace {

// The host's texts of the calling thread: function name -> last result.
thread_local std::map<std::string, std::string, std::less<>> tKeptTexts;

// The function whose kept text of the calling thread is `block`; empty when
// it is none of them.
std::string KeptBy(const void* block) {
  for (const auto& [function, text] : tKeptTexts) {
    if (text.data() == block) return function;
  }
  return {};
}

// Room for the NUL after a text of `size` bytes.
constexpr std::size_t kNulRoom = 1;

}  // namespace

HostMemory::HostMemory(ReportFn report) : report_(std::move(report)) {}

HostMemory::~HostMemory() = default;

char* HostMemory::Keep(std::string_view function, std::string text) {
  auto it = tKeptTexts.find(function);
  if (it == tKeptTexts.end()) it = tKeptTexts.emplace(std::string(function), std::string()).first;
  it->second = std::move(text);
  return it->second.data();
}

void* HostMemory::Alloc(int size) {
  if (size < 0) return nullptr;
  Block block(std::malloc(static_cast<std::size_t>(size) + kNulRoom));
  if (!block) return nullptr;
  void* address = block.get();
  std::lock_guard lock(mutex_);
  blocks_.emplace(address, std::move(block));
  return address;
}

void* HostMemory::ReAlloc(void* block, int size) {
  if (block == nullptr) return Alloc(size);
  if (size < 0) return nullptr;
  std::unique_lock lock(mutex_);
  auto it = blocks_.find(block);
  if (it == blocks_.end()) {
    lock.unlock();
    Refuse("VMA_ReAlloc", block, "not resized");
    return nullptr;
  }
  void* resized = std::realloc(block, static_cast<std::size_t>(size) + kNulRoom);
  if (resized == nullptr) return nullptr;  // the old block stays, still listed
  it->second.release();                    // realloc has taken it over
  blocks_.erase(it);
  blocks_.emplace(resized, Block(resized));
  return resized;
}

void HostMemory::Free(void* block) {
  if (block == nullptr) return;
  {
    std::lock_guard lock(mutex_);
    if (blocks_.erase(block) != 0) return;
  }
  Refuse("VMA_Free", block, "not freed");
}

void HostMemory::Refuse(std::string_view function, const void* block, std::string_view outcome) {
  const std::string owner = KeptBy(block);
  const std::string what = owner.empty() ? std::string("a block not from VMA_Alloc")
                                         : "a text the host owns (from " + owner + ")";
  report_(std::string(function) + " of " + what + "; " + std::string(outcome));
}

}  // namespace standin
