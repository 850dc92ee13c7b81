// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/net/send_email_dialog.h"

#include <stdlib.h>
#include <sys/statvfs.h>

#include <filesystem>
#include <system_error>

#include "kba/kim.h"
#include "kba/kim_format_ids.h"
#include "kba/kim_formats.h"
#include "kba/kim_icm.h"
#include "kba/kim_image_ref.h"
#include "kba/kim_loading.h"
#include "kba/kim_saving.h"
#include "kba/kim_settings.h"
#include "kba/kim_sharpen.h"
#include "kba/kim_fills.h"
#include "kba/media_formats.h"
#include "kba/registry.h"
#include "klu/controls/dialogs/dialog_init.h"
#include "klu/dialogs/warning/warning_dialog.h"
#include "klu/net/web_download_names.h"
#include "klu/shell/files/clipboard_files.h"
#include "klu/shell/files/exit_deletions.h"
#include "klu/shell/options/registry_values.h"
#include "klu/shell/services/mail_sender.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/wait_cursor.h"
#include "platform/ui/button.h"
#include "platform/ui/user.h"
#include "platform/win/file_ops.h"
#include "platform/win/format.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;

// Runs the dialog that prepares selected files and hands them over. The controls are filled from
// the registry; a send reads them back into a Settings snapshot, saves it, and asks the file
// source for the paths. ReserveRunFolder then makes a temporary folder if an option needs one,
// PrepareFile converts or reduces the pictures there, and PackArchive may join the results. The
// running total is kept up to date through these steps because the size warning is judged on it.
// At the end the files go to the mail program or the clipboard, which decides when the folder is
// cleared.
constexpr UINT kSizeWarningText = 31385;
constexpr UINT kSpaceQuestionText = 31386;
constexpr UINT kSubjectText = 31387;
constexpr UINT kBodyText = 31388;
constexpr UINT kArchiveNameText = 31389;
constexpr UINT kArchiveCommentText = 31467;
constexpr UINT kHandOverFailedText = 31384;
constexpr UINT kClipboardInfoText = 30813;
constexpr wchar_t kClipboardInfoValue[] = L"ShowInfoSendToClipboard";
constexpr WORD kResampleMode = 3;
constexpr UINT kJpegCompression = 16;
constexpr UINT kJpegMode = 4;

// One registry value with its default and its limits. The number fields take their ranges from the
// same entries, so a limit is changed in one place.
struct IntSetting {
  const wchar_t* value;
  int byDefault, minimum, maximum;
};
constexpr IntSetting kConvert{L"ConvertToJPEG", 0, 0, 1}, kResize{L"Resize", 0, 0, 1}, kZip{L"ZIP", 0, 0, 1},
    kWarn{L"WarnSize", 0, 0, 1}, kLevel{L"ZIPCompressionQuality", 1, 0, 2}, kSrgb{L"ConvertPicturesTosRGB", 1, 0, 1},
    kQuality{L"JPEGQuality", 75, 1, 100}, kWidth{L"Width", 800, 1, 65535}, kHeight{L"Height", 800, 1, 65535},
    kWarnSize{L"WarnSizeValue", 1000, 1, 10000};

int Load(const IntSetting& s) { return KbaLoadRegIntW(CSendEmailDlg::kSettingsKey, s.value, s.byDefault, s.minimum, s.maximum, 0); }
void Save(const IntSetting& s, int value) { KbaSaveRegIntW(CSendEmailDlg::kSettingsKey, s.value, value, 0); }

