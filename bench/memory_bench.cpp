// Memory, not speed. The launcher's resident size before, at the peak of and after installing a
// package of 100,000 small files through download_package (over loopback HTTP, as the page
// does), and after a second install over the first; then the peak of the heap while the store
// reads a settings.json of about 48 MiB in several shapes, against the file's size (read_whole
// is 0 where the store refused the file as too costly to read and kept the defaults). Each runs
// once: what matters is where memory goes and whether it comes back.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <asio/co_spawn.hpp>
#include <asio/use_future.hpp>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "packages/download_package.hpp"
#include "platform/memory_release.hpp"
#include "runtime/task_runtime.hpp"
#include "settings/store.hpp"
#include "support/http_stub.hpp"

// Every C++ allocation counted, so the heap's peak can be read exactly.
namespace {
std::atomic<std::size_t> live_bytes{0};
std::atomic<std::size_t> peak_bytes{0};
void count_allocation(void* block) {
  const std::size_t now = live_bytes += malloc_usable_size(block);
  for (std::size_t peak = peak_bytes; now > peak && !peak_bytes.compare_exchange_weak(peak, now);) {
  }
}
}  // namespace

void* operator new(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (!block) throw std::bad_alloc();
  count_allocation(block);
  return block;
}
void operator delete(void* block) noexcept {
  if (!block) return;
  live_bytes -= malloc_usable_size(block);
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept { operator delete(block); }

namespace {

using namespace tovren;
namespace fs = std::filesystem;
constexpr double mib = 1024.0 * 1024.0;

class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "tovren-memory-bench-XXXXXX").string();
    m_path = ::mkdtemp(pattern.data());
  }
  ~ScratchFolder() { fs::remove_all(m_path); }
  const fs::path& path() const { return m_path; }

 private:
  fs::path m_path;
};

// Resident size, and the peak since the last reset, from the kernel's own accounting.
double status_mib(const char* field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(field)) return std::strtod(line.c_str() + std::strlen(field), nullptr) / 1024.0;
  }
  return 0;
}
void reset_resident_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

class Silent : public desktop::EventEmitter {
 public:
  void emit(std::string_view, std::string) override {}
};

void write_package(const fs::path& path, int files) {
  std::vector<std::string> contents;
  contents.reserve(static_cast<std::size_t>(files));
  for (int i = 0; i < files; ++i) contents.push_back("asset " + std::to_string(i) + " of the demo game\n");
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  for (int i = 0; i < files; ++i) {
    zip_source_t* source = zip_source_buffer(archive, contents[i].data(), contents[i].size(), 0);
    const std::string name = "content/pack" + std::to_string(i % 200) + "/asset" + std::to_string(i) + ".txt";
    const zip_int64_t index = zip_file_add(archive, name.c_str(), source, 0);
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 6);
  }
  zip_close(archive);
}

// The loopback stub reads each file it serves whole, so it runs in a child process of its own:
// its copy of the package must not count as the launcher's memory.
class ServingProcess {
 public:
  explicit ServingProcess(const fs::path& folder) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    m_pid = ::fork();
    if (m_pid == 0) {
      ::close(ready[0]);
      test::HttpStub stub;
      stub.serve_folder("/", folder);
      const std::uint16_t port = stub.port();
      (void)!::write(ready[1], &port, sizeof port);
      // Serves until the benchmark ends it.
      for (;;) ::pause();
    }
    ::close(ready[1]);
    if (m_pid > 0 && ::read(ready[0], &m_port, sizeof m_port) != sizeof m_port) m_port = 0;
    ::close(ready[0]);
  }
  ~ServingProcess() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
  }
  ServingProcess(const ServingProcess&) = delete;
  ServingProcess& operator=(const ServingProcess&) = delete;

  // None when the child could not be started.
  std::optional<std::string> url(std::string_view path) const {
    if (m_port == 0) return std::nullopt;
    return "http://127.0.0.1:" + std::to_string(m_port) + std::string(path);
  }

 private:
  pid_t m_pid = -1;
  std::uint16_t m_port = 0;
};

