// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpers/autoupdate/update_check.h"

#include "helpers/autoupdate/comm_windows.h"
#include "helpers/autoupdate/https_transfer.h"
#include "helpers/autoupdate/update_reply.h"
#include "helpers/autoupdate/update_request.h"
#include "klu/utils/markup.h"
#include "klu/utils/message_centre.h"
#include "platform/win/module.h"
#include "platform/win/text.h"

namespace {

// The installation folder: the folder above the one that holds this program.
std::wstring InstallationFolder() {
  std::wstring folder = kp::ProgramDirectory();
  while (folder.size() > 1 && folder.back() == L'/') folder.pop_back();
  const size_t slash = folder.find_last_of(L'/');
  return slash == std::wstring::npos || slash == 0 ? std::wstring() : folder.substr(0, slash);
}

std::string CheckAddress(const SUpdateContext& context, const std::wstring& hash) {
  const CCmdParams& params = context.parameters;
  SUpdateQuery query;
  query.systemIs64Bit = true;
  query.kluPlatform = kp::WideToUtf8(params.kluPlatform);
  query.currentBuild = params.currentBuild;
  query.productId = params.productId;
  query.customizationId = params.customizationId;
  query.language = kp::WideToUtf8(params.language);
  query.communicationHash = kp::WideToUtf8(hash);
  query.testUpdates = ReadRegBool(HKEY_CURRENT_USER, context.productKey, L"EnableTestUpdates", false);
  return BuildCheckUrl(context.machine.server, query);
}

// The reply's "messages" element, stored and loaded; the first new popup entry is to be shown.
void TakeMessages(const std::string& reply, SUpdateContext* context) {
  CMarkup document;
  if (!document.SetDoc(kp::Utf8ToWide(reply.substr(0, reply.find('\0')))) || !document.FindElem(L"autoupdate"))
    return;
  document.ResetChildPos();
  if (!document.FindChildElem(L"messages")) return;
  const std::wstring messages = document.GetChildSubDoc();
  const int product = context->parameters.productId;
  StoreMessagesDocument(product, messages);
  CMsgCenterMessages list;
  list.LoadFromXml(messages, product);
  for (const SMsgCenterMessage& entry : list.Messages()) {
    if ((entry.flags & kMsgPopup) && (entry.flags & kMsgNew)) {
      context->messagePending = true;
      context->messageId = entry.id;
      context->messageUrl = IsHttpsAddress(kp::WideToUtf8(entry.url)) ? entry.url : std::wstring();
      context->state = StateShowMessage;
      break;
    }
  }
  PostToCommWindows(kReloadMessagesMessage);
}

void TakeReply(const std::string& reply, const std::wstring& hash, SUpdateContext* context) {
  const int skipBuild = ReadRegDword(HKEY_CURRENT_USER, context->productKey, L"SkipBuild", 0);
  const SUpdateReply parsed = ParseUpdateReply(reply, hash, context->parameters.currentBuild, skipBuild);
  if (!parsed.hasAutoupdate) return;
  WriteRegString(HKEY_CURRENT_USER, context->productKey, L"CommunicationHash", parsed.communicationHash.c_str());
  if (parsed.hasPage) {
    context->offeredBuild = parsed.offeredBuild;
    context->infoUrl = parsed.infoUrl;
    context->downloadUrl = parsed.downloadUrl;
    context->description = parsed.description;
    context->updateAvailable = parsed.updateAvailable;
  }
  TakeMessages(reply, context);
  if (!parsed.uninstallUrl.empty()) {
    WriteRegString(HKEY_CURRENT_USER, kUninstallKey, InstallationFolder().c_str(), parsed.uninstallUrl.c_str());
    WriteRegString(HKEY_CURRENT_USER, kUninstallKey, L"", parsed.uninstallUrl.c_str());
  }
}

}  // namespace

unsigned CheckThreadProc(SUpdateContext* context) {
  context->updateAvailable = context->messagePending = false;
  context->offeredBuild = 0;
  context->description.clear();
  context->infoUrl.clear();
  context->downloadUrl.clear();
  const std::wstring hash = ReadRegString(HKEY_CURRENT_USER, context->productKey, L"CommunicationHash", L"");
  const std::string address = CheckAddress(*context, hash);
  STransferOptions options;
  options.extraCaFile = context->machine.caFile;
  options.cancel = &context->cancel;
  std::string reply;
  const HRESULT result = HttpGetToMemory(address, options, &reply);
  std::lock_guard<std::recursive_mutex> held(context->lock);
  context->checkResult = result;
  if (SUCCEEDED(result)) TakeReply(reply, hash, context);
  return 0;
}
