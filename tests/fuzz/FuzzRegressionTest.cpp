// The inputs the fuzz targets keep, run through the same checks in the normal
// suite: every committed corpus input (seeds and the reproducers of mended
// faults) must keep its properties.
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
        {"arguments", fuzzcheck::arguments}, {"headers", fuzzcheck::pictureHeaders},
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

INSTANTIATE_TEST_SUITE_P(Fuzz, Corpus, ::testing::Values("ini", "csv", "decoder", "encoder", "text", "capture", "arguments", "headers"),
                         [](const auto& info) { return info.param; });


} // namespace
