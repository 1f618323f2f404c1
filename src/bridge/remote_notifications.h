#pragma once

namespace veranto::bridge {

// Posted by the application delegate with the device token bytes as the object.
inline constexpr const char* kDidRegisterForRemoteNotifications =
    "VerantoBridgeDidRegisterForRemoteNotifications";
// Posted by the application delegate with the registration error as the object.
inline constexpr const char* kDidFailToRegisterForRemoteNotifications =
    "VerantoBridgeDidFailToRegisterForRemoteNotifications";

}  // namespace veranto::bridge
