// Micro benchmarks of the gateway's inner parts: read-range operations on
// long lists, UID computation, the message index, and the load and save of a
// per-server state file with many keys.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "plugin/gateway/read_ranges.h"
#include "plugin/gateway/string_list_stream.h"
#include "plugin/gateway/uid.h"
#include "plugin/gateway/xover_status.h"
#include "plugin/settings/mymemini.h"

namespace {

using orvane::gateway::ReadListAdd;
using orvane::gateway::ReadListContains;
using orvane::gateway::ReadListFirstFree;
using orvane::gateway::ReadListRemove;
using orvane::gateway::ReadRanges;

// A read list of `items` disjoint items (every other number read, every
// third item a range): "[1-N]1,3-4,7,...".
std::string LongReadList(int items) {
  // The bracketed bound is items*4, above the last number written: every three items cover eight
  // numbers, so with items=3 the result is "[1-12]1,3-4,7", and with 1000 items the last number
  // written is 2665 against a bound of 4000.
  std::string s = "[1-" + std::to_string(items * 4) + "]";
  std::int64_t n = 1;
  for (int i = 0; i < items; ++i) {
    if (i > 0) s += ",";
    // Items 1, 4, 7, ... are two-number ranges; stepping n by 4 after a range and by 2 after a
    // single leaves one unread number after each, so items 0 to 5 are 1, 3-4, 7, 9, 11-12, 15.
    if (i % 3 == 1) {
      s += std::to_string(n) + "-" + std::to_string(n + 1);
      n += 4;
    } else {
      s += std::to_string(n);
      n += 2;
    }
  }
  return s;
}

void BM_ReadRangesParse(benchmark::State& state) {
  // Only the items part of the split value is handed to Parse, and it is built before the loop, so
  // the timed work is parsing alone.
  std::string items = orvane::gateway::SplitReadList(LongReadList(state.range(0))).items;
  for (auto _ : state) benchmark::DoNotOptimize(ReadRanges::Parse(items));
  // Counting range(0) items per iteration makes the reported rate read-list items per second,
  // comparable between the two sizes.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadRangesParse)->Arg(1000)->Arg(100000);

void BM_ReadRangesToString(benchmark::State& state) {
  ReadRanges r =
      ReadRanges::Parse(orvane::gateway::SplitReadList(LongReadList(state.range(0))).items);
  for (auto _ : state) benchmark::DoNotOptimize(r.ToString());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadRangesToString)->Arg(1000)->Arg(100000);

// Contains and FirstFree on the parsed set (what the collection asks per entry).
void BM_ReadRangesContains(benchmark::State& state) {
  ReadRanges r =
      ReadRanges::Parse(orvane::gateway::SplitReadList(LongReadList(state.range(0))).items);
  // n % top + 7 keeps every probe after the first between 7 and top + 6, stepping by 7, so probes
  // land on singles, ranges and gaps alike; with 1000 items, some fall past 2665, the last read
  // number.
  std::int64_t top = state.range(0) * 3;
  std::int64_t n = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(r.Contains(n));
    n = n % top + 7;
  }
}
BENCHMARK(BM_ReadRangesContains)->Arg(1000)->Arg(100000);

void BM_ReadRangesAddRemove(benchmark::State& state) {
  ReadRanges r =
      ReadRanges::Parse(orvane::gateway::SplitReadList(LongReadList(state.range(0))).items);
  // For 1000 items mid is 1501, for 100000 it is 150001; removing it and adding it back leaves the
  // set as it was after the first pass, so every later pass starts from the same ranges.
  std::int64_t mid = state.range(0) * 3 / 2 | 1;  // a read single number
  for (auto _ : state) {
    r.RemoveRange(mid, mid);
    r.Add(mid);
  }
}
BENCHMARK(BM_ReadRangesAddRemove)->Arg(1000)->Arg(100000);

// The stored-value operations (parse, change, write back) as DELE uses them.
void BM_ReadListAddValue(benchmark::State& state) {
  std::string value = LongReadList(state.range(0));
  // For 1000 items n is 1501; the returned string is not stored back into value, so each iteration
  // starts from the same text.
  std::int64_t n = static_cast<std::int64_t>(state.range(0)) * 3 / 2 + 1;
  for (auto _ : state) benchmark::DoNotOptimize(ReadListAdd(value, n));
}
BENCHMARK(BM_ReadListAddValue)->Arg(1000)->Arg(100000);

void BM_ReadListRemoveValue(benchmark::State& state) {
  std::string value = LongReadList(state.range(0));
  std::int64_t n = static_cast<std::int64_t>(state.range(0)) * 3 / 2 | 1;
  for (auto _ : state) benchmark::DoNotOptimize(ReadListRemove(value, n));
}
BENCHMARK(BM_ReadListRemoveValue)->Arg(1000)->Arg(100000);

void BM_ReadListContainsValue(benchmark::State& state) {
  std::string value = LongReadList(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(ReadListContains(value, state.range(0)));
}
BENCHMARK(BM_ReadListContainsValue)->Arg(1000)->Arg(100000);

void BM_ReadListFirstFreeValue(benchmark::State& state) {
  std::string value = LongReadList(state.range(0));
  // Each call asks from 1 on the same unchanged text, so every iteration does identical work.
  for (auto _ : state) benchmark::DoNotOptimize(ReadListFirstFree(value, 1));
}
BENCHMARK(BM_ReadListFirstFreeValue)->Arg(1000)->Arg(100000);

// Subject, message ID and Xref carry n, so entries built from different numbers differ; the other
// fields are the same for all.
orvane::gateway::TXoverStatus SampleEntry(std::int64_t n) {
  orvane::gateway::TXoverStatus e;
  e.group = "bench.big";
  e.number = n;
  e.subject = "Bench article " + std::to_string(n);
  e.from = "Bench Poster <poster@bench.orvane>";
  e.date = "Mon, 01 Jan 2024 00:00:00 +0000";
  e.message_id = std::string("<").append(std::to_string(n)).append(".bench.big@bench.orvane>");
  e.bytes = 2000;
  e.lines = 20;
  e.xref = "Xref: bench.orvane bench.big:" + std::to_string(n);
  return e;
}

// The constructor is the only work in the loop; passing the object's address to DoNotOptimize
// keeps it from being removed.
void BM_UidKeySchedule(benchmark::State& state) {
  for (auto _ : state) {
    orvane::gateway::TEntryUid uid("127.0.0.1", 11119);
    benchmark::DoNotOptimize(&uid);
  }
}
BENCHMARK(BM_UidKeySchedule);

void BM_UidOfEntry(benchmark::State& state) {
  orvane::gateway::TEntryUid uid("127.0.0.1", 11119);
  auto entry = SampleEntry(12345);
  // The same entry is used every iteration, so this times Of alone, without reading or parsing the
  // index.
  for (auto _ : state) benchmark::DoNotOptimize(uid.Of(entry));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UidOfEntry);

// What UIDL does per message: read the entry back from the index, parse it,
// compute its UID.
void BM_UidlPerEntry(benchmark::State& state) {
  orvane::gateway::TStringListStream index;
  const std::size_t count = static_cast<std::size_t>(state.range(0));
  // The index is filled once, outside the timing, with entries numbered 1 to count; Get is
  // zero-based, so slot i holds entry i + 1.
  for (std::size_t i = 1; i <= count; ++i)
    index.Add(orvane::gateway::FormatEntryLine(SampleEntry(static_cast<std::int64_t>(i))));
  orvane::gateway::TEntryUid uid("127.0.0.1", 11119);
  std::string line;
  std::size_t i = 0;
  for (auto _ : state) {
    index.Get(i, line);
    benchmark::DoNotOptimize(uid.Of(orvane::gateway::ParseEntryLine(line)));
    // Wrapping at count cycles through the whole index instead of rereading one line.
    i = (i + 1) % count;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UidlPerEntry)->Arg(100000);

// The same work as UIDL does it: entries in groups of 64, their UIDs
// computed together. Items are entries.
void BM_UidlPerEntryGrouped(benchmark::State& state) {
  orvane::gateway::TStringListStream index;
  const std::size_t count = static_cast<std::size_t>(state.range(0));
  for (std::size_t i = 1; i <= count; ++i)
    index.Add(orvane::gateway::FormatEntryLine(SampleEntry(static_cast<std::int64_t>(i))));
  orvane::gateway::TEntryUid uid("127.0.0.1", 11119);
  std::vector<orvane::gateway::TXoverStatus> entries;
  std::string line;
  std::size_t i = 0;
  for (auto _ : state) {
    entries.clear();
    // i is not reset between iterations, so successive batches of 64 continue through the index
    // and wrap at count.
    for (int k = 0; k < 64; ++k, i = (i + 1) % count) {
      index.Get(i, line);
      entries.push_back(orvane::gateway::ParseEntryLine(line));
    }
    benchmark::DoNotOptimize(uid.Of(entries));
  }
  // Multiplying by 64 reports entries per second, directly comparable with BM_UidlPerEntry.
  state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_UidlPerEntryGrouped)->Arg(100000);

void BM_IndexAdd(benchmark::State& state) {
  std::string line = orvane::gateway::FormatEntryLine(SampleEntry(1));
  std::int64_t added = 0;
  for (auto _ : state) {
    // Building the empty index is excluded from the timing; its destruction at the end of the body
    // is not, as timing has resumed by then.
    state.PauseTiming();
    orvane::gateway::TStringListStream index;
    state.ResumeTiming();
    for (std::int64_t i = 0; i < state.range(0); ++i) index.Add(line);
    // added sums every line added, so the reported rate is lines per second.
    added += state.range(0);
  }
  state.SetItemsProcessed(added);
}
BENCHMARK(BM_IndexAdd)->Arg(100000)->Unit(benchmark::kMillisecond);

// A per-server state file with `keys` newsgroup keys.
class StateFile {
 public:
  // The file sits in the temporary directory, named by the process ID; it holds a /UserID key plus
  // keys newsgroup keys sharing one value, and UpdateFile puts it on disk before any benchmark
  // opens it.
  explicit StateFile(int keys) {
    path_ = (std::filesystem::temp_directory_path() /
             ("orvane_micro_" + std::to_string(getpid()) + ".ini"))
                .string();
    TMyMemIniFile ini(path_);
    ini.WriteString("127.0.0.1:11119", "/UserID", "bench");
    for (int i = 0; i < keys; ++i)
      ini.WriteString("127.0.0.1:11119", "bench.group" + std::to_string(i),
                      "[1-5000]1-4900,4903,4950-4999");
    ini.UpdateFile();
  }
  // The destructor deletes the file, so each benchmark's file lasts only as long as its StateFile.
  ~StateFile() { std::remove(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

void BM_IniLoad(benchmark::State& state) {
  StateFile file(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // A fresh object is built from the path each iteration; SectionExists gives DoNotOptimize a
    // result that depends on it.
    TMyMemIniFile ini(file.path());
    benchmark::DoNotOptimize(ini.SectionExists("127.0.0.1:11119"));
  }
}
BENCHMARK(BM_IniLoad)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_IniSave(benchmark::State& state) {
  StateFile file(static_cast<int>(state.range(0)));
  TMyMemIniFile ini(file.path());
  // The same object writes its unchanged contents every iteration; only ok() of the result is
  // kept.
  for (auto _ : state) benchmark::DoNotOptimize(ini.UpdateFile().ok());
}
BENCHMARK(BM_IniSave)->Arg(10000)->Unit(benchmark::kMillisecond);

// What one poll does with the keys: list them, read and write back each value.
void BM_IniReadWriteAllKeys(benchmark::State& state) {
  StateFile file(static_cast<int>(state.range(0)));
  TMyMemIniFile ini(file.path());
  for (auto _ : state) {
    // The loop covers the /UserID key too, so with 10000 newsgroup keys 10001 keys are read and
    // written back per iteration, each with the value it already had.
    for (const std::string& key : ini.ReadSection("127.0.0.1:11119")) {
      std::string v = ini.ReadString("127.0.0.1:11119", key);
      ini.WriteString("127.0.0.1:11119", key, v);
    }
  }
}
BENCHMARK(BM_IniReadWriteAllKeys)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

// BENCHMARK_MAIN supplies main, which parses the benchmark flags and runs every benchmark
// registered above.
BENCHMARK_MAIN();
