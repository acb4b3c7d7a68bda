#include "packages/install_claim.hpp"

#include <mutex>
#include <set>
#include <utility>

namespace tovren::packages {
namespace {

struct Claims {
  std::mutex mutex;
  std::set<std::string> app_ids;
};

Claims& claims() {
  static Claims instance;
  return instance;
}

}  // namespace

std::expected<InstallClaim, std::string> InstallClaim::take(std::string app_id) {
  auto& all = claims();
  std::lock_guard lock(all.mutex);
  if (!all.app_ids.insert(app_id).second) return std::unexpected(app_id + " is already being installed.");
  return InstallClaim(std::move(app_id));
}

InstallClaim::InstallClaim(InstallClaim&& other) noexcept
    : m_app_id(std::move(other.m_app_id)), m_held(std::exchange(other.m_held, false)) {}

InstallClaim::~InstallClaim() {
  if (!m_held) return;
  auto& all = claims();
  std::lock_guard lock(all.mutex);
  all.app_ids.erase(m_app_id);
}

}  // namespace tovren::packages
