#pragma once
// A file being unpacked. It is written under a temporary name in the folder of its final path
// and renamed over that path only when complete, so a running game keeps the file it has
// open or mapped (overwriting it in place would fail for its executable with "text file busy"
// and crash it for a loaded library), and a failed install never leaves a half-written file
// under a real name.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

#include <sys/types.h>

#include "platform/unique_fd.hpp"

namespace tovren::packages {

enum class ExecuteBits { no, yes };

class OutputFile {
 public:
  // Creates the temporary file beside `final_path`; `unique` keeps names apart when several
  // files are unpacked into one folder at once. The error is the system's error code.
  static std::expected<OutputFile, int> create(const std::filesystem::path& final_path, ExecuteBits execute,
                                               std::uint64_t unique);

  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&&) = delete;
  OutputFile(const OutputFile&) = delete;
  ~OutputFile();

  // Writes all of `data`; the error is the system's error text.
  std::expected<void, std::string> write(const void* data, std::size_t size);
  // Closes the file, which stays under its temporary name until `publish`.
  std::expected<void, std::string> finish();
  // Renames the finished file over the final path. A file never published is deleted.
  std::expected<void, std::string> publish();

 private:
  OutputFile(int fd, std::filesystem::path temp_path, std::filesystem::path final_path);
  void discard();

  platform::UniqueFd m_fd;
  bool m_temp_exists = false;
  std::filesystem::path m_temp_path;
  std::filesystem::path m_final_path;
};

// Deletes, anywhere under `install_dir`, the temporary files of unpacks whose process is gone
// (`.tovren-part-<pid>-…`, left by a crash or a kill), so they do not pile up across
// reinstalls. Links are not followed; failures are ignored.
void remove_stale_parts(const std::filesystem::path& install_dir);

// True when both paths name one existing file.
bool is_same_file(const std::filesystem::path& path, dev_t device, ino_t inode);

}  // namespace tovren::packages
