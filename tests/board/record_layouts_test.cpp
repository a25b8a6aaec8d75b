/*
 * Checks that each fixed-size record type keeps its byte image exact: decoding then encoding gives
 * back every byte, setting one field alters only that field's span, and a short image is padded
 * with spaces. The typed suite runs each check against all four record kinds through their shared
 * kSize, FromBytes, bytes() and RecordLayout::kFields members. Two FileRecord tests pin a blank
 * record and text trimming at fixed offsets.
 */
#include <gtest/gtest.h>

#include <string>

#include "board/database_config_records.h"
#include "board/file_record.h"
#include "board/user_record.h"

namespace marlwick {
namespace {

// Every byte value, NUL and high bytes included, in an order that differs between fields.
std::string Garbage(size_t size) {
  std::string bytes(size, '\0');
  // 37 is odd, so i*37 mod 256 visits every value once per 256 indexes; i=0 gives 11 and i=1 gives
  // 48.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 37 + 11) % 256);
  return bytes;
}

template <typename Record>
class RecordRoundTripTest : public ::testing::Test {};
using RecordKinds = ::testing::Types<DbGroupRecord, DatabaseRecord, FileRecord, UserRecord>;
TYPED_TEST_SUITE(RecordRoundTripTest, RecordKinds);

TYPED_TEST(RecordRoundTripTest, EveryByteSurvivesDecodeAndEncode) {
  std::string image = Garbage(TypeParam::kSize);
  EXPECT_EQ(TypeParam::FromBytes(image).bytes(), image);
}

TYPED_TEST(RecordRoundTripTest, WritingAFieldChangesOnlyItsOwnBytes) {
  const std::string image = Garbage(TypeParam::kSize);
  for (const FieldSpec& field : TypeParam::RecordLayout::kFields) {
    // Each field gets a fresh record, so an earlier field's write cannot show up in a later
    // comparison.
    TypeParam record = TypeParam::FromBytes(image);
    if (field.kind == FieldKind::kText) {
      // substr shortens the sample to narrow fields, e.g. width 1 gives "Z".
      record.SetText(field, std::string("Zq9").substr(0, field.width));
      EXPECT_EQ(record.Text(field), std::string("Zq9").substr(0, field.width));
    } else if (field.kind != FieldKind::kBytes) {
      // -2 in two's complement is FE FF in its low two bytes; only those two are compared here,
      // and the rest of a wider field falls to the span check below.
      record.SetInt(field, -2);
      EXPECT_EQ(record.Int(field), -2);
      EXPECT_EQ(record.bytes().substr(field.offset, 2), "\xFE\xFF");  // little-endian
    } else {
      continue;
    }
    std::string expected = image;
    // The field's own span takes whatever the record wrote, so the next comparison fails only on a
    // byte changed outside it.
    expected.replace(field.offset, field.width, record.bytes().substr(field.offset, field.width));
    EXPECT_EQ(record.bytes(), expected) << field.offset;
    EXPECT_EQ(record.bytes().size(), TypeParam::kSize);
  }
}

TYPED_TEST(RecordRoundTripTest, ShortImageIsCompletedWithSpaces) {
  TypeParam record = TypeParam::FromBytes("\x01\x02");
  EXPECT_EQ(record.bytes(), std::string("\x01\x02") + std::string(TypeParam::kSize - 2, ' '));
}

TEST(FileRecordTest, BlankRecordHasBlankTextAndZeroNumbers) {
  FileRecord record;
  EXPECT_EQ(record.bytes().substr(382, 12), std::string(12, ' '));
  EXPECT_EQ(record.bytes().substr(478, 8), std::string(8, '\0'));
}

TEST(FileRecordTest, TextKeepsNulAndHighBytesAndLosesOnlyOuterSpaces) {
  std::string image(FileRecord::kSize, ' ');
  // Two leading spaces, A, NUL, 0xFF, an inner space, B and five trailing spaces make 12 bytes;
  // only the outer spaces are dropped.
  image.replace(382, 12, std::string("  A\0\xFF B     ", 12));
  EXPECT_EQ(FileRecord::FromBytes(image).Text(FileRecordLayout::kFileName),
            std::string("A\0\xFF B", 5));
}

}  // namespace
}  // namespace marlwick
