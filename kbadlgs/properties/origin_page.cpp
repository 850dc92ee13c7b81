// SPDX-License-Identifier: GPL-3.0-or-later
#include "kbadlgs/properties/origin_page.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>

#include "kba/registry.h"
#include "kbadlgs/properties/map_link.h"
#include "kbadlgs/properties/web_address.h"
#include "kbadlgs/res/text_origin_ids.h"
#include "klu/controls/dialogs/dialog_init.h"
#include "klu/utils/language_loader.h"
#include "klu/utils/wait_cursor.h"
#include "platform/com/unknown.h"
#include "platform/ui/combobox.h"
#include "platform/ui/cursor.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

// Moves the origin fields between the photo, the page's controls and the place-name service.
// LoadData fills the controls and notes the urgency as loaded; IsModified and SaveData read the
// controls again before they compare or write. A lookup changes only the fields and controls, so
// its names reach the photo through SaveData. The urgency is handled apart from the text fields,
// because its combo box works by row number.
constexpr uint32_t kCityItem = 42, kStateItem = 43, kCountryItem = 44, kCreditItem = 46, kSourceItem = 47;
constexpr uint32_t kHeadlineItem = 48, kInstructionsItem = 49, kTransRefItem = 50, kUrgencyItem = 51;
constexpr uint32_t kLocationItem = 105;
constexpr size_t kUrgencyBytes = 128;
constexpr int kLanguageBytes = 10;

struct History {
  int controlId;
  const wchar_t* name;
};
// The index ties histories[i] to its control and its stored list. Each control here must also be
// among the constructor's fields, because SaveData asks fields for its value by control ID. A new
// row needs a larger kHistories as well.
constexpr History kHistoryNames[COriginPP::kHistories] = {
    {IDC_OP_CITY, L"ImgProperties\\City"},
    {IDC_OP_STATE, L"ImgProperties\\State"},
    {IDC_OP_COUNTRY, L"ImgProperties\\Country"},
    {IDC_OP_CREDIT, L"ImgProperties\\Credit"},
    {IDC_OP_SOURCE, L"ImgProperties\\Source"},
    {IDC_OP_HEADLINE, L"ImgProperties\\Headline"},
    {IDC_OP_INSTRUCTIONS, L"ImgProperties\\Instructions"},
    {IDC_OP_TRANSREF, L"ImgProperties\\TransRef"},
    {IDC_OP_LOCATION, L"ImgProperties\\Location"},
};

// The stored urgency within 0 to 8; 0 when absent or unreadable.
int ReadUrgency(IKdaItem* item) {
  wchar_t text[kUrgencyBytes / sizeof(wchar_t)] = {};
  InfoItemDetails details{};
  details.id = kUrgencyItem;
  details.size = kUrgencyBytes;
  if (item->GetDetailValue(text, &details) != S_OK || details.type != kInfoTypeText) return 0;
  // The value may fill the whole buffer, so the last character is forced to zero before wcstol
  // scans it.
  text[std::size(text) - 1] = L'\0';
  const long value = std::wcstol(text, nullptr, 10);
  // Text without leading digits gives 0; "12" becomes 8 and "-3" becomes 0, so the result can be
  // used as a combo box row.
  return static_cast<int>(std::clamp<long>(value, 0, COriginPP::kMaxUrgency));
}

}  // namespace

COriginPP::COriginPP()
    : CPropertiesPP(IDD_ORIGIN_PAGE, 0),
      fields({{kCityItem, IDC_OP_CITY},
              {kStateItem, IDC_OP_STATE},
              {kCountryItem, IDC_OP_COUNTRY},
              {kCreditItem, IDC_OP_CREDIT},
              {kSourceItem, IDC_OP_SOURCE},
              {kHeadlineItem, IDC_OP_HEADLINE},
              {kInstructionsItem, IDC_OP_INSTRUCTIONS},
              {kTransRefItem, IDC_OP_TRANSREF},
              {kLocationItem, IDC_OP_LOCATION}}) {}

BOOL COriginPP::OnInitDialog() {
  CPropertiesPP::OnInitDialog();
  InitDialogFromTemplate(this, MAKEINTRESOURCEW(IDD_ORIGIN_PAGE), AfxGetResourceHandle());
  for (int i = 0; i < kHistories; ++i) {
    histories[i].SubclassDlgItem(kHistoryNames[i].controlId, this);
    histories[i].LoadHistory(kHistoryNames[i].name);
    // Clearing comes after LoadHistory, so each box starts empty whatever loading put there.
    histories[i].SetWindowText(L"");
    AddToResizeStack(kHistoryNames[i].controlId, RS_LEFT, RS_TOP, RS_RIGHT, RS_TOP);
  }
  AddToResizeStack(IDC_OP_LOOKUP, RS_RIGHT, RS_TOP, RS_RIGHT, RS_TOP);
  return TRUE;
}

int COriginPP::ClearData() {
  fields.Clear();
  urgency = urgencyAtLoad = 0;
  return 1;
}

void COriginPP::ReadControls() {
  fields.ReadControls(this);
  const LRESULT selected = ::SendDlgItemMessageW(m_hWnd, IDC_OP_URGENCY, CB_GETCURSEL, 0, 0);
  // The row number is the urgency itself: row 5 means urgency 5, and row 0 means none. No
  // selection also reads as 0.
  urgency = selected == CB_ERR ? 0 : static_cast<int>(selected);
}

