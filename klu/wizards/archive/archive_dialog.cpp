// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/archive/archive_dialog.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <cwchar>

#include "kba/image_rotation.h"
#include "kba/kim_drawing.h"
#include "kba/kim_image_ref.h"
#include "kba/kim_loading.h"
#include "kba/registry.h"
#include "klu/controls/lists/compare_images_list.h"
#include "klu/controls/menus/ext_menu.h"
#include "klu/controls/panels/panel_container.h"
#include "klu/controls/panels/panel_list.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/theme_check_box.h"
#include "klu/controls/themed/theme_static.h"
#include "klu/filters/image_preview.h"
#include "klu/gps/gps_from_map_dialog.h"
#include "klu/gps/gps_track.h"
#include "klu/gps/gps_track_match.h"
#include "platform/ui/afx/afxfiledlg.h"
#include "klu/publish/progress/publish_progress.h"
#include "klu/shell/options/registry_values.h"
#include "klu/shell/preferences_opener.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/control_window.h"
#include "klu/utils/wait_cursor.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/draw.h"
#include "platform/ui/menu.h"
#include "platform/ui/progress.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/dialog.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

// Collects the archive parameters for a list of photos in a side panel and hands each photo with
// them to the sending and saving functions. The configuration, read first, decides which rows are
// visible, required or remembered. A photo gets its data object when it is first shown; from then
// on that object holds its values and the panel only shows those of the current photo, so the
// panel must be stored back before another photo replaces it. Values common to all photos stay in
// their controls until they are read into one shared structure. Sending checks all photos before
// the first one goes out.
constexpr UINT kNotFoundText = 33750, kBadSyntaxText = 33751, kFieldsMissingText = 33752;
constexpr UINT kNoParametersText = 33753, kRequiredText = 33754, kSendingText = 33755;
constexpr UINT kFolderText = 33756, kSaveText = 33757, kSaveErrorText = 33758, kSentQuestion = 33759;
constexpr UINT kSavingText = 33760, kCancelQuestion = 33761, kNoGpsText = 33762, kGpsButtonText = 33763;
constexpr UINT kCertificateButtonText = 33764, kIdentifierButtonText = 33765;
constexpr UINT kSignFailedText = 30436, kNoCertificateText = 31408, kPreferencesCertificatePage = 3311;
constexpr UINT kWestText = 31471, kEastText = 31468, kSouthText = 31470, kNorthText = 31469;
constexpr UINT kDateItem = 12;
constexpr uint32_t kLongitudeItem = 82, kLatitudeItem = 83;
constexpr UINT kLoadFlags = 1048979;
constexpr UINT kRowFlags = 0x101, kButtonFlags = 258;
constexpr UINT kFirstIdentifierCommand = 100;
constexpr UINT kTrackFilterText = 30795;
constexpr DWORD kTrackFileBuffer = 8318;

constexpr wchar_t kPreviewKey[] = L"Dialogs\\Preview\\KUA";

std::wstring RegText(const wchar_t* name) { return LoadRegString(COKRSDialog::kRegistryKey, name, L""); }

// A denominator of 0 or 1 yields the numerator itself, so an incomplete fraction never divides by
// zero; 42014/1000 gives 42.014.
double Rational(uint32_t numerator, uint32_t denominator) {
  return denominator > 1 ? static_cast<double>(numerator) / denominator : numerator;
}

// Degrees and minutes are rounded to whole numbers and seconds to two decimals, so 14, 24 and
// 42.014 read 14° 24' 42.01" before the letter. A reference other than W, E or S gets the north
// text.
std::wstring CoordinateText(const GPSCoordinate& c) {
  wchar_t text[96];
  std::swprintf(text, 96, L"%.0f° %.0f' %.2f\" ", Rational(c.degrees_numerator, c.degrees_denominator),
                Rational(c.minutes_numerator, c.minutes_denominator),
                Rational(c.seconds_numerator, c.seconds_denominator));
  const UINT letter = c.reference == 'W' ? kWestText : c.reference == 'E' ? kEastText
                      : c.reference == 'S' ? kSouthText : kNorthText;
  return text + LoadText(letter);
}

std::wstring GpsText(const ArchivePhotoData& photo) {
  if (!photo.has_gps) return LoadText(kNoGpsText);
  return CoordinateText(photo.latitude) + L", " + CoordinateText(photo.longitude);
}

// The type is checked as well as the result, because only an item of the GPS type fills the
// structure with meaningful fractions.
bool ReadCoordinate(HIMAGE image, uint32_t item, GPSCoordinate& coordinate) {
  InfoItemDetails details{};
  details.id = item;
  details.size = sizeof(coordinate);
  return KimInfoGetDataValue(image, &coordinate, &details) != 0 && details.type == kInfoTypeGPS;
}

// Item id 0 marks a parameter without a metadata item and gives an empty text, as does a value
// that can't be read. The size passed on is in bytes, not characters.
std::wstring ReadText(HIMAGE image, uint32_t item) {
  if (item == 0) return {};
  std::vector<wchar_t> text(4096, L'\0');
  InfoItemDetails details{};
  details.id = item;
  details.size = static_cast<uint32_t>(text.size() * sizeof(wchar_t));
  if (KimInfoGetDataValue(image, text.data(), &details) == 0) return {};
  wchar_t shown[8192] = {};
  return KimInfoGetDetailsAsStringW(&details, text.data(), shown, 8192, L';') > 0 ? shown : L"";
}

