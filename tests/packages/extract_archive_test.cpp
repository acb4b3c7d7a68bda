/*
 * Tests extract_package_archive end to end: a case builds a zip in a temporary folder, unpacks it
 * into a target folder, then compares the error text and the tree left behind. Ordinary archives
 * come from write_zip; write_raw_zip serves where headers must misstate sizes, share data or use
 * Zip64 fields, and some tests damage the finished bytes instead. Free space can be supplied by a
 * function passed as the third argument. Problems visible in the entry list must leave the target
 * untouched, while those met during unpacking keep the entries before the failing one.
 */
#include "packages/extract_archive.hpp"

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstring>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "packages/zip_fixture.hpp"

namespace tovren::packages {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::TempDir;
using test::crc_of;
using test::crc_of_repeated;
using test::deflate_bytes;
using test::deflate_repeated;
using test::raw_local_record;
using test::RawEntry;
using test::tree_of;
using test::write_file;
using test::write_raw_zip;
using test::write_zip;
using test::ZipEntry;

// The shift fits in 32 bits, and the 64-bit type then widens products built on these constants, so
// 1024 * GiB (2 to the power 40) does not overflow.
constexpr std::uint64_t MiB = 1u << 20;
constexpr std::uint64_t GiB = 1u << 30;

// A disk with room for anything the tests write, so that only the cases about free space
// depend on it.
std::optional<std::uint64_t> roomy_disk(const fs::path&) { return 1024 * GiB; }

// The target sits two folders deep, so that a name climbing out of it would land inside the
// temporary folder, where the test can see it.
struct Workspace {
  // Members are initialised in declaration order, so root has to stay above the two paths built
  // from it.
  TempDir root;
  fs::path archive = root.path() / "package.zip";
  fs::path target = root.path() / "one" / "two" / "target";
  Workspace() { fs::create_directories(target); }
};

TEST(ExtractArchive, WritesNothingOutsideTheTarget) {
  Workspace ws;
  // Points into the temporary folder, so that an extraction honouring the absolute path would show
  // in the listing of root.
  const std::string absolute_name = (ws.root.path() / "absolute.txt").string();
  // The last argument pairs a name with the one that replaces it. The explicit length of 12
  // carries the embedded NUL, at which a plain literal would end, and equals the length of
  // NULPLACE.txt.
  write_zip(ws.archive,
            {
                {"../evil.txt", "x"},
                {"..\\backslash-evil.txt", "x"},
                {"a/../../up.txt", "x"},
                {"a\\..\\..\\up-backslash.txt", "x"},
                {absolute_name, "x"},
                {"\\rooted.txt", "x"},
                {"C:\\drive.txt", "x"},
                {"\\\\server\\share\\unc.txt", "x"},
                {"NULPLACE.txt", "x"},
                {"a/../kept.txt", "kept"},
                {"sub\\inner.txt", "inner"},
                {"backslash-folder\\", ""},
                {"slash-folder/", ""},
                {"deep/er/file.txt", "deep"},
            },
            {{"NULPLACE.txt", std::string("NUL\0PLACE.txt", 12)}});

  // Entries with refused names are passed over and do not fail the package, so the call succeeds
  // and the acceptable entries are still unpacked.
  ASSERT_TRUE(extract_package_archive(ws.archive, ws.target).has_value());

  EXPECT_EQ(tree_of(ws.target), (std::set<std::string>{"kept.txt", "sub/", "sub/inner.txt", "backslash-folder/",
                                                       "slash-folder/", "deep/", "deep/er/", "deep/er/file.txt"}));
  // Catches names that climb: from one/two/target, both "../evil.txt" and "a/../../up.txt" would
  // land in one/two/, which the listing of the target alone would miss.
  EXPECT_EQ(tree_of(ws.root.path()),
            (std::set<std::string>{
                "package.zip", "one/", "one/two/", "one/two/target/", "one/two/target/kept.txt", "one/two/target/sub/",
                "one/two/target/sub/inner.txt", "one/two/target/backslash-folder/", "one/two/target/slash-folder/",
                "one/two/target/deep/", "one/two/target/deep/er/", "one/two/target/deep/er/file.txt"}));
  EXPECT_EQ(read_file(ws.target / "sub" / "inner.txt"), "inner");
  EXPECT_EQ(read_file(ws.target / "kept.txt"), "kept");
}

// The central directory tells these apart before any entry is read.
TEST(ExtractArchive, RefusesEntriesItCannotReadBeforeWritingAnything) {
  struct Case {
    std::string what;
    ZipEntry bad;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"encrypted",
       {"secret.txt", "hidden", ZIP_CM_DEFLATE, true},
       "unsupported Zip archive: Password required to decrypt file"},
      {"bzip2",
       {"packed.txt", std::string(2000, 'b'), ZIP_CM_BZIP2},
       "unsupported Zip archive: Compression method not supported"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Workspace ws;
    // The unreadable entry stands in the middle, so an extractor that failed only on reaching it
    // would leave first.txt behind and break the empty-tree check.
    write_zip(ws.archive, {{"first.txt", "one"}, c.bad, {"last.txt", "three"}});
    const auto result = extract_package_archive(ws.archive, ws.target);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), c.error);
    EXPECT_TRUE(tree_of(ws.target).empty());
  }
}

