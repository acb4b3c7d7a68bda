/*
 * Runs the whole self-update against a local HTTP stub: download, checks, swap of the executable,
 * start of the new build and, if that fails, the way back. A fixture gives each run its folder,
 * stub and event recorder, and blocks until the update's coroutine has a result. The tests then
 * read the folder: success leaves the new build at the executable's path and the previous one
 * under .old, while a refused download leaves only the running build. A build that was taken back
 * stays under .new. Real compiled programs serve as updates, since made-up bytes do not pass the
 * layout check.
 */
#include "updater/self_update.hpp"

#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/use_future.hpp>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "packages/zip_fixture.hpp"
#include "platform/sha256.hpp"
#include "support/http_stub.hpp"
#include "support/recording_app.hpp"

namespace tovren::updater {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::HttpStub;
using test::read_file;
using test::StubReply;
using test::TempDir;
using test::tree_of;
using test::write_file;

// This text is no ELF file, yet updates over it are accepted. So the new build is compared with
// the running process, not with the file at the executable's path.
const std::string old_build = "#!/bin/sh\n# the running build\n";

// The first bytes of this test program: an update must be an ELF file of the same kind.
std::string own_header() {
  // Twenty bytes reach to the end of the machine field, the last one the comparison of kinds
  // needs.
  std::string bytes(20, '\0');
  std::ifstream("/proc/self/exe", std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

// An ELF header of the right kind, and junk where its tables should be.
const std::string elf_junk = own_header() + std::string(1984, 'j');

// The new build with one byte of its ELF header changed.
std::string new_build_with(std::size_t offset, char value) {
  std::string bytes = read_file(FAKE_NEW_BUILD);
  // The cases below use offset 4 for the class, 5 for the byte order and 18 for the low byte of
  // the machine.
  bytes[offset] = value;
  return bytes;
}

// The order of the members matters: executable is built from dir, and as they are destroyed in
// reverse, the runtime goes before the stub and the folder that its work uses.
struct Update {
  TempDir dir;
  fs::path executable = dir.path() / "tovren-launcher";
  HttpStub stub;
  runtime::TaskRuntime runtime{2};
  std::shared_ptr<testing::RecordingApp> app = std::make_shared<testing::RecordingApp>();

  // The mode is 0750. Later tests look for it on the installed build, so the swap has to carry it
  // over from the replaced file.
  Update() {
    write_file(executable, old_build);
    fs::permissions(executable, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  }

  // The stub's host stands for the deployment's own.
  UpdateTarget target() const { return {executable, 4242, {{"127.0.0.1"}, PlainHttp::allowed_on_loopback}}; }

  // Starts the update on the runtime and waits in get(), so the test reads files and events only
  // after the coroutine has finished. Arguments left out mean no published checksum, no declared
  // size, the normal stall limit and the real disk.
  std::expected<void, std::string> run(std::string url, UpdateTarget target,
                                       std::optional<std::string> sha256 = std::nullopt,
                                       std::optional<std::uint64_t> size_bytes = std::nullopt,
                                       std::chrono::milliseconds stall_limit = platform::http::download_stall_limit,
                                       std::optional<std::uint64_t> disk_room = std::nullopt) {
    desktop::EventEmitterPtr events = app;
    UpdateRequest request{std::move(url), std::move(sha256), size_bytes, stall_limit};
    if (disk_room) {
      // The updater keeps a margin of the disk free, so the margin is added here and room is
      // exactly what the download may write: a room of 100000 is reported as 100000 bytes. The
      // lambda holds its own copy because the request is moved away.
      request.free_space = [room = *disk_room](const fs::path&) {
        return std::optional<std::uint64_t>(platform::http::download_free_space_margin + room);
      };
    }
    return asio::co_spawn(runtime.executor(),
                          relaunch_with_update(std::move(events), runtime, std::move(request), std::move(target)),
                          asio::use_future)
        .get();
  }
};

// The events are compared as text, so the order of the keys counts, and the percentage is passed
// as a string to keep its decimal, as in 100.0.
std::string payload(std::uint64_t bytes, std::uint64_t total, const std::string& stage, const std::string& percentage) {
  return "{\"bytesDownloaded\":" + std::to_string(bytes) + ",\"totalBytes\":" + std::to_string(total) +
         ",\"stage\":\"" + stage + "\",\"percentage\":" + percentage + ",\"error\":null}";
}

TEST(SelfUpdate, SwapsTheExecutableAndRelaunches) {
  Update update;
  const std::string new_build = read_file(FAKE_NEW_BUILD);
  // No content length: then only the minimum size counts.
  update.stub.on("GET", "/launcher", StubReply{.body = new_build, .framing = test::BodyFraming::until_close});

  const auto result = update.run(update.stub.url("/launcher"), update.target());
  ASSERT_TRUE(result.has_value()) << result.error();

  // Compared inside EXPECT_TRUE so that a failure does not print two whole binaries.
  EXPECT_TRUE(read_file(update.executable) == new_build);
  EXPECT_EQ(fs::status(update.executable).permissions(),
            fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  EXPECT_EQ(read_file(update.dir.path() / "tovren-launcher.old"), old_build);
  EXPECT_FALSE(fs::exists(update.dir.path() / "tovren-launcher.new"));

  const fs::path record = update.dir.path() / "relaunched.txt";
  // The new build confirms its start before it writes the record, so run() can return before the
  // file exists; this waits up to 1000 * 10 ms = 10 seconds. The build renames the finished file
  // into place, so once it exists it is complete.
  for (int i = 0; i < 1000 && !fs::exists(record); ++i) std::this_thread::sleep_for(10ms);
  // The new build is started in the executable's folder with the id from the target, 4242, to wait
  // for. The last line shows that the variable asking for the confirmation is gone from its
  // environment.
  EXPECT_EQ(read_file(record), "cwd=" + update.dir.path().string() + "\n--wait-pid\n4242\nconfirm=dropped\n");

  // Quitting is the command layer's step (lib/launcher_update.hpp), not the updater's.
  EXPECT_TRUE(update.app->exit_requests().empty());
  const auto events = update.app->events_named("launcher-update-progress");
  ASSERT_FALSE(events.empty());
  // The total is 0 because the reply had no length, yet the last stage still reports 100.0.
  EXPECT_EQ(events.back().payload, payload(new_build.size(), 0, "restarting", "100.0"));
}

std::string sha256_of(std::string_view bytes) {
  auto hash = platform::Sha256::create();
  // ASSERT_TRUE cannot be used here, since it returns without a value and this function has to
  // return one.
  EXPECT_TRUE(hash.has_value());
  hash->update(bytes);
  return hash->hex_digest();
}

TEST(SelfUpdate, APublishedChecksumThatMatchesLetsTheUpdateThrough) {
  Update update;
  const std::string new_build = read_file(FAKE_NEW_BUILD);
  update.stub.on("GET", "/launcher", StubReply{.body = new_build});
  std::string digest = sha256_of(new_build);
  // The digest is sent in capitals to show that case does not matter. toupper() is undefined for
  // negative values, hence the unsigned char.
  std::ranges::transform(digest, digest.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  const auto result = update.run(update.stub.url("/launcher"), update.target(), digest);
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_TRUE(read_file(update.executable) == new_build);
}

TEST(SelfUpdate, AReleaseSizeThatFitsLetsTheUpdateThrough) {
  Update update;
  const std::string new_build = read_file(FAKE_NEW_BUILD);
  // A chunked reply has no Content-Length, so the size passed to run() is the only one the
  // download can be held to.
  update.stub.on("GET", "/launcher", StubReply{.body = new_build, .framing = test::BodyFraming::chunked});
  const auto result = update.run(update.stub.url("/launcher"), update.target(), std::nullopt, new_build.size());
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_TRUE(read_file(update.executable) == new_build);
}

// A build whose program interpreter does not exist passes every check but cannot be started.
TEST(SelfUpdate, RelaunchFailureRollsBack) {
  Update update;
  std::string unstartable = read_file(FAKE_NEW_BUILD);
  const auto interpreter = unstartable.find("/ld-linux");
  ASSERT_NE(interpreter, std::string::npos);
  // Changes the letter after the slash, so /ld-linux becomes /Xd-linux. The length stays the same,
  // so no offset in the file moves and the layout check still passes.
  unstartable[interpreter + 1] = 'X';
  update.stub.on("GET", "/launcher", StubReply{.body = unstartable});
  const auto result = update.run(update.stub.url("/launcher"), update.target());
  ASSERT_FALSE(result.has_value());
  // The kernel reports a missing interpreter with the same error as a missing program, although
  // the new build itself was in place.
  EXPECT_EQ(result.error(), "Failed to relaunch updated executable: No such file or directory (os error 2)");
  EXPECT_EQ(read_file(update.executable), old_build);
  EXPECT_TRUE(read_file(update.dir.path() / "tovren-launcher.new") == unstartable);
  // No .old is left, because the previous build was moved back to its own name; the new one went
  // back to .new.
  EXPECT_EQ(tree_of(update.dir.path()), (std::set<std::string>{"tovren-launcher", "tovren-launcher.new"}));
  EXPECT_TRUE(update.app->exit_requests().empty());
}

// A new build that starts but never says so is taken back, and the previous one is put back.
TEST(SelfUpdate, ANewBuildThatDoesNotStartIsTakenBack) {
  struct Case {
    std::string what;
    std::string build;
    std::string why;
  };
  const std::vector<Case> cases = {
      {"it exits at once", FAKE_DEAD_BUILD, "it ended with exit code 3"},
      {"it keeps silent", FAKE_SILENT_BUILD, "it did not say within 300 milliseconds that it started, so it was stopped"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Update update;
    const std::string build = read_file(c.build);
    update.stub.on("GET", "/launcher", StubReply{.body = build});
    auto target = update.target();
    // The short limit ends the silent case quickly and appears in its error text. The other build
    // ends with code 3 by itself, which is reported instead of the limit.
    target.start_limit = 300ms;
    const auto result = update.run(update.stub.url("/launcher"), target);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(),
              "The updated launcher did not start: " + c.why + ". The previous launcher was restored and keeps running.");
    EXPECT_EQ(read_file(update.executable), old_build);
    EXPECT_EQ(fs::status(update.executable).permissions(),
              fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    EXPECT_TRUE(read_file(update.dir.path() / "tovren-launcher.new") == build);
    EXPECT_EQ(tree_of(update.dir.path()), (std::set<std::string>{"tovren-launcher", "tovren-launcher.new"}));
    EXPECT_TRUE(update.app->exit_requests().empty());
  }
}

// The download is checked through the file it was written to; another file put at its name
// meanwhile is neither checked nor installed.
TEST(SelfUpdate, AFileSwappedInAtTheNewNameIsNotInstalled) {
  Update update;
  const std::string new_build = read_file(FAKE_NEW_BUILD);
  // A third of the size plus one makes three pieces: 300 bytes would go out as 101, 101 and 98.
  // The pauses between them give the other thread time to act while the download is still running.
  update.stub.on("GET", "/launcher",
                 StubReply{.body = new_build, .piece_size = new_build.size() / 3 + 1, .piece_delay = 300ms});
  const fs::path new_path = update.dir.path() / "tovren-launcher.new";
  const std::string impostor = read_file(FAKE_DEAD_BUILD);
  // Waits up to 5 seconds for the download's file to appear, then renames a finished file over it.
  // The rename changes only what the name points at; the updater's open file stays the one it is
  // writing.
  std::thread swapper([&] {
    for (int i = 0; i < 1000 && !fs::exists(new_path); ++i) std::this_thread::sleep_for(5ms);
    write_file(update.dir.path() / "impostor", impostor);
    fs::rename(update.dir.path() / "impostor", new_path);
  });
  const auto result = update.run(update.stub.url("/launcher"), update.target());
  // Joined before the first ASSERT, which may return from the test: destroying a thread that is
  // still joinable ends the whole program.
  swapper.join();
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "The update file \"" + new_path.string() +
                                "\" was replaced by another file during the update, so the update was not installed.");
  EXPECT_EQ(read_file(update.executable), old_build);
  EXPECT_TRUE(read_file(new_path) == impostor) << "the other file is left where it was put";
  EXPECT_EQ(tree_of(update.dir.path()), (std::set<std::string>{"tovren-launcher", "tovren-launcher.new"}));
  EXPECT_TRUE(update.app->exit_requests().empty());
}

TEST(SelfUpdate, FailuresKeepTheRunningBuild) {
  const std::set<std::string> untouched = {"tovren-launcher"};
  const std::set<std::string> new_build_left = {"tovren-launcher", "tovren-launcher.new"};
  const std::string own_hosts = "Launcher updates are only downloaded from this launcher's own servers (127.0.0.1)";
  struct Case {
    std::string what;
    StubReply reply;
    // Only the start is compared, because the rest can hold the stub's port, a path or a text from
    // the system.
    std::string error_start;
    std::set<std::string> files;
    PlainHttp plain_http = PlainHttp::allowed_on_loopback;
    std::string url = "";  // the stub's /launcher when empty
    std::optional<std::string> sha256 = std::nullopt;
    // False for what is refused before a connection is made: a plain or foreign address, or a
    // malformed checksum.
    bool asked = true;  // whether the stub hears of the update
    std::optional<std::uint64_t> size_bytes = std::nullopt;
    std::chrono::milliseconds stall_limit = platform::http::download_stall_limit;
    std::optional<std::uint64_t> disk_room = std::nullopt;  // none: the real disk
  };
  const std::string other_kind = "Downloaded update is for another kind of machine (ELF ";
  const std::string not_valid = "Downloaded update file is not a valid Linux executable (";
  const std::string whole_build = read_file(FAKE_NEW_BUILD);
  // Together with elf_junk this makes 2004 + 65536 = 67540 bytes, over the declared 2004 but under
  // the disk room of 100000. That last limit is reached only because the body goes on.
  const std::string flood(64 * 1024, 'f');
  // elf_junk is 20 + 1984 = 2004 bytes, the size some cases declare. It would also fail the layout
  // check, so the integrity error shows that the checksum is compared first. The machine byte is
  // changed by XOR, which gives another value on any host: 0x3e becomes 0x6b. The too-small file
  // arrives complete, 1023 of 1023 bytes, and fails on the minimum alone. The announced 2 GiB meet
  // a disk room of 8 GiB, so the fixed limit of 1 GiB is what stops them.
  const std::vector<Case> cases = {
      {"plain http", StubReply{.body = elf_junk},
       "Launcher updates are only downloaded from https:// addresses, not from \"http://127.0.0.1:", untouched,
       PlainHttp::refused, "", std::nullopt, false},
      {"a foreign host", StubReply{.body = elf_junk}, own_hosts + ", not from \"https://evil.test/launcher\"", untouched,
       PlainHttp::allowed_on_loopback, "https://evil.test/launcher", std::nullopt, false},
      {"a loopback host that is not the deployment's", StubReply{.body = elf_junk}, own_hosts + ", not from \"http://localhost:",
       untouched, PlainHttp::allowed_on_loopback, "localhost", std::nullopt, false},
      {"a checksum that is not one", StubReply{.body = elf_junk},
       "Invalid update checksum: expected 64 hexadecimal digits of SHA-256, got \"abc\"", untouched,
       PlainHttp::allowed_on_loopback, "", "abc", false},
      {"not found", StubReply{.status = 404}, "Download failed with HTTP status: 404 Not Found", untouched},
      {"redirected to plain http", StubReply{.status = 302, .headers = {{"Location", "/elsewhere"}}},
       "Network request failed: request to http://127.0.0.1:", untouched},
      {"redirected to a foreign host", StubReply{.status = 302, .headers = {{"Location", "https://evil.test/launcher"}}},
       "Network request failed: request to http://127.0.0.1:", untouched},
      {"too small", StubReply{.body = elf_junk.substr(0, 1023)},
       "Downloaded update file is incomplete (1023 of 1023 bytes).", untouched},
      {"cut short", StubReply{.body = elf_junk, .announced_length = 5000}, "Error during streaming: ", untouched},
      {"not an executable", StubReply{.body = "PK\x03\x04" + std::string(2000, 'z')},
       "Downloaded update file is not a valid Linux executable (missing ELF header).", untouched},
      {"another file than the release published", StubReply{.body = elf_junk},
       "Downloaded update file failed its integrity check (expected " + std::string(64, 'a') + ", got " +
           sha256_of(elf_junk) + ").",
       untouched, PlainHttp::allowed_on_loopback, "", std::string(64, 'A')},
      {"a build for another machine", StubReply{.body = new_build_with(18, static_cast<char>(own_header()[18] ^ 0x55))},
       other_kind + "machine differs from this launcher's).", untouched},
      {"a build of another class", StubReply{.body = new_build_with(4, own_header()[4] == 2 ? 1 : 2)},
       other_kind + "class differs from this launcher's).", untouched},
      {"a build of another byte order", StubReply{.body = new_build_with(5, own_header()[5] == 1 ? 2 : 1)},
       other_kind + "byte order differs from this launcher's).", untouched},
      {"a body that never ends", StubReply{.body = elf_junk + flood, .framing = test::BodyFraming::chunked, .endless = true},
       "The download is larger than the 2004 bytes declared; it was stopped.", untouched,
       PlainHttp::allowed_on_loopback, "", std::nullopt, true, 2004},
      {"announcing more than the release declares", StubReply{.body = elf_junk, .announced_length = 64u << 20},
       "The download is larger than the 2004 bytes declared; it was stopped.", untouched,
       PlainHttp::allowed_on_loopback, "", std::nullopt, true, 2004},
      {"a body that stalls", StubReply{.body = elf_junk, .piece_size = 1500, .piece_delay = 20s},
       "The download stalled: no data arrived for 300 milliseconds.", untouched, PlainHttp::allowed_on_loopback, "",
       std::nullopt, true, std::nullopt, 300ms},
      // A server that sends the first part of a build under an exact Content-Length.
      {"the first part of a build", StubReply{.body = whole_build.substr(0, whole_build.size() * 3 / 5)},
       not_valid + "its section headers lie outside the file).", untouched},
      {"only junk after an ELF header", StubReply{.body = elf_junk},
       not_valid + "its program headers lie outside the file).", untouched},
      {"no declared size and a body that never ends",
       StubReply{.body = elf_junk + flood, .framing = test::BodyFraming::chunked, .endless = true},
       "The download does not fit on the disk: 100000 bytes can still be written to \"", untouched,
       PlainHttp::allowed_on_loopback, "", std::nullopt, true, std::nullopt, platform::http::download_stall_limit, 100000},
      {"announcing more than an update may have", StubReply{.body = elf_junk, .announced_length = 2ull << 30},
       "The download is larger than the 1073741824 bytes it may have; it was stopped.", untouched,
       PlainHttp::allowed_on_loopback, "", std::nullopt, true, std::nullopt, platform::http::download_stall_limit,
       8ull << 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Update update;
    // The expected listings hold no .new file, so a stale one must be gone after each failure,
    // even when the update is refused before any request.
    write_file(update.dir.path() / "tovren-launcher.new", "stale partial download");
    update.stub.on("GET", "/launcher", c.reply);
    update.stub.on("GET", "/elsewhere", StubReply{.body = elf_junk});
    auto target = update.target();
    target.source.plain_http = c.plain_http;
    std::string url = c.url.empty() ? update.stub.url("/launcher") : c.url;
    if (c.url == "localhost") url = "http://localhost:" + std::to_string(update.stub.port()) + "/launcher";

    const auto result = update.run(url, target, c.sha256, c.size_bytes, c.stall_limit, c.disk_room);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().substr(0, c.error_start.size()), c.error_start) << result.error();
    EXPECT_EQ(tree_of(update.dir.path()), c.files);
    EXPECT_EQ(read_file(update.executable), old_build);
    EXPECT_TRUE(update.app->exit_requests().empty());
    // One request also rules out a retry, and for the redirects it means that the second address
    // was not asked.
    EXPECT_EQ(update.stub.requests().size(), c.asked ? 1u : 0u) << "a redirect is refused before it is followed";
  }
}

TEST(SelfUpdate, RedirectRefusalsNameTheirRule) {
  Update update;
  update.stub.on("GET", "/launcher", StubReply{.status = 302, .headers = {{"Location", "https://evil.test/launcher"}}});
  const auto result = update.run(update.stub.url("/launcher"), update.target());
  ASSERT_FALSE(result.has_value());
  // The reason at the end is the rule that also refuses a foreign first address, wrapped in the
  // request that led to it.
  EXPECT_EQ(result.error(), "Network request failed: request to " + update.stub.url("/launcher") +
                                " failed: the redirect to \"https://evil.test/launcher\" was refused: Launcher updates "
                                "are only downloaded from this launcher's own servers (127.0.0.1)");
}

TEST(SelfUpdate, ExecutableThatCannotBeFoundOrMoved) {
  struct Case {
    std::string what;
    std::expected<fs::path, std::string> executable;
    std::string error;
  };
  // One fixture serves all three cases, as none of them touches its executable.
  Update update;
  const std::string new_build = read_file(FAKE_NEW_BUILD);
  update.stub.on("GET", "/launcher", StubReply{.body = new_build});
  // The folder exists and only the file is missing, so the download and its checks succeed and the
  // failure comes when the file is to be moved aside.
  const fs::path missing = update.dir.path() / "gone";
  // The first two fail on the path itself: one carries the error of the lookup, the other is a
  // bare name, whose parent path is empty.
  const std::vector<Case> cases = {
      {"unknown", std::unexpected("readlink failed"), "Could not determine current executable path: readlink failed"},
      {"no folder", fs::path("tovren-launcher"), "Could not determine executable parent directory"},
      {"missing", missing, "Failed to move current executable aside: No such file or directory (os error 2)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto result =
        update.run(update.stub.url("/launcher"), {c.executable, 4242, {{"127.0.0.1"}, PlainHttp::allowed_on_loopback}});
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), c.error);
  }
  // The downloaded build waits beside the missing executable for the next attempt.
  EXPECT_TRUE(read_file(update.dir.path() / "gone.new") == new_build);
}

}  // namespace
}  // namespace tovren::updater
