// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/publisher/publish_wizard.h"

#include <time.h>

#include "kba/calendar.h"
#include "kba/folder_api.h"
#include "kba/folder_items.h"
#include "kba/registry.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/publish/publisher/own_names_record.h"
#include "klu/publish/publisher/publish_image_select.h"
#include "klu/publish/publisher/publish_page_slots.h"
#include "klu/publish/publisher/publish_type_page.h"
#include "klu/utils/wait_cursor.h"
#include "platform/com/unknown.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/user.h"

namespace {

// Runs the print publisher's wizard: it holds the settings of the publication types, the pages and
// the layout document. SetPublicationType replaces the type's pages, binds the presets of the
// active key, which loads the settings, and rebuilds the document. Pages then change settings
// through the setters, most of which rebuild the document and refresh the pages concerned. The
// rebuilds of the text layout and the paper saver also record whether the layout succeeded, which
// decides if Next is enabled. Date, template name and window choices are kept in the registry
// between runs.
constexpr UINT kPublishCommand = 10073;
constexpr int kHeaderState = 18;
constexpr wchar_t kSkipValue[] = L"SkipImageSelectPage";
constexpr wchar_t kPlaceMethodValue[] = L"PlaceMethod";
constexpr wchar_t kMonthValue[] = L"calendarMonth";
constexpr wchar_t kWeekValue[] = L"calendarWeek";
constexpr wchar_t kYearValue[] = L"calendarYear";
constexpr wchar_t kTemplateNameValue[] = L"templateName";
// The layout flags a page of calendar appearance leaves alone, and the text flags it sets.
constexpr uint32_t kKeptCalendarFlags = 0x0000000Fu | 0x00400000u | 0x00800000u;
// SetCalendarAppearance replaces just these bits of flagsEx and keeps the others.
constexpr uint32_t kAppearanceFlagsEx = 0x0F3Fu;

// One record is shared by all wizards of the process; DoModal overwrites it on each run.
PublishWizardRequest& LastPublish() {
  static PublishWizardRequest request;
  return request;
}

// While this function is empty, DoModal shows the real dialog.
std::function<INT_PTR(CPublishWizard&)>& PublishAnswer() {
  static std::function<INT_PTR(CPublishWizard&)> answer;
  return answer;
}

// The text is copied before the loaded buffer is released; a null result becomes an empty string.
std::wstring LoadString(const wchar_t* key, const wchar_t* name, const wchar_t* def) {
  wchar_t* loaded = KbaLoadRegStringW(key, name, def, 0);
  std::wstring text = loaded != nullptr ? loaded : L"";
  KbaFreeLoadedStringW(loaded);
  return text;
}

// The band of a text part: its style when switched on, framed by its part's style when it
// asks for it.
GridTextBand Band(BOOL on, const GridTextStyle& style, const GridFrameStyle& frame) {
  if (!on) return {};
  // The band points into the settings passed in, so these must outlive the layout call that uses
  // it.
  return {&style, style.useBk ? &frame : nullptr};
}

// The border a quarter turn moves to each side, as top, right, bottom, left of the old page.
void TurnBorders(PageFormat& f, int turn) {
  // The four values are copied first because the assignments overwrite one another. Borders of 1,
  // 2, 3, 4 (top, right, bottom, left) become 4, 1, 2, 3 for turn 0 and 2, 3, 4, 1 for any other
  // turn.
  const int top = f.borderTop, right = f.borderRight, bottom = f.borderBottom, left = f.borderLeft;
  if (turn == 0) {
    f.borderTop = left, f.borderLeft = bottom, f.borderBottom = right, f.borderRight = top;
  } else {
    f.borderTop = right, f.borderRight = bottom, f.borderBottom = left, f.borderLeft = top;
  }
}

}  // namespace

// Null strings become empty ones, so that later code can test the output path with empty().
PublishWizardRequest MakePublishWizardRequest(CWnd* parent, const wchar_t* registryKey, int pageSet,
                                              tagKdaContext* context, IUnknown* folder, const wchar_t* outputPath,
                                              int last) {
  return {parent != nullptr ? parent->GetSafeHwnd() : nullptr,
          registryKey != nullptr ? registryKey : L"",
          pageSet,
          context,
          folder,
          outputPath != nullptr ? outputPath : L"",
          last};
}

