// SPDX-License-Identifier: GPL-3.0-or-later
// Loading the options record from the registry, handing its values to the bitmap core, and
// writing it back; the thumbnail cache's store path; "Load Default Settings" at start.
#include <algorithm>
#include <cwchar>
#include <string>
#include <type_traits>
#include <variant>

#include "kba/kim_icm.h"
#include "kba/kim_settings.h"
#include "kba/kim_signatures.h"
#include "kba/media_util.h"
#include "kba/registry.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/options/registry_values.h"
#include "klu/shell/options/user_apps.h"
#include "klu/shell/settings_files/registry_file.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/cache_store_path.h"
#include "klu/utils/wait_cursor.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/ui/dialog.h"
#include "platform/win/file_ops.h"
#include "platform/win/format.h"
#include "platform/win/module.h"
#include "platform/win/profile.h"
#include "platform/win/registry.h"

namespace {

constexpr wchar_t kPreferences[] = L"Preferences";
constexpr wchar_t kGeneral[] = L"Preferences\\General";
constexpr wchar_t kFormats[] = L"Preferences\\Formats";
constexpr wchar_t kThumbnails[] = L"Preferences\\Thumbnails";
constexpr wchar_t kCache[] = L"Preferences\\Cache";
constexpr wchar_t kViewer[] = L"Preferences\\Viewer";
constexpr wchar_t kEditor[] = L"Preferences\\Editor";
constexpr wchar_t kFolders[] = L"Preferences\\Folders";
constexpr wchar_t kFileTypes[] = L"Preferences\\FileTypes";
constexpr wchar_t kIcm[] = L"Preferences\\ICM";
constexpr wchar_t kInfo[] = L"Preferences\\Info";
constexpr wchar_t kFilter[] = L"Preferences\\Filter";
constexpr wchar_t kBlowouts[] = L"Preferences\\Blowouts";
constexpr wchar_t kCertificate[] = L"Preferences\\Certificate";
constexpr wchar_t kRaw[] = L"Preferences\\RAW";
constexpr wchar_t kUserApps[] = L"Preferences\\UserApps";
// This value in place of a file path asks for the defaults. ApplyLoadDefaultSettings acts on it,
// and ImportRequestedSettings leaves it alone.
constexpr wchar_t kLoadDefaultSettings[] = L"Load Default Settings";
constexpr UINT kSettingsImportedText = 30882;
constexpr UINT kSettingsNotImportedText = 30883;

// Chooses the registry call for an option held as a number. kFlag keeps the number as read, while
// kByteFlag reduces it to 0 or 1 before it goes into a byte. Text is recognised by the type of the
// field, not by this value.
enum class Kind { kFlag, kByteFlag, kInt, kText };

using Field = std::variant<int32_t CKluCoordinator::*, uint32_t CKluCoordinator::*, uint8_t CKluCoordinator::*,
                           std::wstring CKluCoordinator::*>;

// An option read and written as it stands. A read's default is the value the record was made
// with, or the bitmap core's setting where `core` names it; min == max means no clamping.
struct Option {
  const wchar_t* key;
  const wchar_t* name;
  Kind kind;
  // A pointer to a member rather than to a value, so that the one constant table serves whichever
  // record is passed to LoadOption and SaveOption.
  Field field;
  // The range is applied on reading integers only; SaveOption writes the field as it stands.
  int min = 0, max = 0;
  // Asked at the time of reading, before HandOverToBitmapCore sets anything in that load. With
  // nothing stored, the core thus gets its own setting back.
  int (*core)() = nullptr;
};

using C = CKluCoordinator;

// In the order of loading.
const Option kOptions[] = {
    {kGeneral, L"NavigatorShowTimelineIndexingMessage", Kind::kInt, &C::nNavigatorShowTimelineIndexingMessage},
    {kFormats, L"EnableHilite", Kind::kFlag, &C::bEnableHilite},
    {kFormats, L"DisplayAllFiles", Kind::kInt, &C::nDisplayAllFiles},
    {kFormats, L"DisplayFolders", Kind::kFlag, &C::bDisplayFolders},
    {kThumbnails, L"ThumbSkin", Kind::kInt, &C::nThumbSkin, 0, 2},
    {kThumbnails, L"ShowFileName", Kind::kFlag, &C::bShowFileName},
    {kThumbnails, L"ShowInfo", Kind::kFlag, &C::bShowInfo},
    {kThumbnails, L"InfoString", Kind::kText, &C::strInfoString},
    {kThumbnails, L"ToolTipString", Kind::kText, &C::strToolTipString},
    {kThumbnails, L"SizeY", Kind::kInt, &C::nSizeY, 48, 320},
    {kThumbnails, L"SizeX", Kind::kInt, &C::nSizeX, 48, 320},
    {kThumbnails, L"FolderPreviews", Kind::kFlag, &C::bFolderPreviews},
    {kThumbnails, L"FolderPreviewsMaxRecursion", Kind::kInt, &C::nFolderPreviewsMaxRecursion},
    {kThumbnails, L"VideoPreviews", Kind::kFlag, &C::bVideoPreviews},
    {kThumbnails, L"ShowPreviewInDragDrop", Kind::kFlag, &C::bShowPreviewInDragDrop},
    {kThumbnails, L"Prefetching", Kind::kFlag, &C::bPrefetching},
    {kThumbnails, L"TilesFormatString", Kind::kText, &C::strTilesFormatString},
    {kThumbnails, L"TilesShowFileNameSeparator", Kind::kFlag, &C::bTilesShowFileNameSeparator},
    {kCache, L"CacheSize", Kind::kInt, &C::nCacheSize, 1000, 250000},
    {kCache, L"CacheEnabled", Kind::kFlag, &C::bCacheEnabled},
    {kGeneral, L"KDASkin", Kind::kText, &C::strKDASkin},
    {kGeneral, L"LargeIcons", Kind::kFlag, &C::bLargeIcons},
    {kGeneral, L"ToolBarSaturation", Kind::kInt, &C::nToolBarSaturation},
    {kGeneral, L"ToolBarContrast", Kind::kInt, &C::nToolBarContrast},
    {kGeneral, L"ToolBarBGTheme", Kind::kInt, &C::nToolBarBGTheme},
    {kGeneral, L"UIColorTheme", Kind::kInt, &C::nUIColorTheme},
    {kGeneral, L"BrowseViewerType", Kind::kInt, &C::nBrowseViewerType},
    {kGeneral, L"ImageQuality", Kind::kInt, &C::nImageQuality, 0, 3},
    {kGeneral, L"AudioEditorPathName", Kind::kText, &C::strAudioEditorPathName},
    {kGeneral, L"DefaultJPEGQuality", Kind::kInt, &C::nDefaultJPEGQuality, 1, 100, KimGetDefaultJpegQuality},
    {kGeneral, L"TransformTrim", Kind::kFlag, &C::bTransformTrim},
    {kGeneral, L"DeviceChangeNotify", Kind::kFlag, &C::bDeviceChangeNotify},
    {kGeneral, L"ExifPreviews", Kind::kFlag, &C::bExifPreviews, 0, 0, KimIsExifPreviewsEnabled},
    {kGeneral, L"FilterPreviewTimer", Kind::kInt, &C::nFilterPreviewTimer, 10, 1000},
    {kGeneral, L"AutoRotate", Kind::kFlag, &C::bAutoRotate, 0, 0, KimGetAutoRotateImage},
    {kGeneral, L"FSPreview", Kind::kFlag, &C::bFSPreview, 0, 0, KimGetUseFullScreenPreview},
    {kGeneral, L"LargePreview", Kind::kFlag, &C::bLargePreview, 0, 0, KimGetUseLargePreview},
    {kGeneral, L"FixCanonExp", Kind::kFlag, &C::bFixCanonExp, 0, 0, KimGetFixCanonExpositionValues},
    {kGeneral, L"FixAsymRes", Kind::kFlag, &C::bFixAsymRes, 0, 0, KimGetResizeOnAsymmetricResolution},
    {kGeneral, L"FileOperationClearRO", Kind::kFlag, &C::bFileOperationClearRO},
    {kGeneral, L"FileOperationBeep", Kind::kFlag, &C::bFileOperationBeep},
    {kGeneral, L"TransferAuxFiles", Kind::kFlag, &C::bTransferAuxFiles},
    {kGeneral, L"IgnoreSymbolicLinks", Kind::kFlag, &C::bIgnoreSymbolicLinks},
    {kGeneral, L"RenameQuickHint", Kind::kFlag, &C::bRenameQuickHint},
    {kGeneral, L"GPSLink", Kind::kText, &C::strGPSLink},
    {kGeneral, L"MisysLink", Kind::kText, &C::strMisysLink},
    {kGeneral, L"GPSViewer", Kind::kInt, &C::nGPSViewer},
    {kGeneral, L"OpenGlSupport", Kind::kByteFlag, &C::bOpenGlSupport},
    {kGeneral, L"OpenGl10BitColorSupport", Kind::kByteFlag, &C::bOpenGl10BitColorSupport},
    {kViewer, L"BackgroundColor", Kind::kInt, &C::crBackgroundColor},
    {kViewer, L"Loop", Kind::kFlag, &C::bLoop},
    {kViewer, L"ZoomByMouse", Kind::kFlag, &C::bZoomByMouse},
    {kViewer, L"RightMousePrev", Kind::kFlag, &C::bRightMousePrev},
    {kViewer, L"PlayAudio", Kind::kFlag, &C::bPlayAudio},
    {kEditor, L"EditorAnimateSelection", Kind::kFlag, &C::bEditorAnimateSelection},
    {kEditor, L"ScratchMaxUsageForUndoInMB", Kind::kInt, &C::nScratchMaxUsageForUndoInMB},
    {kEditor, L"UndoMinSteps", Kind::kInt, &C::nUndoMinSteps, 0, 100},
    {kEditor, L"EditorZoomType", Kind::kInt, &C::nEditorZoomType},
    {kEditor, L"EditorSaveAsPreferRegPath", Kind::kFlag, &C::bEditorSaveAsPreferRegPath},
    {kEditor, L"EditorContextMenu", Kind::kFlag, &C::bEditorContextMenu},
    {kEditor, L"EditorMouseWheel", Kind::kFlag, &C::bEditorMouseWheel},
    {kEditor, L"EditorCropDarkenAlpha", Kind::kInt, &C::nEditorCropDarkenAlpha, 0, 255},
    {kGeneral, L"BrowseStatusBarString", Kind::kText, &C::strBrowseStatusBarString},
    {kGeneral, L"BrowseFileIconVisible", Kind::kFlag, &C::bBrowseFileIconVisible},
    {kGeneral, L"BrowserPreviewToolTipEnabled", Kind::kFlag, &C::bBrowserPreviewToolTipEnabled},
    {kGeneral, L"BrowserToolTipDelay", Kind::kInt, &C::nBrowserToolTipDelay},
    {kGeneral, L"BrowserToolTipNoFade", Kind::kFlag, &C::bBrowserToolTipNoFade},
    {kFileTypes, L"Shell", Kind::kFlag, &C::bShell},
    {kFileTypes, L"ShellViewerType", Kind::kInt, &C::nShellViewerType},
    {kIcm, L"CMYKIn", Kind::kText, &C::strCMYKIn},
    {kIcm, L"CMYKOut", Kind::kText, &C::strCMYKOut},
    {kIcm, L"Monitor", Kind::kText, &C::strMonitor},
    {kIcm, L"Camera", Kind::kText, &C::strCamera},
    {kIcm, L"Scanner", Kind::kText, &C::strScanner},
    {kIcm, L"Printer", Kind::kText, &C::strPrinter},
    {kIcm, L"WS", Kind::kText, &C::strWS},
    {kIcm, L"ICM", Kind::kFlag, &C::bICM},
    {kIcm, L"C2WL", Kind::kFlag, &C::bC2WL},
    {kIcm, L"Intent", Kind::kInt, &C::nIntent},
    {kIcm, L"PrintMode", Kind::kInt, &C::nPrintMode},
    {kInfo, L"ExifKeepMakerNote", Kind::kFlag, &C::bExifKeepMakerNote},
    {kInfo, L"ReadFrom", Kind::kInt, &C::nReadFrom},
    {kInfo, L"AdobeXMP", Kind::kFlag, &C::bAdobeXMP},
    {kInfo, L"DNGSidecarXMP", Kind::kFlag, &C::bDNGSidecarXMP},
    {kInfo, L"WriteKeywsToExif", Kind::kFlag, &C::bWriteKeywsToExif},
    {kInfo, L"ReadKeywsFromIPTC", Kind::kFlag, &C::bReadKeywsFromIPTC},
    {kInfo, L"WriteTextToEXIF11", Kind::kFlag, &C::bWriteTextToEXIF11},
    {kInfo, L"WriteTextToIPTC11", Kind::kFlag, &C::bWriteTextToIPTC11},
    {kInfo, L"IPTCCharset", Kind::kInt, &C::nIPTCCharset},
    {kInfo, L"CustomInfo", Kind::kText, &C::strCustomInfo},
    {kFilter, L"ResetCounter", Kind::kFlag, &C::bResetCounter},
    {kFilter, L"ResetCounterChange", Kind::kFlag, &C::bResetCounterChange},
    {kFilter, L"EditorSave24", Kind::kFlag, &C::bEditorSave24},
    {kFilter, L"ApplyOnAllPages", Kind::kFlag, &C::bApplyOnAllPages},
    {kFilter, L"SaveLastUsedPreset", Kind::kFlag, &C::bSaveLastUsedPreset},
    {kFilter, L"ShowFullPath", Kind::kFlag, &C::bShowFullPath},
    {kFilter, L"AllowNameCollision", Kind::kFlag, &C::bAllowNameCollision},
    {kFilter, L"AllowMassRenameAll", Kind::kFlag, &C::bAllowMassRenameAll},
    {kBlowouts, L"Decolorize", Kind::kFlag, &C::bBlowoutsDecolorize},
    {kBlowouts, L"ShowInChannels", Kind::kFlag, &C::bBlowoutsShowInChannels},
    {kBlowouts, L"ShowUnderExposure", Kind::kFlag, &C::bBlowoutsShowUnderExposure},
    {kEditor, L"TranspCol2", Kind::kInt, &C::crTranspCol2},
    {kEditor, L"TranspCol1", Kind::kInt, &C::crTranspCol1},
    {kEditor, L"TranspGrid", Kind::kInt, &C::nTranspGrid},
    {kCertificate, L"CheckRevoked", Kind::kFlag, &C::bCheckRevoked},
    {kCertificate, L"CheckSignerOnly", Kind::kFlag, &C::bCheckSignerOnly},
    {kRaw, L"UseLargeThumb", Kind::kFlag, &C::bUseLargeThumb},
    {kRaw, L"UseAutoWB", Kind::kFlag, &C::bUseAutoWB},
    {kRaw, L"JPGinKdrk", Kind::kFlag, &C::bJPGinKdrk},
    {kRaw, L"AutoCloseRAW", Kind::kFlag, &C::bAutoCloseRAW},
    {kRaw, L"UseDNGDemosaic", Kind::kFlag, &C::bUseDNGDemosaic},
    {kRaw, L"DNGConverter", Kind::kText, &C::strDNGConverter},
};

// The number of an option as the registry's integer readers take it.
template <typename T>
int AsInt(T value) {
  // Colours are unsigned and pass through int on their way to and from the registry; the casts in
  // both directions keep their 32 bits.
  return static_cast<int>(value);
}

// Reads one table row into its field. Where the row names no core function, the field's present
// value is the default, so loading into a record already in use keeps its values for entries that
// are not stored.
void LoadOption(CKluCoordinator& record, const Option& option) {
  std::visit(
      [&](auto member) {
        auto& field = record.*member;
        using T = std::remove_reference_t<decltype(field)>;
        if constexpr (std::is_same_v<T, std::wstring>) {
          // The default is copied because the field it comes from is also the target of the read.
          const std::wstring def = field;
          LoadRegStringInto(option.key, option.name, field, def.c_str());
        } else {
          const int def = option.core ? option.core() : AsInt(field);
          if (option.kind == Kind::kInt) {
            field = static_cast<T>(KbaLoadRegIntW(option.key, option.name, def, option.min, option.max, 0));
          } else {
            const int value = KbaLoadRegBOOLW(option.key, option.name, def, 0);
            // Comparing with zero before narrowing matters for a byte: a stored 256 would be cut
            // to 0, but becomes 1 here.
            field = static_cast<T>(option.kind == Kind::kByteFlag ? value != 0 : value);
          }
        }
      },
      option.field);
}

// The counterpart of LoadOption, choosing the call in the same way. The two must agree on kind and
// type, or a value would be written in one form and read back in another.
void SaveOption(const CKluCoordinator& record, const Option& option) {
  std::visit(
      [&](auto member) {
        const auto& field = record.*member;
        using T = std::remove_cv_t<std::remove_reference_t<decltype(field)>>;
        if constexpr (std::is_same_v<T, std::wstring>) {
          KbaSaveRegStringW(option.key, option.name, field.c_str(), 0);
        } else if (option.kind == Kind::kInt) {
          KbaSaveRegIntW(option.key, option.name, AsInt(field), 0);
        } else {
          KbaSaveRegBOOLW(option.key, option.name, AsInt(field), 0);
        }
      },
      option.field);
}

std::vector<std::wstring> LoadList(const wchar_t* key, const wchar_t* name) {
  wchar_t* stored = KbaLoadRegDNTStringW(key, name, nullptr, 0);
  // The text is split into strings of their own before the loaded buffer is freed, so the list
  // does not refer to it afterwards.
  std::vector<std::wstring> list = SplitPathList(stored);
  KbaFreeLoadedStringW(stored);
  return list;
}

void SaveList(const wchar_t* key, const wchar_t* name, const std::vector<std::wstring>& list) {
  // An empty list is passed as null, not as an empty text. The joined text is a temporary that
  // lasts until the call returns.
  KbaSaveRegDNTStringW(key, name, list.empty() ? nullptr : JoinPathList(list).c_str(), 0);
}

// A settings file that the user chose to load at this start is imported once: the request is
// emptied first, and the user is told how it went.
void ImportRequestedSettings() {
  const std::wstring request = LoadRegString(kPreferences, L"LoadSettingsAtStartup", L"");
  // Load Default Settings is no file path. Without this test it would be taken for one and the
  // user told that the import had failed.
  if (request.empty() || request == kLoadDefaultSettings) return;
  bool imported = false;
  {
    // The inner block ends the wait cursor before a message box comes up.
    const WaitCursor wait;
    // Emptied before the import and not after it, so that an import which ends the program is not
    // tried again at every start.
    KbaSaveRegStringW(kPreferences, L"LoadSettingsAtStartup", L"", 0);
    imported = ImportRegistryFile(request.c_str()) != FALSE;
  }
  if (imported) {
    AppMessageBoxId(GetMainWindowHandle(), kSettingsImportedText, MB_OK | MB_ICONINFORMATION, -1);
    return;
  }
  CString text;
  text.LoadStringW(AfxGetResourceHandle(), kSettingsNotImportedText);
  std::wstring message = text.GetString();
  // The path is put in by plain replacement, not by formatting, so percent signs within it have no
  // effect. A text without the placeholder is shown as it is.
  if (const size_t at = message.find(L"%s"); at != std::wstring::npos) message.replace(at, 2, request);
  AppMessageBox(GetMainWindowHandle(), message.c_str(), MB_OK | MB_ICONWARNING, nullptr);
}

bool Exists(const std::wstring& path) { return KdaUtilPathExistsW(path.c_str()) != FALSE; }

// The stored labels into the table, read in one batch; they end at the first without a name.
void LoadStoredLabels(sLabelInfo (&table)[kInfoMaxLabels]) {
  // The batch lasts until the function returns, so it covers the count and all the labels read in
  // the loop.
  const kp::RegistryBatch batch(HKEY_CURRENT_USER, kp::RegistryBatch::Kind::kRead);
  // The range keeps the count within the table, so a larger stored number cannot carry the loop
  // past its end.
  const int valid = KbaLoadRegIntW(kInfo, L"LabelsValid", 0, 0, kInfoMaxLabels, 0);
  for (int index = 0; index < valid; ++index) {
    const std::wstring name = LoadRegString(kInfo, kp::FormatW(L"Label%d", index).c_str(), L"");
    if (name.empty()) break;
    // Copies at most one character less than the array holds. The ending zero is the one already
    // there, so the caller must pass a zeroed table.
    std::wcsncpy(table[index].name, name.c_str(), std::size(table[index].name) - 1);
    table[index].color =
        static_cast<COLORREF>(KbaLoadRegIntW(kInfo, kp::FormatW(L"LabelColor%d", index).c_str(), 0, 0, 0, 0));
  }
}

}  // namespace

