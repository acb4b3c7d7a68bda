#include "packages/ordered_extraction.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/os_error.hpp"

namespace tovren::packages {
namespace {

namespace fs = std::filesystem;

constexpr int create_attempts = 5;
constexpr auto create_retry_pause = std::chrono::milliseconds(250);
constexpr unsigned max_threads = 4;
// Below this many files per thread, starting threads costs more than it brings.
constexpr std::size_t files_per_thread = 8;

std::string failed_to_write_text(const fs::path& output, const std::string& error) {
  return "Failed to write '" + output.string() + "': " + error +
         ". If the game was running, please check your system monitor.";
}

std::expected<OutputFile, std::string> create_output_file(const fs::path& output, ExecuteBits execute,
                                                          std::size_t item_number) {
  bool parent_created = false;
  int attempt = 0;
  for (;;) {
    auto file = OutputFile::create(output, execute, item_number);
    if (file) return std::move(*file);
    const int error = file.error();
    if ((error == ENOENT || error == ENOTDIR) && !parent_created) {
      std::error_code ec;
      fs::create_directories(output.parent_path(), ec);
      if (ec) return std::unexpected(platform::os_error_text(ec));
      parent_created = true;
      continue;
    }
    if (++attempt >= create_attempts) {
      return std::unexpected(failed_to_write_text(output, platform::os_error_text(error)));
    }
    std::this_thread::sleep_for(create_retry_pause);
  }
}

// See the header.
class Extraction {
 public:
  Extraction(const Plan& plan, int archive_fd) : m_plan(plan), m_archive_fd(archive_fd) {}

  InOrderOutcome run() {
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t wanted =
        std::clamp<std::size_t>(m_plan.files / files_per_thread, 1, std::min(max_threads, hardware));
    std::vector<std::thread> helpers;
    for (std::size_t i = 1; i < wanted; ++i) {
      try {
        helpers.emplace_back(&Extraction::work, this);
      } catch (const std::system_error&) {
        break;
      }
    }
    work();
    for (auto& helper : helpers) helper.join();
    // Files unpacked after the failure are deleted with their outcomes.
    m_waiting.clear();
    return {std::move(m_failure), m_next_commit};
  }

 private:
  // An unpacked item: a file still under its temporary name (none for a folder), or the error.
  struct Outcome {
    std::optional<OutputFile> file;
    std::optional<std::string> error;
  };

  void work() {
    std::optional<EntryDecoder> decoder;
    for (;;) {
      const std::size_t item = m_next.fetch_add(1);
      if (item >= m_plan.items.size() || item > m_failed_item.load()) return;
      Outcome outcome;
      try {
        if (!decoder) decoder.emplace();
        auto unpacked = unpack(*decoder, item);
        if (!unpacked) {
          outcome.error = std::move(unpacked.error());
        } else if (*unpacked) {
          outcome.file.emplace(std::move(**unpacked));
        }
      } catch (const std::exception& e) {
        // Helper threads have no caller to hand an exception to; running out of memory is
        // reported like any other failure of this entry.
        outcome.error = std::string("i/o error: ") + e.what();
      }
      // No later item needs unpacking once this one has failed.
      if (outcome.error) stop_after(item);
      complete(item, std::move(outcome));
    }
  }

  std::expected<std::optional<OutputFile>, std::string> unpack(EntryDecoder& decoder, std::size_t item_number) {
    const WorkItem& item = m_plan.items[item_number];
    if (item.is_folder) return std::nullopt;
    const fs::path output = m_plan.output_of(item);
    auto file = create_output_file(output, item.execute, item_number);
    if (!file) return std::unexpected(std::move(file.error()));
    if (auto decoded = decoder.decode(m_archive_fd, item.data, *file); !decoded) {
      return std::unexpected(std::move(decoded.error()));
    }
    if (auto finished = file->finish(); !finished) return std::unexpected(failed_to_write_text(output, finished.error()));
    return std::optional<OutputFile>(std::move(*file));
  }

  // Stores the item's outcome, then lets every item whose turn has come take effect. Only
  // outcomes that wait for an earlier item are kept, so memory follows the threads' lead over
  // each other, not the size of the package.
  void complete(std::size_t item_number, Outcome outcome) {
    std::lock_guard lock(m_commit_mutex);
    if (item_number != m_next_commit) {
      m_waiting.emplace(item_number, std::move(outcome));
      return;
    }
    std::optional<Outcome> current(std::move(outcome));
    while (!m_failure) {
      if (auto committed = commit(m_plan.items[m_next_commit], *current); !committed) {
        m_failure = std::move(committed.error());
        stop_after(m_next_commit);
        return;
      }
      ++m_next_commit;
      auto next = m_waiting.find(m_next_commit);
      if (next == m_waiting.end()) return;
      current.emplace(std::move(next->second));
      m_waiting.erase(next);
    }
  }

  std::expected<void, std::string> commit(const WorkItem& item, Outcome& outcome) const {
    if (outcome.error) return std::unexpected(std::move(*outcome.error));
    if (item.is_folder) {
      std::error_code ec;
      fs::create_directories(m_plan.output_of(item), ec);
      if (ec) return std::unexpected(platform::os_error_text(ec));
      return {};
    }
    if (auto published = outcome.file->publish(); !published) {
      return std::unexpected(failed_to_write_text(m_plan.output_of(item), published.error()));
    }
    return {};
  }

  void stop_after(std::size_t item) {
    std::size_t current = m_failed_item.load();
    while (item < current && !m_failed_item.compare_exchange_weak(current, item)) {
    }
  }

  const Plan& m_plan;
  int m_archive_fd;
  std::atomic<std::size_t> m_next{0};
  // No item after this one is started.
  std::atomic<std::size_t> m_failed_item{SIZE_MAX};
  std::mutex m_commit_mutex;
  std::unordered_map<std::size_t, Outcome> m_waiting;
  std::size_t m_next_commit = 0;
  std::optional<std::string> m_failure;
};

}  // namespace

InOrderOutcome extract_in_order(const Plan& plan, int archive_fd) { return Extraction(plan, archive_fd).run(); }

}  // namespace tovren::packages
