// Description lookup: memory on a 1 GB file (an archive whose description file name sits at
// its very end, and an MP3 without tags), the time an archiver that fails costs, memory on a
// 100 MB FILES.BBS, and the time of a repeated replacement against the length of its text.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "common/text.h"
#include "describe/archive_description.h"
#include "describe/files_bbs.h"
#include "support/counting_pump.h"
#include "support/temp_dir.h"

namespace {

using marlwick::ArchiveDescriber;
using marlwick::Env;
using marlwick::RunContext;
using namespace marlwick::testing_support;

constexpr uint64_t kHugeFileBytes = uint64_t{1} << 30;

double PeakResidentMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// A board's home, work and text directories with an ARCS.CFG whose zip entry runs
// `extract_command`, and a describer over them; the current directory is the home, where
// the describer writes its batch file.
class DescribeBoard {
 public:
  explicit DescribeBoard(const std::string& extract_command)
      : home_((std::filesystem::create_directories(dir_.Sub("home")), dir_.Sub("home"))),
        context_(Env::Default(), pump_),
        describer_(context_) {
    std::filesystem::create_directories(dir_.Sub("temp"));
    std::filesystem::create_directories(dir_.Sub("text"));
    context_.SysPaths.HomePath = dir_.Sub("home");
    context_.SysPaths.TempPath = dir_.Sub("temp");
    context_.SysPaths.TextPath = dir_.Sub("text");
    WriteBytes(dir_.Sub("home/ARCS.CFG"),
               "504B\r\nZIP\r\n-\r\n" + extract_command + "\r\n-\r\n-\r\n\r\n");
  }

  std::string Describe(const std::string& path) {
    std::string text = describer_.GetFileDescription(path);
    describer_.WaitForLastBatch();
    return text;
  }

  std::string Path(const std::string& name) const { return dir_.Sub(name); }

 private:
  TempDir dir_;
  ScopedCurrentDir home_;
  CountingPump pump_;
  RunContext context_;
  ArchiveDescriber describer_;
};

// `head` at the start, `tail` ending at `size`, holes between.
void WriteSparse(const std::string& path, uint64_t size, const std::string& head,
                 const std::string& tail) {
  WriteBytes(path, head);
  std::filesystem::resize_file(path, size - tail.size());
  WriteBytes(path + ".tail", tail);
  std::string command = "cat '" + path + ".tail' >> '" + path + "'";
  if (std::system(command.c_str()) != 0) throw std::runtime_error(command);
  std::filesystem::remove(path + ".tail");
}

void ReportMemory(benchmark::State& state, double before) {
  state.counters["peak_MB"] = PeakResidentMegabytes();
  state.counters["growth_MB"] = PeakResidentMegabytes() - before;
}

void BM_HugeArchive(benchmark::State& state) {
  DescribeBoard board("true %1 %2 %3");
  std::string archive = board.Path("HUGE.ZIP");
  WriteSparse(archive, kHugeFileBytes, std::string("PK\x03\x04", 4), "FILE_ID.DIZ");
  double before = PeakResidentMegabytes();
  for (auto _ : state) benchmark::DoNotOptimize(board.Describe(archive));
  ReportMemory(state, before);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kHugeFileBytes));
}
BENCHMARK(BM_HugeArchive)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_HugeMp3(benchmark::State& state) {
  DescribeBoard board("true %1 %2 %3");
  std::string song = board.Path("HUGE.MP3");
  WriteSparse(song, kHugeFileBytes, "\xFF\xFB\x90\x64", "");
  double before = PeakResidentMegabytes();
  for (auto _ : state) benchmark::DoNotOptimize(board.Describe(song));
  ReportMemory(state, before);
}
BENCHMARK(BM_HugeMp3)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FailingExtractor(benchmark::State& state) {
  DescribeBoard board("false %1 %2 %3");
  std::string archive = board.Path("FAIL.ZIP");
  WriteBytes(archive, std::string("PK\x03\x04", 4) + std::string(200, '\0') + "FILE_ID.DIZ");
  for (auto _ : state) {
    if (!board.Describe(archive).empty()) state.SkipWithError("a failing extractor described");
  }
}
BENCHMARK(BM_FailingExtractor)->Unit(benchmark::kMillisecond);

// Every line names another file, so that nothing read is dropped as a repeat.
void BM_HugeFilesBbs(benchmark::State& state) {
  DescribeBoard board("true %1 %2 %3");
  std::filesystem::create_directories(board.Path("files"));
  {
    std::ofstream out(board.Path("files/FILES.BBS"), std::ios::binary);
    for (int i = 0; out.tellp() < 100 * 1000 * 1000; ++i) {
      out << "F" << i << ".ZIP A file described at some length, as boards do\r\n";
    }
  }
  double before = PeakResidentMegabytes();
  Env& env = Env::Default();
  CountingPump pump;
  RunContext context(env, pump);
  for (auto _ : state) {
    marlwick::FilesBbsList list;
    list.ReadFilesBBS(context, board.Path("files"));
    benchmark::DoNotOptimize(list.LineCount());
  }
  ReportMemory(state, before);
}
BENCHMARK(BM_HugeFilesBbs)->Unit(benchmark::kMillisecond)->Iterations(3);

// Each replacement completes the next occurrence to its left: one pass per replacement
// would be quadratic.
void BM_ReplaceTextRepeat(benchmark::State& state) {
  std::string text(static_cast<size_t>(state.range(0)), 'a');
  text += 'b';
  for (auto _ : state) benchmark::DoNotOptimize(marlwick::ReplaceText(text, "ab", "b", 0, true));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReplaceTextRepeat)->RangeMultiplier(10)->Range(1000, 1000000)->Complexity();

}  // namespace

BENCHMARK_MAIN();
