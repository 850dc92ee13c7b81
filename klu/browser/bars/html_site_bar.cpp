// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/bars/html_site_bar.h"

#include <cerrno>
#include <climits>
#include <cwchar>
#include <memory>
#include <vector>

#include "kba/album.h"
#include "kba/drag_drop.h"
#include "kba/folder_previews.h"
#include "kba/registry.h"
#include "kba/shell_links.h"
#include "kbadlgs/open_save_dialogs.h"
#include "klu/browser/browser_frame.h"
#include "klu/browser/operations/item_operations.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/theme_scrollbar_install.h"
#include "klu/net/ftp_connections.h"
#include "klu/publish/html_site_data.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/app_media_context.h"
#include "klu/utils/ini_registry.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/user.h"
#include "platform/win/global_memory.h"
#include "platform/win/text.h"

namespace {

// Shows and edits the album attributes of one web gallery, either the selected sub-folder or the
// folder open in the browser. Refresh has ResolveContext work out the gallery, its site root and
// its settings files, then fills the controls, preview and link from m_context. Edits arrive in
// WindowProc and go straight into the album's attributes, and text and picture changes also mark
// the gallery and its parent for generating. The writing methods do nothing unless the context is
// valid and editable, and m_bUpdating keeps Refresh's own changes to the text controls from being
// stored.
constexpr UINT kOutputFolderText = 30729;
constexpr UINT kRootText = 30732;
constexpr wchar_t kSection[] = L"HtmlSite";
constexpr wchar_t kPublishSection[] = L"HtmlSite_PublishSettings";
constexpr wchar_t kGeneratedSection[] = L"HtmlSite_GeneratedFiles";
constexpr wchar_t kOpenDialogKey[] = L"OpenSaveDlgs\\HtmlSiteBar";
// ResolveContext compares exactly three characters against this, so a prefix of another length
// needs a change there too.
constexpr wchar_t kOutputPrefix[] = L"_!_";
// Both limits count characters without the terminator; they bound the edit controls and size the
// buffers, which add one.
constexpr int kTitleLimit = 1024;
constexpr int kDescriptionLimit = 4096;
constexpr WORD kChooseBitmap = 4019;
constexpr COLORREF kChooseBitmapMask = RGB(0xC0, 0xC0, 0xC0);
constexpr int kRemoveIcon = 34;
constexpr int kNewGalleryIcon = 148;
constexpr UINT kToolTipDelayMs = 300;
constexpr int32_t kThumbnailPreview = 2;

// Pairs a control with the id of the text that LoadText fetches for its tip.
struct ToolTipText {
  int id;
  UINT text;
};
constexpr ToolTipText kToolTipTexts[] = {
    {CKluBrowserHtmlSiteBar::kPublishId, 30735},       {CKluBrowserHtmlSiteBar::kPreviewId, 30739},
    {CKluBrowserHtmlSiteBar::kTitleId, 30738},         {CKluBrowserHtmlSiteBar::kDescriptionId, 30737},
    {CKluBrowserHtmlSiteBar::kSiteSettingsId, 30734},  {CKluBrowserHtmlSiteBar::kOwnSettingsId, 30736},
    {CKluBrowserHtmlSiteBar::kGallerySettingsId, 30733},
};
// These buttons show their own captions as tips.
constexpr int kCaptionTips[] = {CKluBrowserHtmlSiteBar::kChoosePictureId, CKluBrowserHtmlSiteBar::kRemovePictureId,
                                CKluBrowserHtmlSiteBar::kNewGalleryId};
constexpr int kStretched[] = {CKluBrowserHtmlSiteBar::kDividerId, CKluBrowserHtmlSiteBar::kNameId,
                              CKluBrowserHtmlSiteBar::kTitleId, CKluBrowserHtmlSiteBar::kDescriptionId};
constexpr int kRightAnchored[] = {CKluBrowserHtmlSiteBar::kSiteLinkId, CKluBrowserHtmlSiteBar::kPublishId,
                                  CKluBrowserHtmlSiteBar::kSiteSettingsId, CKluBrowserHtmlSiteBar::kOwnSettingsId,
                                  CKluBrowserHtmlSiteBar::kGallerySettingsId};

// An empty path stays empty, so that a missing folder does not turn into "/"; a path that already
// ends in a slash is left alone.
std::wstring WithSlash(std::wstring path) {
  if (!path.empty() && path.back() != L'/') path += L'/';
  return path;
}

std::wstring AlbumValue(const std::wstring& folder, const wchar_t* section, const wchar_t* key,
                        const wchar_t* byDefault, int limit) {
  // One character more than the limit leaves room for the terminator. The buffer starts zeroed, so
  // the result is an empty string if nothing is written to it.
  std::vector<wchar_t> text(static_cast<size_t>(limit) + 1);
  KdaAlbumGetAttrW(WithoutTrailingSlash(folder).c_str(), section, key, byDefault, text.data(), limit + 1);
  return text.data();
}

// The number a text of decimal digits (with an optional sign) stands for; none for anything else.
bool ParseNumber(const std::wstring& text, int& number) {
  // Needed because wcstol would leave end on the terminator of an empty text, and that would pass
  // as the number 0.
  if (text.empty()) return false;
  wchar_t* end = nullptr;
  // wcstol sets errno on overflow but does not clear it on success, so an old error would spoil
  // the test below.
  errno = 0;
  const long value = std::wcstol(text.c_str(), &end, 10);
  // "-1" gives -1; "12x" fails on the rest of the text, and "3000000000" fails as out of range,
  // through errno or the int bounds depending on the width of long.
  if (errno != 0 || *end != L'\0' || value < INT_MIN || value > INT_MAX) return false;
  number = static_cast<int>(value);
  return true;
}

// The first file of a dropped file list (the list's block, any width of names); empty for an
// empty or damaged list.
std::wstring FirstDroppedFile(HGLOBAL drop) {
  const auto* block = static_cast<const DROPFILES*>(::GlobalLock(drop));
  if (block == nullptr) return L"";
  std::wstring first;
  // The copy has wide names whatever the block held, and is freed at the end of this statement,
  // after the name has been copied out.
  if (const std::unique_ptr<DROPFILES[]> wide(Kda::DuplicateDROPFILESInUnicode(block, ::GlobalSize(drop))); wide) {
    // pFiles is an offset in bytes from the start of the block, so the pointer steps as BYTE
    // before it is read as wide text. The string ends at the first null, which leaves later files
    // out.
    first = reinterpret_cast<const wchar_t*>(reinterpret_cast<const BYTE*>(wide.get()) + wide[0].pFiles);
  }
  ::GlobalUnlock(drop);
  return first;
}

}  // namespace