// The order carries the work: a requested import comes first so that its values are the ones read,
// the options come before the cache that opens with them, and the core is served after the record
// is complete. The context should already be attached.
void CKluCoordinator::Load() {
  ClearChanges();
  ImportRequestedSettings();
  LoadStoredOptions();
  // A store that is already open is left as it is. The result is not needed here: loading goes on
  // without a cache, and OpenCache has told the user of a failed open.
  if (!IsCacheOpen()) OpenCache();
  wchar_t* plugins = KbaLoadRegDNTStringW(kGeneral, L"8bfPluginPathList", nullptr, 0);
  SetPluginPathList(plugins);
  KbaFreeLoadedStringW(plugins);
  userApps.Load(kUserApps);
  HandOverToBitmapCore();
  LoadLabelTable();
  // Cleared again at the end, so that anything the setters marked while loading is not taken for a
  // change made by the user.
  ClearChanges();
}

// The options are some three hundred small values, read at each start: they are read in one
// transaction of the user's hive rather than one each.
void CKluCoordinator::LoadStoredOptions() {
  // The batch ends with this method, so it is no longer held when Load goes on to open the cache.
  const kp::RegistryBatch batch(HKEY_CURRENT_USER, kp::RegistryBatch::Kind::kRead);
  for (const Option& option : kOptions) LoadOption(*this, option);
  // Only formats already in the record are read, each with its present state as the default. The
  // list is emptied by DetachMediaContext, so without a fresh one nothing is read here.
  for (auto& [name, enabled] : formats) enabled = KbaLoadRegIntW(kFormats, name.c_str(), enabled, 0, 0, 0);
  LoadSpecialOptions();
}

