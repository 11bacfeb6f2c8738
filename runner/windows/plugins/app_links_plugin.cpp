#include "runner/windows/plugins/native_plugins.h"
#include "runner/windows/utils.h"

#include <optional>
#include <string>
#include <string_view>

// The Windows side of the deep-link plug-in: it offers the launch link to the module once, and
// carries a later start's link to the running instance's window as WM_COPYDATA.
namespace velmora::win {

namespace {

// A link arrives as one command-line argument: at most 32,767 UTF-16 units, each at most three
// UTF-8 bytes.
constexpr DWORD kMaxLinkBytes = 32767 * 3;
constexpr UINT kHandOverTimeoutMs = 5000;

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (AsciiLower(text[i]) != AsciiLower(prefix[i]))
            return false;
    }
    return true;
}

// "<scheme>:..." or the public website's "<origin>/..." (a voting phone's or the portal
// sign-in's link), in any letter case.
bool IsAppLink(std::string_view text) {
    constexpr std::string_view scheme = VELMORA_DEEP_LINK_SCHEME;
    constexpr std::string_view website = VELMORA_WEBSITE_ORIGIN "/";
    const bool ownScheme = text.size() > scheme.size() && text[scheme.size()] == ':' &&
                           StartsWithIgnoringCase(text, scheme);
    return ownScheme || StartsWithIgnoringCase(text, website);
}

bool IsValidUtf8(std::string_view text) {
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                               static_cast<int>(text.size()), nullptr, 0) > 0;
}

std::optional<std::string> LaunchLink() {
    for (const std::string& argument : CommandLineArgumentsUtf8()) {
        if (IsAppLink(argument))
            return argument;
    }
    return std::nullopt;
}

// The link another start handed over; refused unless it is one of our links in UTF-8.
std::optional<LRESULT> ReceiveHandedOverLink(PluginRegistrar* registrar, UINT message,
                                             LPARAM lparam) {
    if (message != WM_COPYDATA)
        return std::nullopt;
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
    if (data == nullptr || data->dwData != kAppLinkCopyDataTag)
        return std::nullopt;
    if (data->lpData == nullptr || data->cbData > kMaxLinkBytes)
        return FALSE;
    const std::string link(static_cast<const char*>(data->lpData), data->cbData);
    if (!IsAppLink(link) || !IsValidUtf8(link))
        return FALSE;
    registrar->SendToModule("deliverLink", link);
    return TRUE;
}

} // namespace

void AppLinksPluginRegister(PluginRegistrar* registrar) {
    if (const std::optional<std::string> link = LaunchLink())
        registrar->SendToModule("setLaunchLink", *link);
    registrar->AddWindowMessageHandler([registrar](HWND, UINT message, WPARAM, LPARAM lparam) {
        return ReceiveHandedOverLink(registrar, message, lparam);
    });
}

bool SendAppLinkToInstance(HWND runningWindow) {
    std::optional<std::string> link = LaunchLink();
    if (!link)
        return false;
    COPYDATASTRUCT data{kAppLinkCopyDataTag, static_cast<DWORD>(link->size()), link->data()};
    DWORD_PTR taken = FALSE;
    // Bounded: a running instance that hangs must not hang this start too.
    if (SendMessageTimeoutW(runningWindow, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                            SMTO_ABORTIFHUNG, kHandOverTimeoutMs, &taken) == 0)
        return false;
    return taken == TRUE;
}

} // namespace velmora::win
