#include "platform/win32/process_user.h"

#include <vector>

#include "platform/win32/win32_file.h"

// After windows.h.
#include <sddl.h>

namespace marlwick::win32 {
namespace {

// One piece of a token's information, as the system fills it in.
std::vector<char> TokenPiece(HANDLE token, TOKEN_INFORMATION_CLASS which) {
  DWORD size = 0;
  GetTokenInformation(token, which, nullptr, 0, &size);
  std::vector<char> piece(size);
  if (size == 0 || !GetTokenInformation(token, which, piece.data(), size, &size)) piece.clear();
  return piece;
}

std::vector<char> UserOf(HANDLE token) { return TokenPiece(token, TokenUser); }

PSID SidOf(std::vector<char>& user) {
  return user.empty() ? nullptr : reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
}

// "DOMAIN\name" of an account, as the system names it.
std::string AccountName(PSID sid) {
  char name[256];
  char domain[256];
  DWORD name_size = sizeof name;
  DWORD domain_size = sizeof domain;
  SID_NAME_USE use{};
  if (!LookupAccountSidA(nullptr, sid, name, &name_size, domain, &domain_size, &use)) {
    return "an account without a name";
  }
  return domain_size > 0 ? std::string(domain) + "\\" + name : std::string(name);
}

// The Administrators group, enabled: a filtered token of an administrator who has not
// elevated carries the group for denying only, and is no administrator.
bool AdministratorsEnabled(HANDLE token) {
  BYTE administrators[SECURITY_MAX_SID_SIZE];
  DWORD size = sizeof administrators;
  if (!CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &size)) {
    return false;
  }
  std::vector<char> piece = TokenPiece(token, TokenGroups);
  if (piece.empty()) return false;
  const auto* groups = reinterpret_cast<const TOKEN_GROUPS*>(piece.data());
  for (DWORD i = 0; i < groups->GroupCount; ++i) {
    const SID_AND_ATTRIBUTES& group = groups->Groups[i];
    if ((group.Attributes & SE_GROUP_ENABLED) != 0 && EqualSid(group.Sid, administrators)) {
      return true;
    }
  }
  return false;
}

// This process's user, or an empty piece when the system cannot tell.
std::vector<char> OwnUser() {
  HANDLE raw = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) return {};
  UniqueHandle token(raw);
  return UserOf(token.get());
}

}  // namespace

PSECURITY_DESCRIPTOR OwnUserAndAdministratorsOnly() {
  std::vector<char> user = OwnUser();
  char* sid_text = nullptr;
  if (SidOf(user) == nullptr || !ConvertSidToStringSidA(SidOf(user), &sid_text)) return nullptr;
  // Protected, so that nothing is inherited: the system, the administrators, this user.
  std::string sddl = std::string("D:P(A;;GA;;;SY)(A;;GA;;;BA)(A;;GA;;;") + sid_text + ")";
  LocalFree(sid_text);
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1,
                                                            &descriptor, nullptr)) {
    return nullptr;
  }
  return descriptor;
}

bool SameUserOrAdministrator(DWORD process, std::string* who) {
  UniqueHandle peer(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process));
  HANDLE raw_token = nullptr;
  if (!peer.valid() || !OpenProcessToken(peer.get(), TOKEN_QUERY, &raw_token)) {
    *who = "a user this program may not ask about";
    return false;
  }
  UniqueHandle peer_token(raw_token);
  std::vector<char> peer_user = UserOf(peer_token.get());
  std::vector<char> own_user = OwnUser();
  if (SidOf(peer_user) == nullptr || SidOf(own_user) == nullptr) {
    *who = "a user this program cannot tell";
    return false;
  }
  *who = AccountName(SidOf(peer_user));
  return EqualSid(SidOf(peer_user), SidOf(own_user)) || AdministratorsEnabled(peer_token.get());
}

}  // namespace marlwick::win32
