/*
 * Installs packages end to end: a local HTTP stub serves the bytes, download_package runs on a
 * task runtime, and the tests inspect the returned record, the progress events and the files left
 * in a temporary folder. A successful install goes from download through extraction to the written
 * installed.json. The failure tests mostly ask how far a refused or broken install got, by
 * checking that no request was made, no folder was created, no archive stayed behind or the old
 * record is unchanged. Others run two installs at once, or leave remains of a killed one in the
 * folder.
 */
#include "packages/download_package.hpp"

#include <asio/co_spawn.hpp>
#include <asio/use_future.hpp>
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "json/reader.hpp"
#include "packages/extract_archive.hpp"
#include "packages/zip_fixture.hpp"
#include "settings/store.hpp"
#include "support/http_stub.hpp"
#include "support/recording_app.hpp"

namespace tovren::packages {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::HttpStub;
using test::read_file;
using test::StubReply;
using test::TempDir;
using test::tree_of;
using test::write_file;
using test::write_zip;
using testing::RecordedEvent;

// Gives lower-case digits with the high half of each byte first: 0xAF yields digits[10] and then
// digits[15], which is "af". The 32 bytes of a SHA-256 digest become 64 characters, the form the
// integrity error message prints.
std::string sha256_hex(const std::string& bytes) {
  // Large enough for whichever digest OpenSSL offers; the number of bytes really written comes
  // back in length.
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  static constexpr char digits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex += digits[digest[i] >> 4];
    hex += digits[digest[i] & 15];
  }
  return hex;
}

// Everything one install needs, built afresh so that tests cannot affect each other. Members are
// destroyed in reverse order, so the runtime goes before the stub and the temporary folder, which
// were declared earlier. The install folder is only named here and not created, which lets tests
// check that a refused install did not create it.
struct Install {
  TempDir root;
  fs::path install_dir = root.path() / "Games" / "title-1";
  HttpStub stub;
  runtime::TaskRuntime runtime{2};
  std::shared_ptr<testing::RecordingApp> app = std::make_shared<testing::RecordingApp>();
  std::string package;

  Install() {
    // The archive is built on disk, read into memory and removed. From then on the stub is its
    // only source, and the folder holds nothing the install did not put there.
    const fs::path zip = root.path() / "package.zip";
    write_zip(zip, {{"bin/game", "#!/bin/sh\necho game\n", ZIP_CM_DEFLATE, false, S_IFREG | 0755},
                    {"data/level.txt", std::string(20000, 'l')}});
    package = read_file(zip);
    fs::remove(zip);
  }

  // A valid request for title-1, which tests then spoil or adjust in one respect. The build number
  // is negative so that a lost sign would show. Fields not listed here, such as the stall limit
  // and the free space probe, keep their defaults until a test sets them by name.
  DownloadRequest request(std::string path, std::optional<std::string> sha256 = std::nullopt) const {
    return {"title-1", "stable", stub.url(path), "1.2.0", -42, install_dir.string(), "bin/game", std::move(sha256), std::nullopt};
  }

  // Starts the coroutine on the runtime and blocks the calling thread until its result is there.
  // It is therefore meant for the test's own thread: called from a runtime thread, it would hold
  // up the very work it waits for. An exception in the coroutine is thrown again by get().
  std::expected<settings::InstalledGameInfo, std::string> run(DownloadRequest request) {
    return asio::co_spawn(runtime.executor(), download_package(app, runtime, std::move(request)), asio::use_future)
        .get();
  }

  std::vector<RecordedEvent> progress() const { return app->events_named("package-progress"); }
};

// Writes the expected event by hand, which fixes member order and number format as well as values.
// The percentage is passed as text because "100.0" has to keep its decimal. The app id is always
// title-1 and the error null, so this suits only the default title's events without an error.
std::string payload(std::uint64_t bytes, std::uint64_t total, const std::string& stage, const std::string& percentage) {
  return "{\"appId\":\"title-1\",\"bytesDownloaded\":" + std::to_string(bytes) + ",\"totalBytes\":" +
         std::to_string(total) + ",\"stage\":\"" + stage + "\",\"percentage\":" + percentage + ",\"error\":null}";
}

