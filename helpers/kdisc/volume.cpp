// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpers/kdisc/volume.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "helpers/kdisc/burn_engine.h"
#include "platform/win/errors.h"
#include "platform/win/text.h"

namespace {

// Builds the ISO 9660 tree with Joliet names and copies a finished tree into an image file. The
// Joliet constructor creates the tree, Add hangs files into folders that FolderFor makes on
// demand, Build lays out the image, and WriteImage reads it back in blocks. Files therefore have
// to be added before Build, and Build has to come before WriteImage. Failures are left in the
// caller's SKREError, and without a tree these methods do nothing.
constexpr size_t kImageBlock = 65536;

// Reads errno, so it has to run before another call can change it.
HRESULT LastSystemResult() { return HRESULT_FROM_WIN32(kp::Win32ErrorFromErrno(errno)); }

}  // namespace

CKREVolume::CKREVolume(CKRE* engine, std::wstring label)
    : label_(std::move(label)), engine_(engine), recordingTime_(time(nullptr)) {}

CKREVolume::~CKREVolume() = default;

// The result points into the record, which has to outlive it.
kre::SdkErrorFields ErrorFieldsOf(SKREError& error) {
  return kre::SdkErrorFields{error.sdkErrorText, sizeof error.sdkErrorText, &error.systemError};
}

bool CKREVolume::SourceExists(SKREError& error, const std::wstring& sourcePath) {
  struct stat status {};
  // Any existing path passes, a folder too, and links are followed.
  if (stat(kp::WideToUtf8(sourcePath).c_str(), &status) == 0) return true;
  error.result = LastSystemResult();
  return false;
}

void CKREVolume::WriteImage(SKREError& error, const std::wstring& path) {
  // Volumes without a tree override this method; here the record stays untouched.
  if (!tree_) return;
  const int file = open(kp::WideToUtf8(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (file < 0) {
    error.result = LastSystemResult();
    return;
  }
  const uint64_t size = tree_->SizeInBytes();
  std::vector<unsigned char> block(kImageBlock);
  uint64_t done = 0;
  // Report() is asked before every block, so a stop falls between two blocks.
  while (!error.Report(engine_) && done < size) {
    // The last block is cut to what remains: 150000 bytes go out as 65536, 65536 and 18928.
    const size_t count = static_cast<size_t>(std::min<uint64_t>(size - done, kImageBlock));
    error.sdkError = tree_->Read(block.data(), count, ErrorFieldsOf(error));
    if (error.sdkError == 0 && write(file, block.data(), count) != static_cast<ssize_t>(count)) {
      if (errno == 0) errno = ENOSPC;  // a short write without an error: the disc is full
      error.result = LastSystemResult();
    }
    done += count;
    if (engine_) engine_->Progress(size, done);
  }
  // close() can bring up a late write error; it is recorded only when nothing failed earlier, so
  // the first cause is kept.
  if (close(file) != 0 && !error.Failed()) error.result = LastSystemResult();
}

CKREVolume_DataJoliet::CKREVolume_DataJoliet(CKRE* engine, std::wstring label, SKREError& error)
    : CKREVolume_Data(engine, std::move(label)) {
  tree_ = kre::FileTree::Create(ErrorFieldsOf(error));
  if (!tree_) {
    // With tree_ empty, the later Add, Build and WriteImage calls return at once and this error
    // remains the outcome.
    error.sdkError = kre::kSdkFailure;
    return;
  }
  folders_[L"\\"] = tree_->Root();
}

void CKREVolume_DataJoliet::Add(SKREError& error, const std::wstring& sourcePath, const std::wstring& discPath) {
  if (!tree_ || !SourceExists(error, sourcePath)) return;
  const size_t split = discPath.rfind(L'\\');
  if (split == std::wstring::npos) return;  // no place on the disc: nothing to add
  const kre::FolderNode folder = FolderFor(error, discPath.substr(0, split + 1));
  // FolderFor has already left the reason in the record.
  if (!folder) return;
  error.sdkError = tree_->AddFile(folder, kp::WideToUtf8(discPath.substr(split + 1)), kp::WideToUtf8(sourcePath),
                                  ErrorFieldsOf(error));
}

// The folder's node, made one level at a time from the deepest folder already made.
kre::FolderNode CKREVolume_DataJoliet::FolderFor(SKREError& error, const std::wstring& folderPath) {
  if (const auto known = folders_.find(folderPath); known != folders_.end()) return known->second;
  kre::FolderNode node = folders_[L"\\"];
  size_t level = 1;
  // The path has to end with a backslash, which Add ensures by cutting after the last one. For
  // "\A\B\" level runs 1, 3, 5: first "\A\" is looked up or made, then "\A\B\", and 5 equals the
  // size and ends the loop.
  while (level < folderPath.size()) {
    const size_t end = folderPath.find(L'\\', level);
    const std::wstring path = folderPath.substr(0, end + 1);
    if (const auto known = folders_.find(path); known != folders_.end()) {
      node = known->second;
    } else {
      kre::FolderNode made = nullptr;
      error.sdkError = tree_->AddFolder(node, kp::WideToUtf8(folderPath.substr(level, end - level)), &made,
                                        ErrorFieldsOf(error));
      // Folders made before the failure stay in folders_ with valid nodes.
      if (error.sdkError != 0) return nullptr;
      folders_[path] = node = made;
    }
    level = end + 1;
  }
  return node;
}

void CKREVolume_DataJoliet::Build(SKREError& error) {
  if (!tree_) return;
  error.sdkError = tree_->BuildImage(kp::WideToUtf8(label_), recordingTime_, ErrorFieldsOf(error));
}
