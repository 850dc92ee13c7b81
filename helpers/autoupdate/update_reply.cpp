// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpers/autoupdate/update_reply.h"

#include <cwchar>

#include "helpers/autoupdate/update_request.h"
#include "klu/utils/markup.h"
#include "platform/win/text.h"

namespace {

// Turns the update server's XML reply into an SUpdateReply. ParseUpdateReply starts with the sent
// token, so an early return on unusable input still carries it, then reads the "patch" and
// "uninstall" children of the root. ReadPatch decides whether the build counts as an offer, and
// each address passes through HttpsOnly before it is stored.
std::wstring HttpsOnly(const std::wstring& url) {
  return IsHttpsAddress(kp::WideToUtf8(url)) ? url : std::wstring();
}

// The first child of the current element with the name, counted from its first child.
bool FindFirstChild(CMarkup& document, const wchar_t* name) {
  document.ResetChildPos();
  return document.FindChildElem(name);
}

// An unsigned decimal attribute as the signed 32-bit number it is compared as; 0 when absent
// or not a number.
int BuildNumber(const std::wstring& text) {
  if (text.empty()) return 0;
  wchar_t* end = nullptr;
  // wcstoull stops at the first other character, so "12a" gives 0 below. A value above 31 bits
  // wraps in the cast: 4294967295 becomes -1.
  const unsigned long long value = std::wcstoull(text.c_str(), &end, 10);
  if (*end != L'\0' || text[0] == L'-') return 0;
  return static_cast<int>(static_cast<unsigned int>(value));
}

void ReadPatch(CMarkup& document, int currentBuild, int skipBuild, SUpdateReply* reply) {
  const int build = BuildNumber(document.GetChildAttrib(L"build"));
  const bool newer = skipBuild < build && currentBuild < build;
  // With current build 100 and skipped build 120, builds 110 and 120 leave the reply untouched and
  // 130 is offered. Build 0 fills in the page without an offer.
  if (!newer && build != 0) return;
  reply->updateAvailable = newer;
  reply->offeredBuild = build;
  reply->hasPage = true;
  reply->infoUrl = HttpsOnly(document.GetChildAttrib(L"info_url"));
  reply->downloadUrl = HttpsOnly(document.GetChildAttrib(L"url"));
  const std::wstring text = document.GetChildData();
  // OutOfElem must undo this step, or the later search for "uninstall" would run inside the patch
  // element.
  document.IntoElem();
  const bool hasChildren = document.FindChildElem();
  document.OutOfElem();
  reply->description = hasChildren ? std::wstring() : text;
}

}  // namespace

SUpdateReply ParseUpdateReply(std::string_view bytes, const std::wstring& sentHash, int currentBuild, int skipBuild) {
  SUpdateReply reply;
  reply.communicationHash = sentHash;
  const size_t zero = bytes.find('\0');
  if (zero != std::string_view::npos) bytes = bytes.substr(0, zero);
  CMarkup document;
  if (!document.SetDoc(kp::Utf8ToWide(bytes)) || !document.FindElem(L"autoupdate")) return reply;
  reply.hasAutoupdate = true;
  const std::wstring hash = document.GetAttrib(L"communicationhash");
  if (!hash.empty()) reply.communicationHash = hash;
  if (FindFirstChild(document, L"patch")) ReadPatch(document, currentBuild, skipBuild, &reply);
  if (FindFirstChild(document, L"uninstall")) reply.uninstallUrl = HttpsOnly(document.GetChildAttrib(L"url"));
  return reply;
}
