// Extraction speed. `extract_bench generate DIR` writes the package contents the comparison
// script zips (many small text-like files, a few large binary-like ones); `extract_bench
// extract ARCHIVE TARGET` unpacks one archive and prints the seconds it took. Without
// arguments it runs the Google Benchmark micro benchmarks on small archives built here.

#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zip.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "packages/extract_archive.hpp"

namespace {

namespace fs = std::filesystem;

// A splitmix64 generator: it uses nothing but unsigned 64-bit arithmetic, which wraps by
// definition, so one seed gives the same sequence with any compiler or standard library.
class Random {
 public:
  explicit Random(std::uint64_t seed) : m_state(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (m_state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // Gives 0 to bound - 1. The bound must not be zero, since the remainder would then be undefined.
  std::uint64_t below(std::uint64_t bound) { return next() % bound; }

 private:
  std::uint64_t m_state;
};

constexpr std::array<std::string_view, 24> words = {
    "shader",  "vertex", "texture", "uniform", "float",   "return", "player", "spawn",
    "level",   "config", "value",   "true",    "false",   "null",   "enemy",  "health",
    "vector3", "matrix", "normal",  "light",   "ambient", "scene",  "node",   "script"};

// Source code, scripts, JSON: compresses about four to one.
std::string text_like(Random& random, std::size_t size) {
  std::string out;
  // The last round can overshoot by a word of 7 letters, a separator and 5 digits, 13 bytes in
  // all, so 16 spare bytes avoid a reallocation.
  out.reserve(size + 16);
  while (out.size() < size) {
    out += words[random.below(words.size())];
    out += random.below(8) == 0 ? "\n" : " ";
    if (random.below(16) == 0) out += std::to_string(random.below(100000));
  }
  // Cuts the overshoot, in the middle of a word if need be, so that the length is exactly what was
  // asked for.
  out.resize(size);
  return out;
}

// Meshes, audio, already-compressed textures: some blocks incompressible, some repetitive.
std::string binary_like(Random& random, std::size_t size) {
  std::string out;
  out.reserve(size);
  while (out.size() < size) {
    // Each round draws one kind for a whole block of 64 KiB. The 150 MiB that generate asks for
    // are exactly 2400 blocks, so nothing is cut off at the end there.
    const std::size_t block = 64 << 10;
    switch (random.below(4)) {
      // Two of the four draws land here, so about half of the blocks are random bytes that deflate
      // cannot shrink.
      case 0:
      case 1:
        for (std::size_t i = 0; i < block; i += 8) {
          const std::uint64_t v = random.next();
          out.append(reinterpret_cast<const char*>(&v), 8);
        }
        break;
      case 2:
        // Each byte holds one of 16 values, about 4 bits of information, so coding alone can
        // roughly halve such a block.
        for (std::size_t i = 0; i < block; ++i) out += static_cast<char>(random.below(16));
        break;
      default: {
        // A counter that rises by 0 to 3 per step: neighbouring numbers mostly share their upper
        // bytes, which gives the compressor repetition to find.
        std::uint32_t value = static_cast<std::uint32_t>(random.next());
        for (std::size_t i = 0; i < block; i += 4) {
          value += static_cast<std::uint32_t>(random.below(4));
          out.append(reinterpret_cast<const char*>(&value), 4);
        }
      }
    }
  }
  out.resize(size);
  return out;
}

void write_bytes(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

int generate(const fs::path& dir) {
  // The fixed seed makes every run write the same files, so timings from different runs or tools
  // concern the same input. Adding, removing or reordering a draw changes all the content after
  // it.
  Random random(20260101);
  std::uint64_t total = 0;
  for (int i = 0; i < 20000; ++i) {
    // Sizes from 512 bytes to 64 KiB, most of them small.
    const std::size_t size = std::size_t{512} << random.below(8);
    // The second draw spreads the sizes between the powers of two: a base of 512 gives 512 to 1023
    // bytes, and the largest base, 65536, gives up to 131071.
    const std::string bytes = text_like(random, size + random.below(size));
    // Spreads the files over 40 folders of 500 each; number 41, for example, becomes
    // content/pack1/file41.txt.
    write_bytes(dir / ("content/pack" + std::to_string(i % 40)) / ("file" + std::to_string(i) + ".txt"), bytes);
    total += bytes.size();
  }
  for (int i = 0; i < 8; ++i) {
    // Each asset is built whole in memory before it is written, so this loop needs about 150 MiB
    // at a time, not the 1200 MiB of all eight.
    const std::string bytes = binary_like(random, std::size_t{150} << 20);
    write_bytes(dir / ("data/asset" + std::to_string(i) + ".pak"), bytes);
    total += bytes.size();
  }
  std::printf("%llu\n", static_cast<unsigned long long>(total));
  return 0;
}

int extract_once(const fs::path& archive, const fs::path& target) {
  // Done before the clock starts, so that the printed time covers the extraction alone.
  fs::create_directories(target);
  const auto start = std::chrono::steady_clock::now();
  const auto result = tovren::packages::extract_package_archive(archive, target);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  // A failed run prints no time: standard output stays empty and the exit code is 1, so a script
  // cannot take it for a measurement.
  if (!result) {
    std::fprintf(stderr, "extraction failed: %s\n", result.error().c_str());
    return 1;
  }
  std::printf("%.3f\n", elapsed.count());
  return 0;
}

// A small archive for the micro benchmarks, built with libzip at deflate level 6.
fs::path build_archive(const fs::path& dir, int files, std::size_t file_size) {
  Random random(7);
  // libzip does not copy these texts; it reads them when the archive is closed. They must stay
  // alive and unmoved until zip_close, which is why all are made before the first is added.
  std::vector<std::string> contents;
  for (int i = 0; i < files; ++i) contents.push_back(text_like(random, file_size));
  const fs::path path = dir / "bench.zip";
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  for (int i = 0; i < files; ++i) {
    zip_source_t* source = zip_source_buffer(archive, contents[i].data(), contents[i].size(), 0);
    const zip_int64_t index = zip_file_add(archive, ("f/" + std::to_string(i)).c_str(), source, 0);
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 6);
  }
  // The compressing and writing happen here; the calls above only queue the entries.
  zip_close(archive);
  return path;
}

void run_extraction(benchmark::State& state, int files, std::size_t file_size) {
  // The process id keeps two benchmark runs at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("tovren-extract-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path archive = build_archive(dir, files, file_size);
  for (auto _ : state) {
    // Clearing the last round's output is kept off the clock, and every round then unpacks into an
    // empty folder.
    state.PauseTiming();
    fs::remove_all(dir / "out");
    fs::create_directories(dir / "out");
    state.ResumeTiming();
    benchmark::DoNotOptimize(tovren::packages::extract_package_archive(archive, dir / "out"));
  }
  // Counts unpacked bytes, so the rate is that of the output: 2000 files of 4096 bytes make
  // 8,192,000 per round.
  state.SetBytesProcessed(state.iterations() * files * static_cast<std::int64_t>(file_size));
  fs::remove_all(dir);
}

void BM_ExtractSmallFiles(benchmark::State& state) { run_extraction(state, 2000, 4096); }
void BM_ExtractLargeEntries(benchmark::State& state) { run_extraction(state, 4, 32u << 20); }
// Wall time is what counts here, as processor time would leave out waiting for the disk.
BENCHMARK(BM_ExtractSmallFiles)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExtractLargeEntries)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  const std::string_view command = argc > 1 ? argv[1] : "";
  if (command == "generate" && argc == 3) return generate(argv[2]);
  if (command == "extract" && argc == 4) return extract_once(argv[2], argv[3]);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
