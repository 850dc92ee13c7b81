// SPDX-License-Identifier: GPL-3.0-or-later
#include "kmo/app/project_page.h"

#include <string>
#include <tuple>
#include <utility>

#include "kba/kim_formats.h"
#include "kba/registry.h"
#include "kmo/app/font_select_dialog.h"
#include "kmo/app/main_wizard.h"
#include "kmo/app/shadow_dialog.h"
#include "kmo/engine/code_names.h"
#include "kmo/engine/menu_pictures.h"
#include "kmo/engine/menu_templates.h"
#include "platform/ui/afx/afxfiledlg.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/cursor.h"
#include "platform/ui/listbox.h"
#include "platform/ui/messages.h"
#include "platform/ui/trackbar.h"
#include "platform/ui/user.h"

namespace {

// Edits the project record in place: the Fill methods copy it into the controls, and the command
// handlers write the user's changes back and report them to the wizard through Changed. While
// controls are being filled, `updating` makes OnCommand drop the notifications this causes.
// Changes to the menu's look restart a short timer, and its WM_TIMER renders the preview; the font
// and shadow dialogs are given the same message for their notifications.
constexpr UINT kTemplateId = 3384, kTitleText = 31867, kSubtitleText = 31866;
constexpr int kNormPal = 3, kNormNtsc = 4, kAspectCode43 = 2, kAspectCode169 = 3;
// FillMenu searches the fit items with a fixed count of three, so a code added here needs that
// loop changed as well.
constexpr int kFitCodes[] = {1, 11, 4};
constexpr UINT kBrowseBitmap = 4019, kImageFilterCaption = 31839;
constexpr wchar_t kRegistryKey[] = L"PProject";
constexpr wchar_t kLastBackground[] = L"LastBGImagePath", kLastMenuImage[] = L"LastMenuImagePath";

// "caption|*.a;*.b|A|*.a|B|*.b|" over the bitmap core's import formats in table order.
std::wstring ImageFilter() {
  std::wstring formats, extensions;
  const int count = KIMCountImportFormats();
  for (int index = 0; index < count; ++index) {
    KimFormatEnumRecord record{};
    if (!KIMEnumerateImportFormatsW(index, &record)) continue;
    // Only the star is put in front, so the record's extension has to bring its own dot.
    formats += std::wstring(record.name) + L"|*" + record.extension + L"|";
    extensions += (extensions.empty() ? L"*" : L";*") + std::wstring(record.extension);
  }
  CString caption;
  // Without the caption text the filter still works; its first entry just has an empty name.
  if (!caption.LoadStringW(AfxGetResourceHandle(), kImageFilterCaption)) caption.Empty();
  return std::wstring(caption.GetString()) + L"|" + extensions + L"|" + formats;
}  // the spin edit's commit after losing the focus

bool IsChecked(HWND page, UINT id) { return ::IsDlgButtonChecked(page, static_cast<int>(id)) == BST_CHECKED; }
void Check(HWND page, UINT id, bool on) { ::CheckDlgButton(page, static_cast<int>(id), on ? BST_CHECKED : BST_UNCHECKED); }
void Enable(HWND page, UINT id, bool on) { ::EnableWindow(::GetDlgItem(page, static_cast<int>(id)), on ? TRUE : FALSE); }

std::wstring TextOf(HWND page, UINT id) {
  const HWND control = ::GetDlgItem(page, static_cast<int>(id));
  // The extra character is for the terminator that GetWindowTextW writes. The text is then cut to
  // the count really copied, because GetWindowTextLengthW may report more than there is.
  std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<size_t>(::GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return text;
}

LRESULT Send(HWND page, UINT id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return ::SendDlgItemMessageW(page, static_cast<int>(id), message, wParam, lParam);
}

}  // namespace

CKmoPProject::CKmoPProject() : CKmoWizardPage(kTemplateId, kTitleText, kSubtitleText, PSWIZB_NEXT) {}

SKmoProject& CKmoPProject::Project() const { return wizard->Project(); }

int CKmoPProject::TitleCount() const { return Project().iSlideshowCount; }

void CKmoPProject::Changed() { wizard->OnProjectChanged(); }

// Each call starts the delay afresh, so a burst of changes such as typing ends in one rendering.
void CKmoPProject::RestartPreview() {
  KillTimer(kPreviewTimer);
  SetTimer(kPreviewTimer, kPreviewDelay, nullptr);
}

BOOL CKmoPProject::OnInitDialog() {
  CKmoWizardPage::OnInitDialog();
  // The spins' starting values below only stand until FillFormat runs. Without the flag, an
  // EN_CHANGE could write them into the project, for instance 100 % over a stored overscan of 0.9.
  updating = 1;
  SKmoProject& project = Project();
  project.UpdateTiming(project.iCurrentSlideshow, false);
  CreateInPlaceholder(preview, m_hWnd, kPreview, L"");
  // The positions 0 to 3 are the stored antiflicker values themselves, so nothing is converted
  // when they are read or set.
  Send(m_hWnd, kAntiflicker, TBM_SETRANGE, TRUE, MAKELPARAM(0, 3));
  for (auto [spin, id, maximum, minimum, value] :
       {std::tuple{&overscan, kOverscan, 100.0f, 80.0f, 100.0f}, std::tuple{&subtitlesBorder, kSubtitlesBorder, 30.0f, 0.0f, 5.0f}}) {
    if (!spin->SubclassDlgItem(id, this)) continue;
    // Setup takes the minimum first, while the tuples above list the maximum first: the overscan
    // runs from 80 to 100, the subtitles border from 0 to 30.
    spin->Setup(minimum, maximum, 1, 0, FALSE, FALSE, FALSE);
    spin->SetFormat(L"%.0f %%");
    spin->SetValue(value);
  }
  for (auto [button, id] : {std::pair{&backgroundBrowse, kBackgroundBrowse}, std::pair{&titleImageBrowse, kTitleImageBrowse}}) {
    if (button->SubclassDlgItem(id, this)) button->SetBitmaps(kBrowseBitmap, RGB(192, 192, 192), FALSE, FALSE);
  }
  backgroundColour.SubclassDlgItem(kBackgroundColour, this);
  highlightColour.SubclassDlgItem(kHighlightColour, this);
  // The preview takes up extra width and height, the title list only extra height.
  m_resizeStack.AddDlgItem(m_hWnd, kPreview, RS_LEFT, RS_TOP, RS_RIGHT, RS_BOTTOM);
  m_resizeStack.AddDlgItem(m_hWnd, kTitles, RS_LEFT, RS_TOP, RS_LEFT, RS_BOTTOM);
  for (int code : kFitCodes) {
    const LRESULT item = Send(m_hWnd, kFitMode, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(GetFitModeName(code).GetString()));
    // The code is kept as item data because it isn't the item's index: the codes are 1, 11 and 4.
    Send(m_hWnd, kFitMode, CB_SETITEMDATA, static_cast<WPARAM>(item), code);
  }
  updating = 0;
  RestartPreview();
  return TRUE;
}

void CKmoPProject::FillFormat() {
  const SKmoProject& project = Project();
  // Comparison mode locks interlacing, antiflicker and overscan here; the title list and the title
  // name are locked by the same flag in the next two methods.
  const bool free = !project.bComparisonMode;
  Check(m_hWnd, kPal, project.eNorm == kNormPal);
  Check(m_hWnd, kNtsc, project.eNorm == kNormNtsc);
  Check(m_hWnd, kAspect43, project.eAspect == kAspectCode43);
  Check(m_hWnd, kAspect169, project.eAspect == kAspectCode169);
  Check(m_hWnd, kInterlaced, project.bInterlaced != 0);
  Send(m_hWnd, kAntiflicker, TBM_SETPOS, TRUE, project.iAntiflickering);
  // The record holds fractions and the spins percent: 0.95 shows as 95.
  overscan.SetValue(static_cast<float>(project.dOverscan * 100));
  subtitlesBorder.SetValue(static_cast<float>(project.dSubtitlesBorder * 100));
  Check(m_hWnd, kMenuShadow, project.bMenuShadow != 0);
  Enable(m_hWnd, kShadowSettings, project.bMenuShadow != 0);
  Check(m_hWnd, kSubtitlesInVideo, project.bSubtitlesInVideo != 0);
  for (UINT id : {kInterlaced, kAntiflicker, kOverscan}) Enable(m_hWnd, id, free);
}

void CKmoPProject::FillTitleList() {
  const SKmoProject& project = Project();
  Send(m_hWnd, kTitles, LB_RESETCONTENT);
  for (int i = 0; i < TitleCount(); ++i) {
    Send(m_hWnd, kTitles, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(project.slideshows[i].cName.c_str()));
  }
  // Clearing the list also cleared its selection, so it is set again from the record.
  // FillTemplates reads it, which is why it has to run after this method.
  Send(m_hWnd, kTitles, LB_SETCURSEL, static_cast<WPARAM>(project.iCurrentSlideshow));
  Enable(m_hWnd, kTitles, !project.bComparisonMode);
}

void CKmoPProject::FillTemplates() {
  const SKmoProject& project = Project();
  Send(m_hWnd, kTemplate, CB_RESETCONTENT);
  for (const SKmoMenuTemplate& menu : project.menuTemplates) {
    Send(m_hWnd, kTemplate, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(menu.cName.c_str()));
  }
  Send(m_hWnd, kTemplate, CB_SETCURSEL, static_cast<WPARAM>(project.iCurrentMenuTemplate));
  const bool selected = Send(m_hWnd, kTitles, LB_GETCURSEL) >= 0;
  // The edit is left blank when no title is selected, and in comparison mode, where it is disabled
  // as well.
  const std::wstring name =
      selected && !project.bComparisonMode ? project.slideshows[project.iCurrentSlideshow].cName : std::wstring();
  ::SetDlgItemTextW(m_hWnd, kTitleName, name.c_str());
  Enable(m_hWnd, kTitleName, !project.bComparisonMode);
}

void CKmoPProject::FillMenu() {
  const SKmoProject& project = Project();
  ::SetDlgItemTextW(m_hWnd, kMenuTitle, project.cMenuTitle.c_str());
  Check(m_hWnd, kUseBackground, project.bUseMenuBGFile != 0);
  for (UINT id : {kBackgroundName, kBackgroundBrowse}) Enable(m_hWnd, id, project.bUseMenuBGFile != 0);
  ::SetDlgItemTextW(m_hWnd, kBackgroundName, project.cMenuBGFileName.c_str());
  // Stays at -1 when the stored code matches no item; CB_SETCURSEL then clears the selection
  // instead of showing a wrong one.
  int fit = -1;
  for (int i = 0; i < 3; ++i) {
    if (Send(m_hWnd, kFitMode, CB_GETITEMDATA, static_cast<WPARAM>(i)) == project.eMenuBGFitMode) fit = i;
  }
  Send(m_hWnd, kFitMode, CB_SETCURSEL, static_cast<WPARAM>(fit));
  backgroundColour.SetColor(project.clMenuBGColor);
  highlightColour.SetColor(project.clMenuSelColor);
  ::SetDlgItemTextW(m_hWnd, kTitleImageName, project.slideshows[project.iCurrentSlideshow].cMenuImageFileName.c_str());
}

BOOL CKmoPProject::OnSetActive() {
  updating = 1;
  FillFormat();
  FillTitleList();
  FillTemplates();
  FillMenu();
  updating = 0;
  // The old picture may no longer match the record. Clear only frees it; SetHighlight then
  // invalidates the window, and the timer brings the new picture.
  preview.Clear();
  preview.SetHighlight(nullptr);
  RestartPreview();
  return CKmoWizardPage::OnSetActive();
}

void CKmoPProject::OnFormat() {
  SKmoProject& project = Project();
  // When neither button of a pair is checked, the stored value stays as it is.
  if (IsChecked(m_hWnd, kPal)) {
    project.eNorm = kNormPal;
  } else if (IsChecked(m_hWnd, kNtsc)) {
    project.eNorm = kNormNtsc;
  }
  if (IsChecked(m_hWnd, kAspect43)) {
    project.eAspect = kAspectCode43;
  } else if (IsChecked(m_hWnd, kAspect169)) {
    project.eAspect = kAspectCode169;
  }
  // The video format is updated before the menu rectangles, so that they are worked out for the
  // new norm and aspect.
  project.UpdateVideoFormat();
  UpdateMenuRects(project);
  Changed();
  RestartPreview();
}

// The value a spin edit committed after losing the focus was applied as it was typed.
void CKmoPProject::OnSpin(CSpinEdit& spin, double& field, bool layout) {
  if (spin.GetChangeReason() == SPIN_FOCUSOUT) return;
  field = spin.GetValue() / 100.0;
  // `layout` is set for the overscan, which moves the menu's text areas and so needs new
  // rectangles and a new preview. The subtitles border does neither.
  if (layout) UpdateMenuRects(Project());
  Changed();
  if (layout) RestartPreview();
}

// Returns true also for a selection that is out of range and ignored; false passes the command on
// to the base class.
bool CKmoPProject::OnFieldCommand(UINT id, UINT code) {
  SKmoProject& project = Project();
  const int count = TitleCount();
  if ((id == kPal || id == kNtsc || id == kAspect43 || id == kAspect169) && code == BN_CLICKED) {
    OnFormat();
  } else if (id == kOverscan && code == EN_CHANGE) {
    OnSpin(overscan, project.dOverscan, true);
  } else if (id == kSubtitlesBorder && code == EN_CHANGE) {
    OnSpin(subtitlesBorder, project.dSubtitlesBorder, false);
  } else if (id == kTemplate && code == CBN_SELCHANGE) {
    const LRESULT item = Send(m_hWnd, kTemplate, CB_GETCURSEL);
    if (item < 0 || item >= static_cast<LRESULT>(project.menuTemplates.size())) return true;
    SelectMenuTemplate(project, static_cast<int>(item));
    Changed();
    updating = 1;
    FillTitleList();
    FillTemplates();
    updating = 0;
    RestartPreview();
  } else if (id == kTitles && code == LBN_SELCHANGE) {
    const LRESULT item = Send(m_hWnd, kTitles, LB_GETCURSEL);
    if (item < 0 || item >= count) return true;
    project.iCurrentSlideshow = static_cast<int>(item);
    // FillTemplates puts the new title's name into the edit, which raises EN_CHANGE; the flag
    // keeps that from being handled as typing.
    updating = 1;
    FillTemplates();
    updating = 0;
  } else if (id == kTitleName && code == EN_CHANGE) {
    const LRESULT item = Send(m_hWnd, kTitles, LB_GETCURSEL);
    if (item < 0 || item >= count) return true;
    project.slideshows[project.iCurrentSlideshow].cName = TextOf(m_hWnd, kTitleName);
    Changed();
    updating = 1;
    // The list is filled again to show the new name, but the edit isn't touched, so the caret
    // stays where the user is typing.
    FillTitleList();
    updating = 0;
    RestartPreview();
  } else if (id == kMenuTitle && code == EN_CHANGE) {
    project.cMenuTitle = TextOf(m_hWnd, kMenuTitle);
    Changed();
    RestartPreview();
  } else if (id == kFitMode && code == CBN_SELCHANGE) {
    const LRESULT item = Send(m_hWnd, kFitMode, CB_GETCURSEL);
    if (item < 0) return true;
    project.eMenuBGFitMode = static_cast<int>(Send(m_hWnd, kFitMode, CB_GETITEMDATA, static_cast<WPARAM>(item)));
    Changed();
    RestartPreview();
  } else if ((id == kMenuTitle || id == kTitleName) && (code == EN_SETFOCUS || code == EN_KILLFOCUS)) {
    const RECT area = id == kMenuTitle ? MenuTitleArea() : TitleTextArea(project.iCurrentSlideshow);
    // SetHighlight copies the rectangle, so passing the address of a local is fine. The outline
    // lasts as long as the edit has the focus.
    preview.SetHighlight(code == EN_SETFOCUS ? &area : nullptr);
  } else {
    return false;
  }
  return true;
}

// Cases that break share the Changed call at the end. Those that return true early either changed
// nothing or, like the font and shadow dialogs, report the change themselves.
bool CKmoPProject::OnButtonCommand(UINT id) {
  SKmoProject& project = Project();
  switch (id) {
    case kInterlaced: project.bInterlaced = IsChecked(m_hWnd, id); break;
    case kSubtitlesInVideo: project.bSubtitlesInVideo = IsChecked(m_hWnd, id); break;
    case kMenuShadow:
      project.bMenuShadow = IsChecked(m_hWnd, id);
      updating = 1;
      // Run so that the shadow settings button is enabled or disabled along with the box; as it
      // also sets the spins, it needs the flag.
      FillFormat();
      updating = 0;
      RestartPreview();
      break;
    case kBackgroundColour:
      project.clMenuBGColor = backgroundColour.GetColor();
      RestartPreview();
      break;
    case kHighlightColour: project.clMenuSelColor = highlightColour.GetColor(); break;
    case kUseBackground: OnUseBackground(); break;
    case kBackgroundBrowse:
    case kTitleImageBrowse: {
      const bool background = id == kBackgroundBrowse;
      // A reference into the record, so ChooseImage writes the chosen path straight into the
      // project, and a cancelled dialog leaves the old one.
      std::wstring& target =
          background ? project.cMenuBGFileName : project.slideshows[project.iCurrentSlideshow].cMenuImageFileName;
      if (!ChooseImage(background ? kLastBackground : kLastMenuImage, target)) return true;
      updating = 1;
      FillMenu();
      updating = 0;
      RestartPreview();
      break;
    }
    case kMenuTitleFont: EditFont(MenuTitleArea(), project.menuTitleParams); return true;
    case kTitleFont:
      EditFont(TitleTextArea(project.iCurrentSlideshow), project.slideshows[project.iCurrentSlideshow].menuTextParams);
      return true;
    case kShadowSettings: EditShadow(); return true;
    default: return false;
  }
  Changed();
  return true;
}

BOOL CKmoPProject::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  // Commands from these controls are swallowed while `updating` is set. The check boxes handled by
  // OnButtonCommand need no such guard, because CheckDlgButton sends no BN_CLICKED.
  const bool silenced = id == kPal || id == kNtsc || id == kAspect43 || id == kAspect169 || id == kOverscan ||
                        id == kSubtitlesBorder || id == kTemplate || id == kTitles || id == kTitleName ||
                        id == kMenuTitle || id == kFitMode;
  if (silenced && updating) return TRUE;
  if (silenced ? OnFieldCommand(id, code) : (code == BN_CLICKED && OnButtonCommand(id))) return TRUE;
  return CKmoWizardPage::OnCommand(wParam, lParam);
}