TEST(DownloadPackage, InstallsAndRecordsThePackage) {
  Install install;
  install.stub.on("GET", "/game.zip", StubReply{.body = install.package});
  const auto size = install.package.size();

  const auto record = install.run(install.request("/game.zip", sha256_hex(install.package)));
  ASSERT_TRUE(record.has_value()) << record.error();

  EXPECT_EQ(record->app_id, "title-1");
  EXPECT_EQ(record->channel, "stable");
  EXPECT_EQ(record->version, "1.2.0");
  EXPECT_EQ(record->build_number, -42);
  EXPECT_EQ(record->install_dir, install.install_dir.string());
  EXPECT_EQ(record->executable_path, (install.install_dir / "bin/game").string());
  // The record on disk must say the same as the one returned, since later runs have just the file
  // to go by.
  EXPECT_EQ(settings::read_installed_info(install.install_dir.string()), *record);
  // An exact comparison of the whole tree, so a leftover download archive would fail it too.
  EXPECT_EQ(tree_of(install.install_dir),
            (std::set<std::string>{"bin/", "bin/game", "data/", "data/level.txt", "installed.json"}));
  EXPECT_TRUE(fs::status(install.install_dir / "bin/game").permissions() >= fs::perms::owner_exec);

  const auto events = install.progress();
  // Guards the indexing below: with fewer than three events, size() - 3 would wrap around to a
  // huge unsigned index.
  ASSERT_GE(events.size(), 3u);
  // The chunk that reaches the announced length always reports, then extraction, then the end.
  EXPECT_EQ(events[events.size() - 3].payload, payload(size, size, "downloading", "100.0"));
  EXPECT_EQ(events[events.size() - 2].payload, payload(size, size, "extracting", "100.0"));
  EXPECT_EQ(events.back().payload, payload(size, size, "finished", "100.0"));
}

// A body that lasts until the connection closes announces no length, so the total stays 0
// throughout. There is nothing to divide by while downloading, hence 0.0 percent; once the body is
// complete the later stages report 100.0 with the same total of 0.
TEST(DownloadPackage, UnknownLengthReportsZeroPercentWhileDownloading) {
  Install install;
  const auto size = install.package.size();
  // A third of the size plus one makes three pieces: 300 bytes would go out as 101, 101 and 98.
  install.stub.on("GET", "/game.zip",
                  StubReply{.body = install.package,
                            .framing = test::BodyFraming::until_close,
                            .piece_size = size / 3 + 1,
                            .piece_delay = 90ms});

  ASSERT_TRUE(install.run(install.request("/game.zip")).has_value());

  const auto events = install.progress();
  ASSERT_GE(events.size(), 3u);
  // Covers the events before the last two. Adding to i instead of subtracting from size() keeps
  // the unsigned arithmetic from wrapping.
  for (std::size_t i = 0; i + 2 < events.size(); ++i) {
    EXPECT_NE(events[i].payload.find("\"totalBytes\":0,\"stage\":\"downloading\",\"percentage\":0.0,"),
              std::string::npos)
        << events[i].payload;
  }
  EXPECT_EQ(events[events.size() - 2].payload, payload(size, 0, "extracting", "100.0"));
  EXPECT_EQ(events.back().payload, payload(size, 0, "finished", "100.0"));
}

