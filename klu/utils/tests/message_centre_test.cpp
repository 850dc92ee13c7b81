// SPDX-License-Identifier: GPL-3.0-or-later
// The message-centre store both programs share: where the document lives, that a new one
// replaces the old one whole (read back by xmllint), the seen ids a load keeps and drops, the
// word "popup" among the flags, and marking an entry as seen.
#include "klu/utils/message_centre.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "kba/xml_document.h"
#include "klu/utils/markup.h"
#include "platform/win/registry.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr int kProduct = 77;

// What xmllint finds for the expression in the file, without its line end.
std::string XmllintValue(const fs::path& file, const std::string& xpath) {
  std::string out = kelvo::test::RunProgram("/usr/bin/xmllint", {"--xpath", xpath, file.string()}).out;
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

class MessageCentreStore : public testing::Test {
 protected:
  void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, UpdaterProductKey(kProduct).c_str()); }
  std::wstring Skip() const { return ReadSkipMessages(UpdaterProductKey(kProduct)); }
};

TEST_F(MessageCentreStore, TheDocumentLivesInTheProductFolderAndIsReplacedWhole) {
  const char* data = std::getenv("XDG_DATA_HOME");
  ASSERT_NE(data, nullptr);
  const fs::path file = kp::WideToUtf8(StoredMessagesPath(kProduct));
  EXPECT_EQ(file, fs::path(data) / "kelvo" / "product.0077" / "messages.xml");

  const std::wstring first = L"<messages><item id=\"1\" title=\"Caf\u00e9 &amp; more\" url=\"https://e.org/1\"/>"
                             L"<item id=\"2\"/></messages>";
  ASSERT_EQ(StoreMessagesDocument(kProduct, first), 0);
  EXPECT_EQ(XmllintValue(file, "count(//item)"), "2");
  EXPECT_EQ(XmllintValue(file, "string(//item[1]/@title)"), "Caf\xc3\xa9 & more");
  struct stat info{};
  ASSERT_EQ(stat(file.parent_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u) << "the product folder is the user's own";

  ASSERT_EQ(StoreMessagesDocument(kProduct, L"<messages><group id=\"g\"/></messages>"), 0);
  EXPECT_EQ(XmllintValue(file, "count(//item)"), "0");
  EXPECT_EQ(XmllintValue(file, "count(//group)"), "1");
  // Nothing but the document is left in the folder (no temporary file).
  EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);

  // The main application's reader takes the stored file as the updater wrote it.
  std::wstring text;
  ASSERT_TRUE(KbaReadXmlFileText(StoredMessagesPath(kProduct).c_str(), &text));
  CMsgCenterMessages list;
  list.LoadFromXml(text, kProduct);
  ASSERT_EQ(list.GetCount(), 1);
  EXPECT_EQ(list.Messages()[0].flags, kMsgGroup);
}

TEST_F(MessageCentreStore, ALoadKeepsOnlySeenIdsStillSentAndReadsPopupAsOneWord) {
  WriteSkipMessages(UpdaterProductKey(kProduct), L";b;gone;");
  CMsgCenterMessages list;
  list.LoadFromXml(L"<messages><item id=\"a\" flags=\"news,popup\"/><item id=\"b\" flags=\"Popup\"/>"
                   L"<item id=\"c\" flags=\"news, popup\"/><item id=\"d\" flags=\",,popup,,\"/>"
                   L"<group id=\"g\"><group id=\"h\"><item id=\"e\"/></group></group></messages>",
                   kProduct);
  const int expected[] = {0x100 | kMsgPopup | kMsgNew, 0x100, 0x100 | kMsgNew, 0x100 | kMsgPopup | kMsgNew,
                          0x200, 0x201, 0x102 | kMsgNew};
  ASSERT_EQ(list.GetCount(), static_cast<int>(std::size(expected)));
  for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(list.Messages()[i].flags, expected[i]) << i;
  EXPECT_EQ(list.GetNewCount(), 4);
  EXPECT_EQ(Skip(), L";b;");

  // A text that is no messages document empties the list and keeps the seen ids.
  list.LoadFromXml(L"<messages><item id=\"a\"></messages>", kProduct);
  EXPECT_EQ(list.GetCount(), 0);
  list.LoadFromXml(L"<other><item id=\"a\"/></other>", kProduct);
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(Skip(), L";b;");
}

TEST_F(MessageCentreStore, MarkingAnEntrySeenAddsItOnce) {
  EXPECT_EQ(Skip(), L";");
  MarkMessageSeen(kProduct, L"n-1");
  EXPECT_EQ(Skip(), L";n-1;");
  MarkMessageSeen(kProduct, L"n-1");
  EXPECT_EQ(Skip(), L";n-1;");
  MarkMessageSeen(kProduct, L"n");
  EXPECT_EQ(Skip(), L";n-1;n;");
}

TEST(MarkupSubDocument, AChildsMarkupIsTakenAsTheDocumentHeldIt) {
  const std::wstring text = L"<autoupdate a=\"1\"><patch build=\"6\"/>\n"
                            L"<messages><item id=\"\u00e9\" title='x &amp; y'/><group/></messages>"
                            L"<uninstall/></autoupdate>";
  CMarkup document;
  ASSERT_TRUE(document.SetDoc(text));
  ASSERT_TRUE(document.FindElem(L"autoupdate"));
  ASSERT_TRUE(document.FindChildElem(L"messages"));
  EXPECT_EQ(document.GetChildSubDoc(), L"<messages><item id=\"\u00e9\" title='x &amp; y'/><group/></messages>");
  document.ResetChildPos();
  ASSERT_TRUE(document.FindChildElem(L"patch"));
  EXPECT_EQ(document.GetChildSubDoc(), L"<patch build=\"6\"/>");
  document.ResetChildPos();
  EXPECT_EQ(document.GetChildSubDoc(), L"");
}

}  // namespace
