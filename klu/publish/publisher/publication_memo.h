// SPDX-License-Identifier: GPL-3.0-or-later
// What the publication keeps of its photos and texts from one build to the next, as every change
// of a setting builds it anew: the texts expanded for a photo or a page, and where each photo's
// picture comes from (the linked file, or its decoded preview). Each is used again only while
// the photo's file keeps its size and time of writing and the text's inputs are the same; a
// text that shows the publication's date or time also needs the same time stamp.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "kba/kim.h"
#include "platform/win/types.h"

struct tagKdaContext;

// Where a picture comes from: the linked file, or a preview image of it.
struct PictureSource {
  std::string path;
  HIMAGE preview = 0;
};

class CPublicationMemo {
 public:
  CPublicationMemo() = default;
  ~CPublicationMemo();
  CPublicationMemo(const CPublicationMemo&) = delete;
  CPublicationMemo& operator=(const CPublicationMemo&) = delete;

  // The texts expanded as the publication's text fields expand them, for the photo at `path`
  // (null: none) through the context; each output at most `length` - 1 characters.
  std::vector<std::wstring> Expand(const SYSTEMTIME& stamp, tagKdaContext* context, const wchar_t* path,
                                   const std::vector<const wchar_t*>& texts, size_t length, int photoNumber,
                                   int photoCount, int page, int pages);
  // The file itself when the bitmap core reads it and its path survives the narrow form, else
  // its preview through the context; null when there is neither. The memo keeps the preview.
  const PictureSource* PictureOf(tagKdaContext* context, const wchar_t* path);
  // Forgets the expanded texts (their templates changed).
  void ForgetTexts() { texts_.clear(); }

 private:
  struct KeptPicture {
    std::wstring file;  // the file's size and time of writing; empty: never used again
    PictureSource source;
  };

  std::unordered_map<std::wstring, std::vector<std::wstring>> texts_;
  std::unordered_map<std::wstring, KeptPicture> pictures_;
};