TEST(DownloadPackage, FailuresLeaveNoArchiveAndNoRecord) {
  // One way for a download to fail. The optional fields tighten one limit each: size_bytes is the
  // size the catalogue declares, stall_limit the longest wait for data, and disk_room the bytes
  // that may still be written.
  struct Case {
    std::string what;
    StubReply reply;
    std::string error_start;
    std::optional<std::uint64_t> size_bytes = std::nullopt;
    std::chrono::milliseconds stall_limit = platform::http::download_stall_limit;
    std::optional<std::uint64_t> disk_room = std::nullopt;  // none: the real disk
  };
  // The four bytes are the signature of a zip local file header, so these bodies open like an
  // archive and have to be stopped by the size, stall or disk limits instead.
  const std::string flood = "PK\x03\x04" + std::string(64 * 1024, 'f');
  // 3145728 is 3 MiB. The same message is expected whether the excess shows in an announced
  // length, as with 1u << 30 bytes, or only as an endless body keeps arriving.
  const std::string too_large = "The download is larger than the 3145728 bytes declared; it was stopped.";
  const std::vector<Case> cases = {
      {"not found", StubReply{.status = 404, .body = "gone"}, "Download failed with HTTP status: 404 Not Found"},
      {"cut short", StubReply{.body = "PK\x03\x04 partial", .announced_length = 100000}, "Error during streaming: "},
      {"not an archive", StubReply{.body = "<html>maintenance</html>"},
       "Invalid zip archive: invalid Zip archive: Not a zip archive"},
      {"a chunked body that never ends", StubReply{.body = flood, .framing = test::BodyFraming::chunked, .endless = true},
       too_large, 3145728},
      {"a body that never ends, until the connection closes",
       StubReply{.body = flood, .framing = test::BodyFraming::until_close, .endless = true}, too_large, 3145728},
      {"announcing more than the catalogue declares", StubReply{.body = flood, .announced_length = 1u << 30}, too_large,
       3145728},
      {"a body that stalls", StubReply{.body = flood, .piece_size = 4096, .piece_delay = 20s},
       "The download stalled: no data arrived for 300 milliseconds.", std::nullopt, 300ms},
      {"no declared size and a body that never ends",
       StubReply{.body = flood, .framing = test::BodyFraming::chunked, .endless = true},
       "The download does not fit on the disk: 200000 bytes can still be written to ", std::nullopt,
       platform::http::download_stall_limit, 200000},
      {"no declared size and a Content-Length of 10 GiB", StubReply{.body = flood, .announced_length = 10ull << 30},
       "The download does not fit on the disk: 200000 bytes can still be written to ", std::nullopt,
       platform::http::download_stall_limit, 200000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Install install;
    fs::create_directories(install.install_dir);
    // An archive left by an earlier attempt must be gone as well, since the folder has to be empty
    // after each failure.
    write_file(install.install_dir / ".temp_download.zip", "stale from an earlier attempt");
    install.stub.on("GET", "/game.zip", c.reply);

    auto request = install.request("/game.zip");
    request.size_bytes = c.size_bytes;
    request.stall_limit = c.stall_limit;
    if (c.disk_room) {
      // The probe reports the safety margin plus the room. The download holds the margin back, so
      // exactly the 200000 bytes named in the expected message remain usable, however full the
      // real disk is.
      request.free_space = [room = *c.disk_room](const fs::path&) {
        return std::optional<std::uint64_t>(platform::http::download_free_space_margin + room);
      };
    }
    const auto record = install.run(std::move(request));
    ASSERT_FALSE(record.has_value());
    // Only the start is compared, because some messages go on with a folder path or with details
    // from lower layers.
    EXPECT_EQ(record.error().substr(0, c.error_start.size()), c.error_start) << record.error();
    EXPECT_TRUE(tree_of(install.install_dir).empty());
    for (const auto& event : install.progress()) EXPECT_EQ(event.payload.find("finished"), std::string::npos);
  }
}

// The boundary of the size limit: a body of exactly the declared size is accepted, and only bytes
// beyond it are too many. Chunked framing announces no length, so the received bytes themselves
// have to be counted.
TEST(DownloadPackage, APackageOfItsDeclaredSizeInstalls) {
  Install install;
  install.stub.on("GET", "/game.zip", StubReply{.body = install.package, .framing = test::BodyFraming::chunked});
  auto request = install.request("/game.zip");
  request.size_bytes = install.package.size();
  const auto record = install.run(std::move(request));
  ASSERT_TRUE(record.has_value()) << record.error();
  EXPECT_EQ(settings::read_installed_info(install.install_dir.string()), *record);
}

// The first install is started without waiting for it, so that others can be tried while it runs.
// The same title is refused, a different one goes through, and after both a failure and a success
// the title can be installed again. A claim that outlived its install would show in the last two
// runs.
TEST(DownloadPackage, ATitleInstallsOnceAtATime) {
  Install install;
  // The first install is held midway through its download until the test has tried the others.
  install.stub.on("GET", "/slow.zip",
                  StubReply{.body = install.package, .piece_size = install.package.size() / 2 + 1, .piece_delay = 1500ms});
  install.stub.on("GET", "/game.zip", StubReply{.body = install.package});
  install.stub.on("GET", "/gone.zip", StubReply{.status = 404});
  desktop::EventEmitterPtr events = install.app;
  auto slow = install.request("/slow.zip");
  auto first = asio::co_spawn(install.runtime.executor(), download_package(events, install.runtime, std::move(slow)),
                              asio::use_future);
  // Waits up to about five seconds for the first request to arrive. From then on the first install
  // is known to be under way, so the next attempt cannot win the race and be the one that is
  // accepted.
  for (int i = 0; i < 500 && install.stub.requests().empty(); ++i) std::this_thread::sleep_for(10ms);
  ASSERT_EQ(install.stub.requests().size(), 1u);

  const auto again = install.run(install.request("/game.zip"));
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(again.error(), "title-1 is already being installed.");
  EXPECT_EQ(install.stub.requests().size(), 1u) << "the refused install asked for nothing";

  // Another title installs meanwhile, into its own folder.
  auto other = install.request("/game.zip");
  other.app_id = "title-2";
  other.install_dir = (install.root.path() / "Games" / "title-2").string();
  const auto beside = install.run(other);
  ASSERT_TRUE(beside.has_value()) << beside.error();
  // Without this the test could pass with no overlap at all. If it fails, the pause was too short
  // for the second title's install.
  EXPECT_EQ(first.wait_for(0s), std::future_status::timeout) << "the first install was still running";

  const auto first_record = first.get();
  ASSERT_TRUE(first_record.has_value()) << first_record.error();
  EXPECT_EQ(settings::read_installed_info(install.install_dir.string()), *first_record);

  // Whether an install ends in success or failure, the title is free again afterwards.
  const auto failed = install.run(install.request("/gone.zip"));
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error(), "Download failed with HTTP status: 404 Not Found");
  const auto after = install.run(install.request("/game.zip"));
  EXPECT_TRUE(after.has_value()) << after.error();
}

