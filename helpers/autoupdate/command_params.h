// SPDX-License-Identifier: GPL-3.0-or-later
// The updater's command line as the main application writes it ("/reason auto /kluplatform
// x64 /currentbuild 5 /productid 1 /customizationid 0 /language ENU [/messageid id]") and the
// decision whether a run goes ahead at all.
#pragma once

#include <string>
#include <vector>

struct CCmdParams {
  std::wstring reason = L"auto";  // "auto", "forced" or "showmessage", any case
  std::wstring kluPlatform;
  int currentBuild = 0;
  int productId = 0;
  int customizationId = 0;
  std::wstring language;
  std::wstring messageId;

  // Each argument that starts with "/" or "-" names a switch (any case); the next argument
  // that is no switch is its value. An unknown switch's value and a value after no switch are
  // ignored; numbers take their leading digits (0 for none).
  void Parse(const std::vector<std::wstring>& arguments);
  bool IsReason(const wchar_t* name) const;
};

// Whether the run ends at once: "Disable" set in the product's settings (not for a forced run),
// a build, product or customization number not above 0, or no language.
bool UpdatesDisabled(const CCmdParams& params);

// Whether a run that is not forced has nothing to check: the machine names no update server.
// Such a run (klu starts one at each start) ends before it opens any window.
bool NothingToCheck(const CCmdParams& params);
