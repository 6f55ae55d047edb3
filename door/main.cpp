// The door's entry point: the door kit runs the door and ends the program through its exit path.
// --help and --version are answered before the kit starts, so they read and write nothing else.
#include "door/door.h"
#include "platform/standard_options.h"

namespace {

constexpr std::string_view kUsage =
    "Usage: quillard /S=<sec level> /N=<node number> /L=<filename> /R+ | /R-\n"
    "The Quillard BBS listing door. The BBS starts it for one caller in a directory\n"
    "that holds the drop file (DORINFO1.DEF, the node's DORINFO<x>.DEF, DOOR32.SYS\n"
    "or DOOR.SYS, or the one DOORKIT_DROPFILE names); QUILLARD names the data\n"
    "directory.\n"
    "\n"
    "  /S=<sec level>    callers of this security level or more may nuke entries\n"
    "  /N=<node number>  the node the door runs on (it names the error logs)\n"
    "  /L=<filename>     base name of the listings callers may download\n"
    "  /R+, /R-          RIP graphics on or off\n"
    "  /?                the door's usage screen\n"
    "  --help            this text\n"
    "  --version         the name and version\n"
    "\n"
    "The exit status is the termination code or a run-time error's number; see\n"
    "quillard(1).\n";

} // namespace

int main(int argc, char** argv) {
    if (auto status = AnswerHelpOrVersion(argc, argv, {"quillard", "3.30", kUsage})) {
        return *status;
    }
    return doorkit::Run([&] { return RunDoor(argc, argv); });
}