// Neither has written its record yet, so only the claim on the folder can tell.
TEST(DownloadPackage, TwoTitlesCannotInstallIntoOneFolderAtOnce) {
  Install install;
  install.stub.on("GET", "/slow.zip",
                  StubReply{.body = install.package, .piece_size = install.package.size() / 2 + 1, .piece_delay = 1500ms});
  install.stub.on("GET", "/game.zip", StubReply{.body = install.package});
  desktop::EventEmitterPtr events = install.app;
  auto first = asio::co_spawn(install.runtime.executor(),
                              download_package(events, install.runtime, install.request("/slow.zip")), asio::use_future);
  for (int i = 0; i < 500 && install.stub.requests().empty(); ++i) std::this_thread::sleep_for(10ms);
  ASSERT_EQ(install.stub.requests().size(), 1u);

  auto other = install.request("/game.zip");
  other.app_id = "title-2";
  const auto refused = install.run(other);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "Cannot install title-2: its install folder \"" + install.install_dir.string() +
                                 "\" holds the install of another title (\"title-1\"), which is left as it is.");
  EXPECT_EQ(install.stub.requests().size(), 1u) << "the refused install asked for nothing";

  const auto first_record = first.get();
  ASSERT_TRUE(first_record.has_value()) << first_record.error();
  // The first install must come out complete, with its own record and nothing added by the refused
  // one.
  EXPECT_EQ(settings::read_installed_info(install.install_dir.string()), *first_record);
  EXPECT_EQ(tree_of(install.install_dir),
            (std::set<std::string>{"bin/", "bin/game", "data/", "data/level.txt", "installed.json"}));
}

TEST(DownloadPackage, UnreachableServer) {
  Install install;
  std::string url;
  {
    // The stub lives just long enough to give out an address. After this block nothing answers
    // there, which makes the connection fail without depending on an outside host.
    HttpStub closed;
    url = closed.url("/game.zip");
  }
  auto request = install.request("/game.zip");
  request.url = url;
  const auto record = install.run(request);
  ASSERT_FALSE(record.has_value());
  EXPECT_EQ(record.error().rfind("Network request failed: ", 0), 0u) << record.error();
  // The folder is created before the connection is tried, so it remains after a network failure.
  EXPECT_TRUE(fs::is_directory(install.install_dir));
}

// Here the first install has finished, so the owner of the folder is known from installed.json and
// not from a running claim. The refusal must leave that file unchanged byte for byte and send no
// second request, while title-1 itself may still install over its own files.
TEST(DownloadPackage, AFolderHoldingAnotherTitlesInstallIsLeftAsItIs) {
  Install install;
  install.stub.on("GET", "/game.zip", StubReply{.body = install.package});
  ASSERT_TRUE(install.run(install.request("/game.zip")).has_value());
  const std::string record_before = read_file(install.install_dir / "installed.json");

  auto other = install.request("/game.zip");
  other.app_id = "title-2";
  const auto refused = install.run(other);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "Cannot install title-2: its install folder \"" + install.install_dir.string() +
                                 "\" holds the install of another title (\"title-1\"), which is left as it is.");
  EXPECT_EQ(read_file(install.install_dir / "installed.json"), record_before);
  EXPECT_EQ(install.stub.requests().size(), 1u);

  // The title whose install it is updates in place as before.
  EXPECT_TRUE(install.run(install.request("/game.zip")).has_value());
}

