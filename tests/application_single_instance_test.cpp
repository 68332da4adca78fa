// Tests of the one-copy guard: the first copy of a game folder runs, a later one asks it for its
// window and steps back, and the lock goes with the copy that held it.
#include "platform/desktop/single_instance.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "test_files.h"

namespace zintaro {
namespace {

using platform::SingleInstance;

TEST(SingleInstance, ALaterCopyAsksTheFirstForItsWindow) {
  const TestFolder folder;
  {
    SingleInstance first(folder.Path().string());
    ASSERT_EQ(first.Take(), SingleInstance::Claim::First);
    EXPECT_FALSE(first.RaiseRequested());
    {
      SingleInstance second(folder.Path().string());
      EXPECT_EQ(second.Take(), SingleInstance::Claim::Other);
    }
    SingleInstance third(folder.Path().string());
    EXPECT_EQ(third.Take(), SingleInstance::Claim::Other);
    EXPECT_TRUE(first.RaiseRequested());
    EXPECT_FALSE(first.RaiseRequested());
  }
  // The first copy has ended: the next one runs, with the files left behind.
  SingleInstance next(folder.Path().string());
  EXPECT_EQ(next.Take(), SingleInstance::Claim::First);

  SingleInstance nowhere("/proc/no-such-zintaro-folder");
  EXPECT_EQ(nowhere.Take(), SingleInstance::Claim::Unavailable);
}

}  // namespace
}  // namespace zintaro
