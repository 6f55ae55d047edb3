// QUILLKIT: the sysop's offline tool. One command per run; a failed file operation ends it with
// the DOS run-time error report and the error number as its exit status.
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/standard_options.h"
#include "tools/tool.h"

namespace {

// Adjacent literals join into one string with nothing between them, so each line needs its own \n.
// The text is written by hand: a new command or switch has to be added here as well.
constexpr std::string_view kUsage =
    "Usage: quillkit COMMAND [PARAMETERS]\n"
    "The Quillard sysop's tool: one command per run on the data directory that\n"
    "QUILLARD names.\n"
    "\n"
    "  SEARCHFILE                          a search file, made on a form\n"
    "  LISTING <textname> <search file>    the detailed listing (none or -: output)\n"
    "  SHORTLIST <textname> <search file>  textname.ASC and .ANS, one line an entry\n"
    "  POSTERS <textname>                  textname.ASC with each entry's poster\n"
    "  RENUMBER                            numbers from 1, drops repeated names\n"
    "  IMPORT QUILLARD <listing> /P=<Poster_Name>\n"
    "                                      merges another listing into the listing\n"
    "  IMPORT <TEMPLate> <text listing> /P=<Poster_Name>\n"
    "                                      a text listing read through a template\n"
    "  IMPORT JSON <file.json> /P=<Poster_Name>\n"
    "                                      another system's JSON export merged in\n"
    "  IMPORT ... /P=<Poster_Name> /Q      the same without a line per entry\n"
    "  COLORS                              the colour editor of QUILLARD.CLR\n"
    "  HTML <page.html> <search file> /B=<BBS name>\n"
    "                                      the listing as a web page (-: to output)\n"
    "  JSON <file.json> <search file>      the listing as a JSON file (-: to output)\n"
    "  CHECK [file]                        damaged records of the listing or a file\n"
    "  CHECK /R                            repairs the listing, its cut tail kept\n"
    "  VERIFY <search file> /T= /C= /A     calls the entries' internet addresses\n"
    "  VERIFY /D=<days>                    the entries silent that many days\n"
    "  --help, --version                   this text; the name and version\n"
    "\n"
    "Without a command the usage screen is shown (status 1 for a word naming none).\n"
    "Exit status: 0 done, 1 refused, 2 a file not found, another number a run-time\n"
    "error's; see quillkit(1).\n";

} // namespace

int main(int argc, char** argv) {
    // The test is whether a status came back, not its value, so a status of 0 also ends the run
    // here, before any command is looked at.
    if (auto status = AnswerHelpOrVersion(argc, argv, {"quillkit", kToolVersion, kUsage})) {
        return *status;
    }
    // The program's own name is left out: "quillkit JSON out.json find" has an argc of 4 and gives
    // three strings, and a bare "quillkit" gives an empty vector.
    std::vector<std::string> arguments(argv + 1, argv + argc);
    // The lambda holds `arguments` by reference, which is sound because the vector lives until
    // main returns.
    return dos::RunMain([&] {
        // Only dos::RunTimeError stops here on its way out; any other exception passes straight to
        // RunMain without the flush.
        try {
            return RunTool(arguments);
        } catch (const dos::RunTimeError&) {
            // The screen so far goes out before the report, which starts on a line of its own.
            console::EndLine();
            // Flushed after EndLine, so that the line end goes out too. The bare throw then passes
            // on the same exception object, its details intact.
            console::Flush();
            throw;
        }
    });
}