CKluBrowserHtmlSiteBar::CKluBrowserHtmlSiteBar() = default;

CKluBrowserHtmlSiteBar::~CKluBrowserHtmlSiteBar() { DeleteBrushes(); }

BOOL CKluBrowserHtmlSiteBar::CreateBar(CKluBrowser* browser) {
  // Set before Create, because Create runs OnInitDialog, whose Refresh needs the browser to
  // resolve the gallery.
  m_pBrowser = browser;
  return CDialog::Create(kTemplate, browser);
}

int CKluBrowserHtmlSiteBar::GetBarHeight() const {
  if (GetSafeHwnd() == nullptr) return 0;
  RECT own{};
  ::GetWindowRect(m_hWnd, &own);
  return own.bottom - own.top;
}

BOOL CKluBrowserHtmlSiteBar::DestroyWindow() {
  // The destructor deletes the brush again without harm, since DeleteBrushes clears the handle.
  DeleteBrushes();
  return CDialog::DestroyWindow();
}

BOOL CKluBrowserHtmlSiteBar::PreTranslateMessage(MSG* msg) {
  const UINT message = msg != nullptr ? msg->message : 0;
  const bool mouse = message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP;
  // The tooltip control learns of the mouse through these relayed messages; without them it would
  // not know when to show a tip.
  if (mouse && m_toolTip.GetSafeHwnd() != nullptr) m_toolTip.RelayEvent(msg);
  return CDialog::PreTranslateMessage(msg);
}

BOOL CKluBrowserHtmlSiteBar::OnInitDialog() {
  CDialog::OnInitDialog();
  // Comes first, since the lines below look up controls by id, and two of those are replaced in
  // here.
  MakeControls();
  const HWND self = m_hWnd;
  for (int id : kStretched) m_resize.AddDlgItem(self, id, RS_LEFT, RS_TOP, RS_RIGHT, RS_TOP);
  for (int id : kRightAnchored) m_resize.AddDlgItem(self, id, RS_RIGHT, RS_TOP, RS_RIGHT, RS_TOP);
  m_title.SetLimitText(kTitleLimit);
  m_description.SetLimitText(kDescriptionLimit);
  Refresh(1);
  AddToolTips();
  InstallThemeScrollBars(&m_description, kThemeScrollEdit);
  // FALSE tells the dialog manager not to set the focus, so creating the bar does not move the
  // keyboard into it.
  return FALSE;
}