TEST(ExtractArchive, RefusesWhatIsNotAnArchive) {
  struct Case {
    std::string what;
    // None: no archive is written at all, so the open fails with the system's error, where an
    // empty string gives a file that exists but is no zip.
    std::optional<std::string> bytes;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"text file", "just some text, no archive here\n", "Invalid zip archive: invalid Zip archive: Not a zip archive"},
      {"empty file", "", "Invalid zip archive: invalid Zip archive: Not a zip archive"},
      {"missing file", std::nullopt, "Failed to open downloaded archive: No such file or directory (os error 2)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Workspace ws;
    if (c.bytes) write_file(ws.archive, *c.bytes);
    const auto result = extract_package_archive(ws.archive, ws.target);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), c.error);
    EXPECT_TRUE(tree_of(ws.target).empty());
  }
}

TEST(ExtractArchive, EmptyArchiveWritesNothing) {
  Workspace ws;
  // An archive without entries is a valid package, unlike the file of zero bytes refused above.
  write_zip(ws.archive, {});
  ASSERT_TRUE(extract_package_archive(ws.archive, ws.target).has_value());
  EXPECT_TRUE(tree_of(ws.target).empty());
}

TEST(ExtractArchive, KeepsExecuteBits) {
  Workspace ws;
  write_zip(ws.archive, {{"bin/game", "#!/bin/sh\n", ZIP_CM_DEFLATE, false, S_IFREG | 0755},
                         {"data/level.dat", "level", ZIP_CM_STORE, false, S_IFREG | 0644},
                         {"readme.txt", "no unix attributes"}});
  ASSERT_TRUE(extract_package_archive(ws.archive, ws.target).has_value());
  const auto mode_of = [&](const char* rel) { return fs::status(ws.target / rel).permissions(); };
  // Only the owner's bit is looked at, because the bits for group and others can depend on the
  // umask of the process. An entry that carries no unix mode must come out without it.
  EXPECT_NE(mode_of("bin/game") & fs::perms::owner_exec, fs::perms::none);
  EXPECT_EQ(mode_of("data/level.dat") & fs::perms::owner_exec, fs::perms::none);
  EXPECT_EQ(mode_of("readme.txt") & fs::perms::owner_exec, fs::perms::none);
  EXPECT_EQ(read_file(ws.target / "data/level.dat"), "level");
}

TEST(ExtractArchive, SkipsAnEntryThatWouldOverwriteTheDownload) {
  Workspace ws;
  // The archive lies inside the folder it is unpacked into and holds an entry with its own name.
  // Writing that entry would replace the file being read, so it must be skipped while game.txt
  // still arrives.
  const fs::path download = ws.target / ".temp_download.zip";
  write_zip(download, {{".temp_download.zip", "replacement"}, {"game.txt", "game"}});
  const std::string before = read_file(download);
  ASSERT_TRUE(extract_package_archive(download, ws.target).has_value());
  EXPECT_EQ(read_file(download), before);
  EXPECT_EQ(read_file(ws.target / "game.txt"), "game");
}

