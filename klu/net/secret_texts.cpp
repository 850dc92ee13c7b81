// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/net/secret_texts.h"

#if KELVO_HAVE_LIBSECRET
#include "kba/debug_log.h"
#include "klu/net/secret_functions.h"
#include "platform/win/text.h"
#endif

namespace {

#if KELVO_HAVE_LIBSECRET

// Keeps, finds and drops named texts through libsecret's synchronous calls. The three functions
// share one schema and one attribute, so a text is found again only under the name it was stored
// with. Each first asks Secret() for the library and gives up when that is null, then passes the
// call's error to Answered, which logs and frees it. In a build without libsecret the same
// functions report that nothing can be reached.
constexpr char kNameAttribute[] = "name";

// The schema's name is matched too, so that only the suite's own items are ever found or cleared.
const SecretSchema* Schema() {
  // Built once and kept for the life of the process, so the returned pointer stays valid. The
  // zeroed remainder of the attributes ends their list.
  static const SecretSchema schema = [] {
    SecretSchema made{};
    made.name = "org.kelvo.Secret";
    made.flags = SECRET_SCHEMA_NONE;
    made.attributes[0] = {kNameAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING};
    return made;
  }();
  return &schema;
}

// The service's message goes to the debug log: it names the failure, never the secret.
bool Answered(GError* error) {
  if (!error) return true;
  const std::wstring line = L"The Secret Service did not answer: " + kp::Utf8ToWide(error->message);
  Kba::DebugLogPrintW(Kba::DltGeneral, line.c_str());
  Secret()->g_error_free(error);
  return false;
}

#endif

}  // namespace

#if KELVO_HAVE_LIBSECRET

SecretTextResult LoadSecretText(const char* name, std::wstring& text) {
  // Emptied first, so that no early return leaves an older text with the caller.
  text.clear();
  const SecretFunctions* library = Secret();
  if (library == nullptr) return SecretTextResult::kServiceUnreachable;
  GError* error = nullptr;
  gchar* secret = library->secret_password_lookup_sync(Schema(), nullptr, &error, kNameAttribute, name, nullptr);
  // The error is tested before the secret, because the secret is null both when the call failed
  // and when nothing is kept under the name.
  if (!Answered(error)) return SecretTextResult::kServiceUnreachable;
  if (!secret) return SecretTextResult::kNotFound;
  text = kp::Utf8ToWide(secret);
  library->secret_password_free(secret);
  return SecretTextResult::kFound;
}

BOOL StoreSecretText(const char* name, const char* label, const std::wstring& text) {
  const SecretFunctions* library = Secret();
  if (library == nullptr) return FALSE;
  GError* error = nullptr;
  const gboolean stored = library->secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label,
                                                     kp::WideToUtf8(text).c_str(), nullptr, &error, kNameAttribute,
                                                     name, nullptr);
  // Answered comes first so that an error is logged and freed whatever `stored` says.
  return Answered(error) && stored ? TRUE : FALSE;
}

BOOL ForgetSecretText(const char* name) {
  const SecretFunctions* library = Secret();
  if (library == nullptr) return FALSE;
  GError* error = nullptr;
  // The call's own result is not used: having nothing to remove still counts as success.
  library->secret_password_clear_sync(Schema(), nullptr, &error, kNameAttribute, name, nullptr);
  return Answered(error) ? TRUE : FALSE;
}

#else  // built without libsecret: there is never a service to reach

SecretTextResult LoadSecretText(const char*, std::wstring& text) {
  text.clear();
  return SecretTextResult::kServiceUnreachable;
}

BOOL StoreSecretText(const char*, const char*, const std::wstring&) { return FALSE; }

BOOL ForgetSecretText(const char*) { return FALSE; }

#endif