void CKluBrowserHtmlSiteBar::MakeControls() {
  // Every control draws in the theme's colours, as the bar does.
  m_title.useScheme = 1;
  m_description.useScheme = 1;
  m_ownSettings.useScheme = 1;
  m_title.SubclassDlgItem(kTitleId, this);
  m_description.SubclassDlgItem(kDescriptionId, this);
  m_divider.SubclassDlgItem(kDividerId, this);
  m_link.SubclassDlgItem(kSiteLinkId, this);
  // Stays hidden until UpdateSiteLink finds an address to show.
  m_link.ShowWindow(SW_HIDE);

  // The preview window takes the place and id of its placeholder.
  if (CWnd* placeholder = GetDlgItem(kPreviewId)) {
    RECT place{};
    placeholder->GetWindowRect(&place);
    // GetWindowRect answers in screen coordinates, while a child window is placed in the bar's
    // client coordinates.
    ScreenToClient(&place);
    placeholder->ShowWindow(SW_HIDE);
    ::SetWindowLongPtrW(placeholder->m_hWnd, GWLP_ID, -1);
    m_preview.useThemeColours = TRUE;
    // The placeholder has given up its id by now, so looking up kPreviewId finds the new window
    // and not the hidden one.
    if (m_preview.Create(this, place)) ::SetWindowLongPtrW(m_preview.m_hWnd, GWLP_ID, kPreviewId);
  }
  // The check box is a window of its own in its placeholder's place, with its caption.
  if (CWnd* placeholder = GetDlgItem(kOwnSettingsId)) {
    RECT place{};
    CString caption;
    placeholder->GetWindowRect(&place);
    ScreenToClient(&place);
    placeholder->GetWindowText(caption);
    // Place and caption are read before this, as they go with the window. Destroying it also frees
    // the id for the new check box.
    placeholder->DestroyWindow();
    if (m_ownSettings.Create(this, caption, place, kOwnSettingsId)) m_ownSettings.ShowWindow(SW_SHOW);
  }
  // The entries hold references, so the loop below sets up the member buttons themselves.
  const struct {
    CThemeButton& button;
    int id;
  } buttons[] = {{m_choose, kChoosePictureId},          {m_remove, kRemovePictureId},
                 {m_gallerySettings, kGallerySettingsId}, {m_siteSettings, kSiteSettingsId},
                 {m_publish, kPublishId},                 {m_newGallery, kNewGalleryId}};
  for (const auto& entry : buttons) {
    entry.button.useScheme = 1;
    entry.button.SubclassDlgItem(entry.id, this);
  }
  m_choose.SetBitmap(kChooseBitmap, kChooseBitmapMask, TRUE);
  m_remove.SetIcon(kRemoveIcon, TRUE);
  m_newGallery.SetIcon(kNewGalleryIcon, TRUE);
  // Files dropped on the bar or on its preview come to the bar.
  ModifyStyleEx(0, WS_EX_ACCEPTFILES);
  if (m_preview.GetSafeHwnd() != nullptr) m_preview.ModifyStyleEx(0, WS_EX_ACCEPTFILES);
}

// Must run after MakeControls, so that the tips attach to the preview and check box that replaced
// their placeholders.
void CKluBrowserHtmlSiteBar::AddToolTips() {
  if (!m_toolTip.Create(this, TTS_ALWAYSTIP)) return;
  m_toolTip.SetDelayTime(kToolTipDelayMs);
  for (const ToolTipText& tip : kToolTipTexts) {
    if (CWnd* control = GetDlgItem(tip.id)) m_toolTip.AddTool(control, LoadText(tip.text).c_str());
  }
  for (int id : kCaptionTips) {
    CWnd* control = GetDlgItem(id);
    if (control == nullptr) continue;
    CString caption;
    control->GetWindowText(caption);
    m_toolTip.AddTool(control, caption.GetString());
  }
}