// Reuses one file name for each archive it builds, so the bytes are read into memory before the
// next call replaces them.
std::string zip_bytes(const TempDir& scratch, const std::vector<test::ZipEntry>& entries) {
  const fs::path zip = scratch.path() / "built.zip";
  write_zip(zip, entries);
  return read_file(zip);
}

// Takes the checksum and size of each entry from the caller instead of working them out, which is
// how the tests get an archive whose stated CRC does not fit its contents.
std::string raw_zip_bytes(const TempDir& scratch, const std::vector<test::RawEntry>& entries) {
  const fs::path zip = scratch.path() / "built.zip";
  test::write_raw_zip(zip, entries);
  return read_file(zip);
}

// An update that stops at its second entry either leaves the folder as it was, refused before
// anything was written, or leaves a record that says the first build is no longer whole.
TEST(DownloadPackage, AnUpdateThatStopsMidwayIsNeverRecordedAsAWholeInstall) {
  TempDir scratch;
  const std::string v1 = zip_bytes(scratch, {{"bin/game", "v1 game"}, {"data/level.txt", "v1 level"}});
  const std::string v2 = zip_bytes(scratch, {{"bin/game", "v2 game"}, {"data/level.txt", "v2 level"}});
  // game_after is the first entry's content once the update has failed, and incomplete is the note
  // expected in the record, or none if the folder was not touched.
  struct Case {
    std::string what;
    std::string package;
    std::string error;
    std::string game_after;
    std::optional<std::string> incomplete;
  };
  // The method and encryption problems are found before anything is written, so both files stay at
  // v1. A bad CRC shows only when the second entry is unpacked: by then bin/game is already "v2
  // game", so the record must say so. Flipping one bit with ^ 1 guarantees a checksum that does
  // not match. The numbers 7 and 8 are the lengths of the two texts.
  const std::vector<Case> cases = {
      {"an unsupported method", zip_bytes(scratch, {{"bin/game", "v2 game"}, {"data/level.txt", "v2 level", ZIP_CM_BZIP2}}),
       "unsupported Zip archive: Compression method not supported", "v1 game", std::nullopt},
      {"an encrypted entry", zip_bytes(scratch, {{"bin/game", "v2 game"}, {"data/level.txt", "v2 level", ZIP_CM_DEFLATE, true}}),
       "unsupported Zip archive: Password required to decrypt file", "v1 game", std::nullopt},
      {"a bad CRC",
       raw_zip_bytes(scratch, {{"bin/game", "v2 game", ZIP_CM_STORE, test::crc_of("v2 game"), 7},
                               {"data/level.txt", "v2 level", ZIP_CM_STORE, test::crc_of("v2 level") ^ 1, 8}}),
       "invalid Zip archive: CRC error", "v2 game",
       "Installing version 2.0.0 did not finish: invalid Zip archive: CRC error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Install install;
    install.stub.on("GET", "/v1.zip", StubReply{.body = v1});
    install.stub.on("GET", "/v2-bad.zip", StubReply{.body = c.package});
    install.stub.on("GET", "/v2.zip", StubReply{.body = v2});
    const auto first = install.run(install.request("/v1.zip"));
    ASSERT_TRUE(first.has_value()) << first.error();
    const std::string record_before = read_file(install.install_dir / "installed.json");

    auto update = install.request("/v2-bad.zip");
    update.version = "2.0.0";
    update.build_number = 2;
    const auto failed = install.run(update);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error(), c.error);
    EXPECT_EQ(read_file(install.install_dir / "bin/game"), c.game_after);
    // Holds in all three cases: an entry that fails its check must not replace the file that was
    // there.
    EXPECT_EQ(read_file(install.install_dir / "data/level.txt"), "v1 level");
    const auto recorded = settings::read_installed_info(install.install_dir.string());
    ASSERT_TRUE(recorded.has_value());
    // The old version stays on record even when some files are newer. The separate note is what
    // tells a reader that this build is no longer whole.
    EXPECT_EQ(recorded->version, "1.2.0");
    EXPECT_EQ(recorded->incomplete, c.incomplete);
    // With nothing written, the record must also be identical byte for byte, not merely equal in
    // its fields.
    if (!c.incomplete) {
      EXPECT_EQ(read_file(install.install_dir / "installed.json"), record_before);
    }

    // The same update with a good package repairs the folder. The note has to disappear as a key,
    // not stay behind as null, which the text search at the end checks.
    update.url = install.stub.url("/v2.zip");
    const auto repaired = install.run(update);
    ASSERT_TRUE(repaired.has_value()) << repaired.error();
    EXPECT_EQ(repaired->version, "2.0.0");
    EXPECT_EQ(repaired->incomplete, std::nullopt);
    EXPECT_EQ(settings::read_installed_info(install.install_dir.string()), *repaired);
    EXPECT_EQ(read_file(install.install_dir / "data/level.txt"), "v2 level");
    EXPECT_EQ(read_file(install.install_dir / "installed.json").find("incomplete"), std::string::npos);
  }
}

