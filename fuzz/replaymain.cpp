// Replays fuzz inputs without libFuzzer: every file of the folders named on
// the command line goes once through the target's LLVMFuzzerTestOneInput.
// The normal (g++) test build runs it under CTest, so the corpus guards
// against regressions without clang. A folder that does not exist is
// skipped; finding no input at all fails, so a lost corpus shows.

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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> inputsOf(const std::vector<fs::path>& folders)
{
    std::vector<fs::path> files;
    for (const fs::path& folder : folders) {
        std::error_code error;
        if (!fs::is_directory(folder, error))
            continue;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            if (entry.is_regular_file())
                files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

bool replay(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A buffer of exactly the input's size, as libFuzzer hands it over, so
    // the sanitizers see a read one byte past the end.
    const size_t size = bytes.size();
    std::unique_ptr<uint8_t[]> data(new uint8_t[size > 0 ? size : 1]);
    std::copy(bytes.begin(), bytes.end(), data.get());
    LLVMFuzzerTestOneInput(data.get(), size);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<fs::path> folders(argv + 1, argv + argc);
    const std::vector<fs::path> files = inputsOf(folders);
    if (files.empty()) {
        std::fprintf(stderr, "no fuzz input found in the folders given\n");
        return 1;
    }
    for (const fs::path& file : files) {
        std::fprintf(stderr, "replaying %s\n", file.filename().c_str());
        if (!replay(file)) {
            std::fprintf(stderr, "cannot read %s\n", file.c_str());
            return 1;
        }
    }
    std::printf("%zu inputs replayed\n", files.size());
    return 0;
}