namespace {

// The gallery: the single selected item when it is a folder (with the browser's folder and the
// item kept), else the open folder.
void SelectGallery(const CBrowserFolder& folder, CKluBrowserHtmlSiteBar::Context& context) {
  const std::vector<KDAITEM> selected = folder.GetItemArray(KDA_LIST_SELECTION_ORDERED);
  if (selected.size() == 1) {
    kp::ComPtr<IKdaItem> item = ItemOf(folder, selected.front());
    int32_t kind = 0;
    wchar_t path[MAX_PATH] = {};
    if (item && SUCCEEDED(item->GetKind(&kind)) && kind == KDA_KIND_FOLDER &&
        SUCCEEDED(item->GetFilePath(path, MAX_PATH))) {
      // Filled just for a selected sub-folder; SetPicture tests the folder to know whether there
      // is an item thumbnail to refresh.
      context.folder = kp::ComPtr<IKdaFolder>(folder.GetFolder());
      context.itemId = selected.front();
      context.item = item;
      context.current = WithSlash(path);
    }
  }
  if (context.current.empty()) context.current = WithSlash(folder.GetFolderText());
}

}  // namespace

// Builds the new context in a local and moves it to m_context at the very end. An early return
// therefore leaves an empty context, which the other methods take as no gallery, never a
// half-filled one.
void CKluBrowserHtmlSiteBar::ResolveContext() {
  m_context = {};
  if (m_pBrowser == nullptr) return;
  Context context;
  SelectGallery(m_pBrowser->Folder(), context);

  std::wstring root = WithoutTrailingSlash(context.current);
  // A size of 1 or less means no path or a bare slash. The root must be shorter than MAX_PATH to
  // leave room for the terminator.
  if (context.current.size() <= 1 || root.size() >= MAX_PATH) return;
  // The root is cut out in place, in a buffer of full MAX_PATH size. The string keeps that length
  // afterwards, which is why it is read through c_str(), up to the first null.
  root.resize(MAX_PATH);
  if (!KdaAlbumIsolateRootW(root.data())) return;
  context.rootPath = WithSlash(root.c_str());
  // The root is a leading part of the gallery's path, and both end in a slash, so equal lengths
  // mean that the gallery is the root itself.
  context.root = context.rootPath.size() >= context.current.size();
  if (context.root) {
    // The root stands as its own parent, so MarkForGenerating marks the same folder twice.
    context.parent = context.current;
    context.display = LoadText(kRootText);
  } else {
    const std::wstring inner = WithoutTrailingSlash(context.current);
    // With the root "D:/site/" and the gallery "D:/site/trips/rome/", the parent is
    // "D:/site/trips/", the relative path "trips/rome/" and the display "trips/rome".
    context.parent = inner.substr(0, inner.find_last_of(L'/') + 1);
    context.relative = context.current.substr(context.rootPath.size());
    context.display = WithoutTrailingSlash(context.relative);
  }
  // Compared without case; a gallery that has no such value uses the root's settings.
  context.ownSettings = ::lstrcmpiW(AlbumValue(context.current, kSection, L"LocalConfig", L"false", 16).c_str(),
                                   L"true") == 0;
  context.settingsFolder = context.ownSettings ? context.current : context.rootPath;
  context.rootSettingsFile = AlbumDataFileOf(context.rootPath);
  context.settingsFile = AlbumDataFileOf(context.settingsFolder);
  if (context.rootSettingsFile.empty() || context.settingsFile.empty()) return;
  // Matches the first folder below the root and whatever lies inside it, but not a prefixed folder
  // further down. For the root the relative path is empty and does not match.
  context.outputFolder = context.relative.compare(0, 3, kOutputPrefix) == 0;
  context.editable = !context.outputFolder;
  if (context.outputFolder) context.display = LoadText(kOutputFolderText);
  context.valid = true;
  m_context = std::move(context);
}

// Codes other than 1 are ignored, as is a call before the window exists.
void CKluBrowserHtmlSiteBar::Refresh(int code) {
  if (code != 1 || GetSafeHwnd() == nullptr) return;
  // Setting the texts below can send EN_CHANGE, which would lead StoreText to write them back and
  // mark the gallery as changed.
  m_bUpdating = true;
  ResolveContext();
  const bool editable = m_context.valid && m_context.editable;
  m_title.SetWindowText(editable ? AlbumValue(m_context.current, kSection, L"Title", L"", kTitleLimit).c_str() : L"");
  m_description.SetWindowText(
      editable ? AlbumValue(m_context.current, kSection, L"Description", L"", kDescriptionLimit).c_str() : L"");
  // Must precede UpdateControlStates, which reads the box to enable the gallery settings button.
  // Without an editable gallery the old check stays, but the box is disabled.
  if (editable) m_ownSettings.SetCheck(m_context.ownSettings ? 1 : 0);
  ::SetDlgItemTextW(m_hWnd, kNameId, m_context.valid ? m_context.display.c_str() : L"");
  UpdateControlStates();
  m_bUpdating = false;
  ShowPreview();
  UpdateSiteLink();
}

