// --help and --version: the texts go out in one write each, and nothing else is touched.
#include "platform/standard_options.h"

#include <cstdio>
#include <string>

std::optional<int> AnswerHelpOrVersion(int argc, char** argv, const ProgramAbout& about) {
    for (int k = 1; k < argc; ++k) {
        const std::string_view argument = argv[k];
        std::string text;
        if (argument == "--help") {
            text = about.usage;
        } else if (argument == "--version") {
            text = std::string(about.name) + " " + std::string(about.version) + "\n";
        } else {
            continue;
        }
        const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
        return std::fflush(stdout) == 0 && written ? 0 : 1;
    }
    return std::nullopt;
}
