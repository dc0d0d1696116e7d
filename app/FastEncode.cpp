// The fast path of `qrtool encode` (libqrtool_fastencode.so): engine 1's
// plain svg and pdf files without any toolkit, so that the commonest encoding
// starts and ends as fast as the encoder and the check allow. It takes only
// the run that succeeds quietly: the text as an argument, -o FILE ending in
// .svg or .pdf, and --level, --margin, --size, --no-verify in the forms it is
// sure of. Anything else (another option or form, a text from standard input,
// an encoder report, a check with something to say, a file that cannot be
// written) it declines before writing anything, and the program file runs the
// encode module, which then says what there is to say. What it writes is what
// the encode module writes: the same request (EncodeVector.h), the same
// readers in the same modes (SymbolRead.h), the same file writer (Files.h).

#include "EncodeVector.h"
#include "EncoderError.h"
#include "Files.h"
#include "Gb18030.h"
#include "QrEncoder.h"
#include "SymbolRead.h"
#include "Utf8.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace {

// Returned when the run is left to the encode module; nothing was written.
constexpr int kDeclined = -1;

struct FastRequest {
    std::string text;     // UTF-8
    std::string output;   // the file's path
    std::string level = "Q";
    bool verify = true;
    VectorRequest vector; // margin, size and format; black on white
};

// A whole number written in plain decimal digits, in min..max.
std::optional<int> wholeNumber(std::string_view text, int min, int max) {
    if (text.empty() || text.size() > 5) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < min || value > max) return std::nullopt;
    return value;
}

bool endsWithNoCase(std::string_view text, std::string_view lowerEnd) {
    if (text.size() < lowerEnd.size()) return false;
    const std::string_view end = text.substr(text.size() - lowerEnd.size());
    for (size_t i = 0; i < end.size(); ++i) {
        const char c = end[i] >= 'A' && end[i] <= 'Z' ? static_cast<char>(end[i] - 'A' + 'a') : end[i];
        if (c != lowerEnd[i]) return false;
    }
    return true;
}

// The format the output's name asks for: its file name ends in .svg or .pdf
// after a name that does not start with a dot; nothing for any other name.
std::optional<VectorRequest::Format> formatOfName(std::string_view path) {
    const size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (name.size() < 5 || name[0] == '.') return std::nullopt;
    if (endsWithNoCase(name, ".svg")) return VectorRequest::Format::Svg;
    if (endsWithNoCase(name, ".pdf")) return VectorRequest::Format::Pdf;
    return std::nullopt;
}

// The long name of an option the fast path takes, from "-o", "--output" and
// the like; "" for any other.
std::string_view optionName(std::string_view word) {
    if (word == "-o" || word == "--output") return "output";
    if (word == "-l" || word == "--level") return "level";
    for (std::string_view name : {"margin", "size", "no-verify"})
        if (word.substr(0, 2) == "--" && word.substr(2) == name) return name;
    return {};
}

// The request of args (argv[2] on), or nothing when the fast path is not
// sure it reads them as the encode command does: options as separate words
// ("-o FILE", "--size N") or "--name=value", each at most once; one text,
// after "--" when it starts with "-".
std::optional<FastRequest> readArguments(int argc, char* argv[]) {
    FastRequest r;
    bool textGiven = false, wordsOnly = false, formatGiven = false;
    std::set<std::string_view> seen;
    for (int i = 2; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (wordsOnly || word.empty() || word[0] != '-') {
            if (textGiven) return std::nullopt;
            r.text = word;
            textGiven = true;
            continue;
        }
        if (word == "--") {
            wordsOnly = true;
            continue;
        }
        const size_t equals = word.substr(0, 2) == "--" ? word.find('=') : std::string_view::npos;
        const std::string_view name = optionName(word.substr(0, equals));
        if (name.empty() || !seen.insert(name).second) return std::nullopt;
        if (name == "no-verify") {
            if (equals != std::string_view::npos) return std::nullopt;
            r.verify = false;
            continue;
        }
        std::string_view value;
        if (equals != std::string_view::npos)
            value = word.substr(equals + 1);
        else if (i + 1 < argc)
            value = argv[++i];
        if (value.empty() || value[0] == '-') return std::nullopt;
        if (name == "output") {
            const auto format = formatOfName(value);
            if (!format || !utf8::isValid(value)) return std::nullopt;
            r.vector.format = *format;
            r.output = value;
            formatGiven = true;
        } else if (name == "level") {
            if (value.size() != 1 || std::string_view("LMQHlmqh").find(value[0]) == std::string_view::npos)
                return std::nullopt;
            r.level = std::string(1, static_cast<char>(value[0] >= 'a' ? value[0] - 'a' + 'A' : value[0]));
        } else {
            const auto number = name == "margin" ? wholeNumber(value, 0, 40) : wholeNumber(value, 1, 10000);
            if (!number) return std::nullopt;
            (name == "margin" ? r.vector.margin : r.vector.pixels) = *number;
        }
    }
    // "-" is standard input; an empty text is the encoder's to report.
    if (!textGiven || !formatGiven || r.text.empty() || r.text == "-" || !utf8::isValid(r.text))
        return std::nullopt;
    return r;
}

// Whether the check of the encode command would pass the picture without a
// word: the symbol's square is found, no module is under 3 pixels (as found,
// and as drawn), and it reads back. (Black on white: no colour to flag.)
bool readsBackQuietly(const qr::ByteMatrix& matrix, const VectorRequest& request, std::string_view gb) {
    const GreyPicture shown = vectorShown(matrix, request);
    const std::optional<SymbolPlace> place = findSymbol(shown.view());
    if (!place || smallModules(place->modulePixels()) || smallModules(vectorModulePixels(matrix, request)))
        return false;
    return readBack(shown.view(), place, true, gb) == ReadBack::Reads;
}

} // namespace

// The exit status of a run it took (0), or kDeclined.
extern "C" __attribute__((visibility("default"))) int qrtoolFastEncodeMain(int argc, char* argv[]) {
    const std::optional<FastRequest> r = readArguments(argc, argv);
    if (!r) return kDeclined;
    // As the encode command makes it: a valid UTF-8 argument's text in GB18030.
    const std::string gb = gb18030::fromUtf8Lossy(r->text);
    const qr::DeferredReports deferred; // a report is the encode module's to show
    std::optional<qr::QrCode> code;
    try {
        code = qr::encodeSymbol(gb, r->level);
    } catch (const qr::EncoderAbort&) {
        return kDeclined;
    }
    if (r->verify && !readsBackQuietly(code->matrix, r->vector, gb)) return kDeclined;
    // A file that cannot be written is left as it was; the encode module
    // tries again and says why.
    if (!files::writeFileAtomic(r->output, vectorFile(code->matrix, r->vector))) return kDeclined;
    return 0;
}