void CKluBrowserHtmlSiteBar::UpdateControlStates() {
  const bool editable = m_context.valid && m_context.editable;
  for (CWnd* control : std::initializer_list<CWnd*>{&m_title, &m_description, &m_preview, &m_remove, &m_choose}) {
    if (control->GetSafeHwnd() != nullptr) control->EnableWindow(editable);
  }
  // The site root has no settings apart from the site's, so there is nothing to switch there.
  m_ownSettings.EnableWindow(editable && !m_context.root);
  // Goes by the box as it stands, which SwitchOwnSettings relies on after a click.
  m_gallerySettings.EnableWindow(editable && m_ownSettings.GetCheck() == 1);
}

void CKluBrowserHtmlSiteBar::ShowPreview() {
  if (m_preview.GetSafeHwnd() == nullptr) return;
  const bool editable = m_context.valid && m_context.editable;
  // Without an editable gallery the picture is 0, which empties the preview.
  const HIMAGE picture =
      editable ? KdaLoadFolderPreviewAsHIMAGEW(GetAppMediaContext(), WithoutTrailingSlash(m_context.current).c_str(),
                                               kThumbnailPreview)
               : 0;
  m_preview.SetImage(picture, FALSE, TRUE);
}

void CKluBrowserHtmlSiteBar::UpdateSiteLink() {
  if (m_link.GetSafeHwnd() == nullptr) return;
  SFtpConnection connection;
  bool found = false;
  if (m_context.valid) {
    wchar_t id[32] = {};
    // Read from the root's file even when the gallery has its own settings, since
    // SwitchOwnSettings removes the connection id from a gallery. The default "-1" is still a
    // valid number, so FindById decides on it.
    IniGetString(kSection, L"FtpConnID", L"-1", id, 32, m_context.rootSettingsFile.c_str(), CP_UTF8);
    CFtpConnMan connections;
    connections.Load();
    // Each test needs the one before: the parsed ID is the key that FindById searches by, and the
    // URL is read from the connection it fills in.
    found = ParseNumber(id, connection.ID) && connections.FindById(connection) && !connection.URL.empty();
  }
  if (!found) {
    m_link.ShowWindow(SW_HIDE);
    return;
  }
  m_link.SetWindowText(connection.URL.c_str());
  m_link.SetURL(connection.URL.c_str());
  m_link.ShowWindow(SW_SHOW);
}

// This ConfigVer lies in the generated files section and is separate from the one in the site
// section, which SwitchOwnSettings counts up.
void CKluBrowserHtmlSiteBar::MarkForGenerating() {
  for (const std::wstring& folder : {m_context.current, m_context.parent}) {
    KdaAlbumSetAttrW(WithoutTrailingSlash(folder).c_str(), kGeneratedSection, L"ConfigVer", L"0");
  }
}

void CKluBrowserHtmlSiteBar::StoreText(int id, const wchar_t* key, int limit) {
  // Runs on every change of the text, so this test also stops the notifications that Refresh
  // causes.
  if (m_bUpdating || !m_context.valid || !m_context.editable) return;
  std::vector<wchar_t> text(static_cast<size_t>(limit) + 1);
  ::GetDlgItemTextW(m_hWnd, id, text.data(), limit + 1);
  KdaAlbumSetAttrW(WithoutTrailingSlash(m_context.current).c_str(), kSection, key, text.data());
  MarkForGenerating();
}

// An empty path removes the picture, passed on as null.
void CKluBrowserHtmlSiteBar::SetPicture(const std::wstring& picture) {
  if (!m_context.valid || !m_context.editable) return;
  KdaAlbumSetFolderPreviewW(WithoutTrailingSlash(m_context.current).c_str(), picture.empty() ? nullptr : picture.c_str());
  MarkForGenerating();
  // The browser makes the sub-folder's thumbnail again with the new picture.
  if (m_context.folder) m_context.folder->RefreshItemThumbnail(m_context.itemId);
  // Comes last, because the preview is loaded from what has just been stored.
  ShowPreview();
}