// Handles the values that need more than a plain read: lists, paths with a fallback, older entries
// and checks against the disk. It runs after the table because it examines strDNGConverter, which
// the table has loaded.
void CKluCoordinator::LoadSpecialOptions() {
  indexExclusionList = LoadList(kCache, L"IndexExclusionList");
  indexInclusionList = LoadList(kCache, L"IndexInclusionList");
  // Format and compression are read together and set in one call, each with its present value as
  // the default.
  SetCacheFormat(KbaLoadRegIntW(kCache, L"CacheFormat", nCacheFormat, 0, 0, 0),
                 KbaLoadRegIntW(kCache, L"CacheCompression", nCacheCompression, 0, 0, 0));
  // The default folder is asked for only when no path is stored. Save then writes it, so later
  // starts read it like a chosen one.
  if (!ReadRegPath(kCache, L"CachePathEx", strCachePathEx)) {
    wchar_t folder[MAX_PATH] = {};
    GetDefaultCacheFolder(folder, MAX_PATH);
    strCachePathEx = folder;
  }
  bHideGalButtons = KbaLoadRegBOOLW(kGeneral, L"HideGalButtons", bHideGalButtons, 0);
  std::wstring path;
  ReadRegPath(kEditor, L"EditorScratchPath", path);
  SetEditorScratchPath(path.c_str());
  const COLORREF background =
      static_cast<COLORREF>(KbaLoadRegIntW(kEditor, L"EditorBkColor", static_cast<int>(crEditorBkColor), 0, 0, 0));
  // One colour is replaced by another, here and once more in Save, so neither a stored 0x808080
  // nor one set while running survives a round trip. Other colours pass unchanged.
  crEditorBkColor = background == 0x808080 ? 0x7B7B7B : background;
  SetCropFixedSize(LoadRegString(kEditor, L"EditorCropFixedSize", L"").c_str());
  SetCropFixedAspect(LoadRegString(kEditor, L"EditorCropFixedAspect", L"").c_str());
  ReadRegPath(kFolders, L"MyPicturesFolder", strMyPicturesFolder);
  ReadRegPath(kFolders, L"DataFolder", path);
  // An empty path is handed over as null, which SetDataFolder receives in place of an empty text.
  SetDataFolder(path.empty() ? nullptr : path.c_str());
  ReadRegPath(kFolders, L"BrowserStartupFolder", strBrowserStartupFolder);
  nAutoAssign = KbaLoadRegIntW(kIcm, L"AutoAssign", nAutoAssign, 0, 0, 0);
  strIssuer = LoadRegStringA("Preferences\\Certificate", "Issuer", "");
  BYTE serial[64] = {};
  // Goes in as the room in the buffer and comes back as the number of bytes read.
  DWORD length = sizeof serial;
  // After a failed read the length is set to zero, so no bytes are copied and the record holds no
  // serial number.
  if (!KbaLoadRegBYTEArrayW(kCertificate, L"Num", serial, &length, 0)) length = 0;
  // Bounded by the record's own array, since the stored bytes may be longer than it; only the part
  // that fits is kept.
  certificateSerialLength = std::min<DWORD>(length, sizeof certificateSerial);
  std::copy_n(serial, certificateSerialLength, certificateSerial);
  // The default -1 stands for no stored value. The older HQInterpolate flag is then consulted and
  // gives 1 or 0. Save writes Interpolation alone, so once that is stored the flag no longer
  // counts.
  nInterpolation = KbaLoadRegIntW(kRaw, L"Interpolation", -1, 0, 0, 0);
  if (nInterpolation == -1) nInterpolation = KbaLoadRegBOOLW(kRaw, L"HQInterpolate", 0, 0) ? 1 : 0;
  if (strDNGConverter.empty()) {
    // A converter program beside ours is taken when there is one.
    const std::wstring beside = kp::ProgramDirectory() + L"Adobe DNG Converter.exe";
    // Taken only if the file is there; otherwise the path stays empty and the next load looks
    // again.
    if (Exists(beside)) strDNGConverter = beside;
  } else if (!Exists(strDNGConverter)) {
    // A stored path whose program is gone is dropped. The program beside ours is not tried in this
    // same pass, but on the next load after the empty path has been saved.
    strDNGConverter.clear();
  }
}

