/*
 * Opens libcurl at run time, fills a table of function pointers from it and runs curl's global
 * initialisation, all at most once per process. The first call of curl_library() runs load() and
 * keeps its result, either the finished table or an error text. Later calls repeat no work: they
 * hand out a pointer to the same stored table, or a copy of the same error.
 */
#include "platform/curl_library.hpp"

#include "platform/shared_library.hpp"

namespace tovren::platform {
namespace {

// The library's name as the headers we build against give its ABI.
constexpr char kCurlSoname[] = "libcurl.so.4";

std::expected<CurlLibrary, std::string> load() {
  auto opened = open_shared_library(kCurlSoname, "HTTP library");
  if (!opened) return std::unexpected(opened.error());
  void* handle = *opened;
  CurlLibrary curl{};
  // The chain stops at the first name that cannot be resolved and leaves the later pointers null,
  // so a partly filled table must not get past the check below. A function added to CurlLibrary
  // needs its own entry here, or its pointer stays null.
  const bool complete = resolve(handle, "curl_global_init", curl.global_init) &&
                        resolve(handle, "curl_easy_init", curl.easy_init) &&
                        resolve(handle, "curl_easy_cleanup", curl.easy_cleanup) &&
                        resolve(handle, "curl_easy_setopt", curl.easy_setopt) &&
                        resolve(handle, "curl_easy_getinfo", curl.easy_getinfo) &&
                        resolve(handle, "curl_easy_pause", curl.easy_pause) &&
                        resolve(handle, "curl_easy_strerror", curl.easy_strerror) &&
                        resolve(handle, "curl_multi_init", curl.multi_init) &&
                        resolve(handle, "curl_multi_cleanup", curl.multi_cleanup) &&
                        resolve(handle, "curl_multi_add_handle", curl.multi_add_handle) &&
                        resolve(handle, "curl_multi_remove_handle", curl.multi_remove_handle) &&
                        resolve(handle, "curl_multi_perform", curl.multi_perform) &&
                        resolve(handle, "curl_multi_poll", curl.multi_poll) &&
                        resolve(handle, "curl_multi_info_read", curl.multi_info_read) &&
                        resolve(handle, "curl_multi_strerror", curl.multi_strerror) &&
                        resolve(handle, "curl_slist_append", curl.slist_append) &&
                        resolve(handle, "curl_slist_free_all", curl.slist_free_all) &&
                        resolve(handle, "curl_url", curl.url) &&
                        resolve(handle, "curl_url_cleanup", curl.url_cleanup) &&
                        resolve(handle, "curl_url_set", curl.url_set) &&
                        resolve(handle, "curl_url_get", curl.url_get) &&
                        resolve(handle, "curl_url_strerror", curl.url_strerror) &&
                        resolve(handle, "curl_free", curl.free);
  if (!complete) return std::unexpected(missing_function_text(kCurlSoname, "HTTP library"));
  // Curl wants its global set-up done before other calls, and this one goes through the table
  // itself, so it follows the completeness check.
  if (curl.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return std::unexpected(std::string("the HTTP library could not be initialised"));
  return curl;
}

}  // namespace

std::expected<const CurlLibrary*, std::string> curl_library() {
  // Kept for the process's life: handles and the TLS state live in it.
  static const std::expected<CurlLibrary, std::string> loaded = load();
  if (!loaded) return std::unexpected(loaded.error());
  // Points into the static above, so callers share one table and must not free it.
  return &*loaded;
}

}  // namespace tovren::platform