void CKluBrowserHtmlSiteBar::ChoosePicture() {
  if (!m_context.valid || !m_context.editable) return;
  wchar_t current[MAX_PATH] = {};
  // Lets the dialog start beside the present picture: for "D:/pics/a.jpg" the folder "D:/pics" is
  // saved under the key that the dialog is given. Without a picture the earlier folder stays.
  if (KdaAlbumGetFolderPreviewW(WithoutTrailingSlash(m_context.current).c_str(), current, MAX_PATH)) {
    std::wstring folder = current;
    const size_t slash = folder.find_last_of(L'/');
    if (slash != std::wstring::npos) KbaSaveRegStringW(kOpenDialogKey, L"InitPath", folder.substr(0, slash).c_str(), 0);
  }
  wchar_t chosen[MAX_PATH] = {};
  // Cancelling leaves the picture as it was.
  if (OsdDoOpenDialogW(OSD_RASTER_FORMATS, kOpenDialogKey, m_hWnd, nullptr, chosen, MAX_PATH) == IDOK) {
    SetPicture(chosen);
  }
}

// Takes ownership of the block and frees it once the first name is copied out, so the caller must
// not use it afterwards.
void CKluBrowserHtmlSiteBar::TakeDrop(HGLOBAL drop) {
  std::wstring file = FirstDroppedFile(drop);
  ::GlobalFree(drop);
  // A longer name would be cut off in the buffer below and point to another file.
  if (file.empty() || file.size() >= MAX_PATH) return;
  wchar_t resolved[MAX_PATH] = {};
  // At most MAX_PATH - 1 characters go into a zeroed array, so the text stays terminated.
  std::wcsncpy(resolved, file.c_str(), MAX_PATH - 1);
  // For a link the target becomes the picture; otherwise the dropped path is used as it is.
  if (KdaFolderResolveLinkW(m_hWnd, resolved)) file = resolved;
  // Dropping the gallery's own folder takes its picture away.
  const bool ownFolder = ::lstrcmpiW(WithoutTrailingSlash(file).c_str(), WithoutTrailingSlash(m_context.current).c_str()) == 0;
  // SetPicture checks the context itself, so a drop without an editable gallery changes nothing.
  SetPicture(ownFolder ? std::wstring() : file);
}

void CKluBrowserHtmlSiteBar::SwitchOwnSettings() {
  if (!m_context.valid || !m_context.editable) return;
  const std::wstring gallery = WithoutTrailingSlash(m_context.current);
  // Read before the sections are copied or deleted, because both replace the gallery's own count.
  // A gallery at 4 goes to 5, whatever count the root's section brings along.
  int version = 0;
  if (!ParseNumber(AlbumValue(gallery, kSection, L"ConfigVer", L"0", 32), version)) version = 0;
  // The box already shows the wanted state when its click arrives.
  const bool own = m_ownSettings.GetCheck() == 1;
  // Title and description belong to the gallery, not to the settings: they survive the switch.
  const std::wstring title = AlbumValue(gallery, kSection, L"Title", L"", kTitleLimit);
  const std::wstring description = AlbumValue(gallery, kSection, L"Description", L"", kDescriptionLimit);
  if (own) {
    const std::wstring root = WithoutTrailingSlash(m_context.rootPath);
    // The gallery starts out with the site's settings, and later changes to either no longer
    // affect the other.
    for (const wchar_t* section : {kSection, kPublishSection}) KdaAlbumCopySectionW(root.c_str(), gallery.c_str(), section);
    // The gallery is published where the site is: it keeps no connection of its own.
    KdaAlbumSetAttrW(gallery.c_str(), kSection, L"FtpConnID", nullptr);
  } else {
    // With its sections gone the gallery falls back to the root's settings.
    for (const wchar_t* section : {kSection, kPublishSection}) KdaAlbumDeleteSectionW(gallery.c_str(), section);
  }
  // Null takes the key out, so a gallery without a title does not keep the one copied from the
  // root.
  KdaAlbumSetAttrW(gallery.c_str(), kSection, L"Title", title.empty() ? nullptr : title.c_str());
  KdaAlbumSetAttrW(gallery.c_str(), kSection, L"Description", description.empty() ? nullptr : description.c_str());
  // A count at the largest number stays there: it still says that settings were made.
  const int raised = version < INT_MAX ? version + 1 : version;
  KdaAlbumSetAttrW(gallery.c_str(), kSection, L"ConfigVer", std::to_wstring(raised).c_str());
  // Written after the copy or deletion, which would otherwise overwrite or remove it, and before
  // ResolveContext, which reads it.
  KdaAlbumSetAttrW(gallery.c_str(), kSection, L"LocalConfig", own ? L"true" : L"false");
  // The settings folder and file have moved between gallery and root. Title, description and
  // picture are the same, so a full Refresh is not needed.
  ResolveContext();
  UpdateControlStates();
}