TEST(ExtractArchive, ReplacesTheFilesOfARunningGame) {
  Workspace ws;
  // A running executable cannot be opened for writing ("text file busy"); the new build must
  // still land, and the running game must keep running on the file it started from.
  const fs::path game = ws.target / "game";
  // A copy of a real program is needed here, since the file has to be started before the package
  // replaces it.
  fs::copy_file("/bin/sleep", game);
  fs::permissions(game, fs::perms::owner_all);
  pid_t pid = 0;
  char arg0[] = "game";
  char arg1[] = "30";
  char* argv[] = {arg0, arg1, nullptr};
  // The child sleeps for 30 seconds, which keeps its executable in use while the archive is built
  // and unpacked.
  ASSERT_EQ(::posix_spawn(&pid, game.c_str(), nullptr, nullptr, argv, environ), 0);

  write_zip(ws.archive, {{"game", "new build", ZIP_CM_DEFLATE, false, S_IFREG | 0755}, {"old.txt", "new"}});
  write_file(ws.target / "old.txt", "old");
  const auto result = extract_package_archive(ws.archive, ws.target);

  // Signal 0 delivers nothing and only asks whether the process can be signalled, so this has to
  // come before the SIGKILL below.
  EXPECT_EQ(::kill(pid, 0), 0) << "the running game was disturbed";
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  // Asserted only after the child is killed and reaped: a failing ASSERT returns from the test at
  // once and would leave the process behind.
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_EQ(read_file(game), "new build");
  EXPECT_EQ(read_file(ws.target / "old.txt"), "new");
}

TEST(ExtractArchive, ReportsDamagedData) {
  std::string large;
  // More than 17 MiB of content sends the streamed case down a different path from the 5000-byte
  // entries, which are handled in memory.
  for (int i = 0; large.size() < (17u << 20); ++i) large += "row " + std::to_string(i) + "\n";
  struct Case {
    std::string what;
    ZipEntry entry;
    // Offset into the entry's stored data of the byte to damage, and its new value.
    std::size_t offset;
    char value;
    std::string error;
  };
  // 0x07 opens a final block of the reserved type 3, which no inflater accepts.
  const std::vector<Case> cases = {
      {"stored", {"damaged.bin", std::string(5000, 'p'), ZIP_CM_STORE}, 10, 'X', "invalid Zip archive: CRC error"},
      {"deflate in memory",
       {"damaged.bin", std::string(5000, 'p')},
       0,
       '\x07',
       "invalid Zip archive: Invalid deflate data"},
      {"deflate streamed", {"damaged.bin", large}, 0, '\x07', "invalid Zip archive: Invalid deflate data"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Workspace ws;
    write_zip(ws.archive, {c.entry, {"after.txt", "after"}});
    std::string bytes = read_file(ws.archive);
    // Reads a little-endian 16-bit field. Without the casts to unsigned char, bytes from 0x80 up
    // could turn negative and spoil the upper bits.
    const auto u16 = [&](std::size_t at) {
      return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at])) |
             static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
    };
    // The damaged entry is the first, so its local header starts at byte 0: 30 fixed bytes, with
    // the name length at 26 and the extra field's length at 28. For damaged.bin, 11 characters,
    // and no extra field the data starts at 41, and offset 10 changes byte 51.
    bytes[30 + u16(26) + u16(28) + c.offset] = c.value;
    write_file(ws.archive, bytes);

    const auto result = extract_package_archive(ws.archive, ws.target);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), c.error);
    // Not even a partial file may remain under the entry's name, whether the damage showed in
    // memory or while streaming.
    EXPECT_FALSE(fs::exists(ws.target / "damaged.bin"));
  }
}

