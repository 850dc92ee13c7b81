// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/net/ftp_passwords.h"

#include <map>
#include <mutex>
#include <utility>

#if KELVO_HAVE_LIBSECRET
#include "kba/debug_log.h"
#include "klu/net/secret_functions.h"
#include "platform/win/text.h"
#endif

namespace {

// The passwords typed while no Secret Service could be reached, for the life of the process.
class SessionPasswords {
 public:
  bool Find(int connectionId, FtpPassword which, std::wstring& text) {
    const std::lock_guard<std::mutex> hold(lock_);
    const auto found = typed_.find({connectionId, which});
    if (found == typed_.end()) return false;
    text = found->second;
    return true;
  }
  void Keep(int connectionId, FtpPassword which, const std::wstring& text) {
    const std::lock_guard<std::mutex> hold(lock_);
    typed_[{connectionId, which}] = text;
  }
  void Drop(int connectionId, FtpPassword which) {
    const std::lock_guard<std::mutex> hold(lock_);
    typed_.erase({connectionId, which});
  }

 private:
  std::mutex lock_;
  std::map<std::pair<int, FtpPassword>, std::wstring> typed_;
};

SessionPasswords& Session() {
  static SessionPasswords session;
  return session;
}

#if KELVO_HAVE_LIBSECRET

// One item per connection and password; the schema's name is matched too, so that only the
// suite's own items are ever found or cleared.
constexpr char kConnectionAttribute[] = "connection";
constexpr char kWhichAttribute[] = "password";

const SecretSchema* Schema() {
  static const SecretSchema schema = [] {
    SecretSchema made{};
    made.name = "org.kelvo.FtpConnection";
    made.flags = SECRET_SCHEMA_NONE;
    made.attributes[0] = {kConnectionAttribute, SECRET_SCHEMA_ATTRIBUTE_INTEGER};
    made.attributes[1] = {kWhichAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING};
    return made;
  }();
  return &schema;
}

const char* WhichName(FtpPassword which) { return which == FtpPassword::kProxy ? "proxy" : "account"; }

// Any error means the service could not do what was asked: its bus or the service itself is
// missing, or it refused; the caller then falls back on the session. The service's message goes
// to the debug log (it names the failure, never a password).
bool Answered(GError* error) {
  if (!error) return true;
  const std::wstring line = L"The Secret Service did not answer for an FTP password: " + kp::Utf8ToWide(error->message);
  Kba::DebugLogPrintW(Kba::DltGeneral, line.c_str());
  Secret()->g_error_free(error);
  return false;
}

FtpPasswordResult ServiceLookup(int connectionId, FtpPassword which, std::wstring& text) {
  const SecretFunctions* library = Secret();
  if (library == nullptr) return FtpPasswordResult::kServiceUnreachable;
  GError* error = nullptr;
  gchar* secret = library->secret_password_lookup_sync(Schema(), nullptr, &error, kConnectionAttribute, connectionId,
                                              kWhichAttribute, WhichName(which), nullptr);
  if (!Answered(error)) return FtpPasswordResult::kServiceUnreachable;
  if (!secret) return FtpPasswordResult::kNotFound;
  text = kp::Utf8ToWide(secret);
  library->secret_password_free(secret);
  return FtpPasswordResult::kFound;
}

bool ServiceStore(int connectionId, FtpPassword which, const std::wstring& text) {
  const SecretFunctions* library = Secret();
  if (library == nullptr) return false;
  // The label is what the desktop's password manager shows: the connection, never the password.
  std::string label = "Kelvo FTP connection " + std::to_string(connectionId);
  if (which == FtpPassword::kProxy) label += " (proxy)";
  GError* error = nullptr;
  const gboolean stored =
      library->secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), kp::WideToUtf8(text).c_str(),
                                 nullptr, &error, kConnectionAttribute, connectionId, kWhichAttribute,
                                 WhichName(which), nullptr);
  return Answered(error) && stored;
}

bool ServiceForget(int connectionId) {
  const SecretFunctions* library = Secret();
  if (library == nullptr) return false;
  GError* error = nullptr;
  library->secret_password_clear_sync(Schema(), nullptr, &error, kConnectionAttribute, connectionId, nullptr);
  return Answered(error);
}

#else  // built without libsecret: there is never a service to reach

FtpPasswordResult ServiceLookup(int, FtpPassword, std::wstring&) { return FtpPasswordResult::kServiceUnreachable; }

bool ServiceStore(int, FtpPassword, const std::wstring&) { return false; }

bool ServiceForget(int) { return false; }

#endif

}  // namespace

FtpPasswordResult LoadFtpPassword(int connectionId, FtpPassword which, std::wstring& text,
                                  const FtpPasswordAsk& ask) {
  text.clear();
  const FtpPasswordResult answer = ServiceLookup(connectionId, which, text);
  if (answer != FtpPasswordResult::kServiceUnreachable) return answer;
  if (Session().Find(connectionId, which, text)) return FtpPasswordResult::kFound;
  if (!ask) return FtpPasswordResult::kServiceUnreachable;
  std::wstring typed;
  if (!ask(connectionId, which, typed)) return FtpPasswordResult::kNotFound;
  Session().Keep(connectionId, which, typed);
  text = std::move(typed);
  return FtpPasswordResult::kFound;
}

BOOL StoreFtpPassword(int connectionId, FtpPassword which, const std::wstring& text) {
  if (ServiceStore(connectionId, which, text)) {
    Session().Drop(connectionId, which);
    return TRUE;
  }
  Session().Keep(connectionId, which, text);
  return FALSE;
}

BOOL ForgetFtpPasswords(int connectionId) {
  for (const FtpPassword which : {FtpPassword::kAccount, FtpPassword::kProxy}) Session().Drop(connectionId, which);
  return ServiceForget(connectionId) ? TRUE : FALSE;
}
