// SPDX-License-Identifier: GPL-3.0-or-later
// Proxy settings: each setter stores what it names and no more; dropping authentication keeps
// the old user and password but stops sending them.
#include "klu/utils/proxy_socket.h"

#include <gtest/gtest.h>

namespace {

TEST(ProxySocket, TheSameProxyWithoutCredentialsStopsSendingThem) {
  CAsyncProxySocket socket;
  socket.SetProxy(2, "proxy.example", 1080, "user", "secret");
  EXPECT_TRUE(socket.UsesAuthentication());
  socket.SetProxy(2, "proxy.example", 1080);
  EXPECT_FALSE(socket.UsesAuthentication());
  EXPECT_EQ("user", socket.ProxyUser());
  EXPECT_EQ("secret", socket.ProxyPassword());
}

TEST(ProxySocket, TheTypeAloneChangesNothingElse) {
  CAsyncProxySocket socket;
  socket.SetProxy(1, "proxy.example", 3128, "user", "secret");
  socket.SetProxy(4);
  EXPECT_EQ(4, socket.ProxyType());
  EXPECT_EQ("proxy.example", socket.ProxyHost());
  EXPECT_EQ(3128, socket.ProxyPort());
  EXPECT_EQ("user", socket.ProxyUser());
  EXPECT_EQ("secret", socket.ProxyPassword());
  EXPECT_TRUE(socket.UsesAuthentication());
}

}  // namespace