CPublishWizard::CPublishWizard(CWnd* parent, UINT startPage, const wchar_t* registryKey, int options,
                               tagKdaContext* context, IUnknown* folder, const wchar_t* outputPath, int type)
    : CExtWizard(0, parent, startPage, registryKey, static_cast<UINT>(options)),
      m_request(MakePublishWizardRequest(parent, registryKey, options, context, folder, outputPath, type)),
      m_settingsKey(kPublishDtiKey),
      m_templatePattern(CPublishTemplates::InstalledPattern()) {
  m_pContext = context;
  m_bFolderOwned = FALSE;
  m_document.InitEngine();
  // This extra reference is released when the constructor ends; the stored pointer therefore
  // relies on the reference held by the caller.
  kp::ComPtr<IKdaFolder> source;
  if (folder != nullptr && folder->QueryInterface(IID_IKdaFolder, source.PutVoid()) == S_OK) {
    // The caller keeps its own reference and closes the folder.
    m_pSourceFolder = source.Get();
  }
  // Today's date supplies the defaults for month, week and year when the registry holds none.
  // These members are set before the calendar settings are loaded, since they are passed to that
  // call.
  const CalendarDate today = GetTodayCalendarDate(0);
  calendarMonth = KbaLoadRegIntW(kPublishCalendarKey, kMonthValue, today.month, 0, 0, 0);
  calendarWeek = KbaLoadRegIntW(kPublishCalendarKey, kWeekValue, today.week, 0, 0, 0);
  calendarYear = KbaLoadRegIntW(kPublishCalendarKey, kYearValue, today.year, 0, 0, 0);
  templateName = LoadString(kPublishCalendarKey, kTemplateNameValue, L"");
  // With an output path given, the stored choice is ignored and the image page is shown.
  m_bSkipImagePage = m_request.outputPath.empty() ? KbaLoadRegBOOLW(kPublishKey, kSkipValue, FALSE, 0) : FALSE;
  PlaceMethod = KbaLoadRegIntW(kPublishKey, kPlaceMethodValue, 1, 0, 0, 0);
  LoadImageTextSettings(m_imageText, m_settingsKey, TRUE);
  LoadCalendarSettings(m_calendar, kPublishCalendarKey, TRUE, {calendarYear, calendarMonth, calendarWeek});
  LoadPaperSaverSettings(m_paperSaver, kPublishPaperSaverKey, TRUE);
  m_imageSelect = std::make_unique<CPublishImageSelect>();
  m_typePage = std::make_unique<CPublishType>();
  AddPage(m_imageSelect.get());
  // A type of -1 means that the user chooses, so the type page is added. For a given type it stays
  // out of the sheet, and ApplyGivenType builds the pages instead.
  if (m_request.last == -1) AddPage(m_typePage.get());
}

CPublishWizard::~CPublishWizard() {
  // The slot pages are destroyed first, while the folder is still open and the other members still
  // exist.
  for (auto& slot : m_slots) slot.reset();
  // A folder that came from the caller is not closed here, as the constructor clears the owned
  // flag.
  if (m_bFolderOwned && m_pSourceFolder != nullptr) KdaFolderClose(m_pSourceFolder);
  m_pSourceFolder = nullptr;
  KbaSaveRegStringW(kPublishCalendarKey, kTemplateNameValue, templateName.c_str(), 0);
  KbaSaveRegIntW(kPublishCalendarKey, kMonthValue, calendarMonth, 0);
  KbaSaveRegIntW(kPublishCalendarKey, kWeekValue, calendarWeek, 0);
  KbaSaveRegIntW(kPublishCalendarKey, kYearValue, calendarYear, 0);
}

INT_PTR CPublishWizard::DoModal() {
  // Recorded before the dialog or the answer runs, so LastRequest already describes this run while
  // either is active.
  LastPublish() = m_request;
  if (PublishAnswer()) return PublishAnswer()(*this);
  return CExtWizard::DoModal();
}