// A first install that fails keeps what it unpacked, and records nothing.
TEST(DownloadPackage, AFreshInstallThatStopsMidwayIsNotRecorded) {
  TempDir scratch;
  Install install;
  install.stub.on("GET", "/bad.zip",
                  StubReply{.body = raw_zip_bytes(scratch, {{"bin/game", "game", ZIP_CM_STORE, test::crc_of("game"), 4},
                                                            {"data/level.txt", "lvl", ZIP_CM_STORE, 0, 3}})});
  const auto failed = install.run(install.request("/bad.zip"));
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error(), "invalid Zip archive: CRC error");
  EXPECT_EQ(tree_of(install.install_dir), (std::set<std::string>{"bin/", "bin/game", "data/"}));
}

TEST(DownloadPackage, ChecksumMismatchExtractsNothing) {
  Install install;
  install.stub.on("GET", "/game.zip", StubReply{.body = install.package});
  // Sixty-four hexadecimal digits are a well-formed checksum, so it passes the format check and
  // fails only when compared with the downloaded bytes. The archive must then be deleted without
  // an extraction stage ever being reported.
  const std::string wrong(64, 'a');
  const auto record = install.run(install.request("/game.zip", wrong));
  ASSERT_FALSE(record.has_value());
  EXPECT_EQ(record.error(), "Downloaded package failed its integrity check (expected " + wrong + ", got " +
                                sha256_hex(install.package) + ").");
  EXPECT_TRUE(tree_of(install.install_dir).empty());
  for (const auto& event : install.progress()) EXPECT_EQ(event.payload.find("extracting"), std::string::npos);
}

// A checksum of six digits could never match, so the request is turned down before the folder is
// created or the server asked.
TEST(DownloadPackage, MalformedChecksumIsRefusedBeforeAnythingHappens) {
  Install install;
  install.stub.on("GET", "/game.zip", StubReply{.body = install.package});
  const auto record = install.run(install.request("/game.zip", "abc123"));
  ASSERT_FALSE(record.has_value());
  EXPECT_EQ(record.error(), "Invalid package checksum: expected 64 hexadecimal digits of SHA-256, got \"abc123\"");
  EXPECT_FALSE(fs::exists(install.install_dir));
  EXPECT_TRUE(install.stub.requests().empty());
}

// The executable path is the title owner's metadata: PLAY must never run a program outside
// the package it installed.
TEST(DownloadPackage, ExecutablePathsMustStayInsideTheInstallFolder) {
  struct Case {
    std::string executable_rel_path;
    bool allowed;
  };
  // Paths are judged after resolving their dots: "bin/../bin/game" stays inside, whereas in
  // "bin/../../title-2/game" the first ".." only cancels "bin" and the second leaves the folder.
  // Drive letters and backslashes are refused although they are ordinary characters in a Linux
  // file name. "bin/", "." and "bin/.." name a folder and not a program. The check concerns the
  // path alone: "Windows/Game.exe" is accepted though the package has no such file.
  const std::vector<Case> cases = {
      {"bin/game", true},
      {"Windows/Game.exe", true},
      {"bin/game.x86_64", true},
      {"./bin//game", true},
      {"bin/../bin/game", true},
      {"/bin/sh", false},
      {"../../../../bin/sh", false},
      {"bin/../../title-2/game", false},
      {"C:/Windows/System32/cmd.exe", false},
      {"\\\\server\\share\\game.exe", false},
      {"..\\..\\bin\\sh", false},
      {"", false},
      {".", false},
      {"bin/", false},
      {"bin/..", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.executable_rel_path);
    Install install;
    install.stub.on("GET", "/game.zip", StubReply{.body = install.package});
    auto request = install.request("/game.zip");
    request.executable_rel_path = c.executable_rel_path;
    const auto record = install.run(request);
    ASSERT_EQ(record.has_value(), c.allowed) << (record ? "installed" : record.error());
    if (c.allowed) {
      // The path is joined as it was given, so the dots of an accepted path remain in the record.
      EXPECT_EQ(record->executable_path, (install.install_dir / c.executable_rel_path).string());
      continue;
    }
    EXPECT_EQ(record.error(), "Refused executable path \"" + c.executable_rel_path +
                                  "\": a title's executable must be a relative path inside its install folder.");
    EXPECT_FALSE(fs::exists(install.install_dir));
    EXPECT_TRUE(install.stub.requests().empty());
  }
}

