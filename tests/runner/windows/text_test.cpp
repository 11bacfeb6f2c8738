/*
 * Checks the conversion from UTF-16 to UTF-8 and the splitting of a command line, both as tables
 * of input and expected output. The two treat bad text alike: a string with an unpaired surrogate
 * becomes empty as a whole, and in a command line only the argument concerned is emptied.
 */
#include "runner/windows/utils.h"

#include <gtest/gtest.h>

namespace velmora::win {
namespace {

TEST(Utf16ToUtf8, ConvertsValidTextAndGivesEmptyTextOtherwise) {
    struct Case {
        const char* name;
        std::wstring utf16;
        std::string utf8;
    };
    // In the unpaired high surrogate case the literal is broken in two because b is a hexadecimal
    // digit and would otherwise be read as part of the escape.
    const Case cases[] = {
        {"ASCII", L"Velmora 2026", "Velmora 2026"},
        {"Ghanaian letters", L"ɛ ɔ ŋ Ɛ Ɔ Ŋ", "ɛ ɔ ŋ Ɛ Ɔ Ŋ"},
        {"surrogate pair", L"book \xD83D\xDCDA", "book \xF0\x9F\x93\x9A"},
        {"unpaired high surrogate",
         L"a\xD83D"
         L"b",
         ""},
        {"unpaired low surrogate", L"\xDCDA", ""},
        {"32,768 units are cut to 32,767", std::wstring(32768, L'x'), std::string(32767, 'x')},
        {"empty", L"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf16ToUtf8(c.utf16.c_str()), c.utf8);
    }
    // Tested apart from the table, since a std::wstring cannot hold a null pointer.
    EXPECT_EQ(Utf16ToUtf8(nullptr), "");
}

TEST(CommandLineArguments, SplitsAfterTheProgramPathIntoUtf8) {
    struct Case {
        const char* name;
        const wchar_t* commandLine;
        std::vector<std::string> arguments;
    };
    // The emptied argument stays in the list, so "last" is still the third.
    const Case cases[] = {
        {"program path only", L"C:\\Velmora\\Velmora.exe", {}},
        {"empty command line", L"", {}},
        {"quoted path and arguments",
         L"\"C:\\Program Files\\Velmora\\Velmora.exe\" "
         L"io.supabase.velmora://login-callback?recover=1 \"two words\"",
         {"io.supabase.velmora://login-callback?recover=1", "two words"}},
        {"Ghanaian letters", L"Velmora.exe ɛ \"ɔ ŋ\"", {"ɛ", "ɔ ŋ"}},
        {"surrogate pair", L"Velmora.exe \xD83D\xDCDA", {"\xF0\x9F\x93\x9A"}},
        {"unpaired surrogate keeps its place",
         L"Velmora.exe first \xD83D last",
         {"first", "", "last"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SplitCommandLineUtf8(c.commandLine), c.arguments);
    }
}

} // namespace
} // namespace velmora::win
