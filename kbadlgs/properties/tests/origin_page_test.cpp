// SPDX-License-Identifier: GPL-3.0-or-later
// The origin page on a real sheet and real photos: exiftool tags the IPTC and XMP origin fields
// and reads back what the page wrote; the urgency list; the lookup button's state; the lookup
// against a stand-in place-name service on loopback filling the fields, its warning when the
// service does not answer, and the article it opens.
#include "kbadlgs/properties/origin_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kbadlgs/properties/tests/place_name_fixture.h"
#include "kbadlgs/res/text_origin_ids.h"
#include "klu/utils/tests/recording_opener.h"
#include "platform/ui/styles.h"
#include "platform/win/process.h"
#include "tests/support/recording_item.h"

namespace fs = std::filesystem;

namespace {

// The warning boxes shown while the timer runs: each one's caption and text, then it is closed.
struct WarningBoxes {
  // Static because a timer callback gets no pointer to the object; every new WarningBoxes empties
  // the list.
  static inline std::vector<std::wstring> seen;

  // Takes each visible window of the thread that has an owner for a warning box and records it as
  // "caption|text". The sheet, made without a parent, has no owner and is passed over. Returning
  // TRUE keeps the enumeration going.
  static BOOL Visit(HWND window, LPARAM) {
    if (!::IsWindowVisible(window) || ::GetWindow(window, GW_OWNER) == nullptr) return TRUE;
    std::wstring text = WindowText(window) + L"|";
    for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
      // 0xFFFF is the id of a message box's text, so the label of its button is left out.
      if (::GetDlgCtrlID(child) == 0xFFFF) text += WindowText(child);
    }
    seen.push_back(text);
    ::PostMessageW(window, WM_COMMAND, IDOK, 0);
    return TRUE;
  }
  // Runs from whichever message loop the thread is in, the box's own included. That is how it can
  // close a box while the call that showed it is still waiting.
  static void Tick(HWND, UINT, UINT_PTR, DWORD) { ::EnumThreadWindows(::GetCurrentThreadId(), Visit, 0); }

  // A timer without a window gets its id from the system, and KillTimer needs that id. Clearing
  // the list after the start is early enough, since no tick can run before messages are dispatched
  // again.
  WarningBoxes() : timer(::SetTimer(nullptr, 0, 50, Tick)) { seen.clear(); }
  ~WarningBoxes() { ::KillTimer(nullptr, timer); }
  UINT_PTR timer;
};

