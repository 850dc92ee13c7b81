// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpers/autoupdate/update_context.h"

#include <cwctype>

#include "klu/utils/message_centre.h"

SUpdateContext::SUpdateContext(const CCmdParams& params)
    : parameters(params), productKey(UpdaterProductKey(params.productId)), machine(ReadMachineSettings()) {}

std::wstring DownloadFolder(const CCmdParams& parameters) {
  std::wstring language = parameters.language;
  for (wchar_t& c : language) c = static_cast<wchar_t>(std::towlower(c));
  return ProductDataFolder(parameters.productId) + L"/autoupdate." + language;
}
