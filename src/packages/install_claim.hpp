#pragma once
// One install per title at a time, across the whole process: two installs of one title would
// share its folder and its temporary archive. The claim is held for as long as the install's
// frame lives, so success, failure, an exception and a cancelled task all release it.

#include <expected>
#include <string>
#include <utility>

namespace tovren::packages {

class InstallClaim {
 public:
  // The claim for `app_id`, or "<appId> is already being installed." while another holds it.
  static std::expected<InstallClaim, std::string> take(std::string app_id);

  ~InstallClaim();
  InstallClaim(InstallClaim&& other) noexcept;
  InstallClaim& operator=(InstallClaim&&) = delete;
  InstallClaim(const InstallClaim&) = delete;
  InstallClaim& operator=(const InstallClaim&) = delete;

 private:
  explicit InstallClaim(std::string app_id) : m_app_id(std::move(app_id)), m_held(true) {}

  std::string m_app_id;
  bool m_held = false;
};

}  // namespace tovren::packages
