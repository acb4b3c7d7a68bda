#pragma once
// Small zip archives built on the fly with libzip.

#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "packages/test_files.hpp"

namespace tovren::test {

// Every path under `root`, relative, folders with a trailing '/'.
inline std::set<std::string> tree_of(const std::filesystem::path& root) {
  std::set<std::string> tree;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    std::string rel = std::filesystem::relative(entry.path(), root).string();
    if (entry.is_directory()) rel += '/';
    tree.insert(rel);
  }
  return tree;
}

struct ZipEntry {
  ZipEntry(std::string name_, std::string content_, zip_int32_t method_ = ZIP_CM_DEFLATE, bool encrypted_ = false,
           std::optional<mode_t> unix_mode_ = std::nullopt)
      : name(std::move(name_)),
        content(std::move(content_)),
        method(method_),
        encrypted(encrypted_),
        unix_mode(unix_mode_) {}

  std::string name;
  std::string content;
  zip_int32_t method;
  bool encrypted;
  std::optional<mode_t> unix_mode;
};

// A name libzip will not write (one holding a NUL, or a second entry of the same name) is
// written under a placeholder of the same length and replaced in the finished bytes.
struct NamePatch {
  std::string placeholder;
  std::string name;
};

// Writes the entries in order.
inline void write_zip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries,
                      const std::vector<NamePatch>& patches = {}) {
  if (entries.empty()) {
    write_file(path, std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    return;
  }
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr) throw std::runtime_error("zip_open failed");
  for (const auto& entry : entries) {
    zip_int64_t index;
    const bool folder = !entry.name.empty() && entry.name.back() == '/' && entry.content.empty() && !entry.encrypted;
    if (folder) {
      index = zip_dir_add(archive, entry.name.substr(0, entry.name.size() - 1).c_str(), ZIP_FL_ENC_UTF_8);
    } else {
      zip_source_t* source = zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
      index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
      if (index < 0) zip_source_free(source);
    }
    if (index < 0) throw std::runtime_error(std::string("adding entry failed: ") + zip_strerror(archive));
    zip_set_file_compression(archive, index, entry.method, 6);
    if (entry.encrypted) zip_file_set_encryption(archive, index, ZIP_EM_AES_256, "secret");
    if (entry.unix_mode) {
      zip_file_set_external_attributes(archive, index, 0, ZIP_OPSYS_UNIX,
                                       static_cast<zip_uint32_t>(*entry.unix_mode) << 16);
    }
  }
  if (zip_close(archive) != 0) throw std::runtime_error(std::string("zip_close failed: ") + zip_strerror(archive));

  if (patches.empty()) return;
  std::string bytes = read_file(path);
  for (const auto& patch : patches) {
    if (patch.placeholder.size() != patch.name.size()) throw std::runtime_error("patch changes the name length");
    for (std::size_t at = bytes.find(patch.placeholder); at != std::string::npos;
         at = bytes.find(patch.placeholder, at + 1)) {
      bytes.replace(at, patch.name.size(), patch.name);
    }
  }
  write_file(path, bytes);
}

}  // namespace tovren::test
