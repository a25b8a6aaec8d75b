/*
 * Checks the genre number-to-name table, and that the ID3v1 and ID3v2 classes give the same names
 * through their own GenreName; 123 and every number above 147 have no name.
 */
#include "id3/genre_table.h"

#include <gtest/gtest.h>

#include "id3/id3v1.h"
#include "id3/id3v2.h"

namespace marlwick {
namespace {

TEST(GenreTableTest, NamesAreTheBoardsOwnSpelling) {
  struct Case {
    int genre;
    const char* name;
  };
  for (const Case& c :
       {Case{0, "Blues"}, Case{17, "Rock"}, Case{25, "Euro - Techno"}, Case{78, "Rock 'n'Roll"},
        Case{109, "Pr0n Groove"}, Case{122, "Drum Solo"}, Case{123, ""}, Case{124, "Euro - House"},
        Case{147, "Synth Pop"}, Case{148, ""}, Case{255, ""}}) {
    auto genre = static_cast<uint8_t>(c.genre);
    EXPECT_EQ(GenreName(genre), c.name) << c.genre;
    EXPECT_EQ(clsMP3ID3v1::GenreName(genre), c.name) << c.genre;
    EXPECT_EQ(clsMP3ID3v2::GenreName(genre), c.name) << c.genre;
  }
}

TEST(GenreTableTest, EveryNumberUpTo147ButOneHasAName) {
  int named = 0;
  for (int genre = 0; genre <= 255; ++genre) {
    if (!GenreName(static_cast<uint8_t>(genre)).empty()) ++named;
  }
  // 0 through 147 is 148 numbers; without 123, 147 of them are named.
  EXPECT_EQ(named, 147);
}

}  // namespace
}  // namespace marlwick
