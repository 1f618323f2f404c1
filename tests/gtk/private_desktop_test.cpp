// The test process's own desktop reaches what its session bus starts: the accessibility
// bus that GTK asks for is this process's, not one every GUI test on the machine binds.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <string>

#include "support/private_desktop.h"

namespace {

using veranto::testsupport::privateDesktop;

TEST(PrivateDesktop, TheAccessibilityBusLiesInTheTestsOwnRuntimeFolder) {
  const auto& desktop = privateDesktop();
  ASSERT_FALSE(desktop.busAddress.empty());
  GError* error = nullptr;
  // A connection of its own: GIO's shared one would outlive the test.
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      desktop.busAddress.c_str(),
      GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                           G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  ASSERT_NE(bus, nullptr) << error->message;
  // The bus starts the launcher on this call, as it does for GTK.
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", nullptr,
      G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, 30000, nullptr, &error);
  g_dbus_connection_close_sync(bus, nullptr, nullptr);
  g_object_unref(bus);
  ASSERT_NE(reply, nullptr) << error->message;
  const gchar* address = nullptr;
  g_variant_get(reply, "(&s)", &address);
  const std::string prefix = "unix:path=" + desktop.runtimeDir + "/";
  EXPECT_EQ(std::string(address).rfind(prefix, 0), 0u) << address;
  g_variant_unref(reply);
}

}  // namespace
