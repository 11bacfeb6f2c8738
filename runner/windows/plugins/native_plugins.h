#pragma once

#include "runner/windows/engine/engine.h"

#include <windows.h>

// The registration functions of the native plug-ins, each taking the registrar that the engine
// gives for the plug-in's registration name.
namespace velmora::win {

// Deep links (app_links_plugin.cpp). A later start hands its link to the running window as
// WM_COPYDATA marked with this tag, the link's UTF-8 text as the data.
inline constexpr ULONG_PTR kAppLinkCopyDataTag = 0x564C4E4B;
void AppLinksPluginRegister(PluginRegistrar* registrar);
// Hands this start's deep link to the window of the running instance. False when there was no
// link to hand over or the window did not take it.
bool SendAppLinkToInstance(HWND runningWindow);

// The push-messaging core: nothing to start on this platform (push_messaging_core_plugin.cpp).
void PushMessagingCorePluginRegister(PluginRegistrar* registrar);

// Provided by the platform's plug-in libraries, which are built with the engine.
void FileSelectorPluginRegister(PluginRegistrar* registrar);
void SecureStoragePluginRegister(PluginRegistrar* registrar);
void PrintingPluginRegister(PluginRegistrar* registrar);
void UrlLauncherPluginRegister(PluginRegistrar* registrar);

} // namespace velmora::win
