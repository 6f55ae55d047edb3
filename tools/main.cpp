// QUILLKIT: the sysop's offline tool. One command per run; a failed file operation ends it with
// the DOS run-time error report and the error number as its exit status.
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/files.h"
#include "tools/tool.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return dos::RunMain([&] {
        try {
            return RunTool(arguments);
        } catch (const dos::RunTimeError&) {
            // The screen so far goes out before the report, or it would be drawn over it.
            console::Flush();
            throw;
        }
    });
}
