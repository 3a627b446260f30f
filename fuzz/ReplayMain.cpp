// Replays files and folders of inputs through a fuzz target outside the fuzzing build.
#include "FuzzSupport.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

// Runs a fuzz target over the files named on the command line and those found below named folders,
// one call per file. The weak declaration allows for a target without an initializer, so main
// tests its address before calling it.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int*, char***);

namespace {

void ReplayFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (LLVMFuzzerInitialize != nullptr) LLVMFuzzerInitialize(&argc, &argv);
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path arg(argv[i]);
        if (std::filesystem::is_directory(arg)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(arg)) {
                // Placeholder files that keep an empty folder in version control are not inputs.
                if (entry.is_regular_file() && entry.path().filename() != ".gitkeep")
                    inputs.push_back(entry.path());
            }
        } else if (std::filesystem::exists(arg)) {
            // An argument that names nothing on disk is skipped and does not count in the total.
            inputs.push_back(arg);
        }
    }
    // Folder iteration has no specified order; sorting makes replays repeatable.
    std::sort(inputs.begin(), inputs.end());
    for (const auto& input : inputs) ReplayFile(input);
    std::printf("replayed %zu inputs\n", inputs.size());
    return 0;
}