TEST(DownloadPackage, OnlyHttpsOrThisComputersPlainHttp) {
  const std::string rule = "packages are only downloaded over https (plain http only from this computer)";
  struct Case {
    std::string url;
    bool refused;
  };
  // The scheme is compared without regard to case, and the host as a whole: "127.0.0.1.evil.test"
  // merely begins like the local address and is a remote name. A bare file name has no scheme and
  // is refused too.
  const std::vector<Case> cases = {
      {"http://downloads.tovren.invalid/game.zip", true},
      {"HTTP://10.0.0.7/game.zip", true},
      {"http://127.0.0.1.evil.test/game.zip", true},
      {"ftp://downloads.tovren.invalid/game.zip", true},
      {"file:///etc/passwd", true},
      {"game.zip", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    Install install;
    auto request = install.request("/game.zip");
    request.url = c.url;
    const auto record = install.run(request);
    ASSERT_FALSE(record.has_value());
    EXPECT_EQ(record.error(), "Refused to download the package from \"" + c.url + "\": " + rule + ".");
    EXPECT_FALSE(fs::exists(install.install_dir)) << "refused before anything is written";
  }
}

// The rule applies to each address on the way, not just the first. "/away" points to plain http on
// another host and is refused before any archive is started. "/moved" gives a relative location,
// which is resolved against the stub's own address and therefore passes.
TEST(DownloadPackage, RedirectsAreCheckedBeforeTheyAreFollowed) {
  const std::string rule = "packages are only downloaded over https (plain http only from this computer)";
  Install install;
  install.stub.on("GET", "/game.zip", StubReply{.body = install.package});
  install.stub.on("GET", "/moved", StubReply{.status = 302, .headers = {{"Location", "/game.zip"}}});
  install.stub.on("GET", "/away", StubReply{.status = 302, .headers = {{"Location", "http://downloads.tovren.invalid/g.zip"}}});

  const auto refused = install.run(install.request("/away"));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "Network request failed: request to " + install.stub.url("/away") +
                                 " failed: the redirect to \"http://downloads.tovren.invalid/g.zip\" was refused: " + rule);
  EXPECT_TRUE(tree_of(install.install_dir).empty()) << "no archive was started";

  const auto followed = install.run(install.request("/moved"));
  ASSERT_TRUE(followed.has_value()) << followed.error();
  EXPECT_EQ(read_file(install.install_dir / "bin/game"), "#!/bin/sh\necho game\n");
}

TEST(DownloadPackage, RecordThatCannotBeWrittenFailsTheInstall) {
  Install install;
  install.stub.on("GET", "/game.zip", StubReply{.body = install.package});
  // A folder occupies the record's name, so the file cannot be put there. The package itself is
  // fine and the failure comes at the last step, yet the install as a whole must fail and never
  // report "finished".
  fs::create_directories(install.install_dir / "installed.json");
  const auto record = install.run(install.request("/game.zip"));
  ASSERT_FALSE(record.has_value());
  EXPECT_EQ(record.error().rfind("Failed to write installed.json: ", 0), 0u) << record.error();
  // The emptiness test comes first because back() on an empty vector is undefined.
  EXPECT_TRUE(install.progress().empty() ||
              install.progress().back().payload.find("finished") == std::string::npos);
}

TEST(DownloadPackage, InstallFolderThatCannotBeCreated) {
  Install install;
  // "Games" is the parent of the install folder. As a file it cannot contain title-1, and the
  // system answers with ENOTDIR, which is number 20 on Linux.
  write_file(install.root.path() / "Games", "a file in the way");
  const auto record = install.run(install.request("/game.zip"));
  ASSERT_FALSE(record.has_value());
  EXPECT_EQ(record.error(), "Failed to create install dir: Not a directory (os error 20)");
}


