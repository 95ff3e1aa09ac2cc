// The plain Win32 pieces run in-process under Wine: the support folder's naming rule and the
// names from this program's version resource (the host's own), data protection round trips,
// and the host's UTF-8 conversion of arguments.

#include "Check.h"
#include "EntryArguments.h"
#include "core/platform/FolderNameRule.h"
#include "core/platform/windows/Win32DataProtection.h"
#include "core/platform/windows/Win32SupportFolder.h"

#include <windows.h>

#include <string>
#include <vector>

using namespace pemu::wintest;

namespace {

// Copies unit by unit, which keeps surrogate pairs intact because wchar_t is also 16 bits on
// Windows. ToUtf8 reads up to the first null, and text with half a pair comes back empty.
std::string utf8(std::u16string_view text)
{
    return pemu::ToUtf8(std::wstring(text.begin(), text.end()).c_str());
}

std::string utf8(const std::wstring& text)
{
    return pemu::ToUtf8(text.c_str());
}

void folderNameRule()
{
    // The last-but-one row holds 254 letters, a two-unit emoji and a "b", 257 units in all. A
    // plain cut at 255 would keep only the emoji's first half, so the expected name stops at 254.
    // The two "Name" rows fix the trimming order: blanks go first, then dots, with no second pass,
    // so "Name .." keeps its blank.
    const struct {
        const char* name;
        std::u16string input;
        std::u16string expected;  // empty: nothing
    } cases[] = {
        {"plain", u"PEMU Retail", u"PEMU Retail"},
        {"nine reserved characters", u"a<b>c:d\"e/f\\g|h?i*j", u"a_b_c_d_e_f_g_h_i_j"},
        {"trailing blanks, then dots", u"Name. \t\u3000", u"Name"},
        {"dots, then blanks stay", u"Name ..", u"Name "},
        {"Arabic", u"\u0628\u064A\u0645\u0648", u"\u0628\u064A\u0645\u0648"},
        {"cut to 255", std::u16string(300, u'a'), std::u16string(255, u'a')},
        {"no half character at the cut", std::u16string(254, u'a') + u"\U0001F600b", std::u16string(254, u'a')},
        {"blanks only", u"  \u00A0", u""},
    };
    for (const auto& c : cases) {
        const auto cleaned = pemu::cleanFolderNameText(c.input);
        // The "<nothing>" marker keeps a missing result apart from a present but empty string,
        // which would fail here.
        checkText(cleaned ? utf8(*cleaned) : "<nothing>", c.expected.empty() ? "<nothing>" : utf8(c.expected),
            std::string("folder name: ") + c.name);
    }
    // The product "?" is cleaned to "_", and the empty company adds neither a name nor a
    // separator.
    checkText(utf8(pemu::composeSupportFolderText(u"C:\\Roaming", u"", u"?", u"PEMU_Retail")), "C:\\Roaming/_",
        "support folder: no company drops its level");
    // A product of dots alone cleans to nothing, so the fourth argument takes its place and ".."
    // never becomes a path step.
    checkText(utf8(pemu::composeSupportFolderText(u"C:\\Roaming", u"PEMU", u"..", u"PEMU_Retail")),
        "C:\\Roaming/PEMU/PEMU_Retail", "support folder: no product, the program's name");
    checkText(utf8(pemu::composeSupportFolderText(u"", u"PEMU", u"PEMU Retail", u"x")), "", "support folder: no base, none");
    checkText(utf8(pemu::win32::programBaseName(L"C:\\Program Files\\PEMU\\PEMU_Retail.v2.exe")), "PEMU_Retail.v2",
        "program name without its last extension");
}

void runningProgramSupportFolder()
{
    const pemu::win32::SupportFolderNames names = pemu::win32::runningProgramSupportFolderNames();
    wchar_t appData[MAX_PATH] = {};
    GetEnvironmentVariableW(L"APPDATA", appData, MAX_PATH);
    // The buffer starts zeroed, so an unset APPDATA reads as empty; requiring a non-empty base
    // stops two empty strings from passing as equal. Case is ignored, as Windows paths do.
    check(!names.base.empty() && _wcsicmp(names.base.c_str(), appData) == 0, "support folder: the roaming application data",
        utf8(names.base) + " vs " + utf8(std::wstring(appData)));
    checkText(utf8(names.companyName), "PEMU", "support folder: company name from the version resource");
    checkText(utf8(names.productName), "PEMU Retail", "support folder: product name from the version resource");
    // The suffix is 22 characters long with its backslash, so a longer path must have a directory
    // in front. Renaming the test executable breaks this check.
    check(names.programPath.size() > 22 && names.programPath.ends_with(L"\\winplatform_tests.exe"),
        "support folder: the running program's path", utf8(names.programPath));
    const std::u16string base(names.base.begin(), names.base.end());
    const std::u16string company(names.companyName.begin(), names.companyName.end());
    const std::u16string product(names.productName.begin(), names.productName.end());
    checkText(utf8(pemu::composeSupportFolderText(base, company, product, u"winplatform_tests")),
        utf8(names.base) + "/PEMU/PEMU Retail", "support folder: roaming / company / product");

    // The system directory exists, so only the file itself is missing in the lookup below.
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    checkText(utf8(pemu::win32::versionResourceText(std::wstring(system) + L"\\no-such-program.exe", L"ProductName")), "",
        "version text: a missing program gives none");
}

void dataProtection()
{
    // A fixed multiplicative pattern gives varied bytes that are the same on every run. Index 1
    // gives 2654435761 >> 13 = 324027, whose low byte is 0xBB.
    std::string large(200000, '\0');
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>((i * 2654435761u) >> 13);
    const struct {
        const char* name;
        std::string plain;
    } cases[] = {
        {"empty", std::string()},
        {"text", "{\"token\":\"abc\"}"},
        {"every byte value", [] {
             // Starts with a zero byte, so this case fails if any step treats the data as
             // null-terminated text.
             std::string all;
             for (int b = 0; b < 256; ++b)
                 all += static_cast<char>(b);
             return all;
         }()},
        {"200 kB", large},
    };
    for (const auto& c : cases) {
        const pemu::win32::ProtectionResult sealed = pemu::win32::protectBytes(c.plain);
        const std::string name = std::string("data protection (") + c.name + ")";
        // Without sealed bytes the remaining checks mean nothing, so the loop moves on to the next
        // case.
        if (!check(sealed.ok, name + ": protects"))
            continue;
        // Searching for an empty string always succeeds at position 0, so the empty case has to be
        // let through first.
        check(c.plain.empty() || sealed.bytes.find(c.plain) == std::string::npos, name + ": the plain bytes do not show");
        const pemu::win32::ProtectionResult opened = pemu::win32::unprotectBytes(sealed.bytes);
        check(opened.ok && opened.bytes == c.plain, name + ": round trip gives the same bytes");
    }

    pemu::win32::ProtectionResult sealed = pemu::win32::protectBytes("secret session");
    std::string damaged = sealed.bytes;
    // XOR with a non-zero mask is certain to change the byte, and the length stays the same, so
    // the refusal comes from altered content and not from truncation.
    damaged[damaged.size() - 5] = static_cast<char>(damaged[damaged.size() - 5] ^ 0x55);
    const pemu::win32::ProtectionResult refused = pemu::win32::unprotectBytes(damaged);
    // failedCall is tested before the std::string is built from it, since a null pointer there
    // would be undefined behaviour.
    check(!refused.ok && refused.failedCall && std::string(refused.failedCall) == "CryptUnprotectData" && refused.errorCode != 0,
        "data protection: damaged data fails with the call and its error code");
    check(!pemu::win32::unprotectBytes("not protected at all").ok, "data protection: foreign bytes fail");
}

void utf8Conversion()
{
    checkText(pemu::ToUtf8(nullptr), "", "ToUtf8: no text");
    checkText(pemu::ToUtf8(L""), "", "ToUtf8: empty");
    checkText(pemu::ToUtf8(L"\x0643\x0648\x0631\x062F\x06CC"), "\xD9\x83\xD9\x88\xD8\xB1\xD8\xAF\xDB\x8C", "ToUtf8: Kurdish");
    checkText(pemu::ToUtf8(L"\U0001F600"), "\xF0\x9F\x98\x80", "ToUtf8: a pair of surrogates");
    // The literal is split because "b" is a hex digit and would otherwise be read as part of the
    // \xD800 escape.
    checkText(pemu::ToUtf8(L"a\xD800" L"b"), "", "ToUtf8: an unpaired high surrogate gives empty");
    checkText(pemu::ToUtf8(L"a\xDC00"), "", "ToUtf8: a lone low surrogate gives empty");
    checkEqual(pemu::ToUtf8(std::wstring(40000, L'a').c_str()).size(), size_t{32767}, "ToUtf8: cut to 32767 units");
    // Each of these letters takes two bytes in UTF-8, so 32767 units give 65534 bytes: the limit
    // counts UTF-16 units read, not bytes written.
    checkEqual(pemu::ToUtf8(std::wstring(32767, L'\x0645').c_str()).size(), size_t{65534}, "ToUtf8: 32767 units whole");
}

}  // namespace

// A failed check does not stop the run; the later groups still execute, and the value from finish
// becomes the process exit code.
int wmain()
{
    folderNameRule();
    runningProgramSupportFolder();
    dataProtection();
    utf8Conversion();
    return finish("winplatform");
}