TEST(ExtractArchive, NothingAfterTheFirstFailingEntryIsUnpacked) {
  // The damaged entries are large, so that the small ones after them are done long before
  // their damage shows; the one reported is the first in archive order, not the first found.
  struct Case {
    std::string what;
    std::vector<std::size_t> damaged;
    // Index of the entry whose failure must decide the outcome; the entries before it are the ones
    // expected on disk.
    std::size_t first;
  };
  const std::vector<Case> cases = {
      {"one damaged entry", {10}, 10},
      {"two damaged entries", {6, 20}, 6},
  };
  const std::string large(3u << 20, 'x');
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Workspace ws;
    std::vector<ZipEntry> entries;
    for (std::size_t i = 0; i < 40; ++i) {
      const bool damaged = std::find(c.damaged.begin(), c.damaged.end(), i) != c.damaged.end();
      if (i == 3) {
        entries.push_back({"folder-" + std::to_string(i) + "/", ""});
      } else {
        // Stored and not deflated, so a changed byte still reads as data and only the checksum
        // over all 3 MiB gives it away.
        entries.push_back({"f" + std::to_string(i), damaged ? large : "small " + std::to_string(i), ZIP_CM_STORE});
      }
    }
    // Follows the damaged entries, so it must be missing from the tree, while folder-3 comes
    // before them and must be there.
    entries.push_back({"late-folder/", ""});
    write_zip(ws.archive, entries);
    std::string bytes = read_file(ws.archive);
    // Each damaged entry's last stored byte, found through its local header.
    for (std::size_t at = bytes.find("PK\x03\x04"); at != std::string::npos; at = bytes.find("PK\x03\x04", at + 4)) {
      const auto u16 = [&](std::size_t p) {
        return static_cast<std::size_t>(static_cast<unsigned char>(bytes[p])) |
               static_cast<std::size_t>(static_cast<unsigned char>(bytes[p + 1])) << 8;
      };
      const std::string name = bytes.substr(at + 30, u16(at + 26));
      for (std::size_t i : c.damaged) {
        if (name == "f" + std::to_string(i)) bytes[at + 30 + u16(at + 26) + u16(at + 28) + large.size() - 1] = 'y';
      }
    }
    write_file(ws.archive, bytes);

    const auto result = extract_package_archive(ws.archive, ws.target);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), "invalid Zip archive: CRC error");
    // Both damaged entries would give the same message, so the tree is what shows which one ended
    // the run. With 6 and 20 damaged it must hold f0, f1, f2, folder-3/, f4 and f5, and nothing
    // from f6 on, although the small entries between them are intact.
    std::set<std::string> before;
    for (std::size_t i = 0; i < c.first; ++i) before.insert(i == 3 ? "folder-3/" : "f" + std::to_string(i));
    EXPECT_EQ(tree_of(ws.target), before);
  }
}

TEST(ExtractArchive, FolderThatCannotBeCreatedIsTheSystemsError) {
  Workspace ws;
  // A plain file already has the name the entry needs for its folder, so creating the folder
  // fails. The message is the bare system error, without the path that a failed file write
  // reports.
  write_file(ws.target / "blocker", "a file where a folder should be");
  write_zip(ws.archive, {{"blocker/inside.txt", "x"}});
  const auto result = extract_package_archive(ws.archive, ws.target);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "Not a directory (os error 20)");
}

TEST(ExtractArchive, FileThatCannotBeWrittenNamesItsPath) {
  Workspace ws;
  // Common Linux file systems allow 255 bytes for one name, so 300 characters pass the name checks
  // but fail when the file is created.
  const std::string long_name(300, 'n');
  write_zip(ws.archive, {{long_name, "x"}});
  const auto result = extract_package_archive(ws.archive, ws.target);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "Failed to write '" + (ws.target / long_name).string() +
                                "': File name too long (os error 36). If the game was running, please check your "
                                "system monitor.");
  EXPECT_TRUE(tree_of(ws.target).empty());
}

