// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "kba/registry.h"
#include "kba/runtime/tests/registry_test_support.h"
#include "platform/shell/idlist.h"
#include "platform/win/registry.h"

using namespace kba_test;

namespace {

// Two items ("abc" and "de") and the terminator.
const std::string kListBytes("\x05\x00"
                             "abc"
                             "\x04\x00"
                             "de"
                             "\x00\x00",
                             11);

// The list is a view into the string's own bytes, so the string must outlive the pointer and the
// pointer must not be freed.
LPCITEMIDLIST AsList(const std::string& bytes) { return reinterpret_cast<LPCITEMIDLIST>(bytes.data()); }

// ILGetSize counts the terminator: for kListBytes that is 5 + 4 + 2 = 11 bytes, so the comparison
// covers the whole list.
std::string ListBytes(LPCITEMIDLIST list) { return kba_test::Bytes(list, ILGetSize(list)); }

const BYTE kData[] = {1, 2, 3, 4, 5};

}  // namespace

TEST_F(SettingsTest, ByteArrayIsStoredAsGivenAndReadBack) {
  EXPECT_EQ(KbaSaveRegBYTEArray("Data", "Blob", kData, sizeof kData, 0), 1);
  const auto stored = ReadStored("Data", "Blob");
  EXPECT_EQ(stored.type, REG_BINARY);
  EXPECT_EQ(stored.bytes, kba_test::Bytes(kData, sizeof kData));
  BYTE buffer[8] = {};
  // The size goes in as the buffer's capacity, 8, and comes out as the number of bytes read, 5.
  DWORD size = sizeof buffer;
  EXPECT_EQ(KbaLoadRegBYTEArrayW(L"Data", L"Blob", buffer, &size, 0), 1);
  EXPECT_EQ(size, sizeof kData);
  EXPECT_EQ(kba_test::Bytes(buffer, size), stored.bytes);
}

TEST_F(SettingsTest, ByteArrayLoadAsksForTheSizeOrRefusesTooSmallABuffer) {
  KbaSaveRegBYTEArrayW(L"Data", L"Blob", kData, sizeof kData, 0);
  // A null buffer turns the load into a question for the size, which succeeds although the
  // capacity passed in is 0.
  DWORD size = 0;
  EXPECT_EQ(KbaLoadRegBYTEArray("Data", "Blob", nullptr, &size, 0), 1);
  EXPECT_EQ(size, sizeof kData);
  BYTE small[4] = {};
  size = sizeof small;
  // Five bytes do not fit in four, so the load fails and sets the size to 0; it does not report
  // the size needed.
  EXPECT_EQ(KbaLoadRegBYTEArray("Data", "Blob", small, &size, 0), 0);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(KbaLoadRegBYTEArray("Data", "Blob", small, nullptr, 0), 0);
  // The failed load above left 0 here, so the size is set again to show that a missing value
  // clears it too.
  size = sizeof small;
  EXPECT_EQ(KbaLoadRegBYTEArray("Data", "Missing", small, &size, 0), 0);
  EXPECT_EQ(size, 0u);
}

TEST_F(SettingsTest, ByteArrayWithoutDataDeletesTheValue) {
  KbaSaveRegBYTEArray("Data", "Blob", kData, sizeof kData, 0);
  EXPECT_EQ(KbaSaveRegBYTEArray("Data", "Blob", kData, 0, 0), 1);
  EXPECT_FALSE(ReadStored("Data", "Blob").found);
  // The value is saved again so that the second way of deleting, a null pointer with a length of
  // 5, has something to remove.
  KbaSaveRegBYTEArray("Data", "Blob", kData, sizeof kData, 0);
  EXPECT_EQ(KbaSaveRegBYTEArray("Data", "Blob", nullptr, 5, 0), 1);
  EXPECT_FALSE(ReadStored("Data", "Blob").found);
}

// This uses TEST and not the SettingsTest fixture, so the test sets no registry root before it
// calls the two functions.
TEST(ByteArrayWithoutRoot, SaveAnswersZero) {
  EXPECT_EQ(KbaSaveRegBYTEArray("Data", "Blob", kData, sizeof kData, 0), 0);
  // Starting at 5 makes it visible that the failed load writes 0.
  DWORD size = 5;
  EXPECT_EQ(KbaLoadRegBYTEArray("Data", "Blob", nullptr, &size, 0), 0);
  EXPECT_EQ(size, 0u);
}