void COriginPP::LoadData(IKdaItem* item) {
  kp::ComPtr<IKdaItem> held(item);
  if (!item || !m_hWnd) return;
  ClearData();
  fields.Load(this, item);
  // This sets the box's text and enabled state, and for an absent value may remove the selection.
  // The row is therefore selected afterwards, which puts an absent urgency on row 0.
  LoadTextField(this, item, kUrgencyItem, IDC_OP_URGENCY);
  // Both members take the clamped number, so a stored "12" loads as 8 on both sides and is not
  // rewritten unless the user picks another row.
  urgency = urgencyAtLoad = ReadUrgency(item);
  ::SendDlgItemMessageW(m_hWnd, IDC_OP_URGENCY, CB_SETCURSEL, static_cast<WPARAM>(urgency), 0);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_OP_LOOKUP),
                 HasGpsPosition(item) && ::IsWindowEnabled(::GetDlgItem(m_hWnd, IDC_OP_CITY)));
}

int COriginPP::IsModified() {
  if (!m_hWnd) return 0;
  // The members may be older than what the user has typed or picked, so the controls are read
  // before the comparison.
  ReadControls();
  return fields.IsModified() || urgency != urgencyAtLoad;
}

int COriginPP::SaveData(IKdaItem* item) {
  kp::ComPtr<IKdaItem> held(item);
  if (!item || !m_hWnd) return 0;
  ReadControls();
  // Every field's current value is offered to its history, changed or not, and even if the save
  // below fails.
  for (int i = 0; i < kHistories; ++i) InsertIntoHistory(histories[i], fields.Value(kHistoryNames[i].controlId));
  bool saved = fields.SaveChanged(this, item);
  // The urgency is written only after the text fields were saved; a failure in either makes the
  // page report 0.
  if (saved && urgency != urgencyAtLoad) {
    const int value = std::clamp(urgency, 0, kMaxUrgency);
    // Urgency 0 is passed as empty text, which SaveTextField turns into a null value of size 0.
    // The temporary string from to_wstring lives until the call has returned.
    saved = SaveTextField(this, item, kUrgencyItem, value == 0 ? L"" : std::to_wstring(value).c_str()) != 0;
  }
  SaveHistories();
  return saved ? 1 : 0;
}

void COriginPP::SaveHistories() {
  for (CHistoryComboBox& history : histories) history.SaveHistory();
}

void COriginPP::ShowFound(const PlaceNameFields& found) {
  const std::pair<const std::optional<std::wstring>&, int> filled[] = {
      {found.city, IDC_OP_CITY}, {found.state, IDC_OP_STATE}, {found.country, IDC_OP_COUNTRY},
      {found.location, IDC_OP_LOCATION}};
  for (const auto& [text, id] : filled) {
    // A text the reply did not give leaves the field as it was, while one that is present but
    // empty replaces it.
    if (text) fields.Value(id) = text->c_str();
  }
  fields.ShowInControls(this);
}

void COriginPP::LookUpPlaceNames(IKdaItem* item) {
  kp::ComPtr<IKdaItem> held(item);
  if (!item || !m_hWnd) return;
  // ShowFound writes the fields back to the controls, so edits not yet saved must be read in first
  // or the lookup would overwrite them with older values.
  ReadControls();
  const PlaceNameService service = PlaceNameServiceFromSettings();
  PlaceNameFields place;
  bool found = false;
  {
    // The inner block ends the wait cursor before the warning box can appear.
    const WaitCursor wait;
    found = LookUpNearestPlace(service, item, &place);
  }
  if (found) {
    ShowFound(place);
  } else {
    ::MessageBoxW(m_hWnd, CString(MAKEINTRESOURCEW(IDS_PLACE_NAME_FAILED)).GetString(),
                  CString(MAKEINTRESOURCEW(IDS_PLACE_NAME_CAPTION)).GetString(), MB_OK | MB_ICONWARNING);
  }
  const WaitCursor wait;
  // A fresh object is used so that only the location is set in it; city, state and country from
  // the first reply stay. This request is made even when the first one failed.
  PlaceNameFields feature;
  if (LookUpNearestFeature(service, item, &feature)) ShowFound(feature);
  OpenNearbyArticle(service, item);
}

void COriginPP::OpenNearbyArticle(const PlaceNameService& service, IKdaItem* item) {
  const int openWiki = KbaLoadRegIntW(L"", L"GeonamesOpenWiki", 0, 0, 32768, 0);
  // Zero turns the article off before any request is sent.
  if (openWiki == 0) return;
  char language[kLanguageBytes] = {};
  if (GetLanguageFromRegistry(language, kLanguageBytes) != FALSE || !language[0]) std::strcpy(language, "US");
  const std::wstring article = LookUpWikipediaArticle(service, item, WikipediaPathTemplate(openWiki, language).c_str());
  // When no article is found nothing opens, and the user gets no message.
  if (!article.empty()) OpenWebAddress(article.c_str(), SW_SHOWNORMAL);
}

void COriginPP::OnLookUp() {
  // Without a host dialog or a current photo the click does nothing.
  if (IKdaItem* photo = PageHostItem(this)) LookUpPlaceNames(photo);
}

BOOL COriginPP::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDC_OP_LOOKUP && HIWORD(wParam) == BN_CLICKED) {
    OnLookUp();
    return TRUE;
  }
  return CPropertiesPP::OnCommand(wParam, lParam);
}
