// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpers/autoupdate/updater_settings.h"

#include "platform/win/text.h"

namespace {

// Reads the machine-wide updater settings as UTF-8 text, each with an empty string as the default
// passed to the registry read.
std::string MachineText(const wchar_t* name) {
  return kp::WideToUtf8(ReadRegString(HKEY_LOCAL_MACHINE, kMachineKey, name, std::wstring()));
}

}  // namespace

SMachineSettings ReadMachineSettings() {
  return {MachineText(L"Server"), MachineText(L"CAFile"), MachineText(L"PublisherCertificate")};
}
