// The program's entry on Windows, around the game's main. The game is a
// windowed program there, so that no console opens beside its window. Its
// lines go where standard output and error already go (a file, a pipe, a
// console); else to the console it was started from. Started from Explorer
// or the Start menu it has neither, and its C library has no streams to
// write to: it then runs itself again with both going to a file, and shows
// in a message box what a game that ended with a failure wrote there.

#include <windows.h>

#include <cstdio>
#include <string>

#include "graphics/graphics.h"

int gamemain(void);

namespace {

int hasplace(DWORD stream) { return GetFileType(GetStdHandle(stream)) != FILE_TYPE_UNKNOWN; }

// The console the game was started from, for the streams that go nowhere.
int toconsole(void)
{
    int hasout = hasplace(STD_OUTPUT_HANDLE), haserr = hasplace(STD_ERROR_HANDLE);
    if (hasout && haserr)
        return 1;
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return 0;
    return (hasout || freopen("CONOUT$", "w", stdout)) && (haserr || freopen("CONOUT$", "w", stderr));
}

std::string readall(HANDLE file)
{
    std::string text;
    char buf[4096];
    DWORD n;
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    while (ReadFile(file, buf, sizeof buf, &n, nullptr) && n > 0)
        text.append(buf, n);
    return text;
}

// The game run again as a child with its lines in a temporary file, gone
// when both have closed it: its exit status, and what it wrote shown when
// that is a failure. 0 when it cannot be run so.
int runkept(DWORD &status)
{
    char dir[MAX_PATH], path[MAX_PATH];
    DWORD n = GetTempPathA(sizeof dir, dir);
    if (n == 0 || n >= sizeof dir || !GetTempFileNameA(dir, "tlv", 0, path))
        return 0;
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    HANDLE file =
        CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    &inherited, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DeleteFileA(path);
        return 0;
    }
    wchar_t self[MAX_PATH];
    STARTUPINFOW start = {};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdOutput = start.hStdError = file;
    PROCESS_INFORMATION child;
    n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    if (n == 0 || n >= MAX_PATH ||
        !CreateProcessW(self, GetCommandLineW(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &child)) {
        CloseHandle(file);
        return 0;
    }
    // Its window may come to the front as one this program opened would.
    AllowSetForegroundWindow(child.dwProcessId);
    CloseHandle(child.hThread);
    WaitForSingleObject(child.hProcess, INFINITE);
    status = 1;
    GetExitCodeProcess(child.hProcess, &status);
    CloseHandle(child.hProcess);
    std::string text = readall(file);
    CloseHandle(file);
    if (status != 0) {
        if (text.empty()) {
            char line[80];
            snprintf(line, sizeof line, "Tolvenix stopped with status 0x%lx.", status);
            text = line;
        }
        MessageBoxA(nullptr, text.c_str(), "Tolvenix", MB_OK | MB_ICONERROR);
    }
    return 1;
}

// The folder of tolvenix.exe, as the C library's file calls take names:
// in the ANSI code page, without the last separator.
std::string programfolder(void)
{
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    if (n == 0 || n >= sizeof path)
        return "";
    std::string dir(path, n);
    return dir.substr(0, dir.find_last_of("\\/"));
}

} // namespace

int main(void)
{
    DWORD status;
    if (!toconsole() && runkept(status))
        return int(status);
    // The fonts go beside the program: that folder is the second place they
    // are looked for, after the current one.
    setsystemfontdir(programfolder().c_str());
    return gamemain();
}