// Searches the folder at all depths but compares the prefix with the file name alone. Results are
// relative to the folder, so a part file in a subfolder is found together with its place.
std::vector<std::string> part_files_under(const fs::path& folder, const std::string& prefix) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.path().filename().string().starts_with(prefix)) found.push_back(fs::relative(entry.path(), folder));
  }
  return found;
}

// An unpack killed midway leaves part files beside the entries it was writing; the next
// install into that folder removes them before it starts, and keeps those of living writers.
TEST(DownloadPackage, LeftoversOfAKilledUnpackAreRemovedBeforeTheNextInstall) {
  TempDir scratch;
  const fs::path killed_into = scratch.path() / "title-1";
  // 600 stored entries of 64 KiB each, about 37 MiB over six folders, keep the unpacking busy long
  // enough to be interrupted in the middle.
  std::vector<test::ZipEntry> entries;
  for (int i = 0; i < 600; ++i) {
    entries.push_back({"data/pack" + std::to_string(i % 6) + "/f" + std::to_string(i), std::string(64 << 10, 'd'),
                       ZIP_CM_STORE});
  }
  write_zip(scratch.path() / "large.zip", entries);

  // Forked before any thread of this test exists.
  pid_t unpacker = 0;
  std::vector<std::string> leftovers;
  // The kill can land between two entries, when no part file exists, so up to 20 tries are made.
  // Each starts with an empty folder, which ties the leftovers found to the latest child.
  for (int attempt = 0; attempt < 20 && leftovers.empty(); ++attempt) {
    fs::remove_all(killed_into);
    fs::create_directories(killed_into);
    unpacker = ::fork();
    ASSERT_GE(unpacker, 0);
    // The child only unpacks. It leaves through _exit so that it neither runs the test program's
    // exit handlers nor reports results of its own.
    if (unpacker == 0) {
      (void)extract_package_archive(scratch.path() / "large.zip", killed_into);
      ::_exit(0);
    }
    // Part files carry the number of the process writing them. This is what later tells a dead
    // writer's files from those of one still running.
    const std::string prefix = ".tovren-part-" + std::to_string(unpacker) + "-";
    for (int poll = 0; poll < 5000 && part_files_under(killed_into, prefix).empty(); ++poll) ::usleep(1000);
    ::kill(unpacker, SIGKILL);
    // Collecting the child matters for what follows: until then the killed process keeps its
    // number as a zombie and could still be taken for a living one.
    ASSERT_EQ(::waitpid(unpacker, nullptr, 0), unpacker);
    leftovers = part_files_under(killed_into, prefix);
  }
  ASSERT_FALSE(leftovers.empty()) << "no unpack was caught midway";
  const std::string dead = std::to_string(unpacker);
  const std::string own = std::to_string(::getpid());
  // The record is also written through a temporary file with the process number in its name, and a
  // dead writer's copy must be cleared in the same way.
  write_file(killed_into / (".installed.json." + dead + ".0.tmp"), "{");
  // None of these may be removed. Process 1 is running, the second name belongs to this very
  // process, and "notes" is no process number, so that file could be the player's own.
  const std::vector<std::string> kept = {".tovren-part-1-4", "data/.tovren-part-" + own + "-9", "saves/.tovren-part-notes"};
  for (const auto& name : kept) {
    fs::create_directories((killed_into / name).parent_path());
    write_file(killed_into / name, "kept");
  }

  // Created only now because it starts the stub and the runtime, while the forks above need a
  // process without other threads.
  Install install;
  fs::create_directories(install.install_dir.parent_path());
  // Only the parent folder was created, so the half-unpacked tree can take the install folder's
  // name by a rename, with its leftovers unchanged.
  fs::rename(killed_into, install.install_dir);
  install.stub.on("GET", "/game.zip", StubReply{.body = install.package});
  ASSERT_TRUE(install.run(install.request("/game.zip")).has_value());

  EXPECT_TRUE(part_files_under(install.install_dir, ".tovren-part-" + dead + "-").empty());
  EXPECT_FALSE(fs::exists(install.install_dir / (".installed.json." + dead + ".0.tmp")));
  for (const auto& name : kept) EXPECT_TRUE(fs::exists(install.install_dir / name)) << name;
  EXPECT_EQ(read_file(install.install_dir / "bin/game"), "#!/bin/sh\necho game\n");
}

}  // namespace
}  // namespace tovren::packages