// Passes the loaded values on to the core, which keeps its own copy of these settings. It must
// follow LoadStoredOptions: run earlier, it would overwrite the very settings that serve as
// defaults for entries not stored.
void CKluCoordinator::HandOverToBitmapCore() {
  KimSetDefaultJpegQuality(nDefaultJPEGQuality);
  KimExifPreviewsEnable(bExifPreviews);
  KimSetAutoRotateImage(bAutoRotate);
  KimSetUseFullScreenPreview(bFSPreview);
  KimSetUseLargePreview(bLargePreview);
  KimSetFixCanonExpositionValues(bFixCanonExp);
  KimSetResizeOnAsymmetricResolution(bFixAsymRes);
  KimExifSetKeepMakerNote(bExifKeepMakerNote);
  KimSetReadFromAdobeXMP(bAdobeXMP);
  KimSetUseForDNGSidecarXMP(bDNGSidecarXMP);
  KimInfoSetPrimarySourceRead(nReadFrom);
  KimSetWriteKeywordsToEXIF(bWriteKeywsToExif);
  KimSetReadKeywordsFromIPTC(bReadKeywsFromIPTC);
  KimSetWriteTextToEXIF(bWriteTextToEXIF11);
  KimSetWriteTextToIPTC(bWriteTextToIPTC11);
  KimInfoSetPrimaryIPTCEncoding(nIPTCCharset);
  KimICMSetCMYKInProfilePath(strCMYKIn.c_str());
  KimICMSetCMYKOutProfilePath(strCMYKOut.c_str());
  KimICMSetMonitorProfilePath(strMonitor.c_str());
  KimICMSetCameraProfilePath(strCamera.c_str());
  KimICMSetScannerProfilePath(strScanner.c_str());
  KimICMSetPrinterProfilePath(strPrinter.c_str());
  KimICMSetWorkingProfilePath(strWS.c_str());
  KimICMSetUseICM(bICM);
  KimICMSetConvertToWorkingSpace(bC2WL);
  KimICMSetIntent(static_cast<DWORD>(nIntent));
  // A path counts only if its file exists. Otherwise the record takes over the core's path, or an
  // empty one if the core has none, and Save will store that in place of the missing file.
  if (!strCustomInfo.empty() && Exists(strCustomInfo)) {
    KimSetCustomInfoXMLPath(strCustomInfo.c_str(), 1);
  } else {
    const wchar_t* core = KimGetCustomInfoXMLPath();
    strCustomInfo = core ? core : L"";
  }
  KimRawSetInterpolation(nInterpolation);
  KimRawSetUseLargeThumb(bUseLargeThumb);
  KimRawSetUseAutoWB(bUseAutoWB);
  // The length goes along with the bytes because a serial number may contain zeros and has no end
  // mark. It is 0 when none was read.
  KimDSSetCertificateInfo(certificateSerial, static_cast<int>(certificateSerialLength), strIssuer.c_str());
}

