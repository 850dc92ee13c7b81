// SPDX-License-Identifier: GPL-3.0-or-later
// The disc-writing layer's file tree: an ISO 9660 tree with Joliet names built in memory from
// files on disk, finished with the volume's identification and then read as the bytes of its
// image, for an image file or a drive. Calls that can fail answer an error number (0 success)
// and fill the error text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

struct burn_source;

namespace kre {

// Error numbers of the disc-writing layer (the log names them).
enum SdkError : uint32_t {
  kSdkSuccess = 0,
  kSdkFailure = 1,
  kSdkInvalidParameter = 2,
  kSdkInvalidState = 3,
  kSdkNoMemory = 4,
  kSdkSystemCallFailed = 5,
};

// The volume's identification beside its label.
constexpr char kApplicationId[] = "KLU13";
constexpr char kPublisherId[] = "Kelvo Lumiva 13";

struct SdkErrorFields {
  char* text;
  size_t textSize;
  uint32_t* systemError;
};

using FolderNode = void*;

class FileTree {
 public:
  ~FileTree();
  FileTree(const FileTree&) = delete;
  FileTree& operator=(const FileTree&) = delete;

  // An empty tree; null with the error filled when the layer cannot start.
  static std::unique_ptr<FileTree> Create(SdkErrorFields error);

  FolderNode Root() const;
  // A folder or a file (UTF-8 name) under the folder; the new folder's node in *made.
  uint32_t AddFolder(FolderNode parent, const std::string& name, FolderNode* made, SdkErrorFields error);
  uint32_t AddFile(FolderNode parent, const std::string& name, const std::string& sourcePath, SdkErrorFields error);
  // Finishes the tree: the label, the identification, and the recording time as the time of the
  // volume and of every entry.
  uint32_t BuildImage(const std::string& label, time_t recordingTime, SdkErrorFields error);
  // The image's size in bytes, once built.
  uint64_t SizeInBytes() const { return size_; }
  // The next bytes of the image.
  uint32_t Read(unsigned char* buffer, size_t size, SdkErrorFields error);
  // The finished image as a stream for a drive (none before BuildImage); read it once, by a
  // drive or by Read.
  burn_source* Source() const { return source_; }

 private:
  explicit FileTree(void* image) : image_(image) {}

  void* image_;  // the layer's image
  burn_source* source_ = nullptr;
  uint64_t size_ = 0;
};

}  // namespace kre