TEST_F(SettingsTest, ItemListIsStoredWholeAndLoadedWithTheShellAllocator) {
  KbaSaveRegITEMIDLIST("Browser", "Folder", AsList(kListBytes), 0);
  const auto stored = ReadStored("Browser", "Folder");
  EXPECT_EQ(stored.type, REG_BINARY);
  EXPECT_EQ(stored.bytes, kListBytes);
  LPITEMIDLIST loaded = KbaLoadRegITEMIDLISTW(L"Browser", L"Folder", 0);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(ListBytes(loaded), kListBytes);
  // The loaded list belongs to the caller. Freeing takes the pointer's address so that it can also
  // set the pointer to null.
  KbaFreeITEMIDLIST(&loaded);
  EXPECT_EQ(loaded, nullptr);
}

TEST_F(SettingsTest, NullItemListDeletesTheValue) {
  KbaSaveRegITEMIDLISTW(L"Browser", L"Folder", AsList(kListBytes), 0);
  KbaSaveRegITEMIDLISTW(L"Browser", L"Folder", nullptr, 0);
  EXPECT_FALSE(ReadStored("Browser", "Folder").found);
  EXPECT_EQ(KbaLoadRegITEMIDLIST("Browser", "Folder", 0), nullptr);
}

TEST_F(SettingsTest, ItemListLoadRefusesDataWithoutAWholeList) {
  // Nine bytes hold both items, 5 + 4, but not the two zero bytes that end the list.
  const std::string cut = kListBytes.substr(0, 9);  // the terminator is missing
  StoreRaw("Browser", "Cut", REG_BINARY, cut.data(), static_cast<DWORD>(cut.size()));
  const std::string overlong("\x09\x00"
                             "ab\x00\x00",
                             6);  // the item claims more bytes than there are
  // The item's length field says 9 while the whole value has 6 bytes, so a walk that trusted it
  // would leave the data.
  StoreRaw("Browser", "Overlong", REG_BINARY, overlong.data(), static_cast<DWORD>(overlong.size()));
  // This value exists with no bytes, a different case from "Missing", which was never stored.
  StoreRaw("Browser", "Empty", REG_BINARY, "", 0);
  EXPECT_EQ(KbaLoadRegITEMIDLIST("Browser", "Cut", 0), nullptr);
  EXPECT_EQ(KbaLoadRegITEMIDLIST("Browser", "Overlong", 0), nullptr);
  EXPECT_EQ(KbaLoadRegITEMIDLIST("Browser", "Empty", 0), nullptr);
  EXPECT_EQ(KbaLoadRegITEMIDLIST("Browser", "Missing", 0), nullptr);
  // Without a root the load also answers null.
  KbaSetRegRoot(nullptr);
  EXPECT_EQ(KbaLoadRegITEMIDLIST("Browser", "Cut", 0), nullptr);
}

TEST(ItemListHelpers, CloneCopyAttachAndFree) {
  LPITEMIDLIST clone = KbaCloneITEMIDLIST(AsList(kListBytes));
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(ListBytes(clone), kListBytes);
  EXPECT_EQ(KbaCloneITEMIDLIST(nullptr), nullptr);

  LPITEMIDLIST held = nullptr;
  // Copying makes a separate list that held owns, so clone stays valid and is still to be freed.
  EXPECT_EQ(KbaCopyITEMIDLIST(&held, AsList(kListBytes)), 1);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(ListBytes(held), kListBytes);
  EXPECT_EQ(KbaCopyITEMIDLIST(&held, nullptr), 1);  // frees the copy, leaves null
  EXPECT_EQ(held, nullptr);

  // Attaching copies nothing: both names now point to one list that held owns, so clone must not
  // be freed on its own.
  KbaAttachITEMIDLIST(&held, clone);  // takes the clone over
  EXPECT_EQ(held, clone);
  KbaAttachITEMIDLIST(&held, nullptr);  // frees it
  EXPECT_EQ(held, nullptr);
  // Freeing accepts a pointer that is already null, and also a null address.
  KbaFreeITEMIDLIST(&held);
  KbaFreeITEMIDLIST(nullptr);
}
