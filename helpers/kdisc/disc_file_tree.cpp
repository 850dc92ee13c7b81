// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpers/kdisc/disc_file_tree.h"

#include <libburn/libburn.h>
#include <libisofs/libisofs.h>

#include <cstdio>

namespace kre {

namespace {

// Builds a disc image with libisofs: folders and files are added to a tree, BuildImage sets the
// label and options and turns the tree into one libburn stream, and the bytes leave through Read
// or through a drive that takes Source. The stream runs forward once, so entries go in before
// BuildImage and the stream has a single reader. Negative library codes become an error number and
// a text.
IsoImage* ImageOf(void* image) { return static_cast<IsoImage*>(image); }

// libisofs names the C structure of libburn, which libburn's C++ declarations put in a
// namespace of their own: the same structure under two names.
burn::burn_source* SourceOf(::burn_source* source) { return reinterpret_cast<burn::burn_source*>(source); }

uint32_t Fail(SdkErrorFields error, uint32_t number, const char* what, int code) {
  std::snprintf(error.text, error.textSize, "%s: %s", what, iso_error_to_msg(code));
  return number;
}

// The layer reads and writes names as UTF-8 whatever the locale.
bool StartLayer() {
  static const bool started = [] {
    if (iso_init() < 0) return false;
    char charset[] = "UTF-8";
    iso_set_local_charset(charset, 0);
    return true;
  }();
  return started;
}

// Frees the options however the source is made.
struct OptionsDeleter {
  void operator()(IsoWriteOpts* options) const { iso_write_opts_free(options); }
};

}  // namespace

std::unique_ptr<FileTree> FileTree::Create(SdkErrorFields error) {
  IsoImage* image = nullptr;
  if (!StartLayer()) {
    // There is no library code to pass on here, so a general one supplies the wording; the caller
    // sees the failure as null.
    Fail(error, kSdkFailure, "start", ISO_FATAL_ERROR);
    return nullptr;
  }
  const int result = iso_image_new("", &image);
  if (result < 0) {
    Fail(error, kSdkNoMemory, "new image", result);
    return nullptr;
  }
  return std::unique_ptr<FileTree>(new FileTree(image));
}

FileTree::~FileTree() {
  if (source_) {
    burn::burn_source* source = SourceOf(source_);
    if (source->cancel) source->cancel(source);  // stops the image writer of an unread image
    burn::burn_source_free(source);
  }
  // The stream is made from the image, so it is stopped and freed before the image reference goes.
  iso_image_unref(ImageOf(image_));
}

FolderNode FileTree::Root() const { return iso_image_get_root(ImageOf(image_)); }

uint32_t FileTree::AddFolder(FolderNode parent, const std::string& name, FolderNode* made, SdkErrorFields error) {
  IsoDir* folder = nullptr;
  const int result = iso_tree_add_new_dir(static_cast<IsoDir*>(parent), name.c_str(), &folder);
  if (result < 0) return Fail(error, kSdkInvalidParameter, name.c_str(), result);
  *made = folder;
  return kSdkSuccess;
}

uint32_t FileTree::AddFile(FolderNode parent, const std::string& name, const std::string& sourcePath,
                           SdkErrorFields error) {
  IsoNode* node = nullptr;
  // This adds the entry; the file's content is read when the image bytes are produced, so the
  // source file must stay in place until then.
  const int result =
      iso_tree_add_new_node(ImageOf(image_), static_cast<IsoDir*>(parent), name.c_str(), sourcePath.c_str(), &node);
  if (result < 0) return Fail(error, kSdkInvalidParameter, sourcePath.c_str(), result);
  return kSdkSuccess;
}

uint32_t FileTree::BuildImage(const std::string& label, time_t recordingTime, SdkErrorFields error) {
  // A second build would overwrite the pointer to the first stream, so it is refused; a failed
  // build leaves source_ null.
  if (source_) return Fail(error, kSdkInvalidState, "build", ISO_WRONG_ARG_VALUE);
  IsoImage* image = ImageOf(image_);
  iso_image_set_volume_id(image, label.c_str());
  iso_image_set_application_id(image, kApplicationId);
  iso_image_set_publisher_id(image, kPublisherId);
  IsoWriteOpts* made = nullptr;
  int result = iso_write_opts_new(&made, 0);
  if (result < 0) return Fail(error, kSdkNoMemory, "options", result);
  const std::unique_ptr<IsoWriteOpts, OptionsDeleter> options(made);
  iso_write_opts_set_joliet(made, 1);
  iso_write_opts_set_always_gmt(made, 1);
  char noUuid[] = "";
  // Creation, modification and effective time are all the recording time; the 0 stands in the
  // place of the expiration time.
  iso_write_opts_set_pvd_times(made, recordingTime, recordingTime, 0, recordingTime, noUuid);
  result = iso_image_create_burn_source(image, made, &source_);
  if (result < 0) {
    source_ = nullptr;
    return Fail(error, kSdkFailure, "build", result);
  }
  size_ = static_cast<uint64_t>(SourceOf(source_)->get_size(SourceOf(source_)));
  return kSdkSuccess;
}

uint32_t FileTree::Read(unsigned char* buffer, size_t size, SdkErrorFields error) {
  if (!source_) return Fail(error, kSdkInvalidState, "read", ISO_WRONG_ARG_VALUE);
  size_t done = 0;
  // The stream may hand over fewer bytes than asked, so reading goes on until the buffer is full.
  // Its end counts as an error here, so a caller must not ask for more than what remains of
  // SizeInBytes.
  while (done < size) {
    const int count = SourceOf(source_)->read_xt(SourceOf(source_), buffer + done, static_cast<int>(size - done));
    if (count <= 0) return Fail(error, kSdkFailure, "read", count < 0 ? count : ISO_FILE_READ_ERROR);
    done += static_cast<size_t>(count);
  }
  return kSdkSuccess;
}

}  // namespace kre