const PublishWizardRequest& CPublishWizard::LastRequest() { return LastPublish(); }

void CPublishWizard::AnswerWith(std::function<INT_PTR(CPublishWizard&)> answer) { PublishAnswer() = std::move(answer); }

BOOL CPublishWizard::OnInitDialog() {
  CExtWizard::OnInitDialog();
  SetHeaderState(kHeaderState);
  ShowPresetBar(FALSE);
  const wchar_t* title = CCommandTable::GetName(kPublishCommand);
  // A missing or empty command name leaves the window's title as it is.
  if (title != nullptr && title[0] != 0) SetWindowText(title);
  // Skipping still runs the image page's Next step, so its work is done although the user does not
  // see the page. If that step refuses with -1, the wizard opens on the image page after all.
  if (m_bSkipImagePage && m_imageSelect->OnWizardNext() != -1) {
    SetActivePage(1);
  } else {
    SetActivePage(0);
  }
  return TRUE;
}

LRESULT CPublishWizard::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Saved before the base class handles the message, while the window's controls still exist.
  if (message == WM_DESTROY) SaveWindowSettings();
  return CExtWizard::WindowProc(message, wParam, lParam);
}

void CPublishWizard::SaveWindowSettings() {
  FreeItemData();
  KbaSaveRegBOOLW(kPublishKey, kSkipValue, m_bSkipImagePage, 0);
  KbaSaveRegIntW(kPublishKey, kPlaceMethodValue, PlaceMethod, 0);
}

// ---- Publication type ----

void CPublishWizard::RemoveTypePages() {
  // The number of leading pages to keep: the image page, and the type page if it was added.
  const int head = GetPageIndex(m_typePage.get()) >= 0 ? 2 : 1;
  // Removal runs from the back so that the remaining indexes stay valid. With seven pages and a
  // head of 2, the indexes 6 down to 2 are removed.
  for (int index = GetPageCount() - 1; index >= head; --index) RemovePage(index);
  // The page objects are destroyed only after the sheet has let go of them, since it was given
  // plain pointers.
  for (auto& slot : m_slots) slot.reset();
  // The chosen template applied to the pages just removed, so the choice is dropped with them.
  m_autoPlaceTemplate = nullptr;
}

void CPublishWizard::AddSlotPage(PublishSlot slot) {
  // The slot owns the page and the sheet gets a plain pointer, so the slot has to be filled first.
  m_slots[slot] = MakePublishSlotPage(slot);
  AddPage(m_slots[slot].get());
}

// Replaces the pages behind the fixed ones with those of the chosen type. The order within a list
// is the order in which the user walks through the pages.
void CPublishWizard::SetPublicationType(int chosen) {
  const WaitCursor wait;
  RemoveTypePages();
  switch (chosen) {
    case kTemplateLayout:
      type = kTemplateLayout;
      for (PublishSlot slot : {kTemplateSelectSlot, kAutoPlaceSlot, kImagePlaceSlot, kFinishSlot}) AddSlotPage(slot);
      // The template layout leaves early: it has no format page, so the steps after the switch
      // would use an empty slot, and it has no settings to load or rebuild.
      return;
    case kImageWithText:
      m_settingsKey = kPublishDtiKey;
      for (PublishSlot slot : {kFormatSlot, kImageTextSlot, kAutoPlaceSlot, kImagePlaceSlot, kFinishSlot}) {
        AddSlotPage(slot);
      }
      break;
    case kCalendarPublication:
      m_settingsKey = kPublishCalendarKey;
      for (PublishSlot slot :
           {kFormatSlot, kCalendar1Slot, kCalendar2Slot, kAutoPlaceSlot, kImagePlaceSlot, kFinishSlot}) {
        AddSlotPage(slot);
      }
      // The scan sets the template key, which ActiveKey returns for calendars, so it has to run
      // before BindPresets.
      ScanCalendarTemplates();
      LoadCalendarLanguage(m_calendar);
      break;
    case kPaperSaver:
      m_settingsKey = kPublishPaperSaverKey;
      for (PublishSlot slot : {kFormatSlot, kPaperSaverSlot, kAutoPlaceSlot, kImagePlaceSlot, kFinishSlot}) {
        AddSlotPage(slot);
      }
      break;
    default: return;
  }
  // Set before the steps below, because ActiveKey, LoadSettings and RebuildLayout all choose by
  // the type.
  type = chosen;
  m_slots[kFormatSlot]->SetPublicationType(type);
  BindPresets();
  // Comes after BindPresets, so that the document is built from the settings just loaded.
  RebuildLayout();
}

