/*
 * Checks AddToStatistics, which adds an amount to both little-endian 32-bit counters at bytes 52
 * to 59 of STATKELB.DAT in the data path. Every other byte and the file length are kept, a missing
 * or short file is created or zero-padded to 88 bytes, and an overflowing sum is refused without
 * writing. The fixture points the context's DataPath at a temporary directory.
 */
#include "board/statistics_file.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "support/counting_pump.h"
#include "support/temp_dir.h"

namespace marlwick {
namespace {

using testing_support::CountingPump;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

class StatisticsFileTest : public ::testing::Test {
 protected:
  // context_ is declared after dir_ and pump_, so both exist when its constructor receives pump_.
  StatisticsFileTest() : context_(Env::Default(), pump_) {
    context_.SysPaths.DataPath = dir_.path();
  }

  std::string Stats() { return ReadBytes(dir_.Sub("STATKELB.DAT")); }

  TempDir dir_;
  CountingPump pump_;
  RunContext context_;
};

// Little-endian bytes of a 32-bit value; -5 gives FB FF FF FF.
std::string Counter(int32_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i)
    bytes[i] = static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF);
  return bytes;
}

TEST_F(StatisticsFileTest, MissingFileIsCreatedWithBothCounters) {
  AddToStatistics(context_, 3);
  EXPECT_EQ(Stats(), std::string(52, '\0') + Counter(3) + Counter(3) + std::string(28, '\0'));
}

TEST_F(StatisticsFileTest, OtherBytesAndTheLengthAreKept) {
  std::string original;
  for (int i = 0; i < 100; ++i) original += static_cast<char>(i * 7);
  original.replace(52, 8, Counter(10) + Counter(-5));
  WriteBytes(dir_.Sub("STATKELB.DAT"), original);
  AddToStatistics(context_, 2);
  std::string expected = original;
  // Both counters get the amount: 10+2=12 and -5+2=-3.
  expected.replace(52, 8, Counter(12) + Counter(-3));
  EXPECT_EQ(Stats(), expected);
}

TEST_F(StatisticsFileTest, ShortFileIsCompletedWithZeros) {
  WriteBytes(dir_.Sub("STATKELB.DAT"), "abc");
  AddToStatistics(context_, 0);
  // 3 bytes kept plus 85 zeros make 88, even though the amount is 0.
  EXPECT_EQ(Stats(), "abc" + std::string(85, '\0'));
}

TEST_F(StatisticsFileTest, OverflowIsAFailureAndChangesNothing) {
  // Only the second counter, at 2147483647, would overflow, yet the first stays at 1 as well.
  std::string original = std::string(52, 'x') + Counter(1) + Counter(2147483647) + "rest";
  WriteBytes(dir_.Sub("STATKELB.DAT"), original);
  EXPECT_FALSE(AddToStatistics(context_, 1).ok());
  EXPECT_EQ(Stats(), original);
  // An amount that would overflow the sum's own arithmetic is refused the same way.
  for (int64_t amount :
       {std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min()}) {
    EXPECT_FALSE(AddToStatistics(context_, amount).ok()) << amount;
    EXPECT_EQ(Stats(), original);
  }
}

}  // namespace
}  // namespace marlwick