// Gives the core the stored labels or, when there are none, its own default set.
void CKluCoordinator::LoadLabelTable() {
  // Zeroed at the start: LoadStoredLabels relies on it to end the names, and the test below relies
  // on it to see that nothing was stored.
  sLabelInfo table[kInfoMaxLabels]{};
  LoadStoredLabels(table);
  // Stored labels are numbered from 0 without gaps, so a first entry without a name means that
  // there are none.
  if (table[0].name[0]) {
    // The full table size is passed; the entries after the last stored label are blank.
    KimInfoSetLabelInfo(kInfoMaxLabels, table);
    return;
  }
  // Tells the core how many entries fit and comes back as the number to hand on. If the core has
  // no defaults to give, its labels are left untouched.
  int count = kInfoMaxLabels;
  if (KimInfoGetDefaultLabelInfo(&count, table)) KimInfoSetLabelInfo(count, table);
}

// The labels are taken from the core and not from the record, which holds no copy. If the core
// cannot give them, what is stored stays as it is.
void CKluCoordinator::SaveLabelTable() const {
  sLabelInfo table[kInfoMaxLabels]{};
  int count = kInfoMaxLabels;
  if (!KimInfoGetLabelInfo(&count, table)) return;
  // Labels without a name are left out; the others are numbered without gaps.
  int valid = 0;
  for (int index = 0; index < count; ++index) {
    // For example, with names at 0 and 2 and none at 1, the third label is stored as Label1 and
    // LabelsValid becomes 2. Writing the gap would make LoadStoredLabels stop there and lose the
    // third.
    if (!table[index].name[0]) continue;
    KbaSaveRegStringW(kInfo, kp::FormatW(L"Label%d", valid).c_str(), table[index].name, 0);
    KbaSaveRegIntW(kInfo, kp::FormatW(L"LabelColor%d", valid).c_str(), static_cast<int>(table[index].color), 0);
    ++valid;
  }
  // Higher numbers left from a longer list are not removed, but this count keeps them from being
  // read. A count of 0 brings back the default labels on the next load.
  KbaSaveRegIntW(kInfo, L"LabelsValid", valid, 0);
}