// The date taken: item 12, else the file's last-write time; zero without either.
FILETIME DateTaken(HIMAGE image, const std::wstring& path) {
  InfoItemDetails details{};
  details.id = kDateItem;
  if (KimInfoGetDataValue(image, nullptr, &details) != 0 && details.type == kInfoTypeFileTime) return details.value.time;
  struct stat info{};
  if (stat(kp::WideToUtf8(path).c_str(), &info) != 0) return {};
  // Unix seconds count from 1970 and FILETIME counts 100-nanosecond ticks from 1601, so the
  // 11644473600 seconds between them are added before scaling. A time of 0 becomes
  // 116444736000000000 ticks, then split into the low and high halves.
  const uint64_t ticks = (static_cast<uint64_t>(info.st_mtime) + 11644473600ULL) * 10000000ULL;
  return {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

// Builds the details of a date item by hand, so that a date taken from the file's time is
// formatted the same way as one from the metadata. A zero time gives an empty text.
std::wstring DateText(const FILETIME& taken) {
  if (taken.dwLowDateTime == 0 && taken.dwHighDateTime == 0) return {};
  InfoItemDetails details{};
  details.id = kDateItem;
  details.type = kInfoTypeFileTime;
  details.flags = kInfoFlagPresent;
  details.value.time = taken;
  wchar_t text[256] = {};
  return KimInfoGetDetailsAsStringW(&details, nullptr, text, 256, L' ') > 0 ? text : L"";
}

std::wstring UserName() {
  // The returned record lies in storage owned by the C library, so the name is converted to a
  // string of its own at once. A user id without an entry gives an empty name.
  const passwd* user = getpwuid(getuid());
  return user != nullptr ? kp::Utf8ToWide(user->pw_name) : std::wstring();
}

// A coordinate from the map dialog's degrees, minutes and seconds.
GPSCoordinate MapCoordinate(double degrees, double minutes, double seconds, uint32_t reference) {
  // Rounding rather than truncating keeps the last digit: 42.014 seconds at scale 1000 become
  // 42014/1000 even when the product lands just below 42014.
  const auto scaled = [](double value, uint32_t scale) { return static_cast<uint32_t>(std::llround(value * scale)); };
  return {scaled(degrees, 100000), 100000, scaled(minutes, 1000), 1000, scaled(seconds, 1000), 1000, reference};
}

}  // namespace

COKRSListCtrl::COKRSListCtrl() {
  SetItemSize(120, 90);
  SetViewMode(kExtListGrid);
  EnableKeyboardFocus(TRUE);
}

// One empty slot is made for each file. The slot count is taken from files_, not from the
// parameter, which has been moved from by then; files_ must therefore be initialised before
// photos_.
COKRSDialog::COKRSDialog(CWnd* parent, std::vector<std::wstring> files)
    : CExtDialog(kTemplate, parent),
      files_(std::move(files)),
      photos_(files_.size()),
      preview_(std::make_unique<CImagePreview2>()) {
  strRegistryKey = kRegistryKey;
}

COKRSDialog::~COKRSDialog() = default;

// For most parameters the kind itself is the id of the panel row. Department, section and agenda
// have control ids of their own, so code that looks up a row by kind has to pass through here.
int COKRSDialog::RowId(int kind) {
  if (kind == kArchiveDepartment) return kDepartmentId;
  if (kind == kArchiveSection) return kSectionId;
  if (kind == kArchiveAgenda) return kAgendaId;
  return kind;
}

// Null means either an index out of range or a photo that has not been shown yet and so has no
// data.
const ArchivePhotoData* COKRSDialog::Photo(int index) const {
  return index >= 0 && index < static_cast<int>(photos_.size()) ? photos_[index].get() : nullptr;
}

// Returns the button pressed, so the yes/no and retry questions go through it too.
int COKRSDialog::Error(const std::wstring& text, UINT type) {
  return AppMessageBox(m_hWnd, text.c_str(), type, nullptr);
}

bool COKRSDialog::ReadConfiguration() {
  // The table is shared by the whole application and changed by each read. Starting from the
  // defaults keeps flags and item ids of an earlier opening from surviving into this one.
  ArchiveParameters() = DefaultArchiveParameters();
  switch (LoadArchiveConfig(config_)) {
    case ArchiveConfigStatus::kRead:
      return true;
    case ArchiveConfigStatus::kNotFound:
      Error(LoadTextFilled(kNotFoundText, {L"kua_config.xml"}));
      return false;
    case ArchiveConfigStatus::kBadSyntax:
      Error(LoadTextFilled(kBadSyntaxText, {L"kua_config.xml"}));
      return false;
    case ArchiveConfigStatus::kFieldsMissing:
      Error(LoadText(kFieldsMissingText));
      return false;
  }
  return false;
}

BOOL COKRSDialog::OnInitDialog() {
  CExtDialog::OnInitDialog();
  // Nothing is built without a usable configuration; the message has been shown by then and panel_
  // is still unset.
  if (!ReadConfiguration()) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  PlaceList();
  RECT place{};
  if (TakePlaceholder(m_hWnd, kPreviewId, &place)) {
    preview_.SetRegistryKey(kPreviewKey);
    preview_.Create(this, place);
  }
  // The order matters: the rows need the configured flags, the common values need the rows, and
  // EnableReduction needs the agenda box already set to its remembered state.
  BuildPanel();
  LoadCommonValues();
  EnableReduction();
  // The list keeps its width and grows in height, the preview takes up all the spare width, and
  // the panel list keeps its width at the right edge.
  resizeStack.AddWindow(&list_, RS_LEFT, RS_TOP, RS_LEFT, RS_BOTTOM);
  if (preview_.m_hWnd) resizeStack.AddWindow(&preview_, RS_LEFT, RS_TOP, RS_RIGHT, RS_BOTTOM);
  resizeStack.AddWindow(panelList_.get(), RS_RIGHT, RS_TOP, RS_RIGHT, RS_BOTTOM);
  for (const int id : {kTurnLeftId, kTurnRightId, kPreviousId, kNextId, kWriteSourcesId}) {
    resizeStack.AddDlgItem(m_hWnd, id, RS_LEFT, RS_BOTTOM, RS_LEFT, RS_BOTTOM);
  }
  for (const int id : {IDOK, IDCANCEL}) resizeStack.AddDlgItem(m_hWnd, id, RS_RIGHT, RS_BOTTOM, RS_RIGHT, RS_BOTTOM);
  RestoreWindowPlacement();
  // With no files, -1 selects nothing and merely disables the previous and next buttons.
  SelectPhoto(files_.empty() ? -1 : 0);
  resizeDelay_.Start(m_hWnd);
  return TRUE;
}

// The photos in the order given, their thumbnails following the files.
void COKRSDialog::PlaceList() {
  list_.CreateFromPlaceholder(this, kListId, TRUE);
  AddFilePaths(&list_, files_);
}

// The panel list takes the placeholder's place; the panel fills its width beside its scroll bar.
void COKRSDialog::BuildPanel() {
  RECT rect{};
  TakePlaceholder(m_hWnd, kPanelId, &rect);
  panelList_ = std::make_unique<CExtPanelCtrl>();
  panelList_->bShowHeaders = FALSE;
  panelList_->Create(this, rect, kPanelId);
  auto container = std::make_unique<CExtPanelContainer>();
  container->Create(panelList_.get(), RECT{0, 0, rect.right - rect.left - panelList_->nScrollWidth, rect.bottom - rect.top},
                    kPanelId, L"SidePanel\\KUA", FALSE, FALSE);
  // Commands from the rows' controls are meant for the dialog, not for the panel list that is the
  // container's parent.
  container->hWndNotify = m_hWnd;
  panel_ = container.get();
  PanelEntry entry;
  // Ownership passes to the entry here; panel_ stays behind as a borrowed pointer and must not be
  // deleted.
  entry.pContainer = container.release();
  panelList_->AddPanel(entry);
  // Fetched before the rows are added, because AddRow puts this font on the labels of required
  // ones.
  bold_ = theThemeManager.GetBoldDialogFont();
  // The table's order is the order of the rows, and the two caption entries open the groups that
  // the following rows fall into.
  for (const ArchiveParameter& parameter : ArchiveParameters()) AddRow(parameter);
  LayOutPanel();
}

// The rows laid out and the panel list's scroll range following the panel's height.
void COKRSDialog::LayOutPanel() {
  panel_->RecalcLayout();
  panelList_->LayoutPanels();
}

// Chooses the control by kind; kinds without a case of their own become combo boxes with a
// history. Captions only open a group and return early, so the required and visible flags have no
// effect on them.
void COKRSDialog::AddRow(const ArchiveParameter& p) {
  const bool plain = p.kind == kArchiveAgenda || p.kind >= kArchiveQuickFix;  // check boxes and the button
  // A recommended parameter gets a star and all but the check boxes and the button a colon: "X"
  // becomes "X*:" for a recommended text row and "X*" for a recommended check box. The section row
  // never shows the star.
  const std::wstring label = p.kind == kArchiveSection ? std::wstring(p.label) + L":"
                             : std::wstring(p.label) + (p.recommended ? L"*" : L"") + (plain ? L"" : L":");
  const std::wstring history = std::wstring(L"KUA\\") + p.field_key;
  std::vector<PanelItem*> row;
  switch (p.kind) {
    case kArchivePhotoCaption:
    case kArchiveCommonCaption:
      panel_->BeginGroup(p.label, p.kind == kArchivePhotoCaption ? L"Photo" : L"Common", FALSE);
      return;
    case kArchiveDate:
    case kArchiveGps:
    case kArchiveDescription:
      row.push_back(panel_->AddEdit(p.kind, label.c_str(), p.kind == kArchiveDescription ? 3 : 1, FALSE, kRowFlags));
      if (p.kind == kArchiveGps) row.push_back(panel_->AddButton(kGpsMapId, LoadText(kGpsButtonText).c_str(), kButtonFlags));
      break;
    case kArchiveDepartment:
    case kArchiveSection: {
      CComboBox* combo = panel_->AddComboBox(RowId(p.kind), 250, nullptr, label.c_str(), FALSE, kRowFlags);
      (p.kind == kArchiveDepartment ? departments_ : sections_) = combo;
      // AddComboBox returns the control, while the flags below are applied to the row's item, so
      // the item is looked up by its id.
      row.push_back(panel_->FindItem(RowId(p.kind)));
      break;
    }
    case kArchiveAgenda:
    case kArchiveQuickFix:
    case kArchiveDigSig:
    case kArchiveResize:
      row.push_back(panel_->AddCheckBox(RowId(p.kind), label.c_str(), FALSE, nullptr, kRowFlags));
      if (p.kind == kArchiveDigSig) {
        row.push_back(panel_->AddButton(kCertificateId, LoadText(kCertificateButtonText).c_str(), kButtonFlags));
      }
      break;
    case kArchiveTracklog:
      row.push_back(panel_->AddButton(kTracklogId, label.c_str(), kButtonFlags));
      break;
    default:
      row.push_back(panel_->AddHistoryCombo(p.kind, label.c_str(), history.c_str(), kRowFlags));
      // The button exists only when the configuration lists identifiers, which ChooseIdentifier
      // relies on: it uses the button's window without a check.
      if (p.kind == kArchiveDocumentId && !config_.identifiers.empty()) {
        row.push_back(panel_->AddButton(kIdentifierId, LoadText(kIdentifierButtonText).c_str(), kButtonFlags));
      }
  }
  for (PanelItem* item : row) {
    if (item == nullptr) continue;
    if (p.required && item->pLabel != nullptr) item->pLabel->font = bold_;
    // A check box draws its caption itself, bold when it is marked required.
    if (item->nKind == CExtPanelContainer::kCheckBox) static_cast<CThemeCheckBox*>(item->pControl)->bold = p.required;
    // A hidden parameter still gets its row, so reading and writing values by row id works the
    // same for it. A button beside the control is hidden with it.
    if (!p.visible) {
      item->nShowMode = 0;
      item->bShown = FALSE;
    }
  }
}

void COKRSDialog::LoadCommonValues() {
  // The entries must stay in the order of config_.departments, because FillSections and
  // ReadCommonValues use the selected index directly on that vector.
  for (const ArchiveDepartment& d : config_.departments) {
    departments_->AddString((d.name + L" (" + d.short_name + L")").c_str());
  }
  // The remembered value is the bare name without the short name shown in brackets, so it is
  // compared with the configuration and not with the combo's text. A department no longer
  // configured falls back to the first.
  const std::wstring department = RegText(ArchiveParameters()[kArchiveDepartment].label);
  int selected = 0;
  for (size_t i = 0; i < config_.departments.size(); ++i) {
    if (config_.departments[i].name == department) selected = static_cast<int>(i);
  }
  departments_->SetCurSel(config_.departments.empty() ? -1 : selected);
  // Setting the selection from code sends no CBN_SELCHANGE, so the sections have to be filled by
  // hand before the remembered one can be searched for.
  FillSections();
  const std::wstring section = RegText(ArchiveParameters()[kArchiveSection].label);
  if (!section.empty()) {
    const int found = sections_->FindStringExact(0, section.c_str());
    // Entry 0 stands for no section and is already selected; the test for more than 0 also covers
    // a remembered section this department doesn't have, where the search returns -1.
    if (found > 0) sections_->SetCurSel(found);
  }
  // The value name in the registry is the parameter's label, so changing a label loses what was
  // remembered under it. The reduction is on until the user has once turned it off; the other
  // boxes start off.
  const auto flag = [](int kind, bool def) {
    return KbaLoadRegBOOLW(kRegistryKey, ArchiveParameters()[kind].label, def ? 1 : 0, 0) != 0;
  };
  panel_->SetItemValue(kAgendaId, flag(kArchiveAgenda, false));
  panel_->SetItemText(kArchiveDocumentId, RegText(ArchiveParameters()[kArchiveDocumentId].label).c_str());
  panel_->SetItemValue(kArchiveQuickFix, flag(kArchiveQuickFix, false));
  panel_->SetItemValue(kArchiveDigSig, flag(kArchiveDigSig, false));
  panel_->SetItemValue(kArchiveResize, flag(kArchiveResize, true));
  LayOutPanel();
}

// Writes what is in common_, not what the controls show, so ReadCommonValues has to run first. The
// value names must match those LoadCommonValues reads.
void COKRSDialog::WriteCommonValues() const {
  const ArchiveParameterTable& table = ArchiveParameters();
  KbaSaveRegStringW(kRegistryKey, table[kArchiveDepartment].label, common_.department.c_str(), 0);
  KbaSaveRegStringW(kRegistryKey, table[kArchiveSection].label, common_.section.c_str(), 0);
  KbaSaveRegBOOLW(kRegistryKey, table[kArchiveAgenda].label, common_.agenda, 0);
  KbaSaveRegStringW(kRegistryKey, table[kArchiveDocumentId].label, common_.document_id.c_str(), 0);
  KbaSaveRegBOOLW(kRegistryKey, table[kArchiveQuickFix].label, common_.enhance, 0);
  KbaSaveRegBOOLW(kRegistryKey, table[kArchiveDigSig].label, common_.sign, 0);
  KbaSaveRegBOOLW(kRegistryKey, table[kArchiveResize].label, common_.reduce, 0);
}

void COKRSDialog::ReadCommonValues() {
  const int department = departments_->GetCurSel();
  common_.department = department >= 0 && department < static_cast<int>(config_.departments.size())
                           ? config_.departments[department].name : std::wstring();
  const int section = sections_->GetCurSel();
  common_.section.clear();
  // The first entry means no section and is stored as an empty text, so its caption never reaches
  // the photos as a section name.
  if (section >= 1) {
    CString text;
    sections_->GetLBText(section, text);
    common_.section = text.GetString();
  }
  // A row that can't be read counts as not checked.
  const auto checked = [this](int id) {
    int value = 0;
    return panel_->GetItemValue(id, &value) && value != 0;
  };
  common_.agenda = checked(kAgendaId);
  common_.document_id = panel_->GetItemText(kArchiveDocumentId).GetString();
  common_.enhance = checked(kArchiveQuickFix);
  common_.sign = checked(kArchiveDigSig);
  common_.reduce = checked(kArchiveResize);
}

// The list is cleared before the department is checked, so without a valid one no sections of the
// former department remain. The selection goes back to the first entry, no section.
void COKRSDialog::FillSections() {
  sections_->ResetContent();
  const int department = departments_->GetCurSel();
  if (department < 0 || department >= static_cast<int>(config_.departments.size())) return;
  for (const std::wstring& section : config_.departments[department].sections) sections_->AddString(section.c_str());
  sections_->SetCurSel(0);
}

// Only the enabled state follows the agenda box; the tick stays as it is. Whether photos go out in
// full size is decided by ArchiveSendsFullSize when sending.
void COKRSDialog::EnableReduction() {
  int agenda = 0;
  panel_->GetItemValue(kAgendaId, &agenda);
  panel_->EnableItem(kArchiveResize, agenda ? config_.allow_no_resize_agenda : config_.allow_no_resize);
}

// The panel is stored under the old index before current_ changes; the other way round, the old
// photo's texts would be written into the new one. At the first call no photo has data yet, so
// none is changed.
void COKRSDialog::SelectPhoto(int index) {
  StorePanelToPhoto(current_);
  current_ = index;
  if (index >= 0) list_.SetCurrent(index, FALSE, FALSE, TRUE);
  ShowSelectedPhoto();
}

void COKRSDialog::ShowSelectedPhoto() {
  const int count = static_cast<int>(files_.size());
  ::EnableWindow(::GetDlgItem(m_hWnd, kPreviousId), count > 0 && current_ > 0);
  ::EnableWindow(::GetDlgItem(m_hWnd, kNextId), current_ < count - 1);
  if (current_ < 0 || current_ >= count) return;
  WaitCursor wait;
  KimImageRef image(KdaLoadImageW(files_[current_].c_str(), nullptr, 0, 0, kLoadFlags, nullptr, nullptr));
  // The metadata is read only at the first showing. Later showings use the stored object, which
  // may hold edits not yet written to any file.
  if (!photos_[current_] && image) CreatePhotoData(current_, image.Get());
  const ArchivePhotoData* photo = photos_[current_].get();
  if (photo == nullptr) return;
  // The rotation is applied to the loaded picture for display and the file is not touched. A photo
  // that isn't turned skips the copy.
  const HIMAGE turned = photo->angle != 0 && image ? KIMRotateImage(image.Get(), photo->angle, 0, nullptr) : 0;
  // The preview lets go of the old picture before the dialog frees it.
  if (preview_.m_hWnd) preview_.SetImage(turned != 0 ? turned : image.Get(), TRUE, FALSE);
  // The dialog keeps the picture the preview shows: the turned copy, or the loaded one detached
  // from the local reference so that it outlives this method.
  shown_.Reset(turned != 0 ? turned : image.Detach());
  for (int kind = kArchiveDate; kind <= kArchiveGps; ++kind) panel_->SetItemText(kind, photo->texts[kind].c_str());
  LayOutPanel();
}

void COKRSDialog::CreatePhotoData(int index, HIMAGE image) {
  auto photo = std::make_unique<ArchivePhotoData>();
  const ArchiveParameterTable& table = ArchiveParameters();
  photo->taken = DateTaken(image, files_[index]);
  photo->texts[kArchiveDate] = DateText(photo->taken);
  for (int kind = kArchiveAuthor; kind <= kArchiveParcel; ++kind) photo->texts[kind] = ReadText(image, table[kind].item_id);
  // Both coordinates must be readable; with only one of them the photo counts as having no
  // position.
  photo->has_gps = ReadCoordinate(image, kLatitudeItem, photo->latitude) &&
                   ReadCoordinate(image, kLongitudeItem, photo->longitude);
  photo->texts[kArchiveGps] = GpsText(*photo);
  // Remembered values fill only fields that are empty in the file and flagged for it, so they
  // never replace metadata. The login is left out because it falls back to the system's user name
  // instead.
  for (int kind = kArchiveAuthor; kind <= kArchiveParcel; ++kind) {
    if (kind == kArchiveLogin || !table[kind].use_last_value || !photo->texts[kind].empty()) continue;
    photo->texts[kind] = RegText(table[kind].label);
  }
  if (photo->texts[kArchiveLogin].empty()) photo->texts[kArchiveLogin] = UserName();
  // The list gets a plain pointer while photos_ keeps the ownership. Moving the unique_ptr on the
  // next line doesn't move the object, so the pointer stays valid.
  list_.SetItemData(index, photo.get());
  photos_[index] = std::move(photo);
}

// Takes the index as an argument because after a click in the list the panel still shows the photo
// just left. The panel is null before it is built and after the window is destroyed, and then
// there is nothing to store.
void COKRSDialog::StorePanelToPhoto(int index) {
  if (panel_ == nullptr) return;
  panel_->SaveHistories();
  ArchivePhotoData* photo = index >= 0 && index < static_cast<int>(photos_.size()) ? photos_[index].get() : nullptr;
  if (photo == nullptr) return;
  for (int kind = kArchiveDate; kind <= kArchiveGps; ++kind) {
    // The GPS row only displays the stored coordinates, so text typed there is not taken over. An
    // edited date changes the text but not the time taken, which the track matching uses.
    if (kind != kArchiveGps) photo->texts[kind] = panel_->GetItemText(kind).GetString();
    // Saved for every field, whatever its use_last_value flag; the flag is looked at when the
    // value would be used. The photo stored last sets what is remembered.
    KbaSaveRegStringW(kRegistryKey, ArchiveParameters()[kind].label, photo->texts[kind].c_str(), 0);
  }
}

void COKRSDialog::Turn(int quarter) {
  ArchivePhotoData* photo = current_ >= 0 ? photos_[current_].get() : nullptr;
  if (photo == nullptr) return;
  // Needed because ShowSelectedPhoto refills all rows from the stored texts and would otherwise
  // discard what was typed since the last store.
  StorePanelToPhoto(current_);
  // The remainder keeps its sign in C++, so the angle runs from -270 to 270: one left turn from 0
  // gives -90, and four turns the same way return to 0.
  photo->angle = (photo->angle + 90 * quarter) % 360;
  ShowSelectedPhoto();
}

void COKRSDialog::PickGpsFromMap() {
  ArchivePhotoData* photo = current_ >= 0 ? photos_[current_].get() : nullptr;
  if (photo == nullptr) return;
  CGPSGetFromMapDlg map(this);
  if (photo->has_gps) {
    const GPSCoordinate& a = photo->latitude;
    const GPSCoordinate& o = photo->longitude;
    map.SetLatitude(Rational(a.degrees_numerator, a.degrees_denominator), Rational(a.minutes_numerator, a.minutes_denominator),
                    Rational(a.seconds_numerator, a.seconds_denominator), a.reference == 'S');
    map.SetLongitude(Rational(o.degrees_numerator, o.degrees_denominator), Rational(o.minutes_numerator, o.minutes_denominator),
                     Rational(o.seconds_numerator, o.seconds_denominator), o.reference == 'W');
  } else {
    // A photo without a position opens the map at a fixed point, 50° 5' 11.325" north and 14° 24'
    // 42.014" east.
    map.SetLatitude(50, 5, 11.325, 0);
    map.SetLongitude(14, 24, 42.014, 0);
  }
  if (map.DoModal() != IDOK) return;
  double d = 0, m = 0, s = 0;
  int south = 0, west = 0;
  map.GetLatitude(&d, &m, &s, &south);
  photo->latitude = MapCoordinate(d, m, s, south ? 'S' : 'N');
  map.GetLongitude(&d, &m, &s, &west);
  photo->longitude = MapCoordinate(d, m, s, west ? 'W' : 'E');
  photo->has_gps = true;
  photo->texts[kArchiveGps] = GpsText(*photo);
  // Just this row is refreshed, so unsaved text in the other rows stays as typed.
  panel_->SetItemText(kArchiveGps, photo->texts[kArchiveGps].c_str());
}

void COKRSDialog::ChooseIdentifier() {
  const HMENU menu = ::CreatePopupMenu();
  for (size_t i = 0; i < config_.identifiers.size(); ++i) {
    ::AppendMenuW(menu, MF_STRING, kFirstIdentifierCommand + i, config_.identifiers[i].c_str());
  }
  RECT button{};
  ::GetWindowRect(panel_->GetItemWnd(kIdentifierId)->m_hWnd, &button);
  const UINT chosen = static_cast<UINT>(
      ExtTrackPopupMenu(menu, TPM_RETURNCMD, button.left, button.bottom, 0, m_hWnd, nullptr, TRUE));
  ::DestroyMenu(menu);
  // With TPM_RETURNCMD a dismissed menu returns 0, which the ids starting at 100 keep apart from a
  // choice. The third identifier, for example, returns 102 and gives index 2.
  if (chosen >= kFirstIdentifierCommand && chosen < kFirstIdentifierCommand + config_.identifiers.size()) {
    panel_->SetItemText(kArchiveDocumentId, config_.identifiers[chosen - kFirstIdentifierCommand].c_str());
  }
}

void COKRSDialog::ChooseTrackFiles() {
  if (Photo(current_) == nullptr) return;
  const std::wstring filter = LoadText(kTrackFilterText);
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY, filter.c_str(), this);
  // All names of a multiple selection are returned in one buffer, so it is made larger than for a
  // single path. It must stay alive until the last GetNextPathName, which still reads from it.
  std::vector<wchar_t> buffer(kTrackFileBuffer, L'\0');
  dialog.m_ofn.lpstrFile = buffer.data();
  dialog.m_ofn.nMaxFile = kTrackFileBuffer;
  if (dialog.DoModal() != IDOK) return;
  std::vector<std::wstring> files;
  for (POSITION at = dialog.GetStartPosition(); at != nullptr;) files.emplace_back(dialog.GetNextPathName(at).GetString());
  AssignGpsFromTracks(files);
}