void CKmoPProject::EditFont(const RECT& area, SKmoTextParams& params) {
  preview.SetHighlight(&area);
  SKmoTextParams alone = params;
  CKmoFontSelectDlg dialog(this, &params, &alone);
  // The notification is WM_TIMER with the preview timer's id, so it reaches WindowProc as if the
  // timer had fired and renders the preview while the dialog is open.
  dialog.SetNotify(m_hWnd, WM_TIMER, kPreviewTimer, 0);
  if (dialog.DoModal() == IDOK) Changed();
  preview.SetHighlight(nullptr);
  // Done after a cancel too, since the preview may still show something tried in the dialog.
  RestartPreview();
}

bool CKmoPProject::ChooseImage(const wchar_t* lastPathValue, std::wstring& target) {
  wchar_t* stored = KbaLoadRegStringW(kRegistryKey, lastPathValue, L"", 0);
  // The loaded string may be null, hence the fallback; the folder is worked out from it before it
  // is freed.
  const std::wstring folder = KmoStartFolder(stored ? stored : L"");
  KbaFreeLoadedStringW(stored);
  const std::wstring filter = ImageFilter();
  CFileDialog dialog(TRUE, nullptr, nullptr,
                     OFN_EXPLORER | OFN_ENABLESIZING | OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filter.c_str(), this);
  // m_ofn keeps only the pointer, so `folder` has to live until DoModal returns.
  dialog.m_ofn.lpstrInitialDir = folder.c_str();
  if (dialog.DoModal() != IDOK) return false;
  target = dialog.GetPathName().GetString();
  // The picture's whole path is stored, and KmoStartFolder gets it the next time to find the
  // folder.
  KbaSaveRegStringW(kRegistryKey, lastPathValue, target.c_str(), 0);
  return true;
}

