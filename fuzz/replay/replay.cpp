// The usual stand-alone main for a fuzz target outside libFuzzer: every input named on the
// command line (files, or directories of them) given to the target once, so the suite's build
// notices a target that crashes or breaks a rule on its seeds. No input at all fails too: a
// corpus gone missing must not pass as a clean run.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

struct Input {
    std::string path;
    std::vector<char> bytes;
};

bool AddInput(const std::filesystem::path& path, std::vector<Input>& inputs) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    inputs.push_back({path.string(), {std::istreambuf_iterator<char>(file), {}}});
    return !file.bad();
}

} // namespace

int main(int argc, char** argv) {
    // Everything is read before the first run: a target may change the current directory.
    std::vector<Input> inputs;
    for (int i = 1; i < argc; ++i) {
        std::error_code error;
        std::vector<std::filesystem::path> paths;
        if (std::filesystem::is_directory(argv[i], error)) {
            for (const auto& entry : std::filesystem::directory_iterator(argv[i], error))
                if (entry.is_regular_file()) paths.push_back(entry.path());
            std::sort(paths.begin(), paths.end());
        } else {
            paths.push_back(argv[i]);
        }
        for (const auto& path : paths) {
            if (!AddInput(path, inputs)) {
                std::fprintf(stderr, "cannot read %s\n", path.c_str());
                return 1;
            }
        }
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "no inputs: usage %s FILE|DIRECTORY...\n",
                     argc > 0 ? argv[0] : "replay");
        return 1;
    }
    for (const Input& input : inputs) {
        // The name first, so that the last one shown is the one a crash came from.
        std::fprintf(stderr, "%s (%zu bytes)\n", input.path.c_str(), input.bytes.size());
        // A buffer of exactly the input's size, so that the sanitizers see a read past its end.
        std::unique_ptr<std::uint8_t[]> data(new std::uint8_t[input.bytes.size()]);
        std::copy(input.bytes.begin(), input.bytes.end(), data.get());
        const int result = LLVMFuzzerTestOneInput(data.get(), input.bytes.size());
        if (result != 0 && result != -1) {
            std::fprintf(stderr, "the target returned %d\n", result);
            return 1;
        }
    }
    std::fprintf(stderr, "%zu inputs replayed\n", inputs.size());
    return 0;
}
