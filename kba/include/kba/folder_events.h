// SPDX-License-Identifier: GPL-3.0-or-later
// The changes a folder object reports to its notification object: the event codes and, for
// the item events, the data the callback receives.
#pragma once

#include <cstdint>

#include "kba/folder_items.h"

// Notification codes of a folder.
constexpr int32_t KDA_FOLDER_ITEM_ADDED = 200;
constexpr int32_t KDA_FOLDER_ITEM_REMOVED = 201;
constexpr int32_t KDA_FOLDER_ITEM_CHANGED = 202;
constexpr int32_t KDA_FOLDER_THUMBNAIL = 203;
constexpr int32_t KDA_FOLDER_CONTENT_CHANGED = 204;
constexpr int32_t KDA_FOLDER_ORDER_CHANGED = 205;
constexpr int32_t KDA_FOLDER_UPDATE_ENDED = 206;
constexpr int32_t KDA_FOLDER_SELECTION_CHANGED = 207;
constexpr int32_t KDA_FOLDER_LOCATION_GONE = 208;

// Flags of an item change: the event is one half of a rename.
constexpr uint32_t KDA_ITEM_CHANGE_RENAME = 0x1;

// The data of the item notifications (valid during the call only).
struct KdaFolderItemChange {
  IKdaFolder* folder;
  KDAITEM item;
  uint32_t flags;
};
