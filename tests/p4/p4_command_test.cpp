/*
 * Runs the p4 wrapper functions against a scripted p4 placed first on PATH, and checks both the
 * returned values and what the child process received. A test sets the answers first, calls the
 * function, then reads back the recorded arguments and input. Command building and version parsing
 * are checked directly, without starting a process.
 */
#include "p4/p4_command.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_p4.hpp"
#include "print_records.hpp"

namespace tovren::p4 {
namespace {

using fakes::FakeP4;
using Args = std::vector<std::string>;

// Order matters: the comparisons are exact, and the fake script skips these options in pairs to
// find the sub-command that follows them.
const Args SHARED = {"-v", "net.tcptimeout=5", "-v", "net.maxwait=5", "-p", "ssl:perforce:1666", "-u", "alice"};

Args shared_with(std::initializer_list<std::string> more) {
  Args args = SHARED;
  args.insert(args.end(), more);
  return args;
}

// A blank port and an empty user stay as separate arguments; dropping either would make p4 take
// the next argument as the option's value.
TEST(P4Command, SharedArgumentsPassPortAndUserUnchanged) {
  EXPECT_EQ(build_p4_command("ssl:perforce:1666", "alice"), SHARED);
  EXPECT_EQ(build_p4_command(" ", ""), (Args{"-v", "net.tcptimeout=5", "-v", "net.maxwait=5", "-p", " ", "-u", ""}));
}

TEST(P4Command, ServerVersionComesFromTheFirstMatchingLine) {
  // The label must start the line and match case. Every occurrence of it is removed before
  // trimming, so " a " and " b" join as "a  b" with two spaces. A label with nothing after it
  // gives an empty string, while a missing label gives no value.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"User name: a\nServer version: P4D/LINUX/2023.1/123 (2023/05/01)\n", "P4D/LINUX/2023.1/123 (2023/05/01)"},
      {"Server version:   padded \t\r\nServer version: second\n", "padded"},
      {"Server version:", ""},
      {"  Server version: indented\n", std::nullopt},
      {"server version: lower\n", std::nullopt},
      {"Server version: a Server version: b\n", "a  b"},
      {"", std::nullopt},
  };
  for (const auto& [output, version] : cases) EXPECT_EQ(parse_server_version(output), version) << output;
}

TEST(P4Command, InstallCheckReportsVersionOrError) {
  FakeP4 fake;
  fake.answer("version", 0, "Rev. P4/LINUX/2023.2\n", "ignored");
  EXPECT_EQ(check_p4_installed(), std::make_pair(true, std::string("Rev. P4/LINUX/2023.2\n")));
  // Checked before the second run because the call log is appended to, not reset.
  EXPECT_EQ(fake.calls(), (std::vector<Args>{{"-V"}}));
  EXPECT_EQ(fake.input_source("version"), "/dev/null");

  // Overwrites the earlier answer files, so the same fake now fails. The error text comes back
  // untrimmed, like the output on success.
  fake.answer("version", 3, "ignored", " broken install \n");
  EXPECT_EQ(check_p4_installed(), std::make_pair(false, std::string(" broken install \n")));
}

TEST(P4Command, OutputIsDecodedLossily) {
  FakeP4 fake;
  fake.answer("version", 0, "Rev \xFF\n");
  EXPECT_EQ(check_p4_installed().second, "Rev \xEF\xBF\xBD\n");
}

struct ConnectionCase {
  const char* name;
  int info_code;
  std::string info_out;
  std::string info_err;
  int login_code;
  bool vanish_after_version;
  bool vanish_after_info;
  P4ConnectionStatus expected;
  std::size_t runs;
};

TEST(P4Connection, EveryOutcome) {
  const std::string connected = "Connected and authenticated.";
  const std::string expired = "Connected to server, but user session is expired or not logged in.";
  // In the expected status, the first flag stays true once the install check passes, the second
  // needs info to succeed, and the third needs login -s to succeed too. A blank info error falls
  // back to its output, so " \n" with " from stdout\n" reports "from stdout".
  const std::vector<ConnectionCase> cases = {
      {"info fails, error text", 1, "out text", "  Connect to server failed \n", 0, false, false,
       {true, false, false, std::nullopt, "Failed to connect to Perforce server: Connect to server failed"}, 2},
      {"info fails, blank error falls back to output", 1, " from stdout\n", " \n", 0, false, false,
       {true, false, false, std::nullopt, "Failed to connect to Perforce server: from stdout"}, 2},
      {"info fails silently", 1, "", "", 0, false, false,
       {true, false, false, std::nullopt, "Failed to connect to Perforce server: "}, 2},
      {"info and login -s succeed", 0, "Server version: P4D/2023.1 \n", "", 0, false, false,
       {true, true, true, "P4D/2023.1", connected}, 3},
      {"reachable but not logged in, no version line", 0, "Server address: x\n", "", 1, false, false,
       {true, true, false, std::nullopt, expired}, 3},
      {"login -s cannot be run", 0, "Server version: v\n", "", 0, false, true, {true, true, false, "v", expired}, 2},
  };
  for (const ConnectionCase& c : cases) {
    // A new fake per case starts with an empty call log, which the run counts rely on.
    FakeP4 fake;
    fake.answer("version", 0, "Rev.\n");
    fake.answer("info", c.info_code, c.info_out, c.info_err);
    fake.answer("login-s", c.login_code, "User alice ticket expires in 12 hours.\n");
    // With the script gone, login -s can't start. That counts as not logged in, not as an error,
    // and leaves only two recorded runs.
    if (c.vanish_after_info) fake.vanish_after("info");
    const auto status = check_p4_connection("ssl:perforce:1666", "alice");
    // Stops the test before an error result is dereferenced; the size check below likewise guards
    // the indexing.
    ASSERT_TRUE(status) << c.name << ": " << status.error();
    EXPECT_EQ(*status, c.expected) << c.name;
    const auto calls = fake.calls();
    ASSERT_EQ(calls.size(), c.runs) << c.name;
    // Index 0 is the -V install check, which comes before info.
    EXPECT_EQ(calls[1], shared_with({"info"})) << c.name;
    if (c.runs == 3) {
      EXPECT_EQ(calls[2], shared_with({"login", "-s"})) << c.name;
    }
  }
}

// Info that can't start yields the error side of the result, whereas info that runs and exits
// non-zero yields a status with a message.
TEST(P4Connection, InfoThatCannotRunIsTheError) {
  FakeP4 fake;
  fake.answer("version", 0, "Rev.\n");
  fake.vanish_after("version");
  EXPECT_EQ(check_p4_connection("p", "u"), std::unexpected(std::string("program not found")));
}

TEST(P4Connection, FailedInstallCheckDiscardsItsText) {
  FakeP4 fake;
  fake.answer("version", 1, "", "p4: bad\n");
  const P4ConnectionStatus not_found{false, false, false, std::nullopt,
                                     "Perforce command line client (p4) is not found in PATH."};
  EXPECT_EQ(check_p4_connection("p", "u"), not_found);
  // A single run shows that a failed install check ends the sequence before info is tried.
  EXPECT_EQ(fake.calls().size(), 1u);
}

struct LoginCase {
  const char* name;
  std::string password;
  int code;
  std::string out;
  std::string err;
  std::expected<std::string, std::string> expected;
};

TEST(P4Login, PasswordTravelsOnlyOnStandardInput) {
  // Only the outer white space is trimmed, so the line break between the prompt and the reply
  // survives. Exit code 0 ignores the error text, and a failure ignores the output.
  const std::vector<LoginCase> cases = {
      {"success gives trimmed output", "s3cr3t pass", 0, "\n  Enter password:\nUser alice logged in.  \n", "warn",
       "Enter password:\nUser alice logged in."},
      {"empty password still sends the line feed", "", 0, "ok", "", "ok"},
      {"failure gives trimmed error", "wrong", 1, "ignored", " Password invalid.\n",
       std::unexpected(std::string("Login failed: Password invalid."))},
      {"failure without an error text", "wrong", 1, "ignored", "", std::unexpected(std::string("Login failed: "))},
  };
  for (const LoginCase& c : cases) {
    FakeP4 fake;
    fake.answer("login", c.code, c.out, c.err);
    EXPECT_EQ(run_p4_login("ssl:perforce:1666", "alice", c.password), c.expected) << c.name;
    // The script reads until end of input, so the launcher must close the pipe after the line feed
    // or the run would never finish.
    EXPECT_EQ(fake.received_input("login"), c.password + "\n") << c.name;
    const auto calls = fake.calls();
    ASSERT_EQ(calls.size(), 1u) << c.name;
    // An exact match of the arguments proves that the password isn't among them.
    EXPECT_EQ(calls[0], shared_with({"login"})) << c.name;
  }
}

// Writing to a pipe with no reader raises SIGPIPE, which by default would kill this test process.
// The failed write must also not hide the client's own exit code and error text.
TEST(P4Login, ClientThatExitsBeforeReadingDoesNotHurtTheLauncher) {
  FakeP4 fake;
  fake.answer("login", 1, "", "no tty\n");
  fake.skip_reading_input("login");
  // Far more than a pipe holds, so the write meets a closed pipe.
  const std::string password(4 << 20, 'x');
  EXPECT_EQ(run_p4_login("p", "u", password), std::unexpected(std::string("Login failed: no tty")));
}

}  // namespace
}  // namespace tovren::p4
