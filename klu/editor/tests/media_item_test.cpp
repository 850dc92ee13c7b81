// SPDX-License-Identifier: GPL-3.0-or-later
// The media item over the image document: what it tells of the picture, that it writes only
// inside an edit that holds the metadata, and that what it writes reaches the document (and
// its undo) only once the item is gone.
#include <gtest/gtest.h>

#include "kba/folder_items.h"
#include "kba/kim_info.h"
#include "klu/editor/tests/document_fixture.h"

namespace {

using Transaction = CKluImageDocument::EditTransaction;

// Follows a media item through its life: created from a document with or without an edit, read,
// written to and released. What is written stays out of the document until Release hands it to the
// edit and CommitEdit makes it one undoable step. RatingOf looks from the document's side: it
// opens another item with no edit, so it reads what the document itself holds, and gives -1 when
// no item can be made.
int RatingOf(CKluImageDocument& document) {
  IKdaItem* item = nullptr;
  if (FAILED(document.CreateMediaItem(nullptr, &item))) return -1;
  int32_t rating = -1;
  item->GetRating(&rating, FALSE);
  item->Release();
  return rating;
}

// A rating written here as detail 91 is what GetRating returns in RatingOf once the edit is
// committed.
HRESULT SetRating(IKdaItem* item, int stars) {
  InfoItemDetails details{};
  details.id = 91;
  details.type = kInfoTypeInteger;
  details.value.integer = stars;
  return item->SetDetailValue(nullptr, &details);
}

TEST_F(DocumentTest, TheMediaItemDescribesThePictureAndOnlyReadsOutsideAnEdit) {
  // Starts non-null so that the check below proves the failed call cleared it.
  IKdaItem* item = reinterpret_cast<IKdaItem*>(1);
  EXPECT_EQ(document.CreateMediaItem(nullptr, &item), E_UNEXPECTED);
  EXPECT_EQ(item, nullptr);
  ASSERT_EQ(document.AttachImage(ImageFromRows(Pixels(30 * 20 * 3, 9), 30, 20, 24)), S_OK);
  EXPECT_EQ(document.CreateMediaItem(nullptr, nullptr), E_INVALIDARG);

  const struct {
    const wchar_t* path;
    int held;
    HRESULT write;
  } cases[] = {{L"", 0, E_ACCESSDENIED},
               {L"/photos/harbour.png", KluChange_Selection, E_ACCESSDENIED},
               {L"/photos/harbour.png", KluChange_ExtendedData, S_OK}};
  for (const auto& c : cases) {
    owner.filePath = c.path;
    Transaction* edit = nullptr;
    if (c.held) ASSERT_EQ(document.BeginEdit(&edit, c.held), S_OK);
    ASSERT_EQ(document.CreateMediaItem(edit, &item), S_OK) << c.held;
    int32_t type = 0, width = 0, height = 0, bits = 0;
    ASSERT_EQ(item->GetImageInfo(&type, &width, &height, &bits, nullptr), S_OK);
    EXPECT_EQ(width, 30);
    EXPECT_EQ(height, 20);
    EXPECT_EQ(bits, 24);
    // The '?' gives the empty-path case its meaning: the buffer equals L"" only if GetFilePath
    // wrote the terminator.
    wchar_t path[MAX_PATH] = {L'?'};
    item->GetFilePath(path, MAX_PATH);
    EXPECT_STREQ(path, c.path);
    EXPECT_EQ(SetRating(item, 2), c.write) << c.held;
    item->Release();
    if (edit != nullptr) document.AbortEdit(&edit);
  }
  EXPECT_EQ(RatingOf(document), 0) << "an aborted edit keeps nothing";
}

TEST_F(DocumentTest, WhatTheItemWritesReachesTheDocumentWhenItIsReleased) {
  ASSERT_EQ(document.AttachImage(ImageFromRows(Pixels(30 * 20 * 3, 9), 30, 20, 24)), S_OK);
  Transaction* edit = nullptr;
  ASSERT_EQ(document.BeginEdit(&edit, KluChange_ExtendedData), S_OK);
  IKdaItem* item = nullptr;
  ASSERT_EQ(document.CreateMediaItem(edit, &item), S_OK);
  ASSERT_EQ(SetRating(item, 4), S_OK);
  EXPECT_EQ(RatingOf(document), 0) << "not before the item is released";
  ASSERT_EQ(document.CommitEdit(&edit, L"Rating"), E_PENDING);
  // The refused commit left the edit open, so the pointer still serves for the flag below and for
  // the second commit.
  item->Release();
  EXPECT_EQ(edit->extendedDataChanged, 1);
  ASSERT_EQ(document.CommitEdit(&edit, L"Rating"), S_OK);
  EXPECT_EQ(RatingOf(document), 4);
  EXPECT_TRUE(document.IsModified());
  ASSERT_EQ(document.UndoSteps(1), S_OK);
  EXPECT_EQ(RatingOf(document), 0);
  ASSERT_EQ(document.RedoSteps(1), S_OK);
  EXPECT_EQ(RatingOf(document), 4);
}

}  // namespace
