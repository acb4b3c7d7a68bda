// The store's costs: one durable save_settings (temporary file, fsync, rename, folder fsync),
// reported as p50/p99 over many saves, and the strict JSON reader on a generated 1 MiB document
// beside nlohmann::json::parse on the same text, with the ratio of the two printed at the end.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "json/reader.hpp"
#include "settings/store.hpp"

namespace {

using namespace tovren;

class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tovren-bench-XXXXXX").string();
    m_path = ::mkdtemp(pattern.data());
  }
  ~ScratchFolder() { std::filesystem::remove_all(m_path); }
  const std::filesystem::path& path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};

platform::UserEnvironment environment_in(const std::filesystem::path& root) {
  return platform::UserEnvironment{
      .variable = [root](std::string_view name) -> std::optional<std::string> {
        if (name == "XDG_CONFIG_HOME") return (root / "config").string();
        if (name == "XDG_DATA_HOME") return (root / "data").string();
        return std::nullopt;
      },
      .account_home = [] { return std::optional<std::filesystem::path>(); },
  };
}

double percentile(std::vector<double> samples, double fraction) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  auto index = static_cast<std::size_t>(fraction * static_cast<double>(samples.size() - 1));
  return samples[index];
}

void BM_SaveSettingsDurably(benchmark::State& state) {
  ScratchFolder folder;
  const settings::Store store(environment_in(folder.path()));
  settings::LauncherSettings record = store.load_settings();
  record.unreal_engine_paths = {{"5.3", "/opt/UnrealEngine/UE_5.3"}, {"5.4", "/opt/UnrealEngine/UE_5.4"}};
  record.extra.emplace("uiScale", 115);
  std::vector<double> microseconds;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    auto saved = store.save_settings(record);
    auto elapsed = std::chrono::steady_clock::now() - start;
    if (!saved) {
      state.SkipWithError(saved.error().c_str());
      break;
    }
    microseconds.push_back(std::chrono::duration<double, std::micro>(elapsed).count());
  }
  state.counters["p50_us"] = percentile(microseconds, 0.50);
  state.counters["p99_us"] = percentile(microseconds, 0.99);
}
BENCHMARK(BM_SaveSettingsDurably)->UseRealTime()->Unit(benchmark::kMicrosecond);

// About 1 MiB of JSON shaped like the launcher's inputs: objects of texts, integers, floats,
// booleans, nulls and small nested arrays, with escapes and non-ASCII text.
const std::string& generated_document() {
  static const std::string text = [] {
    std::mt19937 random(7);
    std::string out = "[";
    for (int i = 0; out.size() < (1u << 20); ++i) {
      if (i > 0) out += ",";
      out += "{\"appId\":\"title-" + std::to_string(i) + "\",\"channel\":\"release\",\"buildNumber\":" +
             std::to_string(random()) + ",\"ratio\":" + std::to_string(static_cast<double>(random() % 10000) / 7.0) +
             ",\"enabled\":" + (i % 2 ? "true" : "false") + ",\"note\":null" +
             ",\"path\":\"C:\\\\Games\\\\Title \\u00e9\\n\",\"name\":\"J\xC3\xBCrgen's \\\"game\\\"\"" +
             ",\"tags\":[\"a\",\"b\",[1,2,{\"deep\":[]}]]}";
    }
    out += "]";
    return out;
  }();
  return text;
}

void BM_TovrenJsonParse(benchmark::State& state) {
  const std::string& text = generated_document();
  for (auto _ : state) {
    auto value = json::parse(text);
    if (!value) {
      state.SkipWithError(value.error().text().c_str());
      break;
    }
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_TovrenJsonParse)->Unit(benchmark::kMillisecond);

void BM_NlohmannJsonParse(benchmark::State& state) {
  const std::string& text = generated_document();
  for (auto _ : state) {
    auto value = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_NlohmannJsonParse)->Unit(benchmark::kMillisecond);

// Remembers each benchmark's time per iteration so that main can print the ratio.
class RememberingReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal, as the library's own reporter does: a log file gets plain text.
  RememberingReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred)
        m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::optional<double> time_of(const std::string& name) const {
    auto found = m_times.find(name);
    return found == m_times.end() ? std::nullopt : std::optional(found->second);
  }

 private:
  std::map<std::string, double> m_times;
};

}  // namespace

int main(int argc, char** argv) {
  // Both readers free a whole tree per iteration; glibc would hand that memory back to the
  // kernel each time and the next parse would spend most of its time in page faults, which
  // measures the virtual machine rather than the reader. Keep freed memory in the process.
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RememberingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto ours = reporter.time_of("BM_TovrenJsonParse");
  auto theirs = reporter.time_of("BM_NlohmannJsonParse");
  if (ours && theirs && *theirs > 0)
    std::printf("JSON reader on %zu bytes: %.2fx the time of nlohmann::json::parse\n", generated_document().size(),
                *ours / *theirs);
  benchmark::Shutdown();
  return 0;
}
