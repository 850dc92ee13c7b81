// SPDX-License-Identifier: GPL-3.0-or-later
// The site bar's hand-over of its site to the HTML gallery wizard: to configure the site's or
// a gallery's settings, and to publish the whole site.
#include "klu/browser/bars/html_site_bar.h"

#include <string>

#include "kba/album.h"
#include "kba/folder_api.h"
#include "kba/folder_filter.h"
#include "klu/browser/browser_frame.h"
#include "klu/publish/html_site_data.h"
#include "klu/publish/publish_wizards.h"
#include "klu/utils/app_media_context.h"
#include "platform/win/file_ops.h"
#include "platform/win/files.h"

namespace {

constexpr wchar_t kWizardKey[] = L"Dialogs\\HTMLPublish";
constexpr int kWizardFlags = 3;
constexpr wchar_t kAttributes[] = L"Attributes";

// The open folder's sort mode and filter conditions, on the folder opened for publishing.
void TakeOrder(IKdaFolder* from, IKdaFolder* to) {
  // Both settings are optional: when a call fails, the folder opened for publishing keeps its own
  // sort mode or filter.
  int32_t mode = 0;
  if (SUCCEEDED(from->GetSortMode(&mode))) to->SetSortMode(mode);
  kp::ComPtr<IKdaFilter> shown;
  kp::ComPtr<IKdaFilter> own;
  if (SUCCEEDED(from->GetFilter(shown.Put())) && shown && SUCCEEDED(to->GetFilter(own.Put())) && own &&
      SUCCEEDED(shown->CopyTo(KDA_FILTER_ALL, own.Get()))) {
    // Runs only once the conditions have been copied, so the filter is prepared with the new
    // conditions and not with those it had before.
    own->Prepare();
  }
}

// The site's root below the browser's open folder, with a trailing '/'; empty outside a site.
std::wstring SiteRootOf(const CKluBrowser& browser) {
  // The buffer is cut down in place to the site's root, so with /a/site as the site, an open
  // /a/site/Harbour gives "/a/site/".
  wchar_t root[MAX_PATH] = {};
  if (!browser.GetCurrentFolderText(root, MAX_PATH) || !KdaAlbumIsolateRootW(root)) return L"";
  std::wstring path = root;
  if (path.back() != L'/') path += L'/';
  return path;
}

}  // namespace

// Starts from the browser's open folder and not from m_context, so the whole site is published
// whichever gallery is selected. An open folder outside a site ends the call before anything is
// written.
void CKluBrowserHtmlSiteBar::OnPublish() {
  if (m_pBrowser == nullptr) return;
  const std::wstring root = SiteRootOf(*m_pBrowser);
  if (root.empty()) return;
  CHtmlPublishWizard wizard(this, 0, kWizardKey, kWizardFlags, GetAppMediaContext(), nullptr, 0, 1);
  wizard.m_site.siteMode = 1;
  wizard.m_site.root = root;
  BuildGalleryTree(root.c_str(), L"", wizard.m_site.galleries);
  wizard.m_site.outputFolder = SiteOutputFolder(root);
  wizard.m_albumSettingsPath = AlbumDataFileOf(root);
  const std::wstring output = WithoutTrailingSlash(wizard.m_site.outputFolder);
  ::CreateDirectoryW(output.c_str(), nullptr);
  KdaAlbumSetAttrW(output.c_str(), kAttributes, L"ForceHide", L"1");

  bool collected = false;
  if (IUnknown* handle = KdaFolderOpenFromPathW(GetAppMediaContext(), WithoutTrailingSlash(root).c_str())) {
    kp::ComPtr<IKdaFolder> folder;
    if (SUCCEEDED(handle->QueryInterface(IID_IKdaFolder, folder.PutVoid())) && folder) {
      // Sort mode and filter are handed over before the folder is listed and its items are
      // collected, so that both steps work with the order and conditions the browser shows.
      if (IKdaFolder* shown = m_pBrowser->Folder().GetFolder()) TakeOrder(shown, folder.Get());
      ListFolderNow(folder.Get());
      collected = CollectPublishItems(this, folder.Get(), root.c_str(), L"", wizard.m_siteGalleries, 1) != 0;
    }
    // The folder interface came from the handle, so its reference is dropped before the handle is
    // closed.
    folder = nullptr;
    KdaFolderClose(handle);
  }
  // With nothing collected the wizard does not open, but the steps after this block still run: the
  // output folder is hidden and the gallery tree freed.
  if (collected) {
    // The wizard writes into the site while it runs; the change journal looks again afterwards.
    const std::wstring site = WithoutTrailingSlash(root);
    KdaAlbumSetAttrW(site.c_str(), kAttributes, L"DisabledRescan", L"1");
    wizard.DoModal();
    // A null value takes the mark away again. This comes before the forced rescan, which would
    // otherwise meet a site still marked as not to be rescanned.
    KdaAlbumSetAttrW(site.c_str(), kAttributes, L"DisabledRescan", nullptr);
    KdaFolderForceRescanFromPathEx(nullptr, site.c_str(), TRUE);
  }
  const DWORD attributes = ::GetFileAttributesW(output.c_str());
  // Adds the hidden bit to the attributes just read, so the others stay as they are.
  if (attributes != INVALID_FILE_ATTRIBUTES) ::SetFileAttributesW(output.c_str(), attributes | FILE_ATTRIBUTE_HIDDEN);
  FreeGalleryTree(wizard.m_site.galleries);
  wizard.m_siteGalleries.clear();
}

// A gallery that cannot be edited still lets the site's settings (which 0) open; only its own
// (which 1) are refused.
void CKluBrowserHtmlSiteBar::OpenSettings(int which) {
  if (!m_context.valid || (which == 1 && !m_context.editable)) return;
  CHtmlPublishWizard wizard(this, 0, kWizardKey, kWizardFlags, GetAppMediaContext(), nullptr, 1, 0);
  wizard.m_site.siteMode = 1;
  wizard.m_site.root = m_context.rootPath;
  BuildGalleryTree(m_context.rootPath.c_str(), L"", wizard.m_site.galleries);
  // For a gallery without its own settings, settingsFile is already the root's file, so both
  // choices then open the same one.
  wizard.m_siteSettingsPath = which == 1 ? m_context.settingsFile : m_context.rootSettingsFile;
  wizard.m_albumSettingsPath = m_context.rootSettingsFile;
  wizard.m_site.relativePath = m_context.relative;
  MarkSelectedGallery(wizard.m_site);

  kp::ComPtr<IKdaFolder> gallery;
  // A selected sub-folder is bound anew and has to be listed before its paths are read; otherwise
  // the gallery is the folder the browser already has open.
  if (m_context.folder) {
    m_context.folder->BindItemToObject(m_context.itemId, IID_IKdaFolder, gallery.PutVoid(), TRUE);
    if (gallery) ListFolderNow(gallery.Get());
  } else if (m_pBrowser != nullptr) {
    gallery = kp::ComPtr<IKdaFolder>(m_pBrowser->Folder().GetFolder());
  }
  if (gallery) wizard.m_chosenPaths = SiteItemPaths(gallery.Get());
  wizard.DoModal();
  FreeGalleryTree(wizard.m_site.galleries);
}
