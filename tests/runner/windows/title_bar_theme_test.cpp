/*
 * Writes the per-user theme setting into the registry and checks what DarkTitleBarWanted makes of
 * it. The answer has three states: dark, light, or no value when the setting gives no usable
 * number. The fixture saves the setting before each test and restores it afterwards, so the tests
 * may overwrite or delete it freely.
 */
#include "runner/windows/title_bar_theme.h"

#include <gtest/gtest.h>
#include <optional>

namespace velmora::win {
namespace {

constexpr wchar_t kKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr wchar_t kValue[] = L"AppsUseLightTheme";

// The current user's theme value in the test's own Wine prefix, put back afterwards.
class TitleBarThemeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Opens the key, or creates it where it does not exist yet.
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &key_, nullptr),
                  ERROR_SUCCESS);
        DWORD type = 0;
        DWORD size = sizeof saved_;
        // size goes in as the room in saved_ and comes back as the bytes stored; the type is kept
        // too, so the value returns in its original form.
        hadValue_ = RegQueryValueExW(key_, kValue, nullptr, &type, saved_, &size) == ERROR_SUCCESS;
        savedType_ = type;
        savedSize_ = size;
    }
    void TearDown() override {
        if (hadValue_)
            RegSetValueExW(key_, kValue, 0, savedType_, saved_, savedSize_);
        else
            RegDeleteValueW(key_, kValue);
        RegCloseKey(key_);
    }

    HKEY key_ = nullptr;
    bool hadValue_ = false;
    DWORD savedType_ = 0;
    DWORD savedSize_ = 0;
    BYTE saved_[64] = {};
};

TEST_F(TitleBarThemeTest, DarkOnlyWhenTheAppThemeValueIsZero) {
    struct Case {
        const char* name;
        std::optional<DWORD> value;
        std::optional<bool> dark;
    };
    const Case cases[] = {
        {"0: dark apps", 0, true},
        {"1: light apps", 1, false},
        {"any other number", 2, false},
        {"missing: unchanged", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This asks whether a number is present, not whether it is nonzero: the 0 case is written,
        // and only the missing case deletes the value.
        if (c.value)
            RegSetValueExW(key_, kValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&*c.value),
                           sizeof(DWORD));
        else
            RegDeleteValueW(key_, kValue);
        EXPECT_EQ(DarkTitleBarWanted(), c.dark);
    }
}

TEST_F(TitleBarThemeTest, ValueThatIsNotADwordLeavesTheTitleBarUnchanged) {
    // With its terminator this text takes four bytes, as many as a DWORD, so only the stored type
    // gives it away.
    const wchar_t text[] = L"0";
    RegSetValueExW(key_, kValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
    EXPECT_EQ(DarkTitleBarWanted(), std::nullopt);
}

} // namespace
} // namespace velmora::win
