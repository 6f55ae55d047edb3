// Display files: ShowRawFile (the RIP screens: a clear, then every line with CR LF) and ShowFile
// (the help pages: ".ANS" for an ANSI caller when it exists, else ".ASC", with a pause after each
// screenful and at the end), with their messages for a file that is not there.
#include <string>

#include "platform/doorkit/kit_state.h"

namespace doorkit {
namespace {

// Long enough for any line of a screen file: the lines are sent unchanged, never cut.
constexpr std::size_t kLongestLine = 1 << 20;
constexpr char kDosEndOfFile = 26;
// Lines of a display file that fit above the pause prompt on a 24-row caller's screen.
constexpr int kPageLines = 23;
constexpr std::string_view kPausePrompt = "Press any key to continue...";

// Waits for a key under the prompt, then wipes the prompt so the page goes on in its place.
void PausePage() {
    WriteText(0, 7, 0, kPausePrompt);
    ReadKey();
    kit::Emit("\r" + std::string(kPausePrompt.size(), ' ') + "\r",
              "\r" + std::string(kPausePrompt.size(), ' ') + "\r");
}

// A form feed in a display file clears a BBS terminal; xterm-type terminals take it as a line
// feed, so an ANSI caller gets the clear sequences after it too (the local screen clears on it).
std::string CallerPage(std::string_view bytes) {
    if (!Call().AnsiOn) return std::string(bytes);
    std::string out;
    for (char c : bytes) {
        out += c;
        if (c == '\f') out += kit::kClearAndHome;
    }
    return out;
}

bool HasExtension(std::string_view name) {
    std::size_t slash = name.find_last_of("/\\");
    std::size_t dot = name.rfind('.');
    return dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
}

} // namespace

void ShowRawFile(std::string_view path) {
    std::optional<dos::TextReader> reader;
    try {
        reader = dos::TextReader::Open(path);
    } catch (const dos::RunTimeError& error) {
        WriteLine(0, 14, 0, "Error :" + std::to_string(error.Number()) + " File Not Found...");
        return;
    }
    ClearScreen();
    std::string line;
    while (reader->ReadLine(line, kLongestLine)) {
        kit::Emit(line, line);
        NewLine();
    }
    reader->Close();
}

void ShowFile(int, int, int, std::string_view name, std::string_view directory) {
    std::string base = dos::JoinPath(directory, name);
    std::string path = base;
    std::optional<dos::RecordFile> file;
    if (!HasExtension(name)) {
        // An ".ANS" page that may not be read (another user's link) is one that is not there.
        path = base + ".ANS";
        if (Call().AnsiOn) file = dos::RecordFile::TryOpenRead(path, 1);
        if (!file) path = base + ".ASC";
    }
    if (!file) file = dos::RecordFile::TryOpenRead(path, 1);
    if (!file) {
        WriteText(0, 1, 0, "ShowFile Error: missing file: ");
        WriteLine(0, 5, 0, path);
        PausePage();
        return;
    }
    // A display file is sent as its bytes, up to the DOS end-of-file mark that many files carry
    // before trailing records the caller must not see. The door draws its next screen right
    // after a page, so the caller gets a key pause after every screenful and at the end.
    std::string chunk;
    std::uint64_t count = file->Count();
    int lines = 0;
    char byte = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        file->Read(&byte);
        if (byte == kDosEndOfFile) break;
        chunk += byte;
        if (byte == '\n' && ++lines == kPageLines) {
            kit::Emit(CallerPage(chunk), chunk);
            chunk.clear();
            lines = 0;
            if (i + 1 < count) PausePage();
        } else if (chunk.size() >= 4096) {
            kit::Emit(CallerPage(chunk), chunk);
            chunk.clear();
        }
    }
    file->Close();
    if (!chunk.empty()) kit::Emit(CallerPage(chunk), chunk);
    PausePage();
}

} // namespace doorkit
