// SPDX-License-Identifier: GPL-3.0-or-later
// The message-centre news list over messages files the tests write: nesting, new and opened
// messages against the stored ids, files that are missing, malformed (as xmllint also finds)
// or of another kind, and opening messages, where only web addresses reach the opener.
#include "klu/shell/messages/message_centre_list.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "klu/utils/tests/recording_opener.h"
#include "platform/win/format.h"
#include "platform/win/registry.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr int kProduct = 42;
const std::wstring kKey = L"Software\\KELVO\\Autoupdater\\product.0042";

// "SkipMessages" of the product, or "(none)" when it is not stored.
std::wstring StoredSkip() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return L"(none)";
  wchar_t text[512] = {};
  DWORD type = 0, size = sizeof(text) - sizeof(wchar_t);
  const LSTATUS status = RegQueryValueExW(key, L"SkipMessages", nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
  RegCloseKey(key);
  return status == ERROR_SUCCESS ? std::wstring(text) : L"(none)";
}

void StoreSkip(const std::wstring& text) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(key, L"SkipMessages", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
}

bool XmllintAccepts(const fs::path& file) {
  const std::string command = "xmllint --noout '" + file.string() + "' 2>/dev/null";
  return std::system(command.c_str()) == 0;
}

struct Entry {
  std::wstring id, title, url;
  int flags;
  bool operator==(const Entry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Entry& entry) {
  return out << kp::WideToUtf8(entry.id) << "|" << kp::WideToUtf8(entry.title) << "|" << kp::WideToUtf8(entry.url)
             << "|0x" << std::hex << entry.flags << std::dec;
}

std::vector<Entry> Entries(const CMsgCenterMessagesInKLU& list) {
  std::vector<Entry> entries;
  for (const SMsgCenterMessage& m : list.Messages()) entries.push_back({m.id, m.title, m.url, m.flags});
  return entries;
}

constexpr char kNews[] = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<messages>
  <item id="7" title="Welcome" url="https://example.org/welcome"/>
  <note id="99" title="not a message"/>
  <group id="g1" title="Tips">
    <item id="17" title="Sharper &amp; brighter" url="http://example.org/tips" flags="big,popup"/>
    <group id="g2" title="More">
      <item id="8" title="Deep" url="https://example.org/deep" flags="popupx"/>
    </group>
    <item id="9" title="After" url="file:///etc/passwd"/>
  </group>
  <item id="10" title="Last" url="javascript:alert(1)" flags="popup "/>
</messages>
)xml";

class MessageCentreList : public testing::Test {
 protected:
  void SetUp() override {
    KbaSetRegRoot("Software\\KelvoMessageCentreTest");
    RegDeleteTreeW(HKEY_CURRENT_USER, kKey.c_str());
  }
  fs::path Write(const std::string& name, const std::string& text) {
    const fs::path path = folder_ / name;
    kelvo::test::WriteFileBytes(path, text);
    return path;
  }
  void Load(const fs::path& path) { list_.Load(kp::Utf8ToWide(path.string()).c_str(), kProduct); }

  fs::path folder_ = kelvo::test::MakeTempDir("news");
  CMsgCenterMessagesInKLU list_;
};

