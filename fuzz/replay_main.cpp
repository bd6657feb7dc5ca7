// replay_main.cpp -- runs a fuzz target without the fuzzer: every file
// named on the command line, and every file inside a named directory, is
// fed to the target once.  A broken property aborts, so a failing input
// fails the run; the last line names the count of inputs replayed.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

static void replay(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::fprintf(stderr, "%s\n", file.c_str());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
}

int main(int argc, char** argv) {
    long count = 0;
    for (int a = 1; a < argc; ++a) {
        std::filesystem::path arg(argv[a]);
        if (std::filesystem::is_directory(arg)) {
            std::vector<std::filesystem::path> files;
            for (const auto& e : std::filesystem::recursive_directory_iterator(arg))
                if (e.is_regular_file() && e.path().filename().string()[0] != '.') files.push_back(e.path());
            std::sort(files.begin(), files.end());
            for (const auto& f : files) replay(f), ++count;
        } else if (std::filesystem::exists(arg)) {
            replay(arg), ++count;
        } else {
            std::fprintf(stderr, "no such input: %s\n", argv[a]);
            return 1;
        }
    }
    std::printf("%ld inputs replayed\n", count);
    return 0;
}