void CPublishWizard::ScanCalendarTemplates() {
  // Emptied first, otherwise choosing the calendar again would list its templates twice.
  m_calendarTemplates.Clear();
  m_calendarTemplates.Scan(m_templatePattern, kCalendarTemplate);
  const auto& templates = m_calendarTemplates.GetTemplates();
  if (templates.empty()) {
    // Without templates, the calendar's presets are kept under its general key.
    m_templateKey = m_settingsKey;
    return;
  }
  // The first template is a fallback for an empty name; a name remembered from an earlier run is
  // kept.
  if (templateName.empty()) templateName = templates.front()->GetPath();
  m_templateKey = CalendarTemplateKey(templateName);
}

void CPublishWizard::ApplyGivenType() {
  if (m_request.last != -1) SetPublicationType(m_request.last);
}

// Calendar presets are kept per template, while the other types have one key each.
std::wstring CPublishWizard::ActiveKey() const { return type == kCalendarPublication ? m_templateKey : m_settingsKey; }

// The preset row shows the presets of the active key, and the settings become those last used.
void CPublishWizard::BindPresets() {
  // Without a preset row, or before the window exists, there is no combo box to fill, so the last
  // used settings are loaded directly.
  if ((GetOptions() & kExtWizardPresets) == 0 || GetSafeHwnd() == nullptr) {
    LoadSettings((ActiveKey() + kLastUsedSuffix).c_str(), FALSE, TRUE);
    return;
  }
  // Called before the combo box is bound to another key, whose entries replace those of the
  // previous one.
  FreeItemData();
  CPresetManager::Attach(this, &GetPresetCombo(), GetDlgItem(kPresetDeleteId), ActiveKey().c_str(), TRUE);
}

// Writes to the same key and suffix that BindPresets reads when there is no preset row.
void CPublishWizard::SaveLastUsed() { SaveSettings((ActiveKey() + kLastUsedSuffix).c_str(), TRUE); }

// Only the settings of the current type are loaded; the template layout has none and falls through
// to the default.
void CPublishWizard::LoadSettings(CString key, BOOL useDefaults, BOOL /*isLastUsed*/) {
  const std::wstring from = key.GetString();
  switch (type) {
    case kImageWithText: LoadImageTextSettings(m_imageText, from, useDefaults); break;
    case kCalendarPublication:
      LoadCalendarSettings(m_calendar, from, useDefaults, {calendarYear, calendarMonth, calendarWeek});
      break;
    case kPaperSaver: LoadPaperSaverSettings(m_paperSaver, from, useDefaults); break;
    default: break;
  }
}

// The target may be a preset or the last used entry, so the active key is passed along as a
// separate argument.
void CPublishWizard::SaveSettings(CString key, BOOL /*isLastUsed*/) {
  const std::wstring into = key.GetString();
  switch (type) {
    case kImageWithText: SaveImageTextSettings(m_imageText, into, ActiveKey()); break;
    case kCalendarPublication: SaveCalendarSettings(m_calendar, into, ActiveKey()); break;
    case kPaperSaver: SavePaperSaverSettings(m_paperSaver, into, ActiveKey()); break;
    default: break;
  }
}

void CPublishWizard::OnPresetApplied() {
  const WaitCursor wait;
  switch (type) {
    case kImageWithText: RebuildImageText(); break;
    case kCalendarPublication: RebuildCalendar(); break;
    case kPaperSaver: RebuildPaperSaver(); break;
    default: return;
  }
  // The cast gives null for an active page that is not a publisher page, and the refresh is then
  // left out.
  if (auto* active = dynamic_cast<CPublishPage*>(GetActivePage())) active->RefreshPreview();
  // The fields of the pages are reread after the rebuild. The default can only be the paper saver
  // here, as the other types returned above.
  switch (type) {
    case kImageWithText: RefreshPages({kFormatSlot, kImageTextSlot}, false); break;
    case kCalendarPublication: RefreshPages({kCalendar1Slot, kCalendar2Slot}, false); break;
    default: RefreshPages({kFormatSlot, kPaperSaverSlot}, false); break;
  }
}

