/*
 * Reads the icon group, version block and manifest out of the built Velmora.exe without running
 * it, and compares them with fixed expectations. The fixture maps the file for each test and hands
 * out views straight into that mapping, so they may be used only until TearDown. The version test
 * goes another way: it passes the path to the version functions, which fill a buffer of the test's
 * own.
 */
#include "tests/runner/windows/windows_test_support.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace velmora::win {
namespace {

#pragma pack(push, 2)
// One image of an icon group as stored in the executable.
struct GroupIconEntry {
    // With two-byte packing an entry takes 14 bytes; default alignment would pad it to 16, and
    // every entry after the first would be read from the wrong place.
    BYTE width;
    BYTE height;
    BYTE colourCount;
    BYTE reserved;
    WORD planes;
    WORD bitCount;
    // Size of the image stored under id, which is a separate RT_ICON resource.
    DWORD bytes;
    WORD id;
};
struct GroupIconHeader {
    WORD reserved;
    WORD type;
    WORD count;
};
#pragma pack(pop)

// Velmora.exe opened for its resources only.
class ResourcesTest : public ::testing::Test {
protected:
    // Mapping as a data file runs none of the program's code, yet still lets the resource
    // functions search it.
    void SetUp() override {
        module_ = LoadLibraryExW(program_.c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module_, nullptr);
    }
    void TearDown() override { FreeLibrary(module_); }

    // A resource that is not found gives an empty view, which the callers' size or emptiness
    // checks turn into a failure. The view owns nothing.
    std::string_view Resource(LPCWSTR name, LPCWSTR type) const {
        HRSRC found = FindResourceW(module_, name, type);
        if (found == nullptr)
            return {};
        return {static_cast<const char*>(LockResource(LoadResource(module_, found))),
                SizeofResource(module_, found)};
    }

    const std::wstring program_ = test::BinFolder() + L"\\Velmora.exe";
    HMODULE module_ = nullptr;
};

TEST_F(ResourcesTest, IconGroup101HoldsSevenThirtyTwoBitSizes) {
    const std::string_view group = Resource(MAKEINTRESOURCEW(101), RT_GROUP_ICON);
    ASSERT_GE(group.size(), sizeof(GroupIconHeader));
    const auto* header = reinterpret_cast<const GroupIconHeader*>(group.data());
    // Checked before the entries are read, so the count cannot lead past the end: seven images
    // need 6 + 7 * 14 = 104 bytes.
    ASSERT_EQ(group.size(), sizeof(GroupIconHeader) + header->count * sizeof(GroupIconEntry));
    const auto* entries = reinterpret_cast<const GroupIconEntry*>(header + 1);

    std::set<int> sizes;
    for (WORD i = 0; i < header->count; ++i) {
        const GroupIconEntry& entry = entries[i];
        // One byte cannot hold 256, so the format stores that size as 0.
        const int size = entry.width == 0 ? 256 : entry.width;
        SCOPED_TRACE(size);
        sizes.insert(size);
        EXPECT_EQ(entry.bitCount, 32);
        // The image itself decodes to its size.
        const std::string_view image = Resource(MAKEINTRESOURCEW(entry.id), RT_ICON);
        ASSERT_EQ(image.size(), entry.bytes);
        // A wanted size of 0 by 0 without LR_DEFAULTSIZE keeps the image's own size; anything else
        // would scale it and make the comparison below meaningless.
        HICON icon = CreateIconFromResourceEx(
            reinterpret_cast<BYTE*>(const_cast<char*>(image.data())),
            static_cast<DWORD>(image.size()), TRUE, 0x00030000, 0, 0, LR_DEFAULTCOLOR);
        ASSERT_NE(icon, nullptr);
        ICONINFO info{};
        // GetIconInfo creates both bitmaps for the caller, so they are deleted separately from the
        // icon.
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP colour{};
        GetObjectW(info.hbmColor, sizeof colour, &colour);
        EXPECT_EQ(colour.bmWidth, size);
        EXPECT_EQ(colour.bmHeight, size);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
    EXPECT_EQ(sizes, (std::set<int>{16, 24, 32, 48, 64, 128, 256}));
}

TEST_F(ResourcesTest, VersionBlockIsUsEnglishWithTheProductStrings) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(program_.c_str(), &ignored);
    ASSERT_GT(size, 0U);
    std::string block(size, '\0');
    ASSERT_TRUE(GetFileVersionInfoW(program_.c_str(), 0, size, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // VerQueryValueW returns pointers into block, which therefore has to stay alive and unchanged
    // until the last string is compared.
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00020000U);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00020008U);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00020000U);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00020008U);

    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
    // Four bytes are exactly one pair of language and code page.
    ASSERT_EQ(length, 4U);
    EXPECT_EQ(translation[0], 0x0409);
    EXPECT_EQ(translation[1], 1252);

    const std::pair<const wchar_t*, const wchar_t*> strings[] = {
        {L"FileVersion", L"2.0.2+8"},          {L"ProductVersion", L"2.0.2+8"},
        {L"FileDescription", L"tarnwell_app"}, {L"InternalName", L"tarnwell_app"},
        {L"ProductName", L"tarnwell_app"},     {L"OriginalFilename", L"tarnwell_app.exe"},
    };
    for (const auto& [name, expected] : strings) {
        SCOPED_TRACE(test::ToUtf8(name));
        wchar_t* value = nullptr;
        // The table name is that same pair in hexadecimal: 0409 for US English, then 04e4, which
        // is 1252.
        const std::wstring path = std::wstring(L"\\StringFileInfo\\040904e4\\") + name;
        ASSERT_TRUE(
            VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &length));
        EXPECT_EQ(std::wstring(value), expected);
    }
}

TEST_F(ResourcesTest, ManifestAsksForInvokerRightsPerMonitorDpiAndWindowsTen) {
    // The fragments below are matched literally, so even a change of attribute order or spacing in
    // the manifest fails the test.
    const std::string manifest(Resource(MAKEINTRESOURCEW(1), RT_MANIFEST));
    ASSERT_FALSE(manifest.empty());
    for (const char* text : {"<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>",
                             ">PerMonitorV2</dpiAwareness>",
                             "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>"}) {
        SCOPED_TRACE(text);
        EXPECT_NE(manifest.find(text), std::string::npos);
    }
}

} // namespace
} // namespace velmora::win
