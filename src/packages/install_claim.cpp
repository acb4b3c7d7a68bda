/*
 * Keeps a process-wide registry of titles and folders being installed, guarded by one mutex.
 * Taking a claim checks both and enters both under a single lock; destroying the claim removes
 * both. Moving a claim hands over the duty to release, so each successful take is undone once.
 */
#include "packages/install_claim.hpp"

#include <filesystem>
#include <map>
#include <mutex>
#include <set>

namespace tovren::packages {
namespace {

struct Claims {
  std::mutex mutex;
  std::set<std::string> app_ids;
  std::map<std::string, std::string> folders;  // the folder's key, the title installing there
};

// The local static is built on first use, and the language makes that safe when several threads
// arrive together.
Claims& claims() {
  static Claims instance;
  return instance;
}

// The folder's path with every part that exists resolved, so links and spellings meet.
std::string folder_key(std::string_view install_dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path path = fs::absolute(fs::path(install_dir), ec);
  if (ec) path = fs::path(install_dir);
  fs::path resolved = fs::weakly_canonical(path, ec);
  // If resolving fails, the key is only tidied as text, so links are no longer followed.
  if (ec) resolved = path.lexically_normal();
  // A trailing slash may survive resolving: "/g/a/" becomes "/g/a", while the root "/" keeps its
  // only character.
  std::string key = resolved.string();
  while (key.size() > 1 && key.back() == '/') key.pop_back();
  return key;
}

}  // namespace

std::string other_title_in_folder_text(std::string_view app_id, std::string_view install_dir, std::string_view other) {
  return "Cannot install " + std::string(app_id) + ": its install folder \"" + std::string(install_dir) +
         "\" holds the install of another title (\"" + std::string(other) + "\"), which is left as it is.";
}

std::expected<InstallClaim, std::string> InstallClaim::take(std::string app_id, std::string_view install_dir) {
  // Resolved before locking, so slow file system access does not hold up other claims.
  std::string folder = folder_key(install_dir);
  auto& all = claims();
  std::lock_guard lock(all.mutex);
  // Both checks come before either insert, so a refusal leaves nothing to undo.
  if (all.app_ids.contains(app_id)) return std::unexpected(app_id + " is already being installed.");
  if (const auto holder = all.folders.find(folder); holder != all.folders.end()) {
    return std::unexpected(other_title_in_folder_text(app_id, install_dir, holder->second));
  }
  all.app_ids.insert(app_id);
  all.folders.emplace(folder, app_id);
  // The claim keeps the resolved key, so release erases the same entry even if a link has changed
  // since.
  return InstallClaim(std::move(app_id), std::move(folder));
}

InstallClaim::InstallClaim(InstallClaim&& other) noexcept
    : m_app_id(std::move(other.m_app_id)),
      m_folder(std::move(other.m_folder)),
      m_held(std::exchange(other.m_held, false)) {}

InstallClaim::~InstallClaim() {
  // A moved-from claim must not erase entries that now belong to its successor.
  if (!m_held) return;
  auto& all = claims();
  std::lock_guard lock(all.mutex);
  all.app_ids.erase(m_app_id);
  all.folders.erase(m_folder);
}

}  // namespace tovren::packages