// ---- Rebuilding ----

void CPublishWizard::RefreshPages(std::initializer_list<PublishSlot> slots, bool preview) {
  for (PublishSlot slot : slots) {
    CPublishPage* page = m_slots[slot].get();
    // Slots that the current type does not use are empty, so callers may name pages that do not
    // exist.
    if (page == nullptr) continue;
    if (preview) {
      page->RefreshPreview();
    } else {
      page->UpdateFromSettings();
    }
  }
}

void CPublishWizard::RebuildLayout() {
  switch (type) {
    case kImageWithText: RebuildImageText(); break;
    case kCalendarPublication: RebuildCalendar(); break;
    case kPaperSaver: RebuildPaperSaver(); break;
    default: break;
  }
}

void CPublishWizard::RebuildImageText() {
  const ImageTextSettings& s = m_imageText;
  const PageFormat& f = s.pageFormat;
  m_document.SetTextTemplates(s.wcsHeader.c_str(), s.wcsFooter.c_str(), s.wcsImgHeader.c_str(),
                              s.wcsImgFooter.c_str());
  // Held in a named string because the layout call receives a pointer into it; without any photo
  // the call gets null instead.
  const std::wstring sample = GetFirstImagePath();
  const int built = m_document.GenerateGrid(
      s.clrPageBk, f.formatWidth, f.formatHeight, f.borderLeft, f.borderTop, f.borderRight, f.borderBottom, s.columns,
      s.rows, s.spaceDX, s.spaceDY, s.bImageBK ? &s.imageBK : nullptr, Band(s.bHeader, s.header, s.headerBK),
      Band(s.bFooter, s.footer, s.footerBK), Band(s.bImgHeader, s.imgHeader, s.imgHeaderBK),
      Band(s.bImgFooter, s.imgFooter, s.imgFooterBK), sample.empty() ? nullptr : sample.c_str());
  m_bTextLayoutValid = built ? 1 : 0;
  // A failed layout empties the document, so the previews do not go on showing the previous one.
  if (!built) m_document.Reset();
  RefreshPages({kFormatSlot, kImageTextSlot}, true);
}

void CPublishWizard::RebuildCalendar() {
  // Set on every rebuild, because loading settings or changing the appearance can replace the
  // flags.
  m_calendar.record.flags |= kCalendarFromDescriptor;
  m_document.SetCalendarDataName(m_calendar.dataSuffix.c_str());
  // An empty suffix selects the user's own day and month names, packed into one record; with a
  // suffix, null withdraws any own names set earlier.
  if (m_calendar.dataSuffix.empty()) {
    const std::vector<uint8_t> names = MakeOwnNamesRecord(m_calendar);
    m_document.SetOwnCalendarNames(reinterpret_cast<const tagORVTRANSPORTHEADER_RT*>(names.data()));
  } else {
    m_document.SetOwnCalendarNames(nullptr);
  }
  m_document.SetCalendarSettings(&m_calendar.record, &m_calendar.record.monthStyle);
}

void CPublishWizard::RebuildPaperSaver() {
  const WaitCursor wait;
  const PaperSaverSettings& s = m_paperSaver;
  const PageFormat& f = s.sheetFormat;
  // Stays 0 for an empty placeholder list, which therefore counts as a failed layout: the document
  // is reset and Next is disabled.
  int built = 0;
  if (!s.placeholders.empty()) {
    std::vector<SIZE> sizes;
    std::vector<int32_t> counts;
    // Sizes and counts are parallel arrays. Entries of 90000 x 130000 with count 2 and 50000 x
    // 70000 with count 4 give two sizes and the counts 2 and 4.
    for (const PaperSaverPlaceholder& entry : s.placeholders) {
      sizes.push_back({entry.dx, entry.dy});
      counts.push_back(entry.count);
    }
    built = m_document.GenerateSheets(f.formatWidth, f.formatHeight, f.borderLeft, f.borderTop, f.borderRight,
                                      f.borderBottom, s.nPHBorder, sizes.data(), counts.data(),
                                      static_cast<int>(sizes.size()));
  }
  m_bPaperSaverValid = built ? 1 : 0;
  if (!built) m_document.Reset();
  RefreshPages({kFormatSlot, kPaperSaverSlot}, true);
}

