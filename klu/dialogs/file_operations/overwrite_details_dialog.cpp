// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/file_operations/overwrite_details_dialog.h"

#include <cmath>
#include <cwchar>
#include <filesystem>

#include "kba/image_compare.h"
#include "kba/kim_loading.h"
#include "klu/dialogs/file_operations/file_time_text.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/path_helpers.h"
#include "klu/utils/wait_cursor.h"
#include "platform/ui/dialog.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

// Compares the source and target pictures of an overwrite question side by side and suggests an
// answer. OnInitDialog lays out the window and posts kLoadMessage; WindowProc then calls LoadBoth,
// which loads both images, hands them to the preview and fills the texts. Judge compares contents
// and file times, and its verdict supplies the text, the symbol and whether Overwrite becomes the
// default button. The dialog holds both images until it is destroyed.
constexpr COLORREF kPictureMask = RGB(192, 192, 192);
constexpr wchar_t kPreviewKey[] = L"Dialogs\\FileOperations\\Details";

// On failure `when` is left untouched, so callers must check the result before comparing.
bool Modified(const std::wstring& path, struct timespec* when) {
  struct stat info {};
  if (::stat(kp::WideToUtf8(path).c_str(), &info) != 0) return false;
  *when = info.st_mtim;
  return true;
}

// Negative when a is older than b, positive when newer.
int CompareTimes(const struct timespec& a, const struct timespec& b) {
  // Nanoseconds decide only within the same second: 10.2 s against 10.7 s gives -1.
  if (a.tv_sec != b.tv_sec) return a.tv_sec < b.tv_sec ? -1 : 1;
  return a.tv_nsec == b.tv_nsec ? 0 : a.tv_nsec < b.tv_nsec ? -1 : 1;
}

}  // namespace

// Goes from the strongest finding to weaker ones: files with identical contents end the judgement
// at once, without comparing pixels or dates.
CFileOperationOverwriteDetails::Verdict CFileOperationOverwriteDetails::Judge(const std::wstring& source,
                                                                                const std::wstring& target,
                                                                                HIMAGE sourceImage,
                                                                                HIMAGE targetImage) {
  Verdict verdict;
  // Equal paths are tested first, which spares comparing a file with itself.
  if (source == target || FilesAreIdentical(source.c_str(), target.c_str())) {
    verdict.text = LoadText(kSameText);
    verdict.picture = kSamePicture;
    return verdict;
  }
  // The difference is rounded to whole percent: 0.124 becomes 12 and reads as 88 percent similar.
  // A difference of 0.004 rounds to 0, so files with different bytes can still get the alike
  // symbol and 100 percent.
  const int difference = static_cast<int>(std::lround(CompareImages(sourceImage, targetImage) * 100.0f));
  verdict.text = LoadText(kDifferentText) + L"\n" + LoadTextFilled(kSimilarityText, {std::to_wstring(100 - difference)});
  verdict.picture = difference == 0 ? kAlikePicture : kUnlikePicture;
  struct timespec from {}, to {};
  const bool timed = Modified(source, &from) && Modified(target, &to);
  // 0 stands both for equal times and for a time that could not be read. Either way no line about
  // age is added, and overwriteFirst below becomes true.
  const int newer = timed ? CompareTimes(from, to) : 0;
  if (newer != 0) verdict.text += L"\n" + LoadText(newer > 0 ? kNewerText : kOlderText);
  verdict.overwriteFirst = newer >= 0;
  return verdict;
}

// Gives three lines: pixel dimensions, exact byte count, then time and date. A file that cannot be
// examined gives its path alone, and a picture that was not loaded gives 0 x 0.
std::wstring CFileOperationOverwriteDetails::DescribePicture(HIMAGE image, const std::wstring& path) {
  struct stat info {};
  if (::stat(kp::WideToUtf8(path).c_str(), &info) != 0) return path;
  wchar_t size[32] = {};
  std::swprintf(size, 32, L"%i x %i", image ? KIMWidth(image) : 0, image ? KIMHeight(image) : 0);
  return std::wstring(size) + L"\n" + ExactByteCountText(static_cast<uint64_t>(info.st_size)) + L"\n" +
         LocalTimeText(L"%X", info.st_mtime) + L", " + LocalTimeText(L"%x", info.st_mtime);
}

CFileOperationOverwriteDetails::CFileOperationOverwriteDetails(CWnd* owner, const std::wstring& source,
                                                               const std::wstring& target)
    : CExtDialog(kTemplate, owner), sourcePath_(source), targetPath_(target) {
  strRegistryKey = L"Dialogs\\FileOperationOverwriteDetails";
}

