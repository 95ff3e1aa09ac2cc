// Runs the real PEMU_Retail.exe under Wine with the stand-in engine, plug-ins and dwmapi, and
// checks what it does: its resources, the project it hands the engine, its window, the title
// bar, the plug-in registration, its failures and exit codes, and its console rules.

#include "Check.h"
#include "HostProcess.h"
#include "standin/StandInLog.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace pemu::wintest;
using pemu::standin::hexOf;

namespace {

const wchar_t personalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr UINT dwmColorizationColorChanged = 0x0320;

std::wstring programPath()
{
    return HostProcess::stageFolder() + L"\\PEMU_Retail.exe";
}

std::string rectText(const RECT& r)
{
    char text[64];
    std::snprintf(text, sizeof text, "(%ld,%ld)-(%ld,%ld)", r.left, r.top, r.right, r.bottom);
    return text;
}

bool sameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The child content's rectangle in the main window's client coordinates.
RECT childRect(HWND window)
{
    RECT child{};
    HWND content = GetWindow(window, GW_CHILD);
    GetWindowRect(content, &child);
    // A RECT is read as two points, top left and bottom right, so both corners move from screen to
    // client coordinates in one call.
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&child), 2);
    return child;
}

RECT clientRect(HWND window)
{
    // Left and top of a client rectangle are 0, so right and bottom are its width and height;
    // checkContentFills relies on that.
    RECT client{};
    GetClientRect(window, &client);
    return client;
}

// ---------------------------------------------------------------------------------------------
// Resources

std::wstring versionText(const std::vector<BYTE>& block, const std::wstring& query)
{
    LPVOID value = nullptr;
    UINT length = 0;
    // A marker instead of an empty string keeps an absent entry apart from one that is present but
    // empty.
    if (!VerQueryValueW(block.data(), query.c_str(), &value, &length) || !value)
        return L"<missing>";
    return static_cast<const wchar_t*>(value);
}

// Keeps only the low byte of each character, so it fits only ASCII text such as the titles and
// names compared here; other characters would come out changed.
std::string narrow(const std::wstring& text)
{
    std::string result;
    for (wchar_t c : text)
        result += static_cast<char>(c);
    return result;
}

void versionResource()
{
    const std::wstring program = programPath();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &ignored);
    // Without the resource the size is 0 and the later queries would have nothing to read, so the
    // group ends here.
    if (!check(size > 0, "version: the program has a version resource"))
        return;
    std::vector<BYTE> block(size);
    GetFileVersionInfoW(program.c_str(), 0, size, block.data());

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    VerQueryValueW(block.data(), L"\\", reinterpret_cast<LPVOID*>(&fixed), &length);
    if (check(fixed != nullptr, "version: fixed block")) {
        // Each value holds two 16-bit numbers, the major one on top: 0x00010000 is 1.0 and
        // 0x00000001 is 0.1, which together make 1.0.0.1.
        checkEqual(fixed->dwFileVersionMS, 0x00010000ul, "version: file version 1.0");
        checkEqual(fixed->dwFileVersionLS, 0x00000001ul, "version: file version .0.1");
        checkEqual(fixed->dwProductVersionMS, 0x00010000ul, "version: product version 1.0");
        checkEqual(fixed->dwProductVersionLS, 0x00000001ul, "version: product version .0.1");
        checkEqual(fixed->dwFileType, static_cast<unsigned long>(VFT_APP), "version: file type application");
        checkEqual(fixed->dwFileOS, static_cast<unsigned long>(VOS__WINDOWS32), "version: operating system 32-bit Windows");
        // Only bits set in the mask are defined, so the others are cut away before the comparison.
        checkEqual(fixed->dwFileFlags & fixed->dwFileFlagsMask, 0ul, "version: no file flags");
    }

    WORD* translation = nullptr;
    VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<LPVOID*>(&translation), &length);
    // A translation is a pair of 16-bit words, language and code page, so 4 bytes mean exactly
    // one. The same pair spells the 040904e4 in the string paths below.
    check(translation && length == 4 && translation[0] == 0x0409 && translation[1] == 0x04E4,
        "version: one translation, 0409 04E4");

    const struct {
        const wchar_t* key;
        const wchar_t* value;
    } strings[] = {
        {L"CompanyName", L"PEMU"},
        {L"FileDescription", L"PEMU Retail"},
        {L"FileVersion", L"1.0.0+1"},
        {L"InternalName", L"PEMU_Retail"},
        {L"OriginalFilename", L"PEMU_Retail.exe"},
        {L"ProductName", L"PEMU Retail"},
        {L"ProductVersion", L"1.0.0+1"},
    };
    for (const auto& entry : strings) {
        checkText(narrow(versionText(block, std::wstring(L"\\StringFileInfo\\040904e4\\") + entry.key)), narrow(entry.value),
            "version: " + narrow(entry.key));
    }
    check(versionText(block, L"\\StringFileInfo\\040904e4\\LegalCopyright") != L"<missing>", "version: a legal notice");
}