void CPublishWizard::UpdateCalendarPreview() {
  RebuildCalendar();
  RefreshPages({kCalendar2Slot}, false);
}

// ---- Setters ----

void CPublishWizard::ClearPresetSelection() {
  if ((GetOptions() & kExtWizardPresets) != 0) UpdateDeleteButton();
}

void CPublishWizard::SetTextLayoutSettings(const ImageTextSettings& settings) {
  ClearPresetSelection();
  // The page format is edited on another page, so the current one is put back after the settings
  // are replaced as a whole.
  const PageFormat format = m_imageText.pageFormat;
  m_imageText = settings;
  m_imageText.pageFormat = format;
  RebuildImageText();
}

void CPublishWizard::SetTextLayoutFormat(int width, int height, int left, int top, int right, int bottom) {
  ClearPresetSelection();
  // The lengths are in micrometres whatever unit is shown, so the units field is left alone.
  PageFormat& f = m_imageText.pageFormat;
  f.formatWidth = width, f.formatHeight = height;
  f.borderLeft = left, f.borderTop = top, f.borderRight = right, f.borderBottom = bottom;
  RebuildImageText();
}

// Only stores the format; unlike the other format setters it neither rebuilds the document nor
// refreshes a page.
void CPublishWizard::SetCalendarFormat(const PageFormat& format) { m_calendar.pageFormat = format; }

void CPublishWizard::SetCalendarDate(int year, int month, int week, int firstDayOfWeek, uint32_t flags) {
  ClearPresetSelection();
  PublishCalendarSettings& r = m_calendar.record;
  r.year = year, r.month = month, r.week = week, r.firstDayOfWeek = firstDayOfWeek;
  // Bits are only added here; a flag missing from the argument keeps its present state.
  r.flags |= flags;
  RebuildCalendar();
}

void CPublishWizard::SetCalendarAppearance(const PublishCalendarSettings& a, const std::array<std::wstring, 7>& dayNames,
                                           const std::array<std::wstring, 7>& dayShortNames,
                                           const std::array<std::wstring, 12>& monthNames) {
  ClearPresetSelection();
  PublishCalendarSettings& r = m_calendar.record;
  // Bits inside the mask survive and the rest come from the argument: 0x00400013 keeps 0x00400003,
  // and new flags of 0x20 make it 0x00400023.
  r.flags = (r.flags & kKeptCalendarFlags) | a.flags;
  // Here the mask works the other way and names the bits to replace: 0x1041 keeps 0x1040, and new
  // flags of 0x2 make it 0x1042.
  r.flagsEx = (r.flagsEx & ~kAppearanceFlagsEx) | a.flagsEx;
  r.clrDayFrameColor = a.clrDayFrameColor, r.nDayFrameWidth = a.nDayFrameWidth;
  r.clrWeekLineColor = a.clrWeekLineColor, r.nWeekLineWidth = a.nWeekLineWidth;
  r.monthStyle = a.monthStyle, r.weekDayStyle = a.weekDayStyle, r.dayStyle = a.dayStyle;
  r.specialDayStyle = a.specialDayStyle, r.extraTextStyle = a.extraTextStyle;
  m_calendar.dayNames = dayNames;
  m_calendar.dayShortNames = dayShortNames;
  m_calendar.monthNames = monthNames;
  RebuildCalendar();
}

void CPublishWizard::SetPaperSaverFormat(const PageFormat& format) {
  m_paperSaver.sheetFormat = format;
  RebuildPaperSaver();
}

