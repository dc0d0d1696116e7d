// The inputs the fuzz targets keep, run through the same checks in the normal
// suite: every committed corpus input (seeds and the reproducers of mended
// faults) must keep its properties, and the reproducers of faults still open
// wait under fuzz/open/ with a disabled test each.
//
// Each input runs in a child process, so a crash is a failed test rather than a
// lost suite, and the child's peak memory is checked against the bound for
// inputs a user or a file can feed in.

#include "FuzzChecks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Check = std::function<std::string(std::string_view)>;

const std::map<std::string, Check>& checks() {
    static const std::map<std::string, Check> all = {
        {"ini", fuzzcheck::ini},         {"csv", fuzzcheck::csv},   {"decoder", fuzzcheck::decoder},
        {"encoder", fuzzcheck::encoder}, {"text", fuzzcheck::text}, {"capture", fuzzcheck::captureRegion},
    };
    return all;
}

const fs::path kFuzzDir = QRTOOL_FUZZ_DIR;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Peak memory one input may cost, on top of the test program itself.
constexpr long kMaxPeakKb = 300 * 1024;

struct Outcome {
    bool exited = false;     // ended normally (not by a signal)
    int status = 0;          // exit status or signal number
    std::string broken;      // what the check says broke
    long peakKb = 0;         // the child's peak resident memory
};

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

Outcome runInChild(const std::string& target, const fs::path& input) {
    const std::string bytes = readFile(input);
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        const std::string broken = checks().at(target)(bytes);
        size_t done = 0;
        while (done < broken.size()) {
            const ssize_t n = ::write(pipeFds[1], broken.data() + done, broken.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    Outcome out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) out.broken.append(buffer, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    out.exited = WIFEXITED(status);
    out.status = out.exited ? WEXITSTATUS(status) : WTERMSIG(status);
    out.peakKb = usage.ru_maxrss;
    return out;
}

void expectSound(const std::string& target, const fs::path& input) {
    SCOPED_TRACE(input.string());
    ASSERT_TRUE(fs::is_regular_file(input));
    const Outcome o = runInChild(target, input);
    ASSERT_TRUE(o.exited) << "killed by signal " << o.status;
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.broken, "");
    if (!kSanitized) {
        EXPECT_LE(o.peakKb, kMaxPeakKb) << "peak memory in KB";
    }
}

// Every committed input of a target.
class Corpus : public ::testing::TestWithParam<std::string> {};

TEST_P(Corpus, EveryInputKeepsItsProperties) {
    const fs::path dir = kFuzzDir / "corpus" / GetParam();
    ASSERT_TRUE(fs::is_directory(dir));
    for (const auto& entry : fs::directory_iterator(dir)) expectSound(GetParam(), entry.path());
}

INSTANTIATE_TEST_SUITE_P(Fuzz, Corpus, ::testing::Values("ini", "csv", "decoder", "encoder", "text", "capture"),
                         [](const auto& info) { return info.param; });

// A reproducer of an open fault: the fuzz target and its file under fuzz/open/.
struct Finding {
    const char* target;
    const char* file;
    friend void PrintTo(const Finding& f, std::ostream* os) { *os << f.target << "/" << f.file; }
};

class Reproducer : public ::testing::TestWithParam<Finding> {};

TEST_P(Reproducer, KeepsItsProperties) {
    const Finding& f = GetParam();
    expectSound(f.target, kFuzzDir / "open" / f.target / f.file);
}

std::string findingName(const ::testing::TestParamInfo<Finding>& info) {
    std::string name = std::string(info.param.target) + "_" + info.param.file;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

// Faults the fuzzers found that are still open. Mending one: move its file
// from fuzz/open/TARGET/ to fuzz/corpus/TARGET/ (the corpus test above then
// runs it, and every fuzz run starts from it) and delete its row.
const Finding kOpen[] = {
    // ini::withValue on a file whose last line ends in a lone CR (no LF):
    // the reader drops that CR, but the writer appends CR LF after it, so the
    // line then ends in CR CR LF and reads with a CR: its key's value gains a
    // CR ("a=1\r" reads "1\r"), or a header without "]" ("[s\r") names
    // another section and the key just written reads back as "". Writing one
    // key changes another.
    {"ini", "lone-cr-last-line"},
    // JPEGs of 3 KB whose header claims 120 x 65389 and 64632 x 119 pixels:
    // decoder::decodePicture scales every picture whose short side is under 600
    // by 2 and by 3 for another try, whatever its long side, so 7.8 megapixels
    // become 70 (446 MB and 4.4 s of CPU, and 438 MB and 2.3 s, in a Release
    // build).
    {"decoder", "tall-jpeg-upscaled"},
    {"decoder", "wide-jpeg-upscaled"},
};
INSTANTIATE_TEST_SUITE_P(DISABLED_Open, Reproducer, ::testing::ValuesIn(kOpen), findingName);

} // namespace
