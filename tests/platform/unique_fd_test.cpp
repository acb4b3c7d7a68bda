#include "platform/unique_fd.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <utility>

namespace tovren::platform {
namespace {

bool is_open(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

int open_null() { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }

// Each case hands a fresh owner through some moves and gives back the one left holding it:
// an earlier owner that closed the descriptor would show as a closed descriptor here.
TEST(UniqueFd, OnlyTheLastOwnerCloses) {
  const struct {
    const char* name;
    std::function<UniqueFd(UniqueFd)> pass;
  } cases[] = {
      {"kept", [](UniqueFd fd) { return fd; }},
      {"move-constructed",
       [](UniqueFd fd) {
         UniqueFd next(std::move(fd));
         return next;
       }},
      {"move-assigned over an empty owner",
       [](UniqueFd fd) {
         UniqueFd next;
         next = std::move(fd);
         return next;
       }},
      {"moved onto itself",
       [](UniqueFd fd) {
         UniqueFd& same = fd;
         fd = std::move(same);
         return fd;
       }},
      {"reset to what it holds",
       [](UniqueFd fd) {
         fd.reset(fd.get());
         return fd;
       }},
      {"released and taken again", [](UniqueFd fd) { return UniqueFd(fd.release()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int raw = open_null();
    ASSERT_GE(raw, 0);
    {
      UniqueFd last = c.pass(UniqueFd(raw));
      EXPECT_EQ(last.get(), raw);
      EXPECT_TRUE(is_open(raw));
    }
    EXPECT_FALSE(is_open(raw));
  }
}

TEST(UniqueFd, TakingANewDescriptorClosesTheOldOne) {
  const struct {
    const char* name;
    std::function<void(UniqueFd&, int)> replace;
  } cases[] = {
      {"reset", [](UniqueFd& owner, int fd) { owner.reset(fd); }},
      {"move-assigned", [](UniqueFd& owner, int fd) { owner = UniqueFd(fd); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int old_fd = open_null();
    const int new_fd = open_null();
    ASSERT_GE(old_fd, 0);
    ASSERT_GE(new_fd, 0);
    {
      UniqueFd owner(old_fd);
      c.replace(owner, new_fd);
      EXPECT_FALSE(is_open(old_fd));
      EXPECT_TRUE(is_open(new_fd));
      EXPECT_EQ(owner.get(), new_fd);
    }
    EXPECT_FALSE(is_open(new_fd));
  }
}

// Once the owner has let go, the number may be handed to another file; going away later must
// not close that one.
TEST(UniqueFd, AnOwnerThatLetGoLeavesAReusedNumberAlone) {
  const struct {
    const char* name;
    std::function<void(UniqueFd&)> let_go;
  } cases[] = {
      {"closed", [](UniqueFd& owner) { EXPECT_EQ(owner.close(), 0); }},
      {"released", [](UniqueFd& owner) { ::close(owner.release()); }},
      {"reset to none", [](UniqueFd& owner) { owner.reset(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int raw = open_null();
    ASSERT_GE(raw, 0);
    int reused = -1;
    {
      UniqueFd owner(raw);
      c.let_go(owner);
      EXPECT_FALSE(owner.valid());
      EXPECT_EQ(owner.get(), -1);
      reused = open_null();
      ASSERT_EQ(reused, raw) << "the lowest free number is given out again";
    }
    EXPECT_TRUE(is_open(reused));
    ::close(reused);
  }
}

TEST(UniqueFd, CloseReportsWhatCloseSaid) {
  UniqueFd none;
  EXPECT_EQ(none.close(), 0);
  EXPECT_EQ(none.release(), -1);

  // A number nothing holds: close fails with EBADF, and the owner still lets go of it.
  const int raw = open_null();
  ASSERT_GE(raw, 0);
  ::close(raw);
  UniqueFd stale(raw);
  errno = 0;
  EXPECT_EQ(stale.close(), -1);
  EXPECT_EQ(errno, EBADF);
  EXPECT_FALSE(stale.valid());
}

}  // namespace
}  // namespace tovren::platform
