/*
 * Tests download_to_file against a local HTTP stub: the body is streamed into a file while each
 * piece and the progress are shown to the caller, and a failed download leaves no file. Much of it
 * concerns limits: a declared size with a margin, the caller's maximum, the free disk space and a
 * stall time each stop a body that goes too far. The tests go through fetch, which records what
 * the callbacks see, and each case gets its own stub and folder.
 */
#include "platform/file_download.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/os_error.hpp"
#include "support/fake_program.hpp"
#include "support/http_stub.hpp"

namespace tovren::platform::http {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::BodyFraming;
using test::HttpStub;
using test::StubReply;

// Short, distinct prefixes, so that an error text tells which step failed.
const FileDownloadTexts texts{.create_failed = "create: ", .write_failed = "write: ", .flush_failed = "flush: "};

struct Progress {
  std::uint64_t bytes;
  std::uint64_t total;
  bool operator==(const Progress&) const = default;
};

// What a download returned, together with what its callbacks were shown, so that a test can
// compare the two.
struct Outcome {
  std::expected<DownloadedFile, std::string> result;
  std::string pieces;  // every piece the caller was shown, in order
  std::vector<Progress> progress;
};

// Sets the texts and both callbacks itself, so values a caller gives for those are overwritten;
// all other fields pass through. The callbacks write into outcome by reference, which works
// because download_to_file has the result when it returns.
Outcome fetch(FileDownload download) {
  Outcome outcome;
  download.texts = texts;
  download.on_piece = [&outcome](std::string_view piece) { outcome.pieces += piece; };
  download.on_progress = [&outcome](std::uint64_t bytes, std::uint64_t total) {
    outcome.progress.push_back({bytes, total});
  };
  outcome.result = download_to_file(download);
  return outcome;
}

TEST(FileDownload, StreamsTheBodyIntoTheFileAndShowsEveryPiece) {
  // 102403 bytes do not divide evenly into pieces of 10000, so the last piece is a short one of
  // 2403.
  const std::string body(100 * 1024 + 3, 'b');
  struct Case {
    std::string what;
    StubReply reply;
    std::uint64_t total;
  };
  // A body that ends when the connection closes has no announced length, and its total is reported
  // as 0.
  const std::vector<Case> cases = {
      {"known length, in pieces", StubReply{.body = body, .piece_size = 10000}, body.size()},
      {"no length", StubReply{.body = body, .framing = test::BodyFraming::until_close}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::testing::TempDir dir;
    HttpStub stub;
    stub.on("GET", "/file", c.reply);
    // An existing file is replaced, not appended to.
    const fs::path file = dir / "download.part";
    platform::testing::write_file(file, "stale bytes of an earlier try");

    const Outcome done = fetch({.url = stub.url("/file"), .file = file});
    ASSERT_TRUE(done.result.has_value()) << done.result.error();
    EXPECT_EQ(done.result->bytes_downloaded, body.size());
    EXPECT_EQ(done.result->total_bytes, c.total);
    // Compared inside EXPECT_TRUE so that a failure does not print two bodies of 100 KiB.
    EXPECT_TRUE(platform::testing::read_file(file) == body);
    EXPECT_TRUE(done.pieces == body);
    // A known total is reported the moment it is reached.
    if (c.total != 0) {
      ASSERT_FALSE(done.progress.empty());
      EXPECT_EQ(done.progress.back(), (Progress{body.size(), body.size()}));
    }
  }
}

TEST(FileDownload, AGivenModeHoldsWhateverTheUmask) {
  platform::testing::TempDir dir;
  HttpStub stub;
  stub.on("GET", "/file", StubReply{.body = "bytes"});
  // This umask would cut 0751 down to 0700 if the mode were only passed at creation. The umask
  // belongs to the whole process, so it is put back before an assertion can leave the test.
  const mode_t previous = ::umask(077);
  const Outcome done = fetch({.url = stub.url("/file"), .file = dir / "program", .mode = 0751});
  ::umask(previous);
  ASSERT_TRUE(done.result.has_value()) << done.result.error();
  struct stat info {};
  ASSERT_EQ(::stat((dir / "program").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0751u);
}

TEST(FileDownload, FailuresNameTheirStepAndLeaveNoFile) {
  struct Case {
    std::string what;
    StubReply reply;
    std::string file;  // relative to the temporary folder
    std::string error_start;
  };
  // The second row promises 5000 bytes and delivers five. The third has no folder to create the
  // file in, so its error starts with the create text followed by the system's message.
  const std::vector<Case> cases = {
      {"not found", StubReply{.status = 404}, "download.part", "Download failed with HTTP status: 404 Not Found"},
      {"cut short", StubReply{.body = "short", .announced_length = 5000}, "download.part", "Error during streaming: "},
      {"folder missing", StubReply{.body = "bytes"}, "missing/download.part", "create: " + os_error_text(ENOENT)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::testing::TempDir dir;
    HttpStub stub;
    stub.on("GET", "/file", c.reply);
    const Outcome done = fetch({.url = stub.url("/file"), .file = dir / c.file, .flush_to_disk = FlushToDisk::yes});
    ASSERT_FALSE(done.result.has_value());
    EXPECT_EQ(done.result.error().substr(0, c.error_start.size()), c.error_start) << done.result.error();
    // Holds for the missing folder as well: the download does not create it.
    EXPECT_TRUE(fs::is_empty(dir.path()));
  }
}

TEST(FileDownload, ARedirectToPlainHttpIsRefusedWhereOnlyHttpsMay) {
  platform::testing::TempDir dir;
  HttpStub stub;
  // The relative Location stays on the stub's plain http address, so https_only refuses the
  // redirect although it let the first request through.
  stub.on("GET", "/file", StubReply{.status = 302, .headers = {{"Location", "/elsewhere"}}});
  stub.on("GET", "/elsewhere", StubReply{.body = "bytes"});
  const Outcome refused = fetch({.url = stub.url("/file"), .redirects = Redirects::https_only, .file = dir / "a"});
  ASSERT_FALSE(refused.result.has_value());
  // "Network request failed: " is 24 characters long, including the final space.
  EXPECT_EQ(refused.result.error().substr(0, 24), "Network request failed: ");
  EXPECT_FALSE(fs::exists(dir / "a"));
  // Without a redirects setting the same redirect is followed.
  const Outcome followed = fetch({.url = stub.url("/file"), .file = dir / "b"});
  ASSERT_TRUE(followed.result.has_value()) << followed.result.error();
  EXPECT_EQ(platform::testing::read_file(dir / "b"), "bytes");
}

TEST(FileDownload, ADeclaredSizeGetsASmallMargin) {
  // The margin is 1 MiB or 1 % of the declared size, whichever is larger. For 3145728 bytes 1 % is
  // only about 31 KB, so 1 MiB is added; for 1000 MiB 1 % is 10 MiB, which wins.
  const std::vector<std::pair<std::uint64_t, std::uint64_t>> cases = {
      {0, 1 << 20},
      {3145728, 3145728 + (1 << 20)},
      {100u << 20, 101u << 20},                      // 1 % and 1 MiB meet
      {1000u << 20, (1000u << 20) + 10485760},       // 1 % is the larger
      {UINT64_MAX - 5, UINT64_MAX},                  // no overflow
  };
  for (const auto& [declared, bound] : cases) EXPECT_EQ(download_size_bound(declared), bound) << declared;
}

TEST(FileDownload, ABodyPastItsBoundIsStoppedAndLeavesNoFile) {
  const std::uint64_t declared = 1000;
  // 1000 bytes plus the 1 MiB margin, which makes 1049576.
  const std::uint64_t bound = download_size_bound(declared);
  const std::string flood(64 * 1024, 'f');
  struct Case {
    std::string what;
    StubReply reply;
    std::optional<std::uint64_t> declared_size;
    std::string error;
    // Rows that are not about stalling keep the normal limit.
    std::chrono::milliseconds stall_limit = download_stall_limit;
  };
  // The row announcing 50 MiB sends just 64 KiB, far below the bound, so its error can come only
  // from the announced length. The two stalling rows declare no size and cover silence both before
  // the response head and in the middle of the body.
  const std::vector<Case> cases = {
      {"chunked, never ending", StubReply{.body = flood, .framing = BodyFraming::chunked, .endless = true}, declared,
       too_large_text(declared)},
      {"until close, never ending", StubReply{.body = flood, .framing = BodyFraming::until_close, .endless = true},
       declared, too_large_text(declared)},
      {"one byte past the bound", StubReply{.body = std::string(bound + 1, 'b'), .framing = BodyFraming::chunked,
                                            .piece_size = 10000},
       declared, too_large_text(declared)},
      {"announcing more than declared", StubReply{.body = flood, .announced_length = 50u << 20}, declared,
       too_large_text(declared)},
      {"stalling after its first piece",
       StubReply{.body = flood, .framing = BodyFraming::chunked, .piece_size = 1000, .piece_delay = 20s}, std::nullopt,
       "The download stalled: no data arrived for 300 milliseconds.", 300ms},
      {"stalling before its head", StubReply{.body = flood, .head_delay = 20s}, std::nullopt,
       "The download stalled: no data arrived for 1 second.", 1s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::testing::TempDir dir;
    HttpStub stub;
    stub.on("GET", "/file", c.reply);
    const auto started = std::chrono::steady_clock::now();
    const Outcome done = fetch(
        {.url = stub.url("/file"), .file = dir / "download.part", .declared_size = c.declared_size, .stall_limit = c.stall_limit});
    ASSERT_FALSE(done.result.has_value());
    EXPECT_EQ(done.result.error(), c.error);
    EXPECT_TRUE(fs::is_empty(dir.path()));
    // Nothing past the bound was shown to the caller either.
    EXPECT_LE(done.pieces.size(), bound);
    // The stub's delays are 20 seconds, so finishing within 15 shows that the stall limit ended
    // the wait.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 15s) << "the stub's own delay ran out first";
  }
}

// Without a declared size or a usable Content-Length the disk still bounds the body, and the
// caller's maximum bounds it whatever is declared.
TEST(FileDownload, TheDiskAndTheCallersMaximumBoundEveryBody) {
  const std::string flood(64 * 1024, 'f');
  const std::uint64_t room = 5000;
  // Builds a fake disk reader that reports the margin plus the given number of bytes, so exactly
  // that many can be written.
  const auto disk_with_room = [](std::uint64_t bytes) {
    return [bytes](const fs::path&) -> std::optional<std::uint64_t> { return download_free_space_margin + bytes; };
  };
  struct Case {
    std::string what;
    StubReply reply;
    std::optional<std::uint64_t> declared_size;
    std::optional<std::uint64_t> max_size;
    // A value of 0 selects a reader that reports half the margin instead.
    std::uint64_t disk_room;
    std::string error;  // "disk" for the disk's text
    // 0 where the refusal has to come before the caller is shown a single byte.
    std::uint64_t most_shown;
  };
  // The smallest limit wins. Declaring 1 MiB would permit 2 MiB with the margin, but the disk
  // stops that row at 5000 bytes; in the last row the disk has 1 GiB and the declared size is
  // generous, so the maximum of 3000 applies.
  const std::vector<Case> cases = {
      {"chunked, never ending", StubReply{.body = flood, .framing = BodyFraming::chunked, .endless = true},
       std::nullopt, std::nullopt, room, "disk", room},
      {"until close, never ending", StubReply{.body = flood, .framing = BodyFraming::until_close, .endless = true},
       std::nullopt, std::nullopt, room, "disk", room},
      {"a Content-Length of 10 GiB", StubReply{.body = flood, .announced_length = 10ull << 30}, std::nullopt,
       std::nullopt, room, "disk", 0},
      {"declaring more than the disk has", StubReply{.body = flood, .framing = BodyFraming::chunked, .endless = true},
       1u << 20, std::nullopt, room, "disk", room},
      {"a disk with less than the margin free", StubReply{.body = flood, .framing = BodyFraming::chunked}, std::nullopt,
       std::nullopt, 0, "disk", 0},
      {"past the caller's maximum", StubReply{.body = flood, .framing = BodyFraming::chunked, .endless = true},
       1u << 20, 3000, 1u << 30, "The download is larger than the 3000 bytes it may have; it was stopped.", 3000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::testing::TempDir dir;
    HttpStub stub;
    stub.on("GET", "/file", c.reply);
    const Outcome done = fetch({.url = stub.url("/file"),
                                .file = dir / "download.part",
                                .declared_size = c.declared_size,
                                .max_size = c.max_size,
                                .free_space = c.disk_room == 0 ? FreeSpaceReader([](const fs::path&) {
                                  // With less free than has to stay free, the writable amount must
                                  // come out as 0 and not wrap around to a huge unsigned number.
                                  return std::optional<std::uint64_t>(download_free_space_margin / 2);
                                })
                                                               : FreeSpaceReader(disk_with_room(c.disk_room))});
    ASSERT_FALSE(done.result.has_value());
    // The text names the folder that receives the file, not the file itself.
    const std::string error = c.error == "disk" ? "The download does not fit on the disk: " + std::to_string(c.disk_room) +
                                                      " bytes can still be written to \"" + dir.path().string() +
                                                      "\" while 64 MiB stay free; it was stopped."
                                                : c.error;
    EXPECT_EQ(done.result.error(), error);
    EXPECT_TRUE(fs::is_empty(dir.path()));
    EXPECT_LE(done.pieces.size(), c.most_shown);
  }
}

TEST(FileDownload, BodiesWithinTheirBoundsArrive) {
  const std::uint64_t declared = 1000;
  // One byte more than this is refused in the test above, so the two together fix the bound as
  // inclusive.
  const std::string at_bound(download_size_bound(declared), 'b');
  const std::string small(5000, 's');
  struct Case {
    std::string what;
    StubReply reply;
    std::optional<std::uint64_t> declared_size;
    std::string expected;
  };
  // In the slow row each pause of 100 ms is well under the 400 ms limit while the pauses together
  // reach it, so the limit has to start again whenever data arrives.
  const std::vector<Case> cases = {
      {"exactly the declared size", StubReply{.body = small, .framing = BodyFraming::chunked}, small.size(), small},
      {"exactly at the bound", StubReply{.body = at_bound, .framing = BodyFraming::chunked, .piece_size = 10000},
       declared, at_bound},
      // The Content-Length ends the body, whatever the server sends after it.
      {"never ending behind a Content-Length", StubReply{.body = small, .endless = true}, std::nullopt, small},
      // A size of 0 is what a catalogue writes when it knows none.
      {"a declared size of 0", StubReply{.body = small, .framing = BodyFraming::until_close}, 0, small},
      {"slow but steady", StubReply{.body = small, .piece_size = 1000, .piece_delay = 100ms}, std::nullopt, small},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::testing::TempDir dir;
    HttpStub stub;
    stub.on("GET", "/file", c.reply);
    const Outcome done = fetch(
        {.url = stub.url("/file"), .file = dir / "download.part", .declared_size = c.declared_size, .stall_limit = 400ms});
    ASSERT_TRUE(done.result.has_value()) << done.result.error();
    // For the endless body this must be exactly the 5000 bytes of its Content-Length.
    EXPECT_EQ(done.result->bytes_downloaded, c.expected.size());
    EXPECT_TRUE(platform::testing::read_file(dir / "download.part") == c.expected);
  }
}

TEST(FileDownload, StallTextsNameTheirLimit) {
  // Whole seconds are written as seconds, with the singular for one, and 250 ms, which is no whole
  // number of seconds, in milliseconds.
  EXPECT_EQ(stalled_text(60s), "The download stalled: no data arrived for 60 seconds.");
  EXPECT_EQ(stalled_text(1s), "The download stalled: no data arrived for 1 second.");
  EXPECT_EQ(stalled_text(250ms), "The download stalled: no data arrived for 250 milliseconds.");
  // The size is given in plain bytes as declared, without the margin that the download was really
  // allowed.
  EXPECT_EQ(too_large_text(3145728), "The download is larger than the 3145728 bytes declared; it was stopped.");
}

}  // namespace
}  // namespace tovren::platform::http