void COKRSDialog::AssignGpsFromTracks(const std::vector<std::wstring>& files) {
  ArchivePhotoData* current = current_ >= 0 ? photos_[current_].get() : nullptr;
  if (current == nullptr) return;
  StorePanelToPhoto(current_);
  WaitCursor wait;
  CGPSTrackList track;
  for (const std::wstring& file : files) ReadGPSTrackFile(file.c_str(), &track, 0, &current->taken);
  // The points of all chosen files form one list, and files may be picked in any order, so they
  // are sorted by time before positions are looked up by time.
  track.Sort(CompareTrackPointTimes);
  // Files without a usable point leave the positions of all photos unchanged.
  if (track.GetCount() == 0) return;
  for (const auto& photo : photos_) {
    // Photos not shown yet have no time taken to look up and are left out, so a track chosen early
    // doesn't reach them.
    if (!photo) continue;
    double altitude = 0;
    GetTrackPositionAtTime(&track, &photo->taken, 1, &photo->latitude, &photo->longitude, &altitude);
    photo->has_gps = true;
    photo->texts[kArchiveGps] = GpsText(*photo);
  }
  panel_->SetItemText(kArchiveGps, current->texts[kArchiveGps].c_str());
}

LRESULT COKRSDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The list made another photo current; the second argument is the one it left.
  if (message == WM_EXTLIST_NOTIFY && wParam < 0x10000) {
    // The order matters: the panel still holds the texts of the photo left, so they are stored
    // under that index before the new one is shown.
    StorePanelToPhoto(static_cast<int>(lParam));
    current_ = list_.GetCurSel();
    ShowSelectedPhoto();
    return 0;
  }
  if (message == WM_SIZE) {
    const LRESULT result = CExtDialog::WindowProc(message, wParam, lParam);
    resizeDelay_.OnSize();
    return result;
  }
  if (message == WM_TIMER && resizeDelay_.OnTimer(wParam)) return 0;
  if (message == WM_DESTROY) {
    // The preview displays a picture that shown_ owns, so it lets go of it before the dialog's
    // members are destroyed.
    if (preview_.m_hWnd) preview_.SetImage(0, FALSE, FALSE);
    panel_ = nullptr;  // it goes with the panel list's window
  }
  return CExtDialog::WindowProc(message, wParam, lParam);
}