TEST(ExtractArchive, UnpacksManyFilesLargeEntriesAndDuplicates) {
  Workspace ws;
  std::vector<ZipEntry> entries;
  for (int i = 0; i < 60; ++i) {
    // Length differs from file to file, so contents that ended up under the wrong name would be
    // noticed. One entry in three is stored and the others are deflated, which mixes both methods
    // in one archive.
    entries.push_back({"files/f" + std::to_string(i) + ".txt", std::string(100 + i, static_cast<char>('a' + i % 26)),
                       i % 3 == 0 ? ZIP_CM_STORE : ZIP_CM_DEFLATE});
  }
  // Above the in-memory limit, so it streams.
  std::string large;
  for (int i = 0; large.size() < (17u << 20); ++i) large += "line " + std::to_string(i) + "\n";
  entries.push_back({"large.bin", large});
  entries.push_back({"dupA.txt", "first copy"});
  entries.push_back({"dupB.txt", "second copy"});
  // The two entries are added under different names and the second is renamed, which gives the
  // archive two entries called dupA.txt; the later one must win.
  write_zip(ws.archive, entries, {{"dupB.txt", "dupA.txt"}});

  ASSERT_TRUE(extract_package_archive(ws.archive, ws.target).has_value());
  for (int i = 0; i < 60; ++i) {
    EXPECT_EQ(read_file(ws.target / "files" / ("f" + std::to_string(i) + ".txt")), entries[i].content);
  }
  // Compared inside EXPECT_TRUE so that a mismatch does not print 17 MiB of text twice, as
  // EXPECT_EQ could.
  EXPECT_TRUE(read_file(ws.target / "large.bin") == large);
  EXPECT_EQ(read_file(ws.target / "dupA.txt"), "second copy");
  // 60 small files, the files/ folder, then large.bin and dupA.txt; the duplicate pair counts
  // once.
  EXPECT_EQ(tree_of(ws.target).size(), 60u + 1 + 2);
}


