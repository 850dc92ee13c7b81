// SPDX-License-Identifier: GPL-3.0-or-later
// The numbered texts of the burner's log lines.
#pragma once

enum BurnTextId {
  kTextDiscBurn = 31771,
  kTextNameChanged = 31774,     // kind, old name, new name
  kTextOperationFailed = 31793,
  kTextBurnFailed = 31794,
  kTextImageFile = 31804,       // the image path
  kTextMakingVolume = 31805,
  kTextImageBurn = 31806,
  kTextBurnDone = 31813,
  kTextWriting = 31815,
};

// The text of the number; empty for a number without one.
const char* BurnText(int id);
