#pragma once
// One install per title and per install folder at a time, across the whole process: two
// installs of one title, or of two titles into one folder, would share the folder, its
// temporary archive and its record. The claim is held for as long as the install's frame lives,
// so success, failure, an exception and a cancelled task all release it.

#include <expected>
#include <string>
#include <string_view>
#include <utility>

namespace tovren::packages {

class InstallClaim {
 public:
  // The claim for `app_id` and its folder, or the refusal while another install holds either:
  // "<appId> is already being installed." or, for the folder, `other_title_in_folder_text`.
  // Two spellings of one folder (a symbolic link, a trailing slash) are one folder.
  static std::expected<InstallClaim, std::string> take(std::string app_id, std::string_view install_dir);

  ~InstallClaim();
  InstallClaim(InstallClaim&& other) noexcept;
  InstallClaim& operator=(InstallClaim&&) = delete;
  InstallClaim(const InstallClaim&) = delete;
  InstallClaim& operator=(const InstallClaim&) = delete;

 private:
  InstallClaim(std::string app_id, std::string folder)
      : m_app_id(std::move(app_id)), m_folder(std::move(folder)), m_held(true) {}

  std::string m_app_id;
  std::string m_folder;
  bool m_held = false;
};

// "Cannot install <appId>: its install folder "<dir>" holds the install of another title
// ("<other>"), which is left as it is."
std::string other_title_in_folder_text(std::string_view app_id, std::string_view install_dir, std::string_view other);

}  // namespace tovren::packages