std::wstring FileName(const std::wstring& path) {
  const size_t slash = path.rfind(L'/');
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// The file's name with the extension "jpg" (added when it has none).
std::wstring JpegName(const std::wstring& name) {
  // "a.b.png" becomes "a.b.jpg". A dot at the very start is not taken for an extension, so ".scan"
  // becomes ".scan.jpg".
  const size_t dot = name.rfind(L'.');
  return (dot == std::wstring::npos || dot == 0 ? name : name.substr(0, dot)) + L".jpg";
}

// A file whose size cannot be read counts as 0 bytes, in the estimate as well as in the total.
uint64_t FileBytes(const std::wstring& path) {
  std::error_code error;
  const uintmax_t size = fs::file_size(kp::WideToUtf8(path), error);
  return error ? 0 : static_cast<uint64_t>(size);
}

// A folder of the run that only the user may enter; empty when it cannot be made.
std::wstring MakeRunFolder() {
  // mkdtemp writes the final name over the X's, so the pattern has to be a string of its own that
  // can be changed.
  std::string pattern = (fs::temp_directory_path() / "KLU-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return {};
  return kp::Utf8ToWide(pattern);
}

// Counts the blocks open to ordinary users, without those reserved for root. A failed query gives
// 0, which leads to the space question whenever the estimate is above 0.
uint64_t FreeBytes(const std::wstring& folder) {
  struct statvfs facts{};
  if (statvfs(kp::WideToUtf8(folder).c_str(), &facts) != 0) return 0;
  return static_cast<uint64_t>(facts.f_bavail) * facts.f_frsize;
}

}  // namespace

// The choices of one run. ReserveRunFolder may switch options off in it without touching the
// registry, as the values were saved when it was taken.
struct CSendEmailDlg::Settings {
  MailOptions options;
  BOOL warn = FALSE, srgb = TRUE;
  int level = 1, quality = 75, warnKilobytes = 1000;
  std::wstring archiveName;
};

BOOL CSendEmailDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  InitDialogFromTemplate(this, MAKEINTRESOURCEW(kTemplate), AfxGetResourceHandle());
  ::CheckDlgButton(m_hWnd, kConvertId, Load(kConvert) ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(m_hWnd, kResizeId, Load(kResize) ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(m_hWnd, kZipId, Load(kZip) ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(m_hWnd, kWarnId, Load(kWarn) ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(m_hWnd, kSrgbId, Load(kSrgb) ? BST_CHECKED : BST_UNCHECKED);
  ::SendDlgItemMessageW(m_hWnd, kCompressionId, CB_SETCURSEL, Load(kLevel), 0);
  SetupIntSpinEdit(m_quality, this, kQualityId, kQuality.minimum, kQuality.maximum, L"%3.0f", Load(kQuality));
  SetupIntSpinEdit(m_width, this, kWidthId, kWidth.minimum, kWidth.maximum, L"%4.0f", Load(kWidth));
  SetupIntSpinEdit(m_height, this, kHeightId, kHeight.minimum, kHeight.maximum, L"%4.0f", Load(kHeight));
  SetupIntSpinEdit(m_warnSize, this, kWarnSizeId, kWarnSize.minimum, kWarnSize.maximum, L"%4.0f KB", Load(kWarnSize));
  ::SetDlgItemTextW(m_hWnd, kArchiveNameId,
                    LoadRegString(kSettingsKey, L"ZIPArchiveName", LoadText(kArchiveNameText).c_str()).c_str());
  // Comes after the boxes are set, because the rule reads their state.
  ApplyEnablingRule();
  return TRUE;
}

// Works from the current state of the boxes and not from the click that led here, so it can be
// called at any time after the controls are filled.
void CSendEmailDlg::ApplyEnablingRule() {
  const auto on = [this](int id) { return ::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED; };
  EnableSpinEdit(m_width, on(kResizeId));
  EnableSpinEdit(m_height, on(kResizeId));
  EnableSpinEdit(m_quality, on(kConvertId));
  EnableSpinEdit(m_warnSize, on(kWarnId));
  ::EnableWindow(::GetDlgItem(m_hWnd, kCompressionId), on(kZipId));
  ::EnableWindow(::GetDlgItem(m_hWnd, kArchiveNameId), on(kZipId));
}

// Changes the controls only; the registry keeps the old values until the next send. The numbers
// repeat the defaults of the settings table above and have to be changed together with them.
void CSendEmailDlg::SetDefaults() {
  m_width.SetValue(800);
  m_height.SetValue(800);
  m_warnSize.SetValue(1000);
  m_quality.SetValue(75);
  ::SendDlgItemMessageW(m_hWnd, kCompressionId, CB_SETCURSEL, 1, 0);
  for (const int id : {int{kResizeId}, int{kZipId}, int{kConvertId}, int{kWarnId}}) ::CheckDlgButton(m_hWnd, id, BST_UNCHECKED);
  ::CheckDlgButton(m_hWnd, kSrgbId, BST_CHECKED);
  ::SetDlgItemTextW(m_hWnd, kArchiveNameId, LoadText(kArchiveNameText).c_str());
  ApplyEnablingRule();
}

// Clicks on the four option boxes, the clipboard button and the defaults button are handled here.
// Other commands go on to the base class, by which OK arrives at OnOK.
BOOL CSendEmailDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  if (HIWORD(wParam) == BN_CLICKED) {
    if (id == kConvertId || id == kResizeId || id == kZipId || id == kWarnId) {
      ApplyEnablingRule();
      return TRUE;
    }
    if (id == kClipboardId) {
      SendImagesByEmail(true);
      return TRUE;
    }
    if (id == kDefaultsId) {
      SetDefaults();
      return TRUE;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

// Reads the controls and saves them at once, so the choices are remembered even when the run is
// stopped later.
CSendEmailDlg::Settings CSendEmailDlg::TakeSettings() {
  const auto on = [this](int id) { return ::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED ? TRUE : FALSE; };
  Settings s;
  s.options.convertToJpeg = on(kConvertId);
  s.options.resize = on(kResizeId);
  s.options.zip = on(kZipId);
  s.options.boxWidth = IntSpinEditValue(m_width);
  s.options.boxHeight = IntSpinEditValue(m_height);
  s.warn = on(kWarnId);
  s.srgb = on(kSrgbId);
  s.level = static_cast<int>(::SendDlgItemMessageW(m_hWnd, kCompressionId, CB_GETCURSEL, 0, 0));
  s.quality = IntSpinEditValue(m_quality);
  s.warnKilobytes = IntSpinEditValue(m_warnSize);
  wchar_t name[MAX_PATH] = {};
  ::GetDlgItemTextW(m_hWnd, kArchiveNameId, name, MAX_PATH);
  s.archiveName = name;
  Save(kConvert, s.options.convertToJpeg);
  Save(kResize, s.options.resize);
  Save(kZip, s.options.zip);
  Save(kWarn, s.warn);
  Save(kLevel, s.level);
  Save(kSrgb, s.srgb);
  Save(kQuality, s.quality);
  Save(kWidth, s.options.boxWidth);
  Save(kHeight, s.options.boxHeight);
  Save(kWarnSize, s.warnKilobytes);
  KbaSaveRegStringW(kSettingsKey, L"ZIPArchiveName", name, 0);
  return s;
}

void CSendEmailDlg::OnOK() { SendImagesByEmail(false); }

// `done` is the number of the file being worked on, from 1. The text is painted at once because
// the preparing loop does not return to the message loop between files.
void CSendEmailDlg::ShowProgress(size_t done, size_t count) {
  ::SetDlgItemTextW(m_hWnd, kProgressId, kp::FormatW(L"%d/%d", static_cast<int>(done), static_cast<int>(count)).c_str());
  ::UpdateWindow(::GetDlgItem(m_hWnd, kProgressId));
}

namespace {

// What the run sends for one selected file.
struct MailFile {
  std::wstring path;       // what is sent
  // Cleanup goes by this member alone. `path` may still name the user's own file and must not be
  // used for deleting.
  std::wstring prepared;   // the file made for it in the run's folder, or empty
  std::string comment;     // the size before the reduction, or empty
};

// Loads, reduces and saves one picture into the run's folder as the options say; the file is
// sent unchanged when any step fails.
void PrepareFile(MailFile& file, const std::wstring& folder, const MailOptions& options, BOOL srgb, int quality,
                 HWND owner, uint64_t& total) {
  if (KdaGetImageTypeW(file.path.c_str()) != 1) return;
  KimImageRef picture(KdaLoadImageW(file.path.c_str(), owner, 1, 0, 0, nullptr, nullptr));
  // A picture that cannot be loaded, or that has fewer than 24 bits per pixel, is left out and its
  // file sent as it is.
  if (!picture || KIMbpp(picture.Get()) < 24) return;
  if (srgb && KimICMGetImageColorspace(picture.Get()) == KIM_ICM_EMBEDDED) KimICMConvertImageToSpace(picture.Get(), 0);
  tagKbaFormatInfo settings{};
  // Taken before the picture may be replaced by the smaller one, so that without conversion to
  // JPEG the save uses the settings of the picture as loaded.
  KbaGetFormatInfo(picture.Get(), settings);
  const int width = KIMWidth(picture.Get()), height = KIMHeight(picture.Get());
  const ReducedSize reduced = ReduceIntoBox(width, height, options.boxWidth, options.boxHeight);
  // A picture that fits the box already is not resampled, even with the option on.
  const bool reduce = options.resize && (reduced.width != width || reduced.height != height);
  if (reduce) {
    KimImageRef smaller(KIMNewSizeImageEx(picture.Get(), reduced.width, reduced.height, kResampleMode, nullptr));
    if (!smaller) return;
    // The sharpening is told how far the picture shrank: 4000 pixels reduced to 800 give 0.2.
    KimAIPSharpenAuto(smaller.Get(), static_cast<double>(reduced.width) / width, 0, 0, nullptr, nullptr);
    picture.Reset(smaller.Detach());
  }
  // The colour conversion does not count as a reason to write a file. With no JPEG conversion and
  // no reduction the original is sent, profile included.
  if (!options.convertToJpeg && !reduce) return;
  if (options.convertToJpeg) {
    settings = tagKbaFormatInfo{kKimFormatJPEG, kJpegCompression, static_cast<double>(quality), kJpegMode, 0, 0, 0};
  } else if (settings.compression == kJpegCompression) {
    // Here a picture with JPEG compression keeps its format and takes the default quality, since
    // the dialog's quality belongs to the conversion option.
    settings.quality = KimGetDefaultJpegQuality();
  }
  const std::wstring own = options.convertToJpeg ? JpegName(FileName(file.path)) : FileName(file.path);
  // Names can meet in the run's folder although the sources differ: "a.png" and "a.bmp" both turn
  // into "a.jpg", and the second is saved as "a (1).jpg". A link counts as taken even when its
  // target is gone.
  const std::wstring name = FreeName(own, [&](const std::wstring& n) {
    std::error_code error;
    return fs::exists(fs::symlink_status(kp::WideToUtf8(folder + L"/" + n), error));
  });
  const std::wstring target = folder + L"/" + name;
  if (!KimSaveImageToFileW(target.c_str(), picture.Get(), &settings, owner, nullptr, nullptr)) return;
  // The prepared file replaces the original in the total: 5000000 bytes with a 2000000 byte
  // picture saved in 300000 become 3300000. This must come before `path` is changed, as the
  // original's size is read through it.
  total = total - FileBytes(file.path) + FileBytes(target);
  file.prepared = target;
  file.path = target;
  if (reduce) file.comment = kp::FormatA("%d x %d", width, height);
}

// The files to send put on the clipboard; the run's files stay until the application exits,
// since they may be pasted until then.
void HandToClipboard(const std::vector<MailAttachment>& attachments, const std::vector<MailFile>& files,
                     const std::wstring& archive, const std::wstring& folder) {
  // The list holds one path after another, each ended by a null, with one more null to close it.
  std::wstring list;
  for (const MailAttachment& attachment : attachments) list += attachment.path + L'\0';
  list += L'\0';
  PutFilesOnClipboard(list.c_str());
  // Only what the run made is listed for deletion; files sent unchanged are the user's own.
  for (const MailFile& file : files) {
    if (!file.prepared.empty()) AddFileToDeleteAtExit(file.prepared.c_str());
  }
  if (!archive.empty()) AddFileToDeleteAtExit(archive.c_str());
  if (!folder.empty()) AddFileToDeleteAtExit(folder.c_str());
}

// The selected files packed into one archive in the run's folder, whose size becomes the total;
// empty when the archive could not be written (the files then go one by one).
std::wstring PackArchive(const std::wstring& folder, const std::wstring& archiveName, int level,
                         const std::vector<MailFile>& files, uint64_t& total) {
  const WaitCursor wait;
  // The name is typed by the user, so it passes through SanitizeFileName before it is joined to
  // the folder. The ending is added first and is part of what is checked.
  const std::wstring archive = folder + L"/" + SanitizeFileName(MailArchiveName(archiveName));
  std::vector<MailArchiveEntry> entries;
  // `path` is the prepared file where there is one and the selected file otherwise, so the archive
  // can mix both.
  for (const MailFile& file : files) entries.push_back({file.path, file.comment});
  if (!WriteMailArchive(archive, entries, level, kp::WideToUtf8(LoadText(kArchiveCommentText)))) {
    ::DeleteFileW(archive.c_str());
    return {};
  }
  // Set only on success. When packing fails the total still describes the single files that are
  // sent instead.
  total = FileBytes(archive);
  return archive;
}

// The folder goes last, because a folder must be empty to be removed. Empty names stand for things
// the run did not make and are skipped.
void RemoveRunFiles(const std::vector<MailFile>& files, const std::wstring& archive, const std::wstring& folder) {
  for (const MailFile& file : files) {
    if (!file.prepared.empty()) ::DeleteFileW(file.prepared.c_str());
  }
  if (!archive.empty()) ::DeleteFileW(archive.c_str());
  if (!folder.empty()) ::RemoveDirectoryW(folder.c_str());
}

}  // namespace

// On true with an empty `folder`, no file is prepared. When the user goes on without room, a
// folder already made stays in `folder`, and the end of the run removes it.
bool CSendEmailDlg::ReserveRunFolder(Settings& s, const std::vector<std::wstring>& paths, std::wstring& folder) {
  // Colour conversion and the size warning write nothing by themselves, so they need no folder.
  if (!s.options.resize && !s.options.convertToJpeg && !s.options.zip) return true;
  std::vector<MailFileFacts> facts;
  for (const std::wstring& path : paths) {
    facts.push_back({FileBytes(path), KdaGetImageTypeW(path.c_str()) == 1, KIMGetFormatFileNDAW(path.c_str())});
  }
  folder = MakeRunFolder();
  // A folder that could not be made is treated like missing room and leads to the same question.
  if (!folder.empty() && FreeBytes(folder) >= EstimateMailBytes(facts, s.options)) return true;
  if (AppMessageBoxId(m_hWnd, kSpaceQuestionText, MB_YESNO | MB_ICONERROR, -1) != IDYES) {
    if (!folder.empty()) ::RemoveDirectoryW(folder.c_str());
    return false;
  }
  // Without room the files go as they are.
  s.options.resize = s.options.convertToJpeg = s.options.zip = FALSE;
  return true;
}

// Both ways of sending share this path and differ at its two ends: the check for a mail program at
// the start and the handing over at the end. Stopping before the files are prepared closes the
// dialog as cancelled.
void CSendEmailDlg::SendImagesByEmail(bool toClipboard) {
  Settings s = TakeSettings();
  const std::string subject = kp::WideToUtf8(LoadText(kSubjectText));
  const std::string body = kp::WideToUtf8(LoadText(kBodyText));
  const bool noTexts = KbaLoadRegBOOLW(kSettingsKey, L"NoTexts", FALSE, 0) != 0;
  if (!toClipboard && !CanSendMail(m_hWnd)) {
    EndDialog(IDCANCEL);
    return;
  }
  std::vector<std::wstring> paths;
  uint64_t total = 0;
  // The source fills in the total together with the paths; the preparing steps then correct it.
  if (m_source) m_source(paths, total);
  if (paths.empty()) {
    EndDialog(IDCANCEL);
    return;
  }
  std::wstring folder;
  if (!ReserveRunFolder(s, paths, folder)) {
    EndDialog(IDCANCEL);
    return;
  }
  std::vector<MailFile> files;
  for (const std::wstring& path : paths) files.push_back({path, {}, {}});
  if (s.options.resize || s.options.convertToJpeg) {
    const WaitCursor wait;
    for (size_t i = 0; i < files.size(); ++i) {
      ShowProgress(i + 1, files.size());
      PrepareFile(files[i], folder, s.options, s.srgb, s.quality, m_hWnd, total);
    }
  }
  // An empty result, whether packing was off or failed, makes the files go one by one below.
  const std::wstring archive = s.options.zip ? PackArchive(folder, s.archiveName, s.level, files, total) : L"";
  std::vector<MailAttachment> attachments;
  if (!archive.empty()) {
    attachments.push_back({archive, {}});
  } else {
    for (const MailFile& file : files) attachments.push_back({file.path, {}});
  }
  // The question comes only with the warning switched on and the limit passed. At 1000 KB the
  // limit is 1024000 bytes, and a total of exactly that still goes without asking.
  const bool send = !s.warn || total <= static_cast<uint64_t>(s.warnKilobytes) * 1024 ||
                    AppMessageBoxId(m_hWnd, kSizeWarningText, MB_YESNO | MB_ICONERROR, -1) == IDYES;
  if (send && toClipboard) {
    HandToClipboard(attachments, files, archive, folder);
    EndDialog(IDOK);
    if (!KbaLoadRegBOOLW(kShowOnceKey, kClipboardInfoValue, FALSE, 0)) {
      // The dialog has been ended by now, so the notice is given its parent as owner.
      CWarningDlg info(GetParent(), 0, kClipboardInfoText, kClipboardInfoValue, CWarningDlg::kNotice);
      info.DoModal();
    }
    return;
  }
  BOOL sent = FALSE;
  if (send) {
    ShowWindow(SW_HIDE);
    sent = SendMailWithAttachments(GetParent() ? GetParent()->m_hWnd : nullptr, nullptr, noTexts ? nullptr : subject.c_str(),
                                   noTexts ? nullptr : body.c_str(), attachments);
  }
  // The mail program got copies of its own: the run's files go now.
  RemoveRunFiles(files, archive, folder);
  // After a no to the size question the dialog stays open, with the run's files already removed,
  // so that other options can be tried.
  if (!send) return;
  // A failed hand-over is reported, but the dialog still closes with OK.
  if (!sent) AppMessageBoxId(m_hWnd, kHandOverFailedText, MB_OK | MB_ICONERROR, -1);
  EndDialog(IDOK);
}