void iconAndManifest()
{
    // Maps the file for its resources only; none of its code runs and the libraries it needs are
    // not loaded.
    HMODULE image = LoadLibraryExW(programPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!check(image != nullptr, "resources: the program loads as a resource image"))
        return;
    const WORD usEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
    HRSRC group = FindResourceExW(image, RT_GROUP_ICON, MAKEINTRESOURCEW(101), usEnglish);
    if (check(group != nullptr, "icon: group 101 in U.S. English")) {
#pragma pack(push, 2)
        // Packed to 2 bytes an entry takes 14 bytes, as in the resource. Default alignment would
        // pad it to 16, and the entries after the first would be read from the wrong place.
        struct GroupEntry {
            BYTE width, height, colours, reserved;
            WORD planes, bitCount;
            DWORD bytes;
            WORD id;
        };
#pragma pack(pop)
        const auto* header = static_cast<const WORD*>(LockResource(LoadResource(image, group)));
        // The header is three 16-bit words, the last being the number of entries, which start
        // right after it.
        const WORD count = header[2];
        const auto* entries = reinterpret_cast<const GroupEntry*>(header + 3);
        std::vector<int> sizes;
        bool all32Bit = true;
        bool allPng = true;
        for (WORD i = 0; i < count; ++i) {
            // The width is one byte, which cannot hold 256, so 256 is stored as 0.
            sizes.push_back(entries[i].width == 0 ? 256 : entries[i].width);
            all32Bit = all32Bit && entries[i].bitCount == 32;
            HRSRC icon = FindResourceExW(image, RT_ICON, MAKEINTRESOURCEW(entries[i].id), usEnglish);
            const auto* bytes = icon ? static_cast<const unsigned char*>(LockResource(LoadResource(image, icon))) : nullptr;
            // The first eight bytes of a PNG are fixed. A missing image leaves bytes null and
            // makes the result false without the comparison being reached.
            allPng = allPng && bytes && std::memcmp(bytes, "\x89PNG\r\n\x1a\n", 8) == 0;
        }
        std::sort(sizes.begin(), sizes.end());
        check(sizes == std::vector<int>{16, 20, 24, 32, 40, 48, 64, 128, 256}, "icon: nine sizes from 16 to 256");
        check(all32Bit, "icon: 32-bit images");
        check(allPng, "icon: each image a PNG");
    }
    HRSRC manifestResource = FindResourceW(image, MAKEINTRESOURCEW(1), RT_MANIFEST);
    if (check(manifestResource != nullptr, "manifest: present")) {
        // The resource text need not have an end mark, so its length comes from SizeofResource.
        const std::string manifest(static_cast<const char*>(LockResource(LoadResource(image, manifestResource))),
            SizeofResource(image, manifestResource));
        check(manifest.find("level=\"asInvoker\"") != std::string::npos, "manifest: asInvoker");
        check(manifest.find("uiAccess=\"false\"") != std::string::npos, "manifest: no UI access");
        check(manifest.find(">PerMonitorV2<") != std::string::npos, "manifest: per-monitor DPI awareness V2");
        size_t systems = 0;
        // Searching on from one past each hit counts all the entries; with exactly one entry and
        // the given identifier found, no other system is listed.
        for (size_t at = manifest.find("<supportedOS"); at != std::string::npos; at = manifest.find("<supportedOS", at + 1))
            ++systems;
        check(systems == 1 && manifest.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}") != std::string::npos,
            "manifest: Windows 10 and 11 only");
    }
    FreeLibrary(image);
}

