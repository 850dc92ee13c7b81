// SPDX-License-Identifier: GPL-3.0-or-later
// The colour labels page: the nine labels of the library's table, the built-in sets, a name
// cleared leaving no gap in the stored labels, a colour alone committed, and the defaults.
#include "klu/dialogs/preferences/colour_labels_page.h"

#include "kba/kim_image_ref.h"
#include "kba/kim_info.h"
#include "kba/kim_info_files.h"
#include "kba/kim_loading.h"
#include "klu/dialogs/preferences/tests/one_page_sheet.h"
#include "tests/support/photo_tools.h"

namespace {

constexpr wchar_t kKey[] = L"Preferences\\Info";
using P = CSetupLabelsPage;
using ColourLabelsPageTest = PreferencePageTest;

// Labels are numbered from 0 in the registry, as the rows are on the page: n = 1 reads "Label1"
// and "LabelColor1".
std::wstring StoredName(int n) { return StoredText(kKey, (L"Label" + std::to_wstring(n)).c_str()); }
int StoredColour(int n) { return StoredInt(kKey, (L"LabelColor" + std::to_wstring(n)).c_str()); }

TEST_F(ColourLabelsPageTest, SetALeavesFourEmptyLabelsAndStoresFive) {
    Open<P>();
  Choose(P::kSetListId, P::kFirstBuiltInSet);
  EXPECT_EQ(Text(P::kFirstNameId), L"Red");
  EXPECT_EQ(Text(P::kFirstNameId + 4), L"Purple");
  // The set fills rows 0 to 4. The empty rows after them are not counted, so LabelsValid becomes 5
  // rather than the number of rows.
  for (int n = 5; n < P::kLabels; ++n) EXPECT_EQ(Text(P::kFirstNameId + n), L"") << n;
  Apply();
  EXPECT_EQ(StoredInt(kKey, L"LabelsValid"), 5);
  EXPECT_EQ(StoredName(1), L"Yellow");
  // RGB puts red in the lowest byte, so the stored number is 223 + 221 * 256 + 29 * 65536 =
  // 1957343.
  EXPECT_EQ(StoredColour(1), static_cast<int>(RGB(223, 221, 29)));
  EXPECT_NE(coordinator_->ChangeMask & OC_LABELS, 0u);
}

TEST_F(ColourLabelsPageTest, AClearedNameMovesTheLaterLabelsUpAndSwitchesToCustom) {
    Open<P>();
  Choose(P::kSetListId, P::kFirstBuiltInSet + 1);
  Apply();
    // Opening again makes the page start from the committed labels, so the edit below is made to
    // stored names and not to a set just picked.
    Open<P>();
  EXPECT_EQ(Text(P::kFirstNameId + 1), L"Second");
  Type(P::kFirstNameId + 1, L"");
  EXPECT_EQ(Chosen(P::kSetListId), P::kCustomSet);
  EXPECT_TRUE(Modified());
  Apply();
  // Five labels less the cleared one leave four. "Approved" moves from index 2 to 1 and "To Do"
  // from 4 to 3, so indexes 0 to 3 are filled without a gap.
  EXPECT_EQ(StoredInt(kKey, L"LabelsValid"), 4);
  EXPECT_EQ(StoredName(0), L"Select");
  EXPECT_EQ(StoredName(1), L"Approved");
  EXPECT_EQ(StoredName(3), L"To Do");
}

TEST_F(ColourLabelsPageTest, AColourAloneIsCommittedAndTheDefaultsBringTheLibrarysTable) {
    Open<P>();
  // FromHandlePermanent gives null for a window that has no C++ object attached. The cast itself
  // is unchecked and relies on the control with this id being a CButtonColor.
  auto* button = static_cast<CButtonColor*>(CWnd::FromHandlePermanent(::GetDlgItem(page_, P::kFirstColorId + 2)));
  ASSERT_NE(button, nullptr);
  button->SetColor(RGB(1, 2, 3));
  Apply();
  EXPECT_EQ(StoredColour(2), static_cast<int>(RGB(1, 2, 3)));
  // Another set is chosen first, so that the defaults have a choice to replace and the list must
  // visibly go back to the library's entry.
  Choose(P::kSetListId, P::kFirstBuiltInSet + 2);
  Defaults();
  sLabelInfo table[kInfoMaxLabels]{};
  int count = kInfoMaxLabels;
  ASSERT_TRUE(KimInfoGetDefaultLabelInfo(&count, table));
  EXPECT_EQ(Chosen(P::kSetListId), P::kLibrarySet);
  EXPECT_EQ(Text(P::kFirstNameId), table[0].name);
  EXPECT_TRUE(Modified());
}

// A label of the committed set, written into a photo as a label is (its name, item 107), is
// read back by exiftool under that name, and the name gives the set's colour.
TEST_F(ColourLabelsPageTest, ACommittedLabelShowsInAPhotoWrittenAfterwards) {
  KELVO_NEED_CORPORA();
  Open<P>();
  Choose(P::kSetListId, P::kFirstBuiltInSet + 1);
  Apply();
  sLabelInfo table[kInfoMaxLabels] = {};
  int count = kInfoMaxLabels;
  ASSERT_TRUE(KimInfoGetLabelInfo(&count, table));
  const std::wstring name = table[2].name;
  const auto photo = WritableCorpusPhoto("Canon.jpg");
  const KimImageRef image(KimLoadImageFromFileW(photo.wstring().c_str(), 0, 0, KIMLOAD_METADATA | KIMLOAD_FORMAT_INFO,
                                                nullptr, nullptr, nullptr));
  ASSERT_TRUE(image);
  KimInfoInitDataAccessContainer(image.Get());
  InfoItemDetails label{};
  label.id = 107;
  label.type = kInfoTypeText;
  // The size is in bytes and includes the terminating null: the eight letters of "Approved" give 9
  // * sizeof(wchar_t).
  label.size = static_cast<uint32_t>((name.size() + 1) * sizeof(wchar_t));
  ASSERT_TRUE(KimInfoSetDataValue(image.Get(), name.c_str(), &label));
  // exiftool sees only the file, so the value must be flushed to it before it is read back.
  ASSERT_TRUE(KimInfoFlushW(image.Get(), photo.wstring().c_str()));
  const std::string read = ExifValue(photo, "XMP:Label");
  EXPECT_EQ(read, "Approved");
  EXPECT_EQ(KimInfoGetLabelColor(kp::Utf8ToWide(read).c_str()), RGB(51, 204, 76));
}

}  // namespace
