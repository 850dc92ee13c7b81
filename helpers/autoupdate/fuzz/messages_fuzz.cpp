// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the message-centre loader as the stored messages document, and
// the reply's "messages" element taken out whole and loaded again, as a check stores it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "klu/utils/markup.h"
#include "klu/utils/message_centre.h"
#include "platform/win/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::wstring text = kp::Utf8ToWide(std::string(reinterpret_cast<const char*>(data), size));
  CMsgCenterMessages list;
  list.LoadFromXml(text, 1);
  CMarkup reply;
  if (reply.SetDoc(text) && reply.FindChildElem(L"messages")) list.LoadFromXml(reply.GetChildSubDoc(), 1);
  return 0;
}
