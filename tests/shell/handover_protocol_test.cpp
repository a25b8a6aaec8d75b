/*
 * Checks that handover requests and answers survive encode then decode unchanged, and that each
 * decoder rejects anything but one whole, well-formed message. The refused cases cover empty
 * input, other versions, unknown kinds, bad flags, bad name lengths, truncation and trailing
 * bytes.
 */
#include "shell/handover_protocol.h"

#include <gtest/gtest.h>

namespace marlwick {
namespace {

TEST(HandoverProtocolTest, RequestsAndAnswersComeBackAsTheyWent) {
  // The second request sets the fourth field, report, which the others leave at its default; the
  // last one uses an eight-character name and a negative time.
  for (const HandoverRequest& request :
       {HandoverRequest{HandoverRequest::Kind::kSynchronise, "", std::nullopt},
        HandoverRequest{HandoverRequest::Kind::kSynchronise, "", std::nullopt, true},
        HandoverRequest{HandoverRequest::Kind::kRestore, "GAMES", std::nullopt},
        HandoverRequest{HandoverRequest::Kind::kRestore, "ABCDEFGH", -1234567890123}}) {
    std::optional<HandoverRequest> decoded = DecodeHandoverRequest(EncodeHandoverRequest(request));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->kind, request.kind);
    EXPECT_EQ(decoded->database, request.database);
    EXPECT_EQ(decoded->since, request.since);
    EXPECT_EQ(decoded->report, request.report);
  }
  HandoverAnswer answer{3, "Restored 1 record to GAMES.\n", "marlwick: it failed\n",
                        std::string("marlwick: 0 files added\0\n", 26), "{\n}\n"};
  std::optional<HandoverAnswer> decoded = DecodeHandoverAnswer(EncodeHandoverAnswer(answer));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->status, 3);
  EXPECT_EQ(decoded->output, answer.output);
  EXPECT_EQ(decoded->errors, answer.errors);
  EXPECT_EQ(decoded->summary, answer.summary);
  EXPECT_EQ(decoded->report, answer.report);
}

TEST(HandoverProtocolTest, AnythingButAWholeRequestOfThisVersionIsRefused) {
  const std::string restore = EncodeHandoverRequest({HandoverRequest::Kind::kRestore, "GAMES", 7});
  for (const std::string& bytes : {
           // The first byte is the version, as the comments on the cases show; only 0x02 is
           // accepted.
           std::string(), std::string("\x02"), std::string("\x01S\x00", 3),  // an earlier version
           std::string("\x03S\x00", 3),                                      // a later version
           std::string("\x02X"),                                             // an unknown kind
           std::string("\x02S"),                                             // no report flag
           std::string("\x02S\x02"),         // a flag of neither 0 nor 1
           std::string("\x02S\x00!", 4),     // something after it
           std::string("\x02R\x00\x00", 4),  // no name
           std::string("\x02R\x09") + "ABCDEFGHI" + std::string(1, '\0'),  // a name too long
           std::string("\x02R\x05GAM", 5),                                 // cut inside the name
           std::string("\x02R\x05GAMES\x02", 8),   // a flag of neither 0 nor 1
           restore.substr(0, restore.size() - 1),  // cut inside the time
           restore + std::string(60, 'x'),         // longer than any request
       }) {
    EXPECT_FALSE(DecodeHandoverRequest(bytes)) << testing::PrintToString(bytes);
  }
  std::string answer = EncodeHandoverAnswer({0, "out", "err", "sum", "rep"});
  // Every strict prefix of a valid answer, the empty one included, must be refused.
  for (size_t cut = 0; cut < answer.size(); ++cut) {
    EXPECT_FALSE(DecodeHandoverAnswer(answer.substr(0, cut))) << cut;
  }
  EXPECT_FALSE(DecodeHandoverAnswer(answer + "x"));
  answer[2] = '\xFF';  // a length beyond the end
  EXPECT_FALSE(DecodeHandoverAnswer(answer));
}

}  // namespace
}  // namespace marlwick
