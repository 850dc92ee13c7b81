// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpers/autoupdate/command_params.h"

#include <cwchar>
#include <cwctype>

#include "helpers/autoupdate/updater_settings.h"
#include "klu/utils/message_centre.h"

namespace {

// Turns the command line into parameters and decides from them and the settings whether a run goes
// on. Parse must come first, since both decisions read its fields; a forced reason bypasses the
// settings in each, but not the checks on numbers and language.
bool SameNoCase(const std::wstring& a, const wchar_t* b) { return wcscasecmp(a.c_str(), b) == 0; }

// The leading decimal digits (with an optional sign) as a 32-bit number; 0 for none.
int LeadingNumber(const std::wstring& text) {
  return static_cast<int>(std::wcstol(text.c_str(), nullptr, 10));
}

// A language module's extension: letters and digits only, since it names the download folder.
bool IsLanguageCode(const std::wstring& code) {
  if (code.empty()) return false;
  for (wchar_t c : code) {
    // The second test limits letters to ASCII, whatever the locale accepts: "ENU" passes, "../x"
    // does not.
    if (!std::iswalnum(c) || c > 0x7F) return false;
  }
  return true;
}

}  // namespace

void CCmdParams::Parse(const std::vector<std::wstring>& arguments) {
  std::wstring pending;
  for (const std::wstring& argument : arguments) {
    if (!argument.empty() && (argument[0] == L'/' || argument[0] == L'-')) {
      // A switch directly after another replaces it, so "/reason /language ENU" sets only the
      // language.
      pending = argument.substr(1);
      continue;
    }
    if (SameNoCase(pending, L"reason")) reason = argument;
    else if (SameNoCase(pending, L"kluplatform")) kluPlatform = argument;
    else if (SameNoCase(pending, L"currentbuild")) currentBuild = LeadingNumber(argument);
    else if (SameNoCase(pending, L"productid")) productId = LeadingNumber(argument);
    else if (SameNoCase(pending, L"customizationid")) customizationId = LeadingNumber(argument);
    else if (SameNoCase(pending, L"language")) language = argument;
    else if (SameNoCase(pending, L"messageid")) messageId = argument;
    // A switch takes one value: in "/reason forced auto" the reason stays forced and "auto" is
    // dropped.
    pending.clear();
  }
}

bool CCmdParams::IsReason(const wchar_t* name) const { return SameNoCase(reason, name); }

bool UpdatesDisabled(const CCmdParams& params) {
  if (params.currentBuild <= 0 || params.productId <= 0 || params.customizationId <= 0 || !IsLanguageCode(params.language))
    return true;
  // Reached only with a product number above 0, which selects the settings key.
  return !params.IsReason(L"forced") && ReadRegBool(HKEY_CURRENT_USER, UpdaterProductKey(params.productId), L"Disable", 0);
}

bool NothingToCheck(const CCmdParams& params) {
  // A forced run returns false here without reading the machine settings.
  return !params.IsReason(L"forced") && ReadMachineSettings().server.empty();
}