// The options are some three hundred small values: they are written in one transaction of the
// user's hive rather than one each. Each write still fails as it would alone, and unheard, as before.
void CKluCoordinator::Save() const {
  // Lives until the method returns, so the writes of userApps and SaveLabelTable at the end fall
  // within it as well.
  const kp::RegistryBatch batch(HKEY_CURRENT_USER, kp::RegistryBatch::Kind::kWrite);
  for (const Option& option : kOptions) SaveOption(*this, option);
  for (const auto& [name, enabled] : formats) KbaSaveRegIntW(kFormats, name.c_str(), enabled, 0);
  WriteRegPath(kCache, L"CachePathEx", strCachePathEx.c_str());
  KbaSaveRegIntW(kCache, L"CacheFormat", nCacheFormat, 0);
  KbaSaveRegIntW(kCache, L"CacheCompression", nCacheCompression, 0);
  // Taken from the catalogue where possible, so that the registry follows the lists it really
  // uses, with the record's lists as the fallback.
  SaveList(kCache, L"IndexExclusionList", StoredIndexList(true));
  SaveList(kCache, L"IndexInclusionList", StoredIndexList(false));
  KbaSaveRegBOOLW(kGeneral, L"HideGalButtons", 1, 0);
  WriteRegPath(kEditor, L"EditorScratchPath", strEditorScratchPath.c_str());
  // The same replacement as on loading, made on the value written; the record itself is const here
  // and keeps its colour.
  KbaSaveRegIntW(kEditor, L"EditorBkColor", static_cast<int>(crEditorBkColor == 0x808080 ? 0x7B7B7B : crEditorBkColor), 0);
  std::wstring text;
  GetCropFixedSizeText(text);
  KbaSaveRegStringW(kEditor, L"EditorCropFixedSize", text.c_str(), 0);
  GetCropFixedAspectText(text);
  KbaSaveRegStringW(kEditor, L"EditorCropFixedAspect", text.c_str(), 0);
  WriteRegPath(kFolders, L"MyPicturesFolder", strMyPicturesFolder.c_str());
  WriteRegPath(kFolders, L"DataFolder", strDataFolder.c_str());
  // A startup folder that is empty or no longer exists is not stored as a path; null is passed in
  // its place. The record keeps its value for this session.
  const bool startup = !strBrowserStartupFolder.empty() && Exists(strBrowserStartupFolder);
  WriteRegPath(kFolders, L"BrowserStartupFolder", startup ? strBrowserStartupFolder.c_str() : nullptr);
  KbaSaveRegBOOLW(kIcm, L"AutoAssign", nAutoAssign, 0);
  KbaSaveRegString("Preferences\\Certificate", "Issuer", strIssuer.c_str(), 0);
  // Just the bytes in use are written. The length was bounded by the array when the number was
  // loaded.
  KbaSaveRegBYTEArrayW(kCertificate, L"Num", certificateSerial, certificateSerialLength, 0);
  KbaSaveRegIntW(kRaw, L"Interpolation", nInterpolation, 0);
  KbaSaveRegDNTStringW(kGeneral, L"8bfPluginPathList", GetPluginPathList(), 0);
  userApps.Save(kUserApps);
  SaveLabelTable();
}

