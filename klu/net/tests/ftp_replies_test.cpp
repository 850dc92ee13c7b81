// SPDX-License-Identifier: GPL-3.0-or-later
// The plain-text pieces of the FTP control protocol: the port of PASV replies in their usual
// and odd forms, the line that closes a multi-line reply, and texts that may not be sent.
#include "klu/net/ftp_replies.h"

#include <gtest/gtest.h>

namespace {

struct PassiveCase {
  const char* reply;
  int port;  // 0: rejected
};

TEST(FtpReplies, ReadsThePortOfPasvReplies) {
  const PassiveCase cases[] = {
      {"227 Entering Passive Mode (127,0,0,1,195,80).", 195 * 256 + 80},
      {"227 Here it is: =(10,1,2,3,0,21)", 21},
      {"227 ( 127, 0, 0, 1, 4, 1 )", 1025},
      {"227 Entering Passive Mode 127,0,0,1,195,80", 0},
      {"227 Entering Passive Mode (127,0,0,1,195,80", 0},
      {"227 (127,0,0,1,0,0)", 0},
      {"227 (127,0,0,1,256,1)", 0},
      {"227 (127,0,0,1,x,1)", 0},
      {"227 (1)", 0},
      {"227 (,1)", 0},
      {"227 )(127,0,0,1,4,1)", 1025},
  };
  for (const PassiveCase& c : cases) {
    int port = -1;
    EXPECT_EQ(ParsePassivePort(c.reply, port), c.port != 0) << c.reply;
    if (c.port != 0) {
      EXPECT_EQ(port, c.port) << c.reply;
    }
  }
}

TEST(FtpReplies, OnlyALineWithTheCodeAndASpaceClosesAReply) {
  EXPECT_TRUE(ClosesReply("220 ", "220"));
  EXPECT_TRUE(ClosesReply("220 done", "220"));
  EXPECT_FALSE(ClosesReply("220-more", "220"));
  EXPECT_FALSE(ClosesReply("220", "220"));
  EXPECT_FALSE(ClosesReply("221 bye", "220"));
  EXPECT_FALSE(ClosesReply("   220 indented", "220"));
}

TEST(FtpReplies, TheClassIsTheFirstDigit) {
  EXPECT_EQ(ReplyClassOf("150 opening"), 1);
  EXPECT_EQ(ReplyClassOf("550 no"), 5);
  EXPECT_EQ(ReplyClassOf("garbage"), 0);
  EXPECT_EQ(ReplyClassOf(""), 0);
}

TEST(FtpReplies, LineBreaksAndNulMayNotBeSent) {
  EXPECT_FALSE(HoldsLineBreak("STOR photo 1.jpg"));
  EXPECT_TRUE(HoldsLineBreak("STOR a\rb"));
  EXPECT_TRUE(HoldsLineBreak("STOR a\nb"));
  EXPECT_TRUE(HoldsLineBreak(std::string_view("STOR a\0b", 8)));
  EXPECT_EQ(PrintableText(std::string_view("a\r\n\0b", 5)), "a\\r\\n\\0b");
}

}  // namespace
