// SPDX-License-Identifier: GPL-3.0-or-later
// The numbered texts of the burner's log lines.
#pragma once

enum BurnTextId {
  kTextBurnButton = 31766,
  kTextSaveImageButton = 31767,
  kTextCancelButton = 31768,
  kTextCloseButton = 31769,
  kTextDiscBurn = 31771,
  kTextNameChanged = 31774,     // kind, old name, new name
  kTextBlank = 31775,           // yes or no
  kTextErasable = 31776,
  kTextNo = 31777,
  kTextSpeeds = 31778,          // the speeds joined
  kTextUsable = 31779,
  kTextMedium = 31780,          // its name
  kTextNoMedium = 31781,
  kTextUnknownMedium = 31782,
  kTextWritable = 31783,
  kTextYes = 31784,
  kTextMediumChanged = 31785,
  kTextNoFormats = 31786,
  kTextReadFormats = 31787,
  kTextWriteFormats = 31788,
  kTextEjecting = 31790,
  kTextSearchingDrives = 31791,
  kTextErasing = 31792,
  kTextOperationFailed = 31793,
  kTextBurnFailed = 31794,
  kTextEngineStarts = 31796,
  kTextMediumInfo = 31797,      // its name
  kTextDataDisc = 31798,
  kTextVideoDisc = 31799,
  kTextDataImage = 31800,
  kTextVideoImage = 31801,
  kTextNoDrive = 31802,
  kTextDriveNotOpened = 31803,
  kTextImageFile = 31804,       // the image path
  kTextMakingVolume = 31805,
  kTextImageBurn = 31806,
  kTextDrive = 31807,           // its name
  kTextWriteSpeed = 31808,      // the long speed text
  kTextOpenFailed = 31809,
  kTextNoSptd = 31810,
  kTextLayerVersion = 31812,    // one number
  kTextBurnDone = 31813,
  kTextWriting = 31815,
  kTextStopBurn = 31816,
  kTextStopErase = 31817,
  kTextEraseFirst = 31818,
  kTextStillClosing = 31819,
  kTextImageFilter = 31820,
};

// The text of the number; empty for a number without one.
const char* BurnText(int id);