// ---------------------------------------------------------------------------------------------
// The project and its arguments

void projectAndArguments()
{
    struct Case {
        const char* name;
        std::wstring arguments;
        std::vector<std::string> expected;  // UTF-8
    };
    // The Arabic word has five letters of two bytes each in UTF-8. In the last case D800 has no
    // partner and cannot become UTF-8; the expected empty string in its place keeps "after" third
    // in the list.
    const std::vector<Case> cases = {
        {"no arguments", L"", {}},
        {"shell splitting, empty and quoted", L"alpha \"two words\" \"\" \"say \\\"hi\\\"\" last", {"alpha", "two words", "", "say \"hi\"", "last"}},
        {"Arabic", L"\x0645\x0631\x062D\x0628\x0627", {"\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7"}},
        {"unpaired surrogate keeps its place", L"before \xD800x after", {"before", "", "after"}},
    };
    for (const Case& c : cases) {
        HostProcess host({c.arguments, {{"PEMU_STANDIN_CLOSE_AFTER_FRAME", "1"}}});
        const std::string created = host.waitFor("engine-create");
        const std::string name = std::string("project (") + c.name + "): ";
        checkText(fieldOf(created, "assets"), "data\\tavrin_assets", name + "asset folder");
        checkText(fieldOf(created, "icu"), "data\\icudtl.dat", name + "ICU data file");
        checkText(fieldOf(created, "app"), "data\\app.so", name + "application code");
        checkText(fieldOf(created, "entry"), "-", name + "entry point empty");
        checkText(fieldOf(created, "gpu") + "," + fieldOf(created, "ui"), "0,0", name + "further options 0");
        checkText(fieldOf(created, "argc"), std::to_string(c.expected.size()), name + "argument count");
        checkText(fieldOf(created, "argv"), c.expected.empty() ? "null" : "set", name + "no list when empty");
        std::string got, expected;
        for (const std::string& argument : c.expected)
            expected += " arg=" + hexOf(argument);
        // Picks out each " arg=" field up to the next space; argc= and argv= do not match because
        // another letter stands before their equals sign. The field for alpha is "
        // arg=616c706861", an empty one " arg=-".
        for (size_t at = created.find(" arg="); at != std::string::npos; at = created.find(" arg=", at + 1))
            got += created.substr(at, created.find(' ', at + 1) - at);
        checkText(got, expected, name + "arguments in order, as UTF-8");
        checkEqual(host.waitForExit(), 0l, name + "exit code");
    }
}

// ---------------------------------------------------------------------------------------------
// The window

void checkContentFills(HWND window, HostProcess& host, const std::string& name)
{
    const RECT client = clientRect(window);
    check(sameRect(childRect(window), client), name + ": content fills the client area",
        "content " + rectText(childRect(window)) + ", client " + rectText(client));
    // The log only grows, so the last view-size line holds the current size; earlier ones come
    // from creation and former resizes.
    const std::vector<std::string> sizes = linesStartingWith(host.log(), "view-size");
    const std::string expected = "view-size " + std::to_string(client.right) + " " + std::to_string(client.bottom);
    checkText(sizes.empty() ? "" : sizes.back(), expected, name + ": the engine's view has the client size");
}

