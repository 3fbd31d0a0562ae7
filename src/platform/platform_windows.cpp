// The operating system beside Allegro on Windows.
#include "platform/data_file.h"
#include "platform/platform.h"

#include "platform/pad_device.h"

#include <allegro.h>
#include <winalleg.h>

#include <atomic>
#include <csignal>
#include <cstdint>

// The system's own wording of an error code, without the trailing full stop and line break.
static std::string system_message(DWORD code)
{
    char* text = nullptr;
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = length ? std::string(text, length) : "error " + std::to_string(code);
    LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
        message.pop_back();
    return message;
}

OpenedDataFile open_data_file(const char* path)
{
    const HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return {FileError::missing, "", 0, 0};
        if (error == ERROR_ACCESS_DENIED) {
            // A folder cannot be opened as a file: it is refused for what it is.
            const DWORD attributes = GetFileAttributesA(path);
            if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
                return {FileError::not_regular, "", 0, 0};
            return {FileError::permission_denied, "", 0, 0};
        }
        return {FileError::cannot_open, system_message(error), 0, 0};
    }
    BY_HANDLE_FILE_INFORMATION information;
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        CloseHandle(file);
        return {FileError::not_regular, "", 0, 0};
    }
    const std::uint64_t size = (std::uint64_t(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
    return {FileError::none, "", reinterpret_cast<DataFileHandle>(file), size};
}

long read_data_chunk(DataFileHandle file, unsigned char* chunk, std::size_t size)
{
    DWORD got = 0;
    if (!ReadFile(reinterpret_cast<HANDLE>(file), chunk, DWORD(size), &got, nullptr))
        return -1;
    return long(got);
}

void close_data_file(DataFileHandle file)
{
    CloseHandle(reinterpret_cast<HANDLE>(file));
}

const char* const DATA_FOLDER_ADVICE =
    "the game reads its bmp and xm folders from the folder of TapSprint.exe: unpack the whole .zip";

const char* const GRAPHICS_NEEDED = "Tap Sprint needs a Windows desktop with DirectX.";

const char* const USAGE_SURROUNDINGS =
    "from the folder of TapSprint.exe, and Allegro's configuration file\n"
    "(allegro.cfg in that folder): there \"[sound]\" and \"digi_card = 0\" turn the sound off.\n";

void enter_data_folder()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, &path[0], DWORD(path.size()));
        if (length == 0)
            return;
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos)
        return;
    path.resize(slash + 1);
    SetCurrentDirectoryW(path.c_str());
}

int init_allegro_with_window_name(const char* title, const char*, const char*)
{
    // Windows matches a window to its program by the .exe itself; only the title is the game's.
    const int result = allegro_init();
    if (result == 0)
        set_window_title(title);
    return result;
}

static std::atomic<bool> termination_asked{false};

// Runs on a thread of its own when a console the game is attached to is interrupted or closed,
// or the user logs off: asks the game to end as Esc does. A close, logoff or shutdown ends the
// process when this returns, so it gives the frame loop a few seconds to finish first.
static BOOL WINAPI note_termination(DWORD event)
{
    termination_asked = true;
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        Sleep(5000);
    return TRUE;
}

void install_signal_handlers()
{
    SetConsoleCtrlHandler(note_termination, TRUE);
    for (int signal_number : {SIGSEGV, SIGFPE, SIGILL, SIGABRT})
        std::signal(signal_number, SIG_DFL);
}

bool termination_requested()
{
    return termination_asked;
}

void write_output_line(const std::string& text)
{
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (output == nullptr || output == INVALID_HANDLE_VALUE)
        return;
    // A pipe is made non-blocking once, so that a full or stalled reader loses the line instead of
    // holding up the game.
    static bool pipe_checked = false;
    if (!pipe_checked) {
        pipe_checked = true;
        DWORD mode = PIPE_READMODE_BYTE | PIPE_NOWAIT;
        if (GetFileType(output) == FILE_TYPE_PIPE)
            SetNamedPipeHandleState(output, &mode, nullptr, nullptr);
    }
    const std::string line = text + "\r\n";
    DWORD written = 0;
    WriteFile(output, line.data(), DWORD(line.size()), &written, nullptr);
}

void after_frame_shown()
{
}

void screen_started(const char* name)
{
    pad_screen_started(name);
}

bool claim_single_copy()
{
    return true;
}

int set_game_gfx_mode(bool full_screen, int width, int height)
{
    return set_gfx_mode(full_screen ? GFX_AUTODETECT_FULLSCREEN : GFX_AUTODETECT_WINDOWED, width, height, 0, 0);
}

BITMAP* display_bitmap()
{
    return screen;
}