BOOL COKRSDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  switch (id) {
    case kTurnLeftId:
    case kTurnRightId:
      Turn(id == kTurnLeftId ? -1 : 1);
      return TRUE;
    case kPreviousId:
    case kNextId: {
      const int next = current_ + (id == kPreviousId ? -1 : 1);
      // Guards both ends of the list on its own, whatever the state of the two buttons.
      if (next >= 0 && next < static_cast<int>(files_.size())) SelectPhoto(next);
      return TRUE;
    }
    case kGpsMapId:
      PickGpsFromMap();
      return TRUE;
    case kDepartmentId:
      // Other notifications of the combo box, such as opening or closing its list, must not refill
      // the sections, since that would reset the chosen one.
      if (code == CBN_SELCHANGE) FillSections();
      return TRUE;
    case kAgendaId:
      EnableReduction();
      return TRUE;
    case kCertificateId:
      OpenPreferencesSheet(this, kPreferencesCertificatePage);
      return TRUE;
    case kIdentifierId:
      ChooseIdentifier();
      return TRUE;
    case kTracklogId:
      ChooseTrackFiles();
      return TRUE;
    case kWriteSourcesId:
      SaveParametersToSourceFiles();
      return TRUE;
    default:
      return CExtDialog::OnCommand(wParam, lParam);
  }
}