void windowAtEachDpi()
{
    // The unscaled window is 1280 by 720 at (10,10). At 120 DPI the factor is 1.25: 12.5 is
    // expected as 12, and 1600 by 900 puts the far corner at (1612,912).
    const struct {
        int dpi;
        RECT outer;
    } cases[] = {
        {96, {10, 10, 1290, 730}},
        {120, {12, 12, 1612, 912}},
        {144, {15, 15, 1935, 1095}},
    };
    for (const auto& c : cases) {
        const std::string name = "window at " + std::to_string(c.dpi) + " DPI";
        HostProcess host({L"", {{"PEMU_STANDIN_DPI", std::to_string(c.dpi)}}});
        // The space in the prefix matters: without it a frame-shown line would match too.
        const std::string frame = host.waitFor("frame ");
        checkText(fieldOf(frame, "visible"), "0", name + ": hidden until the first frame");
        checkText(fieldOf(host.waitFor("frame-shown"), "visible"), "1", name + ": shown by the first frame");
        checkText(fieldOf(host.waitFor("dpi"), "monitor"), "1", name + ": DPI asked for the nearest monitor");
        HWND window = host.mainWindow();
        if (!check(window != nullptr, name + ": main window"))
            continue;
        wchar_t className[64] = {};
        GetClassNameW(window, className, 64);
        checkText(narrow(className), "TAVRIN_RUNNER_WIN32_WINDOW", name + ": class name");
        wchar_t title[64] = {};
        GetWindowTextW(window, title, 64);
        checkText(narrow(title), "PEMU Retail", name + ": title");
        RECT outer{};
        GetWindowRect(window, &outer);
        check(sameRect(outer, c.outer), name + ": origin and outer size scaled", "got " + rectText(outer) + ", expected " + rectText(c.outer));
        const LONG style = GetWindowLongW(window, GWL_STYLE);
        check((style & WS_OVERLAPPEDWINDOW) == WS_OVERLAPPEDWINDOW, name + ": overlapped window style");
        const std::string shown = host.waitFor("frame-shown");
        checkText(fieldOf(shown, "icon-big") + fieldOf(shown, "icon-small") + fieldOf(shown, "class-icon"), "111",
            name + ": program icon for the class, big and small");
        checkContentFills(window, host, name);

        // Resizing is tried in the 96 DPI case only. The sizes are outer sizes, so
        // checkContentFills reads the client size anew each time instead of deriving it.
        if (c.dpi == 96) {
            const struct {
                int width, height;
            } sizes[] = {{800, 600}, {1100, 420}, {333, 222}};
            for (const auto& size : sizes) {
                // The call returns after the host's thread has handled the change, so its
                // view-size line is already in the log when that is read.
                SetWindowPos(window, nullptr, 40, 30, size.width, size.height, SWP_NOZORDER | SWP_NOACTIVATE);
                checkContentFills(window, host, name + " resized to " + std::to_string(size.width) + "x" + std::to_string(size.height));
            }
        }
        checkEqual(host.closeAndWait(), 0l, name + ": exit code 0 after closing");
        const std::vector<std::string> log = host.log();
        checkEqual(linesStartingWith(log, "controller-destroy").size(), size_t{1}, name + ": engine released once");
        checkText(fieldOf(linesStartingWith(log, "controller-destroy").front(), "toplevel-alive"), "1",
            name + ": engine released while the window still exists");
    }
}

std::string fileText(const std::string& path)
{
    std::string text;
    // Binary mode keeps text sizes equal to file offsets, which nonClientDpiScaling needs to cut
    // off old trace text. A file that cannot be opened gives an empty string.
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[65536];
        size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            text.append(buffer, got);
        std::fclose(file);
    }
    return text;
}

// Wine has the call but does nothing with it, so what shows is the call itself: Wine's relay
// trace of it. Wine writes its traces to the standard error it was started with, which the test
// script names in WINHOST_WINE_STDERR.
void nonClientDpiScaling()
{
    const char* traceFile = std::getenv("WINHOST_WINE_STDERR");
    if (!check(traceFile != nullptr, "non-client DPI scaling: WINHOST_WINE_STDERR names Wine's trace file"))
        return;
    // Earlier programs may have written to the same file, so only text past this length counts.
    const size_t traceStart = fileText(traceFile).size();
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\Debug", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
    // Limits the relay trace to this one function, and has to be in the registry before the
    // program starts. The sizeof below counts the end mark, which a REG_SZ value should include.
    const wchar_t only[] = L"user32.EnableNonClientDpiScaling";
    RegSetValueExW(key, L"RelayInclude", 0, REG_SZ, reinterpret_cast<const BYTE*>(only), sizeof only);
    HostProcess host({L"", {{"WINEDEBUG", "+relay"}}});
    HWND window = host.mainWindow();
    checkEqual(host.closeAndWait(), 0l, "non-client DPI scaling: exit code");
    RegDeleteValueW(key, L"RelayInclude");
    RegCloseKey(key);
    char expected[96];
    // The handle is matched padded to eight hex digits, so 0x10056 becomes 00010056. A call for
    // another window would raise the count below but not match this text.
    std::snprintf(expected, sizeof expected, "Call user32.EnableNonClientDpiScaling(%08llx)",
        static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(window)));
    const std::string error = fileText(traceFile).substr(traceStart);
    size_t calls = 0;
    for (size_t at = error.find("Call user32.EnableNonClientDpiScaling"); at != std::string::npos;
         at = error.find("Call user32.EnableNonClientDpiScaling", at + 1))
        ++calls;
    check(calls == 1 && error.find(expected) != std::string::npos, "non-client DPI scaling: asked once, for the main window",
        "wanted " + std::string(expected) + " in: " + error.substr(0, 600));
}

