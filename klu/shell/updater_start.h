// SPDX-License-Identifier: GPL-3.0-or-later
// Starting the separate updater program with a command line that says why ("auto" at every
// start, "forced" when the user asks, "showmessage" for a message of the message centre,
// "checknewmessages") and which product, build and language are installed. The application
// only reads the updater's settings, and carries on silently when the updater is missing.
#pragma once

#include <string>

#include "klu/utils/process.h"

// The installed product as the updater knows it; it also names the updater's settings key.
struct InstalledProduct {
  int product;
  int customization;
};
InstalledProduct GetInstalledProduct();

// Fills the process description of the updater program "autoupdate" beside this program: 0 when the updater is to be started, E_ABORT when the
// reason's condition says no, E_INVALIDARG for no reason or "showmessage" without a message.
HRESULT PrepareUpdaterProcess(CProcess* process, const wchar_t* reason, const wchar_t* messageId);
// Starts the updater for the reason and lets it go.
void StartUpdater(const wchar_t* reason, const wchar_t* messageId);