// Puts the page on a sheet of its own, with no dialog around it. Tests pass the item to the page
// directly, except the one that builds a host for the lookup button.
class OriginPageTest : public PlaceNameTest {
 protected:
  void SetUp() override {
    PlaceNameTest::SetUp();
    // Written before the sheet exists, so the setting is in place when the page makes its
    // controls.
    KbaSaveRegIntW(L"Preferences", L"HistoryCombo", 10, 0);
    sheet_.AddPage(&page_);
    ASSERT_TRUE(sheet_.Create());
  }
  void TearDown() override {
    // The page's window goes before the base fixture takes down what it set up.
    sheet_.DestroyWindow();
    PlaceNameTest::TearDown();
  }
  HWND Control(int id) const { return ::GetDlgItem(page_.m_hWnd, id); }
  std::wstring Text(int id) const { return DlgItemText(page_.m_hWnd, id); }
  void Type(int id, const wchar_t* text) { ::SetDlgItemTextW(page_.m_hWnd, id, text); }
  // The index in the list is the urgency itself: 0 stands for none and 8 is the last entry.
  // Without a selection the result is -1.
  int Urgency() const { return static_cast<int>(::SendMessageW(Control(IDC_OP_URGENCY), CB_GETCURSEL, 0, 0)); }
  void ChooseUrgency(int index) {
    ::SendMessageW(Control(IDC_OP_URGENCY), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }

  // Outlives the sheet that keeps its address, because members are destroyed in reverse order.
  COriginPP page_;
  CPropertySheet sheet_{L"Properties"};
};

// The city is stored in both IPTC and XMP, as the page writes it to both. The "#" after Urgency
// makes exiftool take the number 12 unconverted, which lies beyond the list's last entry.
const std::vector<std::string> kOrigin{
    "-IPTC:City=Kutná Hora",  "-XMP-photoshop:City=Kutná Hora", "-XMP-photoshop:State=Středočeský kraj",
    "-XMP-photoshop:Country=Česko", "-XMP-photoshop:Credit=Jana", "-XMP-photoshop:Source=Archiv",
    "-XMP-photoshop:Headline=Chrám", "-XMP-photoshop:Instructions=Nur mit Namen",
    "-XMP-photoshop:TransmissionReference=KH-7", "-XMP-iptcCore:Location=Chrám sv. Barbory",
    "-XMP-photoshop:Urgency#=12"};

TEST_F(OriginPageTest, ShowsTheOriginFieldsAndWritesBackOnlyWhatChanged) {
  const fs::path photo = Photo("church.jpg", kOrigin);
  kp::ComPtr<IKdaItem> item = Item(photo);
  ASSERT_TRUE(item);
  EXPECT_EQ(::SendMessageW(Control(IDC_OP_URGENCY), CB_GETCOUNT, 0, 0), 9) << "the template fills the list";
  page_.LoadData(item.Get());
  const struct {
    int id;
    const wchar_t* text;
  } shown[] = {{IDC_OP_CITY, L"Kutná Hora"},        {IDC_OP_STATE, L"Středočeský kraj"},
               {IDC_OP_COUNTRY, L"Česko"},          {IDC_OP_CREDIT, L"Jana"},
               {IDC_OP_SOURCE, L"Archiv"},          {IDC_OP_HEADLINE, L"Chrám"},
               {IDC_OP_INSTRUCTIONS, L"Nur mit Namen"}, {IDC_OP_TRANSREF, L"KH-7"},
               {IDC_OP_LOCATION, L"Chrám sv. Barbory"}};
  for (const auto& s : shown) EXPECT_EQ(Text(s.id), s.text) << s.id;
  EXPECT_EQ(Urgency(), 8) << "a stored urgency of 12 shows as 8";
  // Showing 12 as 8 is no edit: the page must not count as modified because of a value it had to
  // limit.
  EXPECT_EQ(page_.IsModified(), 0);

  // One field is changed and one emptied, while the rest stay as loaded; the checks after the save
  // cover all three cases.
  Type(IDC_OP_CITY, L"Praha 1 – Malá Strana");
  Type(IDC_OP_HEADLINE, L"");
  EXPECT_NE(page_.IsModified(), 0);
  ASSERT_EQ(page_.SaveData(item.Get()), 1);
  ASSERT_EQ(item->CommitChanges(), S_OK);
  EXPECT_EQ(Exif(photo, "IPTC:City"), "Praha 1 – Malá Strana");
  EXPECT_EQ(Exif(photo, "XMP-photoshop:City"), "Praha 1 – Malá Strana");
  EXPECT_EQ(Exif(photo, "XMP-photoshop:Headline"), "") << "the emptied headline is removed";
  EXPECT_EQ(Exif(photo, "XMP-photoshop:State"), "Středočeský kraj");
  EXPECT_EQ(Exif(photo, "XMP-photoshop:Urgency#"), "12") << "an urgency the user left alone is not written";

  // The urgency is written as its number, and none (0) removes it.
  kp::ComPtr<IKdaItem> again = Item(photo);
  // A new item reads the file again, so the page starts from what was really saved.
  page_.LoadData(again.Get());
  ChooseUrgency(3);
  ASSERT_EQ(page_.SaveData(again.Get()), 1);
  ASSERT_EQ(again->CommitChanges(), S_OK);
  EXPECT_EQ(Exif(photo, "XMP-photoshop:Urgency#"), "3");
  EXPECT_EQ(Exif(photo, "IPTC:Urgency#"), "3");
  kp::ComPtr<IKdaItem> third = Item(photo);
  page_.LoadData(third.Get());
  EXPECT_EQ(Urgency(), 3);
  // Choosing none deletes the value from XMP and IPTC alike instead of storing a 0.
  ChooseUrgency(0);
  ASSERT_EQ(page_.SaveData(third.Get()), 1);
  ASSERT_EQ(third->CommitChanges(), S_OK);
  EXPECT_EQ(Exif(photo, "XMP-photoshop:Urgency#"), "");
  EXPECT_EQ(Exif(photo, "IPTC:Urgency#"), "");
}

TEST_F(OriginPageTest, ChangedValuesAreWrittenInTheirOrderUntilTheFirstRefusal) {
  kp::ComPtr<IKdaItem> real = Item(Photo("order.jpg", {"-XMP-photoshop:City=C"}));
  // The property ids in the order SaveData writes them: nine text fields and the urgency. 105
  // comes between 50 and 51, so the order is not simply ascending.
  const std::vector<uint32_t> order{42, 43, 44, 46, 47, 48, 49, 50, 105, 51};
  const int controls[] = {IDC_OP_CITY,     IDC_OP_STATE,        IDC_OP_COUNTRY, IDC_OP_CREDIT,  IDC_OP_SOURCE,
                          IDC_OP_HEADLINE, IDC_OP_INSTRUCTIONS, IDC_OP_TRANSREF, IDC_OP_LOCATION};
  // 0 refuses nothing; the others are the first id, one in the middle, the one out of sequence and
  // the last.
  for (uint32_t refused : {0u, 42u, 47u, 105u, 51u}) {
    SCOPED_TRACE(refused);
    RecordingItem item(real.Get(), refused);
    page_.LoadData(&item);
    // The text differs from what the photo holds in all nine fields, so each of them has to be
    // written.
    for (int id : controls) Type(id, (L"changed " + std::to_wstring(refused)).c_str());
    ChooseUrgency(5);
    EXPECT_EQ(page_.SaveData(&item), refused == 0 ? 1 : 0);
    // The refused write is recorded too, hence the + 1: refusing 47 leaves 42, 43, 44, 46, 47 and
    // nothing after it.
    const auto end = refused == 0 ? order.end() : std::find(order.begin(), order.end(), refused) + 1;
    EXPECT_EQ(item.written, std::vector<uint32_t>(order.begin(), end));
    EXPECT_EQ(item.References(), 0u) << "the page keeps no reference";
    // Drops what this pass wrote to the real item, so the next one starts from the photo's stored
    // values.
    real->DiscardChanges();
  }
}

TEST_F(OriginPageTest, TheLookupButtonNeedsBothCoordinatesAndAWritableCity) {
  const struct {
    const char* what;
    std::vector<std::string> tags;
    BOOL readOnly;
    bool enabled;
  } cases[] = {
      {"a position", {"-GPSLatitude=50.08", "-GPSLatitudeRef=N", "-GPSLongitude=14.42", "-GPSLongitudeRef=E"}, FALSE,
       true},
      {"a latitude only", {"-GPSLatitude=50.08", "-GPSLatitudeRef=N"}, FALSE, false},
      {"no position", {}, FALSE, false},
      {"a read-only page", {"-GPSLatitude=50.08", "-GPSLatitudeRef=N", "-GPSLongitude=14.42", "-GPSLongitudeRef=E"},
       TRUE, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    // Set before LoadData, which brings the controls into line with it, so one page can serve all
    // the cases.
    page_.bReadOnly = c.readOnly;
    // The item is released at the end of this statement; the button states checked below were
    // settled by LoadData.
    page_.LoadData(Item(Photo("gps" + std::to_string(n++) + ".jpg", c.tags)).Get());
    EXPECT_EQ(::IsWindowEnabled(Control(IDC_OP_LOOKUP)) != FALSE, c.enabled) << c.what;
    // The fields depend on read-only alone: without a position they can still be typed into, and
    // just the lookup is off.
    EXPECT_EQ(::IsWindowEnabled(Control(IDC_OP_CITY)) != FALSE, !c.readOnly) << c.what;
    EXPECT_EQ(::IsWindowEnabled(Control(IDC_OP_URGENCY)) != FALSE, !c.readOnly) << c.what;
  }
}

TEST_F(OriginPageTest, TheLookupFillsThePlaceFieldsWhichReachThePhotoOnlyWhenSaved) {
  const fs::path photo = PlacedPhoto("square.jpg", {"-XMP-photoshop:State=Kept state", "-XMP-photoshop:Credit=Jana"});
  kp::ComPtr<IKdaItem> item = Item(photo);
  page_.LoadData(item.Get());
  Type(IDC_OP_CREDIT, L"Typed before the lookup");
  // The reply names no first division, so the state must survive, and it gives a distance, which
  // the location shows as "1.2km" until a nearby feature replaces it.
  Answer("findNearbyPlaceName", GeonameReply("<name>Staré Město</name><countryName>Czechia</countryName>"
                                             "<distance>1.2</distance>"));
  // The second request fails while the first succeeds, which must neither warn nor undo the fields
  // already filled.
  AnswerStatus("findNearby", 503);
  {
    // Should a box appear after all, it is closed and reported here instead of leaving the test
    // waiting for a click.
    WarningBoxes boxes;
    page_.LookUpPlaceNames(item.Get());
    EXPECT_TRUE(WarningBoxes::seen.empty()) << "the nearest place answered";
  }
  EXPECT_EQ(Text(IDC_OP_CITY), L"Staré Město");
  EXPECT_EQ(Text(IDC_OP_COUNTRY), L"Czechia");
  EXPECT_EQ(Text(IDC_OP_STATE), L"Kept state") << "a reply without the first division keeps the state";
  EXPECT_EQ(Text(IDC_OP_LOCATION), L"1.2km") << "the feature request failed: the distance stays";
  EXPECT_EQ(Text(IDC_OP_CREDIT), L"Typed before the lookup");
  EXPECT_EQ(Requests(), (std::vector<std::string>{std::string("/findNearbyPlaceName") + kQuery + "&style=FULL",
                                                  std::string("/findNearby") + kQuery + "&style=FULL"}))
      << "no article without the setting";
  EXPECT_EQ(Exif(photo, "XMP-photoshop:City"), "") << "nothing is written before the page is saved";

  // Takes back the 503, so that the same request now gets a proper answer.
  Forget("findNearby");
  Answer("findNearby", GeonameReply("<name>Staroměstské náměstí</name><distance>0.05</distance>"));
  page_.LookUpPlaceNames(item.Get());
  EXPECT_EQ(Text(IDC_OP_LOCATION), L"Staroměstské náměstí") << "the nearest feature names the location";
  ASSERT_EQ(page_.SaveData(item.Get()), 1);
  ASSERT_EQ(item->CommitChanges(), S_OK);
  EXPECT_EQ(Exif(photo, "XMP-photoshop:City"), "Staré Město");
  EXPECT_EQ(Exif(photo, "XMP-photoshop:Country"), "Czechia");
  EXPECT_EQ(Exif(photo, "XMP-iptcCore:Location"), "Staroměstské náměstí");
  EXPECT_EQ(Exif(photo, "XMP-photoshop:Credit"), "Typed before the lookup");
}

TEST_F(OriginPageTest, TheLookupButtonAsksForThePhotoOfTheDialogHoldingTheSheet) {
  // The dialog is also the page's host, and the lookup button gets its photo through
  // CurrentItem(). It starts with none.
  class Host : public CDialog, public CPropertiesPageHost {
   public:
    IKdaItem* CurrentItem() const override { return photo; }
    IKdaItem* photo = nullptr;
  } host;
  const std::vector<std::byte> bytes = HostDialogTemplate();
  ASSERT_TRUE(host.CreateIndirect(reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data())));
  COriginPP page;
  CKbaDlgsSizeablePropertySheet sheet;
  sheet.AddPage(&page);
  ASSERT_TRUE(CreatePropertySheetEx(&sheet, &host, WS_CHILD | WS_VISIBLE, WS_EX_CONTROLPARENT));
  kp::ComPtr<IKdaItem> item = Item(PlacedPhoto("telc.jpg", {"-XMP-photoshop:City=Old"}));
  page.LoadData(item.Get());
  // Both pages hold the same placed photo, so what tells them apart is the dialog around the sheet
  // and not the state of their buttons.
  page_.LoadData(item.Get());
  Answer("findNearbyPlaceName", GeonameReply("<name>Telč</name>"));
  const auto press = [](COriginPP& on) {
    const HWND button = ::GetDlgItem(on.m_hWnd, IDC_OP_LOOKUP);
    ::SendMessageW(on.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_OP_LOOKUP, BN_CLICKED), reinterpret_cast<LPARAM>(button));
  };
  press(page);
  press(page_);
  EXPECT_TRUE(Requests().empty()) << "a dialog without a photo, and a sheet outside the dialog, ask nothing";
  host.photo = item.Get();
  press(page);
  EXPECT_EQ(DlgItemText(page.m_hWnd, IDC_OP_CITY), L"Telč");
  // One request for the place and one for the feature; the presses before the host had a photo
  // added none.
  EXPECT_EQ(Requests().size(), 2u);
  // The child sheet is destroyed before the dialog that holds it.
  sheet.DestroyWindow();
  host.DestroyWindow();
}

