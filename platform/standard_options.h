// --help and --version, which every program on Linux answers: a short usage or the name and
// version on standard output and status 0, before the program reads or writes anything else.
#pragma once

#include <optional>
#include <string_view>

struct ProgramAbout {
    std::string_view name;    // "quillard"
    std::string_view version; // "3.30"
    std::string_view usage;   // the --help text, lines ended by "\n"
};

// The exit status when one of the arguments (argv[1] on) is --help or --version, after its text
// is written (1 when standard output cannot take it); nullopt for any other command line.
std::optional<int> AnswerHelpOrVersion(int argc, char** argv, const ProgramAbout& about);