// Packages made to fill the disk or to write more than they say. Each is stopped at its hostile
// entry: refused before anything is written, or, when the lie shows only while inflating, with
// the entries before it in place and nothing of its own (no part file either).
TEST(ExtractArchive, HostileArchivesAreStoppedLeavingNothingOfThemBehind) {
  const RawEntry readme{.name = "readme.txt", .stored = "hello", .crc = crc_of("hello"), .size = 5};
  // The readme is the first record in these archives, so its length is also the offset at which
  // the second record starts.
  const std::uint64_t after_readme = raw_local_record(readme).size();
  const std::string four_mib_of_zeros = deflate_repeated('\0', 4 * MiB);
  const std::uint32_t four_mib_crc = crc_of_repeated('\0', 4 * MiB);
  const RawEntry kernel{.name = "bomb0.bin", .stored = four_mib_of_zeros, .method = ZIP_CM_DEFLATE,
                        .crc = four_mib_crc, .size = 4 * MiB};

  std::vector<RawEntry> shared_stream = {readme, kernel};
  for (int i = 1; i < 8; ++i) {
    RawEntry alias = kernel;
    alias.name = "bomb" + std::to_string(i) + ".bin";
    // Aims the alias at the record of bomb0.bin, directly after the readme, so that eight names
    // read one 4 MiB stream and would write 32 MiB.
    alias.header_at = after_readme;
    shared_stream.push_back(alias);
  }

  // The inner entry's header and data stand inside the outer entry's stored bytes.
  RawEntry inner = kernel;
  inner.name = "inner.bin";
  const std::string quoted = raw_local_record(inner);
  // The outer entry's own size and checksum are true, so the overlap is the only thing that can
  // give it away.
  const RawEntry outer{.name = "outer.bin", .stored = quoted, .crc = crc_of(quoted), .size = quoted.size()};
  // The outer entry's data starts after 30 fixed header bytes and the 9 characters of its name, 39
  // bytes into its record, and the quoted inner header is the first thing there.
  inner.header_at = after_readme + 30 + outer.name.size();

  RawEntry short_in_memory = kernel;
  short_in_memory.name = "liar.bin";
  // Says 1000 bytes for a stream that inflates to 4 MiB; the small claim keeps the entry on the
  // in-memory path.
  short_in_memory.size = 1000;
  // Above the in-memory limit, so it streams and is cut off at its recorded 20 MiB.
  const RawEntry short_streamed{.name = "liar.bin", .stored = deflate_repeated('\0', 64 * MiB),
                                .method = ZIP_CM_DEFLATE, .crc = 0, .size = 20 * MiB};
  const std::string long_text(5000, 's');
  // The same lie without compression: 5000 bytes are stored while the recorded size says 100.
  const RawEntry short_stored{.name = "liar.txt", .stored = long_text, .crc = crc_of(long_text), .size = 100};
  // 10 GiB does not fit a 32-bit size field, hence the Zip64 form. The real content is four bytes,
  // so the refusal must rest on the declared size.
  const RawEntry huge_declared{.name = "huge.bin", .stored = deflate_bytes("tiny"), .method = ZIP_CM_DEFLATE,
                               .crc = crc_of("tiny"), .size = 10 * GiB, .zip64 = true};

  const std::string size_lie = "invalid Zip archive: Entry data does not match its recorded size";
  struct Case {
    std::string what;
    std::vector<RawEntry> entries;
    std::uint64_t free_bytes;
    // Empty: the disk space message is expected, which contains the target's path and so can only
    // be put together once the case has its workspace.
    std::string error;
    // What the target must hold afterwards: nothing when the entry list already gives the package
    // away, the readme when the lie shows during unpacking.
    std::set<std::string> left;
  };
  const std::vector<Case> cases = {
      {"eight entries read one stream", shared_stream, 1024 * GiB,
       "Refused to unpack the package: its entries 'bomb0.bin' and 'bomb1.bin' share the same data in the archive, "
       "the way a zip bomb multiplies one stream.",
       {}},
      {"an entry inside another's data", {readme, outer, inner}, 1024 * GiB,
       "Refused to unpack the package: its entries 'outer.bin' and 'inner.bin' share the same data in the archive, "
       "the way a zip bomb multiplies one stream.",
       {}},
      {"inflates beyond its size in memory", {readme, short_in_memory}, 1024 * GiB, size_lie, {"readme.txt"}},
      {"inflates beyond its size streamed", {readme, short_streamed}, 1024 * GiB, size_lie, {"readme.txt"}},
      {"stored beyond its size", {readme, short_stored}, 1024 * GiB, size_lie, {"readme.txt"}},
      {"declares more than the disk holds", {readme, huge_declared}, 1 * GiB,
       "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Workspace ws;
    write_raw_zip(ws.archive, c.entries);
    // Replaces the real disk's figure with the case's own, so the result does not depend on the
    // machine running the test.
    const auto free_space = [&c](const fs::path&) -> std::optional<std::uint64_t> { return c.free_bytes; };
    const auto result = extract_package_archive(ws.archive, ws.target, free_space);
    ASSERT_FALSE(result.has_value());
    // The readme needs space too, but a single block disappears when the total is shown as 10.0
    // GiB.
    const std::string expected =
        !c.error.empty() ? c.error
                         : "Not enough disk space to unpack the package: it needs 10.0 GiB in '" + ws.target.string() +
                               "', where 1.0 GiB is free and 64.0 MiB must stay free.";
    EXPECT_EQ(result.error(), expected);
    EXPECT_EQ(tree_of(ws.target), c.left);
  }
}

TEST(ExtractArchive, EntriesThatAreNeitherFilesNorFoldersAreRefusedBeforeWriting) {
  struct Case {
    // The file type bits matter here; a package may hold only regular files and folders.
    mode_t mode;
    std::string error;
  };
  const std::vector<Case> cases = {
      {S_IFLNK | 0777,
       "Refused to unpack the package: its entry 'lib/libgame.so' is a symbolic link; packages may hold only files "
       "and folders."},
      {S_IFIFO | 0644,
       "Refused to unpack the package: its entry 'lib/libgame.so' is a named pipe; packages may hold only files and "
       "folders."},
      {S_IFCHR | 0644,
       "Refused to unpack the package: its entry 'lib/libgame.so' is a device file; packages may hold only files and "
       "folders."},
      {S_IFSOCK | 0644,
       "Refused to unpack the package: its entry 'lib/libgame.so' is a socket; packages may hold only files and "
       "folders."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    Workspace ws;
    // The odd entry stands between a normal file and one whose path runs through it. Were a
    // symbolic link created, inside.txt would be written through that link; and bin/game, though
    // harmless and first, must not appear either.
    write_zip(ws.archive, {{"bin/game", "#!/bin/sh\n", ZIP_CM_DEFLATE, false, S_IFREG | 0755},
                           {"lib/libgame.so", "libgame.so.1", ZIP_CM_STORE, false, c.mode},
                           {"lib/libgame.so/inside.txt", "x"}});
    const auto result = extract_package_archive(ws.archive, ws.target, roomy_disk);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), c.error);
    EXPECT_TRUE(tree_of(ws.target).empty());
  }
}