TEST_F(OriginPageTest, AServiceThatDoesNotAnswerWarnsOnceAndKeepsTheFields) {
  kp::ComPtr<IKdaItem> item = Item(PlacedPhoto("offline.jpg", {"-XMP-photoshop:City=Brno"}));
  page_.LoadData(item.Get());
  // Both requests are cut off, so a warning for each failure would show up as two boxes.
  for (const char* name : {"findNearbyPlaceName", "findNearby"}) CloseOn(name);
  {
    WarningBoxes boxes;
    page_.LookUpPlaceNames(item.Get());
    // ASSERT, because seen[0] is read below. If it fails, leaving the block still stops the timer.
    ASSERT_EQ(WarningBoxes::seen.size(), 1u);
  }
  CString caption, text;
  // The expected text comes from the same resources as the box and is joined with "|" as Visit
  // does, so rewording a string does not break the test.
  caption.LoadStringW(AfxGetResourceHandle(), IDS_PLACE_NAME_CAPTION);
  text.LoadStringW(AfxGetResourceHandle(), IDS_PLACE_NAME_FAILED);
  EXPECT_EQ(WarningBoxes::seen[0], std::wstring(caption.GetString()) + L"|" + text.GetString());
  EXPECT_EQ(Text(IDC_OP_CITY), L"Brno");
  EXPECT_EQ(page_.IsModified(), 0);
}