// LoadBoth stores the images here and the dialog frees them; they are null if loading failed or
// never ran.
CFileOperationOverwriteDetails::~CFileOperationOverwriteDetails() {
  if (sourceImage_) KIMDeleteImage(sourceImage_);
  if (targetImage_) KIMDeleteImage(targetImage_);
}

BOOL CFileOperationOverwriteDetails::OnInitDialog() {
  CExtDialog::OnInitDialog();
  verdictPicture_.SubclassDlgItem(kVerdictPictureId, this);
  RECT place{};
  // The template's placeholder only marks where the preview goes. Its screen rectangle is
  // converted to the dialog's client coordinates, because the preview is created as a child, and
  // the placeholder is then hidden.
  const HWND placeholder = ::GetDlgItem(m_hWnd, kPreviewId);
  ::GetWindowRect(placeholder, &place);
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&place), 2);
  ::ShowWindow(placeholder, SW_HIDE);
  preview_.Create(this, place, kPreviewKey, TRUE);
  // These controls keep their distance to the bottom left corner and Cancel to the bottom right,
  // while the preview is tied to all four sides and takes up the added space.
  for (const int id : {kSkipId, kSourceTextId, kTargetTextId, kOverwriteId, kVerdictTextId, kVerdictPictureId}) {
    resizeStack.AddDlgItem(m_hWnd, id, RS_LEFT, RS_BOTTOM, RS_LEFT, RS_BOTTOM);
  }
  resizeStack.AddDlgItem(m_hWnd, IDCANCEL, RS_RIGHT, RS_BOTTOM, RS_RIGHT, RS_BOTTOM);
  resizeStack.AddWindow(&preview_, RS_LEFT, RS_TOP, RS_RIGHT, RS_BOTTOM);
  // Image properties are not offered here yet.
  for (const int id : {kSourcePropertiesId, kTargetPropertiesId}) ::ShowWindow(::GetDlgItem(m_hWnd, id), SW_HIDE);
  RestoreWindowPlacement();
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  ::PostMessageW(m_hWnd, kLoadMessage, 0, 0);
  initialised_ = TRUE;
  return TRUE;
}

// Runs from a posted message, so OnInitDialog has returned before the slow loading begins. It is
// meant to run once per dialog: another run would add the file name to the title again and
// overwrite the image handles without freeing them.
void CFileOperationOverwriteDetails::LoadBoth() {
  const WaitCursor wait;
  wchar_t caption[512] = {};
  ::GetWindowTextW(m_hWnd, caption, 512);
  const std::wstring title = std::wstring(caption) + L" - " + std::filesystem::path(sourcePath_).filename().wstring();
  ::SetWindowTextW(m_hWnd, title.c_str());
  sourceImage_ = KdaLoadImageW(sourcePath_.c_str(), m_hWnd, 0, 0, 0, nullptr, nullptr);
  targetImage_ = KdaLoadImageW(targetPath_.c_str(), m_hWnd, 0, 0, 0, nullptr, nullptr);
  preview_.SetFirstImage(sourceImage_, 0);
  preview_.SetSecondImage(targetImage_, 0);
  preview_.SetCaptions(sourcePath_.c_str(), targetPath_.c_str());
  // The descriptions and the verdict need the loaded images, so they come after both loads.
  sourceText_ = DescribePicture(sourceImage_, sourcePath_);
  targetText_ = DescribePicture(targetImage_, targetPath_);
  const Verdict verdict = Judge(sourcePath_, targetPath_, sourceImage_, targetImage_);
  verdictText_ = verdict.text;
  verdictPicture_.SetBitmap(verdict.picture, kPictureMask);
  ::SetDlgItemTextW(m_hWnd, kSourceTextId, sourceText_.c_str());
  ::SetDlgItemTextW(m_hWnd, kTargetTextId, targetText_.c_str());
  ::SetDlgItemTextW(m_hWnd, kVerdictTextId, verdictText_.c_str());
  // Moves both the Enter key's default and the keyboard focus to Overwrite; otherwise the dialog's
  // existing default and focus stay. As OnInitDialog has already returned, the dialog's initial
  // focus setting does not undo this.
  if (verdict.overwriteFirst) {
    const HWND overwrite = ::GetDlgItem(m_hWnd, kOverwriteId);
    ::SendMessageW(m_hWnd, DM_SETDEFID, kOverwriteId, 0);
    ::SetFocus(overwrite);
  }
}

LRESULT CFileOperationOverwriteDetails::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kLoadMessage) {
    LoadBoth();
    return 0;
  }
  if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED &&
      (LOWORD(wParam) == kOverwriteId || LOWORD(wParam) == kSkipId)) {
    // The pressed button's id becomes DoModal's result; other commands go to CExtDialog.
    EndDialog(LOWORD(wParam));
    return 0;
  }
  return CExtDialog::WindowProc(message, wParam, lParam);
}