TEST_F(MessageCentreList, NestedGroupsAndNewMessagesAgainstTheOpenedIds) {
  const fs::path news = Write("news.xml", kNews);
  ASSERT_TRUE(XmllintAccepts(news));
  // 17 and a message gone from the file were opened; 7 is new although ";17;" holds a 7.
  StoreSkip(L";17;55;");
  Load(news);
  const std::vector<Entry> expected = {
      {L"7", L"Welcome", L"https://example.org/welcome", 0 | kMsgMessage | kMsgNew},
      {L"g1", L"Tips", L"", 0 | kMsgGroup},
      {L"17", L"Sharper & brighter", L"http://example.org/tips", 1 | kMsgMessage | kMsgPopup},
      {L"g2", L"More", L"", 1 | kMsgGroup},
      {L"8", L"Deep", L"https://example.org/deep", 2 | kMsgMessage | kMsgNew},
      {L"9", L"After", L"file:///etc/passwd", 1 | kMsgMessage | kMsgNew},
      {L"10", L"Last", L"javascript:alert(1)", 0 | kMsgMessage | kMsgNew},
  };
  EXPECT_EQ(Entries(list_), expected);
  EXPECT_EQ(list_.GetNewCount(), 4);
  EXPECT_EQ(StoredSkip(), L";17;") << "ids no longer in the file are dropped";

  list_.MarkRead(0);
  list_.MarkRead(0);
  list_.MarkRead(1);  // a heading only rewrites the value
  list_.MarkRead(7);  // outside the list
  list_.MarkRead(-1);
  EXPECT_EQ(StoredSkip(), L";17;7;") << "an id opened twice is stored once";
  EXPECT_EQ(list_.GetNewCount(), 3);
  EXPECT_EQ(list_.Messages()[0].flags & kMsgNew, 0);

  list_.MarkAllRead();
  EXPECT_EQ(StoredSkip(), L";17;7;8;9;10;");
  EXPECT_EQ(list_.GetNewCount(), 0);
  Load(news);
  EXPECT_EQ(list_.GetNewCount(), 0) << "opened messages stay read at the next load";
  EXPECT_EQ(StoredSkip(), L";7;17;8;9;10;") << "rewritten in file order";
}

TEST_F(MessageCentreList, FilesThatAreNotMessagesLeaveTheListEmpty) {
  const struct {
    const char* name;
    std::string text;
    bool wellFormed;
    std::wstring skipAfter;  // the stored ids start as ";3;"
  } cases[] = {
      {"missing.xml", "", false, L";3;"},
      {"truncated.xml", std::string(kNews).substr(0, 200), false, L";3;"},
      {"unclosed.xml", "<messages><item id=\"3\" title=\"x\"></messages>", false, L";3;"},
      {"other-root.xml", "<news><item id=\"3\" title=\"x\"/></news>", true, L";3;"},
      {"no-messages.xml", "<messages><group id=\"g\" title=\"Empty\"/></messages>", true, L";"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = c.text.empty() ? folder_ / c.name : Write(c.name, c.text);
    if (!c.text.empty()) EXPECT_EQ(XmllintAccepts(path), c.wellFormed);
    Load(Write("news.xml", kNews));
    StoreSkip(L";3;");
    Load(path);
    EXPECT_EQ(list_.GetNewCount(), 0);
    EXPECT_EQ(list_.GetCount(), c.name == std::string("no-messages.xml") ? 1 : 0) << "the list was emptied";
    EXPECT_EQ(StoredSkip(), c.skipAfter);
  }
}

TEST_F(MessageCentreList, OpeningAMessageMarksItReadAndOpensOnlyWebAddresses) {
  kelvo::test::RecordingOpener opener;
  Load(Write("news.xml", kNews));
  EXPECT_TRUE(OpenMessage(list_, 0));
  EXPECT_EQ(opener.Opened(), "1|https://example.org/welcome");
  EXPECT_EQ(list_.Messages()[0].flags & kMsgNew, 0);

  // A file address and a script address from the downloaded file are refused, still read.
  EXPECT_FALSE(OpenMessage(list_, 5));
  EXPECT_FALSE(OpenMessage(list_, 6)) << "\"popup \" is no popup token";
  EXPECT_TRUE(OpenMessage(list_, 2)) << "a popup message goes to the updater (missing here: nothing runs)";
  EXPECT_FALSE(OpenMessage(list_, 1)) << "a heading has no address";
  EXPECT_FALSE(OpenMessage(list_, list_.GetCount()));
  EXPECT_FALSE(opener.AnythingOpened());
  EXPECT_EQ(StoredSkip(), L";7;9;10;17;");
}

}  // namespace
