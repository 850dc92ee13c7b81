// SPDX-License-Identifier: GPL-3.0-or-later
// The RTF of a paragraph text's range read back by an independent reader (unrtf): its text,
// its font and colour tables, escaped braces and backslashes, bytes above 127 as \'hh, and
// the same document from swapped range ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "vexport/text/rtf_writer.h"
#include "vexport/text/tests/text_fixture.h"

namespace vexport::test {
namespace {

// The plain text unrtf reads from the document.
std::string ReadBack(const std::string& rtf) {
  // mkstemp replaces the X's in place, so the name must be a writable array. The file is closed
  // before unrtf opens it and unlinked after pclose has waited for unrtf to finish.
  char path[] = "/tmp/kelvo_rtf_XXXXXX";
  const int fd = mkstemp(path);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(write(fd, rtf.data(), rtf.size()), static_cast<ssize_t>(rtf.size()));
  close(fd);
  std::string out;
  if (FILE* pipe = popen((std::string("unrtf --text ") + path + " 2>/dev/null").c_str(), "r")) {
    std::array<char, 512> chunk{};
    size_t n = 0;
    while ((n = fread(chunk.data(), 1, chunk.size(), pipe)) > 0) out.append(chunk.data(), n);
    // A failing status is reported here, also when the shell finds no unrtf, since its error
    // output goes to /dev/null.
    EXPECT_EQ(pclose(pipe), 0);
  }
  unlink(path);
  return out;
}

struct RtfFixture : TextFixture {
  // These initialisers run after the base has built the store and before the constructor body,
  // which uses the indices.
  uint32_t plain = AddStyle(12.0f);
  uint32_t big = AddStyle(20.0f);
  uint32_t mono = AddStyle(10.0f, kLeft, "Courier New");
  RtfFixture() {
    auto* red = new CTextStyle(" ", *store->GetStyle(plain));
    red->SetColor(CColor(RGB(255, 0, 0)));
    const uint32_t red_index = Add(red);
    Type(plain, "one {a}\\b ");
    Type(big, "big");
    // The carriage return starts a second paragraph. The escape \xe9 ends at the blank, which is
    // no hex digit.
    Type(plain, "\rcaf\xe9 ");
    Type(mono, "mono ");
    Type(red_index, "red");
  }
};

TEST(RtfWriter, AnIndependentReaderGetsTheTextBack) {
  RtfFixture f;
  CRtfWriter writer;
  ASSERT_EQ(writer.Build(*f.text, 0, f.text->CharCount()), 1);
  const std::string& rtf = writer.Text();
  EXPECT_EQ(writer.GetLength(), rtf.size() + 1);
  EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi\\deff0\\deftab720", 0), 0u);
  const std::string text = ReadBack(rtf);
  // The phrase spans two runs of different size, so the run header between them must add no
  // character to the text.
  EXPECT_NE(text.find("one {a}\\b big"), std::string::npos) << text;
  EXPECT_NE(text.find("mono red"), std::string::npos) << text;
  EXPECT_NE(text.find("caf"), std::string::npos) << text;
  EXPECT_NE(rtf.find("\\'e9"), std::string::npos);
  EXPECT_NE(rtf.find("Courier New;}"), std::string::npos) << "the font table";
  EXPECT_NE(rtf.find("\\red255\\green0\\blue0;"), std::string::npos) << "the colour table";
  EXPECT_EQ(rtf.find("\\f4"), std::string::npos) << "one entry for the two Arial styles";
  // \fs counts half points: 20 pt gives 40, and 12 pt gives the 24 in the run header below.
  EXPECT_NE(rtf.find("\\fs40"), std::string::npos) << "each keeps its size";
  EXPECT_NE(rtf.find("\\par \\pard\\plain\\plain\\f2\\fs24"), std::string::npos) << "a run header after the break";
  // A second writer leaves the first one's result alone, so two separate builds are compared.
  CRtfWriter swapped;
  ASSERT_EQ(swapped.Build(*f.text, f.text->CharCount(), 0), 1);
  EXPECT_EQ(swapped.Text(), rtf);
}

TEST(RtfWriter, AnEmptyRangeBuildsNothing) {
  RtfFixture f;
  CRtfWriter writer;
  EXPECT_EQ(writer.Build(*f.text, 3, 3), 0);
  EXPECT_EQ(writer.GetLength(), 0u);
}

}  // namespace
}  // namespace vexport::test