// The placeholder list and the spacing determine the sheets; width, height and count are stored as
// settings and do not enter the layout.
void CPublishWizard::SetPaperSaverPlaceholders(const std::vector<PaperSaverPlaceholder>& placeholders, int width,
                                               int height, int count, int spacing) {
  m_paperSaver.placeholders = placeholders;
  m_paperSaver.PHWidth = width, m_paperSaver.PHHeight = height, m_paperSaver.nPHCount = count;
  m_paperSaver.nPHBorder = spacing;
  RebuildPaperSaver();
}

int CPublishWizard::GetUnits() const {
  switch (type) {
    case kImageWithText: return m_imageText.pageFormat.units;
    case kCalendarPublication: return m_calendar.pageFormat.units;
    case kPaperSaver: return m_paperSaver.sheetFormat.units;
    // Without one of the three types the answer is 0, which stands for millimetres.
    default: return 0;
  }
}

void CPublishWizard::SetUnits(int units) {
  // An unchanged unit ends here, which spares the pages a needless update.
  if (units == GetUnits()) return;
  switch (type) {
    case kImageWithText:
      m_imageText.pageFormat.units = units;
      RefreshPages({kImageTextSlot}, false);
      break;
    case kCalendarPublication:
      m_calendar.pageFormat.units = units;
      RefreshPages({kCalendar2Slot}, false);
      break;
    case kPaperSaver:
      m_paperSaver.sheetFormat.units = units;
      RefreshPages({kPaperSaverSlot}, false);
      break;
    default: return;
  }
  // The three types share the format page, so it is updated once for all of them. No rebuild is
  // needed, since the unit affects only how the stored micrometres are shown.
  RefreshPages({kFormatSlot}, false);
}

void CPublishWizard::RotateCalendarFormat(int turn) {
  PageFormat& f = m_calendar.pageFormat;
  // A sheet of 210000 x 297000 becomes 297000 x 210000, and the borders turn with it so that each
  // stays at its edge of the paper.
  std::swap(f.formatWidth, f.formatHeight);
  TurnBorders(f, turn);
  RefreshPages({kFormatSlot}, false);
}

void CPublishWizard::SelectCalendarTemplate(const std::wstring& path) {
  templateName = path;
  // The key has to change before BindPresets, which loads the settings kept for the newly chosen
  // template; the calendar is rebuilt from them last.
  m_templateKey = CalendarTemplateKey(templateName);
  BindPresets();
  RefreshPages({kCalendar2Slot}, false);
  RebuildCalendar();
}

void CPublishWizard::SetAutoPlaceTemplate(CPublishTemplate* chosen) {
  // The choice is taken only while an auto-place page exists; the pointer is not owned here, and
  // RemoveTypePages clears it.
  if (m_slots[kAutoPlaceSlot] != nullptr) m_autoPlaceTemplate = chosen;
}

std::wstring CPublishWizard::GetFirstImagePath() const { return m_imagePaths.empty() ? L"" : m_imagePaths.front(); }

CalendarDate CPublishWizard::GetTodayCalendarDate(int firstDayOfWeek) {
  const time_t now = ::time(nullptr);
  struct tm local {};
  ::localtime_r(&now, &local);
  CalendarDate date;
  // The C library counts years from 1900 and months from 0, so 125 and 0 become 2025 and 1. Both
  // are set before the week is computed, as that call uses them.
  date.year = local.tm_year + 1900;
  date.month = local.tm_mon + 1;
  date.week = KvdImpCalendarGetWeekNoFromDate(date.year, date.month, local.tm_mday, firstDayOfWeek);
  return date;
}

void CPublishWizard::EnableNextForTextLayout() {
  // The button follows the result of the last RebuildImageText; without a Next button nothing
  // happens.
  if (CWnd* next = GetDlgItem(ID_WIZNEXT)) next->EnableWindow(m_bTextLayoutValid ? TRUE : FALSE);
}

void CPublishWizard::EnableNextForPaperSaver() {
  // The flag comes from the last RebuildPaperSaver, so this has to be called after a rebuild for
  // the button to match the sheets.
  if (CWnd* next = GetDlgItem(ID_WIZNEXT)) next->EnableWindow(m_bPaperSaverValid ? TRUE : FALSE);
}