// Games of tens of gigabytes carry their sizes and offsets in Zip64 fields.
TEST(ExtractArchive, ReadsZip64Fields) {
  Workspace ws;
  const std::string text = "level data " + std::string(3000, 'l');
  // Both entries are small and only the flag puts their numbers in the wide fields, so Zip64
  // reading is covered for deflated and stored data without gigabytes of input.
  write_raw_zip(ws.archive, {{.name = "data/level.txt", .stored = deflate_bytes(text), .method = ZIP_CM_DEFLATE,
                              .crc = crc_of(text), .size = text.size(), .zip64 = true},
                             {.name = "bin/game", .stored = "#!/bin/sh\n", .crc = crc_of("#!/bin/sh\n"), .size = 10,
                              .zip64 = true, .unix_mode = S_IFREG | 0755}});
  const auto result = extract_package_archive(ws.archive, ws.target, roomy_disk);
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_EQ(read_file(ws.target / "data/level.txt"), text);
  EXPECT_EQ(read_file(ws.target / "bin/game"), "#!/bin/sh\n");
  EXPECT_NE(fs::status(ws.target / "bin/game").permissions() & fs::perms::owner_exec, fs::perms::none);
}

// The space a package needs is what its files take in whole blocks, less what the files they
// replace give back, and 64 MiB must stay free.
TEST(ExtractArchive, FreeSpaceCountsWhatAReinstallGivesBack) {
  struct Case {
    std::string what;
    std::uint64_t free_bytes;
    std::uint64_t existing_size;  // of big.bin before the install; 0 for none
    bool installs;
  };
  // big.bin takes 8 MiB and the one byte of small.txt a whole block of 4096, so a fresh install
  // needs 8 MiB + 4096 above the 64 MiB margin, and 72 MiB free is one block short. Over an 8 MiB
  // big.bin only the 4096 remain to be found. Over a 2 MiB one, 6 MiB + 4096 are needed and only
  // 4096 are there.
  const std::vector<Case> cases = {
      {"fresh install, room to spare", 64 * MiB + 9 * MiB, 0, true},
      {"fresh install, exactly enough", 64 * MiB + 8 * MiB + 4096, 0, true},
      {"fresh install, one block short", 64 * MiB + 8 * MiB, 0, false},
      {"fresh install, only the margin", 64 * MiB, 0, false},
      {"reinstall over the same size", 64 * MiB + 4096, 8 * MiB, true},
      {"reinstall over a smaller build", 64 * MiB + 4096, 2 * MiB, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Workspace ws;
    write_zip(ws.archive, {{"big.bin", std::string(8 * MiB, 'b')}, {"small.txt", "s"}});
    // Only big.bin is ever put there beforehand, so small.txt costs new space in the reinstall
    // cases too.
    if (c.existing_size > 0) write_file(ws.target / "big.bin", std::string(c.existing_size, 'o'));
    const auto free_space = [&c](const fs::path&) -> std::optional<std::uint64_t> { return c.free_bytes; };
    const auto result = extract_package_archive(ws.archive, ws.target, free_space);
    EXPECT_EQ(result.has_value(), c.installs) << (result ? "" : result.error());
    if (!c.installs) {
      ASSERT_FALSE(result.has_value());
      EXPECT_TRUE(result.error().starts_with("Not enough disk space to unpack the package: it needs ")) << result.error();
    }
  }
}

// A tmpfs of 96 MiB in a mount namespace of this test process's own.
class SmallFileSystem {
 public:
  // The order matters: first a mount namespace of its own, then every mount made private so that
  // the new one does not spread to the rest of the system, and only then the tmpfs. The first
  // failing step stores its errno text and ends the chain, as happens when the process lacks the
  // privilege. The destructor removes the tmpfs but does not leave the namespace.
  explicit SmallFileSystem(const fs::path& mount_point) : m_mount_point(mount_point) {
    fs::create_directories(mount_point);
    if (::unshare(CLONE_NEWNS) != 0) {
      m_error = std::string("unshare: ") + std::strerror(errno);
    } else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      m_error = std::string("private mounts: ") + std::strerror(errno);
    } else if (::mount("tmpfs", mount_point.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=96m") != 0) {
      m_error = std::string("mount tmpfs: ") + std::strerror(errno);
    } else {
      m_mounted = true;
    }
  }
  ~SmallFileSystem() {
    // Only a mount that succeeded is undone. MNT_DETACH takes it out of the tree at once, even if
    // something on it is still in use.
    if (m_mounted) ::umount2(m_mount_point.c_str(), MNT_DETACH);
  }
  // A copy would unmount the same mount point a second time when destroyed.
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  const std::optional<std::string>& error() const { return m_error; }

 private:
  fs::path m_mount_point;
  bool m_mounted = false;
  // Set when one of the steps failed, and then m_mounted stays false.
  std::optional<std::string> m_error;
};

TEST(ExtractArchive, ABombIsRefusedOnARealSmallFileSystem) {
  TempDir root;
  const fs::path target = root.path() / "small-disk" / "game";
  // Declared after root and so destroyed before it: the tmpfs is gone by the time the temporary
  // folder goes.
  SmallFileSystem disk(root.path() / "small-disk");
  if (disk.error()) GTEST_SKIP() << "no small file system can be made here (" << *disk.error() << ")";
  // Has to follow the mount. A folder made earlier would lie hidden beneath the tmpfs, and the
  // test would look at the wrong disk.
  fs::create_directories(target);

  // Both archives are kept outside the tmpfs, so they take none of its 96 MiB.
  const fs::path game = root.path() / "game.zip";
  write_zip(game, {{"bin/game", "#!/bin/sh\n", ZIP_CM_DEFLATE, false, S_IFREG | 0755},
                   {"data/level.dat", std::string(1 * MiB, 'l')}});
  // No free-space function is passed, so the tmpfs's own figures decide: 96 MiB less the 64 MiB
  // margin leaves about 32 MiB, enough for this game of roughly 1 MiB.
  ASSERT_TRUE(extract_package_archive(game, target).has_value()) << "a small game fits";
  const auto installed = tree_of(target);

  const fs::path bomb = root.path() / "bomb.zip";
  // Size and checksum are true this time, so lack of space is the only ground for refusing its 256
  // MiB.
  write_raw_zip(bomb, {{.name = "zeros.bin", .stored = deflate_repeated('\0', 256 * MiB), .method = ZIP_CM_DEFLATE,
                        .crc = crc_of_repeated('\0', 256 * MiB), .size = 256 * MiB}});
  const auto result = extract_package_archive(bomb, target);
  ASSERT_FALSE(result.has_value());
  // How much is free depends on the tmpfs's own bookkeeping, so the message is matched only before
  // and after that figure.
  EXPECT_TRUE(result.error().starts_with("Not enough disk space to unpack the package: it needs 256.0 MiB in '" +
                                         target.string() + "', where "))
      << result.error();
  EXPECT_TRUE(result.error().ends_with(" is free and 64.0 MiB must stay free.")) << result.error();
  // The game installed before must still be there, with nothing added by the refused package.
  EXPECT_EQ(tree_of(target), installed);
}

}  // namespace
}  // namespace tovren::packages
