/*
 * Checks the frame store that groups ID3 tag texts under frame identifiers. Frames keep the order
 * in which their first tag was added and are numbered from 1. Identifiers match case-sensitively.
 * Removing a tag renumbers only the tags of its own frame, and a frame is dropped once its last
 * tag is gone.
 */
#include "id3/frame_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace marlwick {
namespace {

using Texts = std::vector<std::string>;

TEST(Id3FrameStoreTest, TagsAreNumberedInTheOrderAdded) {
  FrameStore store;
  store.AddTag("TXXX", "a");
  store.AddTag("TIT2", "t");
  store.AddTag("TXXX", "b");
  // The second TXXX joins the existing TXXX frame instead of making a third, so there are two
  // frames.
  EXPECT_EQ(store.FrameCount(), 2);
  EXPECT_EQ(store.Frame(1), "TXXX");
  EXPECT_EQ(store.Frame(2), "TIT2");
  EXPECT_EQ(store.Frame(0), std::nullopt);
  EXPECT_EQ(store.Frame(3), std::nullopt);
  EXPECT_EQ(store.TagsInFrame("TXXX"), 2);
  EXPECT_EQ(store.TagsInFrame("txxx"), 0);
  EXPECT_EQ(store.Tags("TXXX"), (Texts{"a", "b"}));
}

TEST(Id3FrameStoreTest, RemoveTagRenumbersOnlyItsOwnFrame) {
  FrameStore store;
  for (const char* text : {"1", "2", "3"}) store.AddTag("COMM", text);
  store.AddTag("TIT2", "t");
  // Tag numbers start at 1 within each frame. Removing COMM tag 1 makes "2" and "3" tags 1 and 2,
  // so number 3 is then out of range.
  ASSERT_TRUE(store.RemoveTag("COMM", 1));
  EXPECT_EQ(store.Tags("COMM"), (Texts{"2", "3"}));
  EXPECT_EQ(store.TagsInFrame("COMM"), 2);
  EXPECT_EQ(store.Tags("TIT2"), (Texts{"t"}));

  EXPECT_FALSE(store.RemoveTag("COMM", 3));
  EXPECT_FALSE(store.RemoveTag("COMM", 0));
  EXPECT_FALSE(store.RemoveTag("TPE1", 1));
  EXPECT_EQ(store.Tags("COMM"), (Texts{"2", "3"}));
}

TEST(Id3FrameStoreTest, RemovingTheLastTagRemovesTheFrame) {
  FrameStore store;
  store.AddTag("TIT2", "t");
  store.AddTag("TPE1", "p");
  ASSERT_TRUE(store.RemoveTag("TIT2", 1));
  EXPECT_EQ(store.FrameCount(), 1);
  EXPECT_EQ(store.Frame(1), "TPE1");

  // Added again, it goes to the end.
  store.AddTag("TIT2", "u");
  EXPECT_EQ(store.FrameIds(), (Texts{"TPE1", "TIT2"}));
}

TEST(Id3FrameStoreTest, RemoveFrameDropsAllItsTags) {
  FrameStore store;
  store.AddTag("COMM", "1");
  store.AddTag("COMM", "2");
  EXPECT_FALSE(store.RemoveFrame("TIT2"));
  ASSERT_TRUE(store.RemoveFrame("COMM"));
  EXPECT_EQ(store.FrameCount(), 0);
  EXPECT_EQ(store.TagsInFrame("COMM"), 0);
  store.AddTag("COMM", "3");
  EXPECT_EQ(store.Tags("COMM"), (Texts{"3"}));
}

}  // namespace
}  // namespace marlwick