// Ticked without a picture, the picture is chosen at once; without a choice the box is cleared.
void CKmoPProject::OnUseBackground() {
  SKmoProject& project = Project();
  project.bUseMenuBGFile = IsChecked(m_hWnd, kUseBackground);
  // The dialog opens only when the box is ticked and no name is stored. Clearing the box keeps the
  // name, so ticking it again uses the earlier picture without asking.
  if (project.bUseMenuBGFile && project.cMenuBGFileName.empty() &&
      !ChooseImage(kLastBackground, project.cMenuBGFileName)) {
    project.bUseMenuBGFile = 0;
  }
  updating = 1;
  FillMenu();
  updating = 0;
  RestartPreview();
}

void CKmoPProject::EditShadow() {
  CKmoShadowDlg dialog(this, &Project().shadow);
  // As in EditFont, the dialog's notification arrives as the preview timer's message.
  dialog.SetNotifyTarget(m_hWnd, WM_TIMER, kPreviewTimer, 0);
  if (dialog.DoModal() == IDOK) Changed();
  RestartPreview();
}

RECT CKmoPProject::OnFrame(const RECT& rect) const {
  const SKmoProject& project = Project();
  // The menu rectangles don't include the overscan margin, so they are moved by half of it, with
  // their size unchanged. A frame of 704 by 576 at 0.9 gives 35 and 28, the fractions being
  // dropped; at 1 nothing moves.
  const int dx = static_cast<int>(project.iFrameWidth * (1 - project.dOverscan) * 0.5);
  const int dy = static_cast<int>(project.iFrameHeight * (1 - project.dOverscan) * 0.5);
  return RECT{rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
}

RECT CKmoPProject::MenuTitleArea() const { return OnFrame(Project().rcMenuTitle); }

RECT CKmoPProject::TitleTextArea(int title) const { return OnFrame(Project().slideshows[title].rcMenuText); }

void CKmoPProject::RenderPreview() {
  const HCURSOR before = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
  // A window timer repeats until it is killed, so this makes it fire once. It also drops a pending
  // timer when a dialog's notification came first.
  KillTimer(kPreviewTimer);
  // If no picture comes back, the preview keeps the one it has.
  if (const HIMAGE menu = RenderMenuPicture(Project(), TRUE)) {
    // With share 1 the preview takes its own reference, so this one is released right after.
    preview.SetImage(menu, 1);
    KIMDeleteImage(menu);
  }
  ::SetCursor(before);
}

// Every text area under the point opens its font dialog, the menu title's first.
void CKmoPProject::OnDoubleClick(POINT point) {
  ::MapWindowPoints(m_hWnd, preview.m_hWnd, &point, 1);
  const RECT title = MenuTitleArea();
  if (preview.HitTest(&point, &title)) OnButtonCommand(kMenuTitleFont);
  SKmoProject& project = Project();
  for (int i = 0; i < TitleCount(); ++i) {
    const RECT text = TitleTextArea(i);
    if (!preview.HitTest(&point, &text)) continue;
    // The font command works on the current title, so title `i` is made current while the dialog
    // is open and the user's choice is restored afterwards.
    const int current = project.iCurrentSlideshow;
    project.iCurrentSlideshow = i;
    OnButtonCommand(kTitleFont);
    project.iCurrentSlideshow = current;
    updating = 1;
    FillTemplates();
    updating = 0;
  }
}

LRESULT CKmoPProject::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kPreviewTimer) {
    RenderPreview();
    return 0;
  }
  // A trackbar reports through WM_HSCROLL with its window in lParam, not through WM_COMMAND, so
  // the slider is handled here. Its value is stored without a new preview.
  if (message == WM_HSCROLL && reinterpret_cast<HWND>(lParam) == ::GetDlgItem(m_hWnd, kAntiflicker)) {
    Project().iAntiflickering = static_cast<int>(Send(m_hWnd, kAntiflicker, TBM_GETPOS));
    Changed();
    return 0;
  }
  if (message == WM_LBUTTONDBLCLK) {
    // The point is in this page's client coordinates, also when the preview passed the click on,
    // and OnDoubleClick maps it to the preview's.
    OnDoubleClick(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    return 0;
  }
  return CKmoWizardPage::WindowProc(message, wParam, lParam);
}