TEST_F(OriginPageTest, WithTheSettingANearbyArticleOpensInTheBrowser) {
  // In place before the lookup, so the article reaches the recorder and not a browser.
  kelvo::test::RecordingOpener opener;
  KbaSaveRegIntW(L"", L"GeonamesOpenWiki", 1, 0);
  kp::ComPtr<IKdaItem> item = Item(PlacedPhoto("article.jpg"));
  page_.LoadData(item.Get());
  Answer("findNearbyWikipedia", "<geonames><entry><wikipediaUrl>en.wikipedia.org/wiki/Old_Town_Square"
                                "</wikipediaUrl></entry></geonames>");
  Answer("findNearbyPlaceName", GeonameReply("<name>Praha</name>"));
  page_.LookUpPlaceNames(item.Get());
  EXPECT_EQ(opener.Opened(), "1|http://en.wikipedia.org/wiki/Old_Town_Square");
  // The article is asked for last, after the place fields have had their requests.
  EXPECT_EQ(Requests().back(), std::string("/findNearbyWikipedia") + kQuery);
  // An address with a scheme other than the web's is dropped, although it comes from the service's
  // own reply.
  Answer("findNearbyWikipedia", "<geonames><entry><wikipediaUrl>javascript:alert(1)</wikipediaUrl></entry></geonames>");
  page_.LookUpPlaceNames(item.Get());
  EXPECT_FALSE(opener.AnythingOpened()) << "only web pages open";
}

}  // namespace