// Made at first use and kept by the bar. Windows does not delete a brush returned for a colour
// message, so making one per message would leak.
HBRUSH CKluBrowserHtmlSiteBar::FaceBrush() {
  if (!m_hFaceBrush) m_hFaceBrush = ::CreateSolidBrush(theThemeManager.GetSysColor(COLOR_BTNFACE, -1));
  return m_hFaceBrush;
}

void CKluBrowserHtmlSiteBar::DeleteBrushes() {
  if (m_hFaceBrush) ::DeleteObject(m_hFaceBrush);
  // Clearing the handle makes a second call harmless and lets FaceBrush make a new brush.
  m_hFaceBrush = nullptr;
}

LRESULT CKluBrowserHtmlSiteBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      const UINT code = HIWORD(wParam);
      if (code == EN_CHANGE && id == kTitleId) {
        StoreText(kTitleId, L"Title", kTitleLimit);
        return 0;
      }
      if (code == EN_CHANGE && id == kDescriptionId) {
        StoreText(kDescriptionId, L"Description", kDescriptionLimit);
        return 0;
      }
      // Other notifications leave the switch and go to the base class.
      if (code != BN_CLICKED) break;
      switch (id) {
        case kRemovePictureId: SetPicture(std::wstring()); return 0;
        case kChoosePictureId: ChoosePicture(); return 0;
        case kOwnSettingsId: SwitchOwnSettings(); return 0;
        case kSiteSettingsId:
          OpenSettings(0);
          // The dialog may have changed the site's connection, so the link is looked up again.
          UpdateSiteLink();
          return 0;
        case kGallerySettingsId:
          // A context is stored only when complete, so editable alone also implies valid.
          if (m_context.editable) OpenSettings(1);
          UpdateSiteLink();
          return 0;
        case kPublishId: OnPublish(); return 0;
        case kNewGalleryId:
          if (m_pBrowser != nullptr) m_pBrowser->CreateNewFolder(FALSE, kNewPlainFolder);
          return 0;
        default: break;
      }
      break;
    }
    case WM_DROPFILES:
      TakeDrop(reinterpret_cast<HGLOBAL>(wParam));
      return 0;
    case WM_SIZE: {
      // The base class handles the new size first; then the controls move, and the whole bar is
      // redrawn.
      const LRESULT result = CDialog::WindowProc(message, wParam, lParam);
      m_resize.Resize(this);
      Invalidate(TRUE);
      return result;
    }
    case WM_CTLCOLORSTATIC:
      // The link draws in its own colours.
      if (m_link.GetSafeHwnd() != nullptr && reinterpret_cast<HWND>(lParam) == m_link.m_hWnd) break;
      // Other static controls get the same colours and brush as the dialog's background.
      [[fallthrough]];
    case WM_CTLCOLORDLG:
      ::SetTextColor(reinterpret_cast<HDC>(wParam), theThemeManager.GetSysColor(COLOR_BTNTEXT, -1));
      ::SetBkColor(reinterpret_cast<HDC>(wParam), theThemeManager.GetSysColor(COLOR_BTNFACE, -1));
      return reinterpret_cast<LRESULT>(FaceBrush());
    case WM_KLU_SCHEMECHANGED:
      // The brush holds the old scheme's colour; the repaint asks for it again and gets one in the
      // new colour.
      DeleteBrushes();
      Invalidate(TRUE);
      return 1;
    case WM_DESTROY: {
      const LRESULT result = CDialog::WindowProc(message, wParam, lParam);
      if (m_toolTip.GetSafeHwnd() != nullptr) m_toolTip.DestroyWindow();
      // The picture goes with the window, before the media services may stop.
      m_preview.SetImage(0, FALSE, FALSE);
      return result;
    }
    default:
      break;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}