void COKRSDialog::OnOK() {
  // A failed or refused sending leaves the dialog open with everything entered still in place.
  if (Send()) EndDialog(IDOK);
}

bool COKRSDialog::Send() {
  // The panel and the common controls are read before any check, so that validation sees the
  // latest edits. The common values are remembered even when the sending is then refused.
  StorePanelToPhoto(current_);
  ReadCommonValues();
  WriteCommonValues();
  if (common_.sign && !SigningCertificateAvailable()) {
    Error(LoadText(kNoCertificateText));
    OpenPreferencesSheet(this, kPreferencesCertificatePage);
    return false;
  }
  for (size_t i = 0; i < files_.size(); ++i) {
    // A photo never shown has no parameters, so each one has to be displayed once before sending.
    // Selecting it here loads its data, and the user can check it before pressing OK again.
    if (!photos_[i]) {
      SelectPhoto(static_cast<int>(i));
      Error(LoadTextFilled(kNoParametersText, {files_[i]}));
      return false;
    }
    // A negative result means nothing is missing; otherwise it is the kind of the missing
    // parameter. The photo is selected before the message appears, so the panel shows the values
    // in question, and the focus then moves to the row.
    const int missing = ValidateRequiredParameters(ArchiveParameters(), *photos_[i], common_);
    if (missing >= 0) {
      SelectPhoto(static_cast<int>(i));
      Error(LoadTextFilled(kRequiredText, {ArchiveParameters()[missing].label}));
      if (CWnd* control = panel_->GetItemWnd(RowId(missing))) control->SetFocus();
      return false;
    }
  }
  const bool full_size = ArchiveSendsFullSize(config_, common_);
  // The question appears only when the configuration asks for it and the photos really go out in
  // full size; any answer but yes keeps the dialog open.
  if (full_size && config_.no_resize_warning &&
      Error(config_.no_resize_message, MB_YESNO | MB_ICONQUESTION) != IDYES) {
    return false;
  }
  CPublishProgress progress;
  CreateProgressWindow(&progress, this, LoadText(kSendingText).c_str());
  ::SendMessageW(progress.Bar(), PBM_SETRANGE32, 0, static_cast<LPARAM>(files_.size()));
  WaitCursor wait;
  int number = 0;
  for (size_t i = 0; i < files_.size(); ++i) {
    ::SendMessageW(progress.Bar(), PBM_SETPOS, i, 0);
    // The loop runs on the window's own thread, so without handling messages here the progress
    // window could neither repaint nor notice a click on its cancel button.
    PumpMessages(nullptr, 0, 0);
    if (progress.IsCancelled()) break;
    const ArchiveSendResult sent =
        SendArchivePhoto(files_[i], config_, ArchiveParameters(), *photos_[i], common_, full_size, number);
    switch (sent.status) {
      case ArchiveSendStatus::kSent:
      // A photo that can't be loaded is passed over without a message and the next one follows;
      // the other failures below end the whole sending.
      case ArchiveSendStatus::kNotLoaded:
        break;
      case ArchiveSendStatus::kFolderFailed:
      case ArchiveSendStatus::kOutsideArchive:
        Error(LoadTextFilled(kFolderText, {sent.path}));
        return false;
      case ArchiveSendStatus::kReserveFailed: {
        wchar_t code[16];
        // The system error number is shown in hexadecimal beside its text, so error 13 appears as
        // "d".
        std::swprintf(code, 16, L"%x", sent.error);
        Error(LoadTextFilled(kSaveErrorText, {sent.path, code, kp::Utf8ToWide(std::strerror(sent.error))}));
        return false;
      }
      case ArchiveSendStatus::kReduceFailed:
      case ArchiveSendStatus::kNoFreeName:
      case ArchiveSendStatus::kSaveFailed:
        Error(LoadTextFilled(kSaveText, {sent.path}));
        return false;
    }
    if (sent.status != ArchiveSendStatus::kSent || !common_.sign) continue;
    // Signing repeats until it succeeds or the user gives up. Retry signs the same file again,
    // ignore leaves it unsigned and goes on with the next photo, and abort ends the sending. A
    // missing certificate is reported once per file without a retry.
    for (ArchiveSignStatus signed_ = SignArchiveFile(sent.path); signed_ != ArchiveSignStatus::kSigned;
         signed_ = SignArchiveFile(sent.path)) {
      if (signed_ == ArchiveSignStatus::kNoCertificate) Error(LoadText(kNoCertificateText));
      if (signed_ != ArchiveSignStatus::kFailed) break;
      const int answer = Error(LoadTextFilled(kSignFailedText, {sent.path}), MB_ABORTRETRYIGNORE | MB_ICONERROR);
      if (answer == IDABORT) return false;
      if (answer == IDIGNORE) break;
    }
  }
  ::DestroyWindow(progress.m_hWnd);
  if (Error(LoadText(kSentQuestion), MB_YESNO | MB_ICONQUESTION) == IDYES) SaveParametersToSourceFiles();
  return true;
}