void startShowModes()
{
    const struct {
        const char* name;
        WORD mode;
    } cases[] = {{"minimised", SW_SHOWMINIMIZED}, {"maximised", SW_SHOWMAXIMIZED}};
    for (const auto& c : cases) {
        LaunchOptions options;
        options.showMode = c.mode;
        HostProcess host(options);
        const std::string shown = host.waitFor("frame-shown");
        // "100" means visible, not iconic, not zoomed: the host is expected to ignore the show
        // mode it was started with.
        checkText(fieldOf(shown, "visible") + fieldOf(shown, "iconic") + fieldOf(shown, "zoomed"), "100",
            std::string("started ") + c.name + ": shown in its normal state");
        checkEqual(host.closeAndWait(), 0l, std::string("started ") + c.name + ": exit code");
    }
}

// The events that must come in this order, each after the one before.
void plugInsBeforeFirstFrame()
{
    HostProcess host({});
    host.waitFor("frame-shown");
    const std::vector<std::string> log = host.log();
    const std::vector<std::string> order = {
        "engine-create",
        "controller-create",
        "registrar name=FileSelectionPlugin",
        "plugin-attached registrar=FileSelectionPlugin plugin=file_selection",
        "registrar name=ProtectedStoragePlugin",
        "plugin-attached registrar=ProtectedStoragePlugin plugin=protected_storage",
        "registrar name=LocalAuthPlugin",
        "plugin-attached registrar=LocalAuthPlugin plugin=local_auth",
        "registrar name=PrintingPlugin",
        "plugin-attached registrar=PrintingPlugin plugin=printing",
        "view-parent",
        "next-frame-callback-set",
        "redraw-requested",
        "frame ",
        "frame-shown",
    };
    // Walks the log once, never going back, so an event must stand after the one before it; other
    // lines may lie between. The position is not advanced after a match, so neighbouring entries
    // in the list must not fit the same line.
    size_t at = 0;
    std::string missing;
    for (const std::string& event : order) {
        while (at < log.size() && log[at].rfind(event, 0) != 0)
            ++at;
        if (at == log.size()) {
            missing = event;
            break;
        }
    }
    check(missing.empty(), "plug-ins: registered in order, before the view is attached and the first frame",
        "not found in order: " + missing);
    checkEqual(linesStartingWith(log, "registrar").size(), size_t{4}, "plug-ins: four registrars, no more");
    checkEqual(host.closeAndWait(), 0l, "plug-ins: exit code");
}

// ---------------------------------------------------------------------------------------------
// Title bar