void BM_InstallOf100kFiles(benchmark::State& state) {
  ScratchFolder folder;
  fs::create_directories(folder.path() / "served");
  write_package(folder.path() / "served/large.zip", 100000);
  write_package(folder.path() / "served/small.zip", 10);
  // Started before this process has any thread of its own.
  ServingProcess server(folder.path() / "served");
  if (!server.url("/")) {
    state.SkipWithError("the serving process did not start");
    return;
  }
  runtime::TaskRuntime runtime(4);
  auto events = std::make_shared<Silent>();
  const auto install = [&](const std::string& name, const fs::path& into) {
    packages::DownloadRequest request{"demo", "stable", *server.url("/" + name), "1", 1, into.string(), "bin/game", std::nullopt};
    return asio::co_spawn(runtime.executor(), packages::download_package(events, runtime, std::move(request)),
                          asio::use_future)
        .get();
  };

  for (auto _ : state) {
    // A small install first, so the runtime, the HTTP client and the pools exist before the
    // first reading.
    if (auto warm = install("small.zip", folder.path() / "warm"); !warm) state.SkipWithError(warm.error().c_str());
    platform::give_back_free_memory();
    const double before = status_mib("VmRSS:");
    reset_resident_peak();
    auto first = install("large.zip", folder.path() / "game");
    const double peak = status_mib("VmHWM:");
    const double after = status_mib("VmRSS:");
    auto second = install("large.zip", folder.path() / "game");
    const double after_reinstall = status_mib("VmRSS:");
    if (!first || !second) state.SkipWithError((first ? second : first).error().c_str());
    state.counters["rss_before_MiB"] = before;
    state.counters["rss_peak_MiB"] = peak;
    state.counters["rss_after_MiB"] = after;
    state.counters["rss_after_reinstall_MiB"] = after_reinstall;
  }
}
BENCHMARK(BM_InstallOf100kFiles)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

platform::UserEnvironment environment_in(const fs::path& root) {
  return platform::UserEnvironment{
      .variable = [root](std::string_view name) -> std::optional<std::string> {
        if (name == "XDG_CONFIG_HOME") return (root / "config").string();
        return std::nullopt;
      },
      .account_home = [] { return std::optional<fs::path>(); },
  };
}

// A settings.json of about `size` bytes whose aiSettings member repeats `piece` in an array.
std::string settings_text(std::size_t size, const std::string& piece) {
  std::string text = R"({"p4Port":"ssl:perforce:1666","p4User":"me","defaultInstallDir":"/games","theme":"light",)"
                     R"("aiSettings":[)";
  while (text.size() < size) text += piece + ",";
  text += piece + "]}";
  return text;
}

struct Shape {
  const char* name;
  std::function<std::string()> text;
};

void BM_ReadingSettings(benchmark::State& state, const Shape& shape) {
  ScratchFolder folder;
  const settings::Store store(environment_in(folder.path()));
  const fs::path file = folder.path() / "config/TovrenGames/settings.json";
  fs::create_directories(file.parent_path());
  const std::string text = shape.text();
  std::ofstream(file, std::ios::binary) << text;
  const double file_size = static_cast<double>(text.size());
  for (auto _ : state) {
    const std::size_t base = live_bytes;
    peak_bytes = base;
    const settings::LauncherSettings read = store.load_settings();
    const double peak = static_cast<double>(peak_bytes - base);
    state.counters["file_MiB"] = file_size / mib;
    state.counters["peak_MiB"] = peak / mib;
    state.counters["peak_per_file_byte"] = peak / file_size;
    state.counters["read_whole"] = read.theme == "light" ? 1 : 0;
  }
}

const std::vector<Shape>& shapes() {
  constexpr std::size_t size = 48u << 20;
  static const std::vector<Shape> all = {
      {"long_texts", [] { return settings_text(size, "\"" + std::string(100000, 'p') + "\""); }},
      {"short_texts", [] { return settings_text(size, "\"a prompt of some forty characters here\""); }},
      {"objects", [] { return settings_text(size, R"({"role":"user","content":"hello there, how are you"})"); }},
      {"numbers", [] { return settings_text(size, "0"); }},
      {"one_text", [] { return settings_text(0, "\"" + std::string(size, 't') + "\""); }},
      {"over_the_limit", [] { return settings_text(80u << 20, "\"" + std::string(100000, 'o') + "\""); }},
      {"real_settings", [] { return settings_text(2000, R"({"provider":"local","model":"small"})"); }},
  };
  return all;
}

}  // namespace

int main(int argc, char** argv) {
  for (const Shape& shape : shapes()) {
    benchmark::RegisterBenchmark((std::string("BM_ReadingSettings/") + shape.name).c_str(),
                                 [&shape](benchmark::State& state) { BM_ReadingSettings(state, shape); })
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