// Started by its button, after sending and on cancelling, so it reads the panel and the common
// controls itself instead of relying on the caller.
void COKRSDialog::SaveParametersToSourceFiles() {
  StorePanelToPhoto(current_);
  ReadCommonValues();
  WriteCommonValues();
  CPublishProgress progress;
  CreateProgressWindow(&progress, this, LoadText(kSavingText).c_str());
  WaitCursor wait;
  for (size_t i = 0; i < files_.size(); ++i) {
    // A photo never shown has no parameters to write, so its file is left as it is.
    if (!photos_[i]) continue;
    if (!SaveParametersToSourceFile(files_[i], ArchiveParameters(), *photos_[i], common_)) {
      Error(LoadTextFilled(kSaveText, {files_[i]}));
      // The first file that can't be saved ends the run; those before it keep their new values and
      // those after it are not touched.
      break;
    }
  }
  ::DestroyWindow(progress.m_hWnd);
}

void COKRSDialog::OnCancel() {
  // Answering no closes the dialog without writing to the photos. Without a panel there are no
  // values to save, so the question is left out.
  if (panel_ != nullptr && Error(LoadText(kCancelQuestion), MB_YESNO | MB_ICONQUESTION) == IDYES) {
    SaveParametersToSourceFiles();
  }
  EndDialog(IDCANCEL);
}