// Derives the store's path from the chosen cache folder and copies it into the caller's buffer,
// whose length is in characters. A null buffer or a length below 1 leaves everything untouched.
// OpenCache takes an empty result to mean that there is nothing to open.
void CKluCoordinator::GetCacheStorePath(wchar_t* out, int length) const {
  if (!out || length <= 0) return;
  KdaUtilWcsCopyN(out, ThumbnailCacheStorePath(strCachePathEx).c_str(), static_cast<size_t>(length));
}

// Has to run before Load, which would otherwise read the values that are to go. It returns true
// only when the request was present and the deletion gave S_OK; a missing request and a failure
// both give false.
bool ApplyLoadDefaultSettings() {
  if (LoadRegString(kPreferences, L"LoadSettingsAtStartup", L"") != kLoadDefaultSettings) return false;
  // The keys to be spared, ended by null because no count is passed along. The cache settings are
  // among them, so the cache folder and size outlast a return to the defaults.
  const wchar_t* const keep[] = {L"Preferences\\Cache", L"Preferences\\FClient", L"Preferences\\FClientFS",
                                 L"Preferences\\FClientFL", nullptr};
  const HKEY root = KbaGetRegRootKey(0, 0);
  if (!root) return false;
  const HRESULT result = KbaDeleteRegKeyBut(root, L"", keep, 0);
  // The key was opened for this call and is closed whether or not the deletion succeeded.
  RegCloseKey(root);
  return result == S_OK;
}