void setLightTheme(const wchar_t* type, DWORD value)
{
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, personalizeKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
    // A null type removes the value, "dword" writes the given number, and anything else writes the
    // text "0" and ignores value, to see that a wrong type is not read as dark.
    if (!type) {
        RegDeleteValueW(key, L"AppsUseLightTheme");
    } else if (std::wstring(type) == L"dword") {
        RegSetValueExW(key, L"AppsUseLightTheme", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    } else {
        const wchar_t text[] = L"0";
        RegSetValueExW(key, L"AppsUseLightTheme", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
    }
    RegCloseKey(key);
}

std::vector<std::string> titleBarCalls(HostProcess& host, HWND window)
{
    std::vector<std::string> calls;
    char handle[32];
    // Formatted just as handleText does, without padding, because the two are compared as text.
    std::snprintf(handle, sizeof handle, "%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(window)));
    for (const std::string& line : linesStartingWith(host.log(), "dwm-attribute")) {
        // A call for a different window is kept as an entry, so that it spoils the comparison
        // instead of dropping out.
        calls.push_back(fieldOf(line, "window") == handle
                ? "attribute=" + fieldOf(line, "attribute") + " size=" + fieldOf(line, "size") + " value=" + fieldOf(line, "value")
                : "another window");
    }
    return calls;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : "; ") + line;
    return text;
}

void titleBarFollowsSetting()
{
    // The recorded value=1 asks for dark, the reverse of the setting: 0 gives 1, while 1 and 2
    // both give 0. An empty expectation means no call was made.
    const struct {
        const char* name;
        const wchar_t* type;
        DWORD value;
        std::string expected;
    } cases[] = {
        {"0: dark", L"dword", 0, "attribute=20 size=4 value=1"},
        {"1: light, set explicitly", L"dword", 1, "attribute=20 size=4 value=0"},
        {"2: light", L"dword", 2, "attribute=20 size=4 value=0"},
        {"missing: unchanged", nullptr, 0, ""},
        {"text value: unchanged", L"text", 0, ""},
    };
    for (const auto& c : cases) {
        setLightTheme(c.type, c.value);
        HostProcess host({});
        host.waitFor("frame-shown");
        checkText(joined(titleBarCalls(host, host.mainWindow())), c.expected, std::string("title bar, setting ") + c.name);
        checkEqual(host.closeAndWait(), 0l, std::string("title bar, setting ") + c.name + ": exit code");
    }

    // Read again on the colourisation message only.
    setLightTheme(L"dword", 0);
    HostProcess host({});
    host.waitFor("frame-shown");
    HWND window = host.mainWindow();
    setLightTheme(L"dword", 1);
    // SendMessageW returns only after the host has handled the message, so a call it caused is
    // already recorded when the log is read.
    for (UINT message : {UINT(WM_SETTINGCHANGE), UINT(WM_THEMECHANGED), UINT(WM_SYSCOLORCHANGE), UINT(WM_ACTIVATE), UINT(WM_SIZE)})
        SendMessageW(window, message, 0, 0);
    checkText(joined(titleBarCalls(host, window)), "attribute=20 size=4 value=1", "title bar: other messages read nothing");
    SendMessageW(window, dwmColorizationColorChanged, 0, 0);
    checkText(joined(titleBarCalls(host, window)), "attribute=20 size=4 value=1; attribute=20 size=4 value=0",
        "title bar: the colourisation message reads the setting again");
    setLightTheme(nullptr, 0);
    SendMessageW(window, dwmColorizationColorChanged, 0, 0);
    checkEqual(titleBarCalls(host, window).size(), size_t{2}, "title bar: setting gone, title bar left as it is");
    checkEqual(host.closeAndWait(), 0l, "title bar: exit code");
}

// ---------------------------------------------------------------------------------------------
// Messages

void messagesGoToTheEngineFirst()
{
    setLightTheme(L"dword", 0);
    HostProcess host({L"", {{"PEMU_STANDIN_CLAIM", std::to_string(dwmColorizationColorChanged)}}});
    host.waitFor("frame-shown");
    HWND window = host.mainWindow();
    const LRESULT result = SendMessageW(window, dwmColorizationColorChanged, 0, 0);
    checkEqual(static_cast<long long>(result), 0x5EEDll, "engine first: a handled message gets the engine's result");
    // The dark setting makes one call at start-up; a second would show that the claimed message
    // still reached the window's own handling.
    checkEqual(titleBarCalls(host, window).size(), size_t{1}, "engine first: the window does not see it");

    SendMessageW(window, WM_FONTCHANGE, 0, 0);
    checkEqual(linesStartingWith(host.log(), "fonts-reloaded").size(), size_t{1}, "font change: the engine reloads fonts");

    // The system's suggested rectangle for a new DPI, sent from inside the host's process.
    const unsigned long long packed = 100ull | (50ull << 16) | (1500ull << 32) | (1000ull << 48);
    HWND view = GetWindow(window, GW_CHILD);
    // Command 1 is SendDpiChanged. The view unpacks left 100, top 50, width 1500 and height 1000,
    // so the right edge is 1600 and the bottom 1050.
    SendMessageW(view, RegisterWindowMessageW(L"PEMU_STANDIN_COMMAND"), 1, static_cast<LPARAM>(packed));
    RECT outer{};
    GetWindowRect(window, &outer);
    check(sameRect(outer, RECT{100, 50, 1600, 1050}), "DPI change: the suggested rectangle is applied", rectText(outer));
    checkContentFills(window, host, "DPI change");

    for (const WPARAM activation : {WPARAM(WA_INACTIVE), WPARAM(WA_ACTIVE)}) {
        // Counted before and after, as start-up may have recorded focus lines already. Command 2
        // drops the focus first, so the host must set it again for the count to rise.
        const size_t focusBefore = linesStartingWith(host.log(), "view-focus").size();
        SendMessageW(view, RegisterWindowMessageW(L"PEMU_STANDIN_COMMAND"), 2, static_cast<LPARAM>(activation));
        checkEqual(linesStartingWith(host.log(), "view-focus").size(), focusBefore + 1,
            activation == WA_INACTIVE ? "deactivation: the content gets the focus" : "activation: the content gets the focus");
    }
    checkEqual(host.closeAndWait(), 0l, "messages: exit code");
    setLightTheme(nullptr, 0);
}

// ---------------------------------------------------------------------------------------------
// Failures

void failuresEndWithCodeOne()
{
    // The flag tells whether the message is expected: yes where the engine or the controller comes
    // back null, no where a controller exists but its engine or view is missing.
    const struct {
        const char* step;
        bool message;
    } cases[] = {
        {"engine", true},
        {"view-controller", true},
        {"controller-engine", false},
        {"view", false},
    };
    for (const auto& c : cases) {
        const std::string name = std::string("engine fails at ") + c.step;
        HostProcess host({L"", {{"PEMU_STANDIN_FAIL", c.step}}});
        checkEqual(host.waitForExit(), 1l, name + ": exit code 1");
        const std::string error = host.standardError();
        const bool hasMessage = error.find("Failed to create view controller.") != std::string::npos;
        check(hasMessage == c.message, name + (c.message ? ": message on standard error" : ": no message"), "stderr: " + error);
        if (c.message)
            check(error.find("Failed to create view controller.\r\n") != std::string::npos || error.find("Failed to create view controller.\n") != std::string::npos,
                name + ": message ends its line");
        const std::vector<std::string> log = host.log();
        check(linesStartingWith(log, "frame").empty() && linesStartingWith(log, "registrar").empty(),
            name + ": no plug-ins, never shown");
        // None is right too: at the first two steps no controller was ever made.
        check(linesStartingWith(log, "controller-destroy").size() <= 1, name + ": nothing released twice");
    }

    // Not an error for the host: the callback never runs, so nothing shows the window, yet it can
    // be closed as usual.
    HostProcess host({L"", {{"PEMU_STANDIN_FAIL", "frame"}}});
    host.waitFor("redraw-requested");
    HWND window = host.mainWindow();
    SendMessageW(window, WM_NULL, 0, 0);  // the message loop has run past the redraw
    check(window && !IsWindowVisible(window), "no frame drawn: the window stays hidden");
    checkEqual(host.closeAndWait(), 0l, "no frame drawn: closing still ends with 0");
}

bool copyFolder(const std::wstring& from, const std::wstring& to, const std::wstring& skip)
{
    // A folder left by an earlier run does not stop this one, and its files are overwritten.
    CreateDirectoryW(to.c_str(), nullptr);
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((from + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    do {
        const std::wstring name = found.cFileName;
        // The skipped name applies at every depth, because it is passed on to the calls for
        // subfolders. The first two names are the folder itself and its parent; following them
        // would never end.
        if (name == L"." || name == L".." || name == skip)
            continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            copyFolder(from + L"\\" + name, to + L"\\" + name, skip);
        else
            CopyFileW((from + L"\\" + name).c_str(), (to + L"\\" + name).c_str(), FALSE);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return true;
}

void missingPlugInLibrary()
{
    const std::wstring folder = HostProcess::stageFolder() + L"-without-local-auth";
    copyFolder(HostProcess::stageFolder(), folder, L"local_auth_plugin.dll");
    LaunchOptions options;
    options.folder = folder;
    HostProcess host(options);
    const long code = host.waitForExit();
    // Any code but 0 is accepted, except -1, which stands for a program that did not end in time.
    check(code != 0 && code != -1, "missing plug-in library: the program does not start", "exit code " + std::to_string(code));
    check(linesStartingWith(host.log(), "engine-create").empty() && linesStartingWith(host.log(), "dpi").empty(),
        "missing plug-in library: the entry never runs");
}

// ---------------------------------------------------------------------------------------------
// Console

void consoleRules()
{
    LaunchOptions fromConsole;
    fromConsole.fromConsole = true;
    LaunchOptions detached;
    detached.creationFlags = DETACHED_PROCESS;
    const struct {
        const char* name;
        LaunchOptions options;
        const char* console;
    } cases[] = {
        {"started from a console: attaches to it, opens none of its own, streams left as they are", fromConsole, "1"},
        {"no parent console and no debugger: no console", detached, "0"},
    };
    for (const auto& c : cases) {
        HostProcess host(c.options);
        const std::string created = host.waitFor("engine-create");
        const std::string name = std::string("console, ") + c.name;
        checkText(fieldOf(created, "console"), c.console, name);
        // "00" shows that neither stream is a character device, so they were not moved to the
        // console.
        checkText(fieldOf(created, "stdout-console") + fieldOf(created, "stderr-console"), "00", name + ": streams not reopened");
        host.waitFor("frame-shown");
        checkEqual(host.closeAndWait(), 0l, name + ": exit code");
        check(linesStartingWith(host.log(), "resync-streams").empty(), name + ": no console opened");
    }
    {
        LaunchOptions options;
        options.underDebugger = true;
        HostProcess host(options);
        // Recorded once the host has reopened its streams, so the two stream flags already
        // describe the new console.
        const std::string resync = host.waitFor("resync-streams");
        checkText(fieldOf(resync, "console"), "1", "console: under a debugger, a new console");
        checkText(fieldOf(resync, "stdout-console") + fieldOf(resync, "stderr-console"), "11",
            "console: under a debugger, standard output and error reopened on it, then the engine's streams");
        checkText(fieldOf(host.waitFor("engine-create"), "console"), "1", "console: under a debugger, before the engine starts");
        host.waitFor("frame-shown");
        checkEqual(host.closeAndWait(), 0l, "console: under a debugger, exit code");
        check(host.standardOutput().find("stand-in") == std::string::npos && host.standardError().find("stand-in") == std::string::npos,
            "console: under a debugger, nothing written after the reopen reaches the old handles");
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    // Looked for in the whole command line before the group names: such a copy is only the
    // go-between that starts the program from its own console and passes on its exit code.
    if (wcsstr(GetCommandLineW(), L"--start-from-console"))
        return HostProcess::startFromConsole(GetCommandLineW());

    // Groups run from top to bottom, whatever the order of the names on the command line.
    const struct {
        const wchar_t* name;
        void (*run)();
    } groups[] = {
        {L"version", versionResource},
        {L"resources", iconAndManifest},
        {L"project", projectAndArguments},
        {L"window", windowAtEachDpi},
        {L"dpi-scaling", nonClientDpiScaling},
        {L"show-modes", startShowModes},
        {L"plugins", plugInsBeforeFirstFrame},
        {L"title-bar", titleBarFollowsSetting},
        {L"messages", messagesGoToTheEngineFirst},
        {L"failures", failuresEndWithCodeOne},
        {L"missing-plugin", missingPlugInLibrary},
        {L"console", consoleRules},
    };
    // Names on the command line pick groups; none runs them all.
    for (const auto& group : groups) {
        // With no name argc is 1 and every group runs. A name that fits no entry picks nothing and
        // is passed over silently.
        bool picked = argc < 2;
        for (int i = 1; i < argc; ++i)
            picked = picked || wcscmp(argv[i], group.name) == 0;
        if (picked)
            group.run();
    }
    return finish("winhost");
}
