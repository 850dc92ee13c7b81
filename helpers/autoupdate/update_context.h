// SPDX-License-Identifier: GPL-3.0-or-later
// The record the update dialog shares with its check and download threads: the command line,
// the machine's trust settings, the offer, the message to show and each thread's outcome.
// Everything both sides touch is guarded by the recursive lock.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "helpers/autoupdate/command_params.h"
#include "helpers/autoupdate/updater_settings.h"
#include "platform/com/hresult.h"
#include "platform/win/types.h"

enum UpdateState : int {
  StateStart = 0,
  StateChecking = 1,
  StateOffer = 2,
  StateShowMessage = 3,
  StateUpToDate = 4,
  StateCheckFailed = 5,
  StateOfferShown = 6,
  StateDownloadRequested = 7,
  StateDownloading = 8,
  StateDownloaded = 9,
  StateDownloadFailed = 10,
  StateCloseApplication = 11,
  StateWaitApplication = 12,
  StateRunInstaller = 13,
  StateDone = 15,
};

struct SUpdateContext {
  explicit SUpdateContext(const CCmdParams& parameters);

  const CCmdParams parameters;  // a copy: the record outlives no caller's object
  const std::wstring productKey;  // the user's settings of the product
  const SMachineSettings machine;
  std::recursive_mutex lock;
  std::atomic<bool> cancel{false};
  HWND progressWindow = nullptr;  // the download posts PBM_SETPOS to it
  int state = StateStart;
  HRESULT checkResult = 0;
  bool updateAvailable = false;
  int offeredBuild = 0;
  std::wstring description, infoUrl, downloadUrl;
  HRESULT downloadResult = 0;
  std::wstring targetPath;
  bool messagePending = false;
  std::wstring messageId, messageUrl;
};

// The folder the product's installers are downloaded into:
// "<product data folder>/autoupdate.<language in lower case>".
std::wstring DownloadFolder(const CCmdParams& parameters);
