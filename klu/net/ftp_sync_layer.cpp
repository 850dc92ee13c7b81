// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/net/ftp_sync_layer.h"

#include <algorithm>

#include "kba/xml_document.h"
#include "klu/net/ftp_list_line.h"
#include "platform/win/format.h"
#include "platform/win/text.h"

namespace {

// Names and folders longer than this (in their server form) are not sent.
constexpr size_t kMaxServerName = 519;
constexpr int kListBlock = 1024;

// "day.month.year hour:minute:second", as the state file records a listed time.
std::wstring StateFileTime(const SYSTEMTIME& time) {
  return kp::FormatW(L"%02d.%02d.%02d %02d:%02d:%02d", time.wDay, time.wMonth, time.wYear, time.wHour, time.wMinute,
                     time.wSecond);
}

const SSyncFileEntry* FindByName(const SSyncFileList& list, const std::wstring& name) {
  for (const SSyncFileEntry& entry : list) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

// The entries of a listing's text, in listing order.
void ParseListing(std::string text, bool skipStateFile, SSyncFileList& list) {
  for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
  const std::string stateFile = kp::WideToUtf8(CFTPSyncLayer::kStateFile);
  for (size_t start = 0; start < text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    FtpListLine parsed;
    if (ParseListLine(text.data() + start, end - start, parsed)) {
      const std::string name = text.substr(start + parsed.nameStart, parsed.nameLength);
      const bool dots = name == "." || name == "..";
      const bool skipped = (dots && parsed.changeFolder) || (skipStateFile && name == stateFile);
      if (!skipped) {
        SSyncFileEntry entry;
        entry.name = kp::Utf8ToWide(name);
        entry.folder = parsed.changeFolder ? 1 : 0;
        entry.file = parsed.retrieve ? 1 : 0;
        entry.size = parsed.hasSize ? parsed.size : 0;
        entry.time = SystemTimeFromSeconds(parsed.hasTime ? parsed.time : 0);
        list.push_back(std::move(entry));
      }
    }
    start = end + 1;
  }
}

}  // namespace

CFTPSyncLayer::CFTPSyncLayer() { m_client.SetCallback(&CFTPSyncLayer::Bridge, this); }

CFTPSyncLayer::~CFTPSyncLayer() = default;

int CFTPSyncLayer::Bridge(int, const char* text, void* layer) {
  if (layer == nullptr) return 0;
  auto* self = static_cast<CFTPSyncLayer*>(layer);
  if (text == nullptr || *text == '\0') return self->NotifyVoid();
  const std::wstring wide = kp::Utf8ToWide(text);
  return self->NotifyLog(wide.c_str());
}

bool CFTPSyncLayer::Connect(const SSyncSideSettings& s) {
  using kp::WideToUtf8;
  m_bCacheValid = false;
  return m_client.Connect(s.proxyType, s.firewallType, WideToUtf8(s.proxyHost), s.proxyPort, WideToUtf8(s.proxyUser),
                          WideToUtf8(s.proxyPassword), WideToUtf8(s.host), s.port, WideToUtf8(s.user),
                          WideToUtf8(s.password), WideToUtf8(s.account));
}

bool CFTPSyncLayer::Disconnect() {
  m_client.Disconnect();
  return true;
}

bool CFTPSyncLayer::NameCommand(std::string_view verb, const std::wstring& name) {
  const std::string serverName = kp::WideToUtf8(name);
  if (serverName.size() > kMaxServerName) return false;
  return m_client.SendCommand(std::string(verb) + " " + serverName);
}

bool CFTPSyncLayer::ChangeDir(const std::wstring& name) {
  const bool changed = NameCommand("CWD", name);
  m_bCacheValid = QueryCurrentDir(m_strCurrentDir);
  return changed;
}

bool CFTPSyncLayer::QueryCurrentDir(std::wstring& folder) {
  if (!m_client.SendCommand("PWD")) return false;
  const std::string& reply = m_client.GetLastReply();
  const size_t first = reply.find('"');
  const size_t last = reply.rfind('"');
  if (first == std::string::npos || last == first) return false;
  folder = kp::Utf8ToWide(reply.substr(first + 1, last - first - 1));
  return true;
}

bool CFTPSyncLayer::GetCurrentDir(std::wstring& folder, bool cachedAllowed) {
  if (cachedAllowed && m_bCacheValid) {
    folder = m_strCurrentDir;
    return true;
  }
  return QueryCurrentDir(folder);
}

bool CFTPSyncLayer::MakeDir(const std::wstring& name) { return NameCommand("MKD", name); }

bool CFTPSyncLayer::RemoveDir(const std::wstring& name) { return NameCommand("RMD", name); }

bool CFTPSyncLayer::DeleteFile(const std::wstring& name) { return NameCommand("DELE", name); }

bool CFTPSyncLayer::ListFolder(const std::wstring& argument, bool skipStateFile, SSyncFileList& list) {
  std::string text;
  if (!Fetch("LIST", argument, text)) return false;
  ParseListing(std::move(text), skipStateFile, list);
  return true;
}

bool CFTPSyncLayer::Fetch(std::string_view verb, const std::wstring& argument, std::string& bytes) {
  bytes.clear();
  const std::string serverArgument = kp::WideToUtf8(argument);
  if (serverArgument.size() > kMaxServerName || !m_client.OpenFileTransfer(serverArgument, verb)) return false;
  char block[kListBlock];
  for (int got = 1; got > 0;) {
    if (!m_client.ReadFileData(block, sizeof block, got)) {
      m_client.CloseFileTransfer();
      return false;
    }
    bytes.append(block, static_cast<size_t>(got));
  }
  return m_client.CloseFileTransfer();
}

bool CFTPSyncLayer::GetFileList(SSyncFileList& list, bool withChecksums, bool includeStateFile) {
  if (!ListFolder(L"", !includeStateFile, list)) return false;
  if (withChecksums) ReadStateFile(list);
  return true;
}

void CFTPSyncLayer::ReadStateFile(SSyncFileList& list) {
  SSyncFileEntry info;
  std::string bytes;
  if (!GetFileInfo(kStateFile, info) || info.size <= 0 || !Fetch("RETR", kStateFile, bytes)) bytes.clear();
  ApplyStateFile(bytes.empty() ? L"<klufiles/>" : kp::Utf8ToWide(bytes), list);
}

void ApplyStateFile(const std::wstring& text, SSyncFileList& list) {
  CEDOMW document;
  document.SetDoc(text);
  document.ResetPos();
  if (!document.FindElem() || !document.IntoElem()) return;
  while (document.FindElem(L"klufile")) {
    const std::wstring name = document.GetAttrib(L"name");
    const std::wstring time = document.GetAttrib(L"datetime");
    const std::wstring size = document.GetAttrib(L"filesize");
    for (SSyncFileEntry& entry : list) {
      if (entry.name != name) continue;
      entry.recorded = 1;
      if (StateFileTime(entry.time) == time && std::to_wstring(entry.size) == size) {
        entry.checksum = document.GetAttrib(L"md5");
      }
    }
  }
}

bool CFTPSyncLayer::SaveCRC(const std::wstring& folder, const SSyncFileList& list) {
  SSyncFileList fresh;
  ListFolder(folder, true, fresh);
  CEDOMW document;
  document.AddElem(L"klufiles");
  for (const SSyncFileEntry& entry : list) {
    if (!entry.recorded) continue;
    document.AddChildElem(L"klufile");
    document.AddChildAttrib(L"name", entry.name.c_str());
    if (const SSyncFileEntry* listed = FindByName(fresh, entry.name)) {
      document.AddChildAttrib(L"datetime", StateFileTime(listed->time).c_str());
      document.AddChildAttrib(L"filesize", std::to_wstring(listed->size).c_str());
    }
    document.AddChildAttrib(L"md5", entry.checksum.c_str());
  }
  const std::string text = kp::WideToUtf8(document.GetDoc());
  if (OpenFile(folder + kStateFile, true)) {
    for (size_t done = 0; done < text.size();) {
      int written = 0;
      m_client.WriteFileData(text.data() + done, static_cast<int>(std::min<size_t>(kListBlock, text.size() - done)),
                             written);
      if (written <= 0) break;
      done += static_cast<size_t>(written);
    }
    CloseFile();
  }
  return true;
}

bool CFTPSyncLayer::OpenFile(const std::wstring& name, bool forWriting) {
  const std::string serverName = kp::WideToUtf8(name);
  if (serverName.size() > kMaxServerName) return false;
  return m_client.OpenFileTransfer(serverName, forWriting ? "STOR" : "RETR");
}

bool CFTPSyncLayer::ReadFile(void* buffer, int length, int& count) { return m_client.ReadFileData(buffer, length, count); }

bool CFTPSyncLayer::WriteFile(const void* data, int length, int& count) {
  return m_client.WriteFileData(data, length, count);
}

bool CFTPSyncLayer::CloseFile() { return m_client.CloseFileTransfer(); }

bool CFTPSyncLayer::GetFileInfo(const std::wstring& name, SSyncFileEntry& entry) {
  SSyncFileList found;
  if (!ListFolder(name, false, found) || found.empty()) return false;
  entry = found.front();
  return true;
}
