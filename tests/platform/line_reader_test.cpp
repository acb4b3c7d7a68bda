/*
 * Sends text through a real pipe into a LineReader and compares the lines that come out. The table
 * pairs each input with its lines, covering line ends, a missing final LF and text longer than one
 * read.
 */
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "platform/process.hpp"

namespace tovren::platform {
namespace {

std::vector<std::string> read_all_lines(const std::string& input) {
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  // Written in small pieces from another thread, so lines also straddle separate reads.
  std::thread writer([&] {
    // The 20004-byte input of the long-line case goes out as four pieces of 5000 bytes and one of
    // 4.
    for (std::size_t offset = 0; offset < input.size(); offset += 5000) {
      const auto piece = input.substr(offset, 5000);
      EXPECT_EQ(::write(fds[1], piece.data(), piece.size()), static_cast<ssize_t>(piece.size()));
    }
    ::close(fds[1]);
  });
  LineReader reader(fds[0]);
  std::vector<std::string> lines;
  while (auto line = reader.next_line()) lines.push_back(*line);
  // The thread uses input and fds by reference, so it must finish before this function returns.
  writer.join();
  EXPECT_EQ(reader.next_line(), std::nullopt) << "the end stays the end";
  ::close(fds[0]);
  return lines;
}

TEST(LineReader, SplitsLines) {
  const std::string long_line(20000, 'x');
  // The CR lands at offset 8191 and the LF at 8192, so a buffer of 8192 bytes ends between them.
  const std::string at_boundary(8191, 'b');
  const struct {
    const char* name;
    std::string input;
    std::vector<std::string> lines;
  } cases[] = {
      {"plain lines", "a\nb\n", {"a", "b"}},
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"no final LF", "a\nb", {"a", "b"}},
      {"nothing", "", {}},
      {"empty lines", "\n\n", {"", ""}},
      {"empty line between", "a\n\nb", {"a", "", "b"}},
      {"lone CR LF", "\r\n", {""}},
      {"only one CR removed", "a\r\r\n", {"a\r"}},
      {"CR inside a line kept", "x\ry\n", {"x\ry"}},
      {"CR at the end without LF kept", "last\r", {"last\r"}},
      {"longer than the buffer", long_line + "\nend", {long_line, "end"}},
      {"CR LF split by the buffer edge", at_boundary + "\r\nnext\n", {at_boundary, "next"}},
  };
  for (const auto& c : cases) EXPECT_EQ(read_all_lines(c.input), c.lines) << c.name;
}

}  // namespace
}  // namespace tovren::platform
