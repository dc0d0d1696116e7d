#include "EncodeCommand.h"

#include "Capacity.h"
#include "CommandText.h"
#include "EncoderError.h"
#include "PngWriter.h"
#include "QrEncoder.h"
#include "SvgWriter.h"
#include "TerminalDrawing.h"
#include "Text.h"
#include "VendorLibrary.h"

#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>

using cli::say;
using cli::tell;

namespace {

constexpr int kMaxSize = 10000;
constexpr int kQuietZone = 4;
// A text read from standard input beyond this is refused before encoding: the
// largest symbol holds 2953 bytes.
constexpr size_t kMaxTextBytes = 1024 * 1024;
// Engine 2 encodes the first bytes of a text only.
constexpr size_t kEngine2Bytes = 120;

enum class OutputType { Bmp, Png, Jpg, Svg, Utf8, Utf8Inverted };

std::optional<OutputType> typeByName(const QString& name) {
    const QString n = name.toLower();
    if (n == "bmp") return OutputType::Bmp;
    if (n == "png") return OutputType::Png;
    if (n == "jpg" || n == "jpeg") return OutputType::Jpg;
    if (n == "svg") return OutputType::Svg;
    if (n == "utf8") return OutputType::Utf8;
    if (n == "utf8i") return OutputType::Utf8Inverted;
    return std::nullopt;
}

OutputType typeByOutputName(const QString& path) {
    if (path == "-") return OutputType::Png;
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == "png") return OutputType::Png;
    if (suffix == "jpg" || suffix == "jpeg") return OutputType::Jpg;
    if (suffix == "svg") return OutputType::Svg;
    return OutputType::Bmp;
}

std::string_view view(const std::vector<uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Engine 1's cells (1 dark) as the grey pixels the bmp and png files hold.
SymbolCheck checkCells(const qr::ByteMatrix& cells, std::string_view gb) {
    std::vector<uint8_t> grey(static_cast<size_t>(cells.width()) * static_cast<size_t>(cells.height()));
    std::transform(cells.data(), cells.data() + grey.size(), grey.begin(),
                   [](uint8_t c) { return c == 1 ? uint8_t(0) : uint8_t(255); });
    return checkPixels({grey.data(), cells.width(), cells.height(), cells.width()}, gb);
}

// After a picture is written: the warning of a picture that does not read
// back (exit 1), or the hint of one that reads but may not scan in print.
int verdict(const cli::Io& io, const SymbolCheck& check) {
    const QString warning = check.warning();
    if (!warning.isEmpty()) tell(io, warning);
    return check.reads ? kExitSuccess : kExitFailure;
}

} // namespace

const cli::CommandSpec kEncodeSpec{
    "encode",
    "[TEXT | -]",
    "生成二维码图片（bmp、png、jpg、svg）或在终端中绘制",
    "make a QR symbol picture (bmp, png, jpg, svg) or draw it in the terminal",
    "生成 TEXT 的二维码。没有 TEXT 或 TEXT 为 \"-\" 时从标准输入读取文本（UTF-8）；以 \"-\" 开头的文本写在 "
    "-- 之后。",
    "Make the QR symbol of TEXT. Without TEXT, or with \"-\", the text (UTF-8) is read from standard input; "
    "a text that starts with \"-\" goes after --.",
    {
        {{"o", "output"},
         "FILE",
         "写入 FILE，\"-\" 为标准输出；类型按扩展名：.bmp .png .jpg .jpeg .svg，\"-\" 为 png，其他为 bmp",
         "write to FILE, \"-\" for standard output; the type follows the extension: .bmp .png .jpg .jpeg "
         ".svg, "
         "png for \"-\", bmp for any other"},
        {{"t", "type"},
         "TYPE",
         "bmp、png、jpg、svg，或在终端中用半块字符绘制：utf8（画浅色模块，适合深色背景）、utf8i（画深色模块"
         "）",
         "bmp, png, jpg, svg, or drawn in the terminal with half blocks: utf8 (light modules drawn, for dark "
         "backgrounds) or utf8i (dark modules drawn)"},
        {{"l", "level"}, "L|M|Q|H", "纠错等级，默认 Q", "error-correction level, Q by default"},
        {{"size"},
         "N",
         "图片边长（像素），默认 600，最大 10000；svg 为显示大小",
         "picture side in pixels, 600 by default, at most 10000; for svg the shown size"},
        {{"engine"},
         "1|2",
         "生成引擎，默认 1；引擎2 只编码前 120 字节，只生成 bmp、png、jpg，不用 --level 和 --size",
         "engine, 1 by default; engine 2 encodes the first 120 bytes only, makes bmp, png and jpg only and "
         "ignores --level and --size"},
        {{"matrix"},
         nullptr,
         "以 # 和 . 打印模块矩阵（不含空白边），再打印版本、等级和掩模",
         "print the module matrix as # and . (no quiet zone), then the version, level and mask"},
        {{"no-verify"},
         nullptr,
         "不读回检查写出的 bmp、png、jpg 图片",
         "do not read back the bmp, png or jpg picture written"},
    },
    0,
    1,
    "退出状态：0 已写出；1 无法写出，或写出的图片读不回（可能无法扫描）；2 用法错误或编码器报告（如文本过长）。",
    "Exit status: 0 written; 1 could not write, or the picture written does not read back (it may not scan); 2 "
    "usage error or encoder report (such as a text too long).",
};

int encodeCommand(const QStringList& args, const cli::Io& io, const ProgramPictures* program) {
    const cli::CommandSpec& spec = kEncodeSpec;
    QCommandLineParser parser;
    if (const auto status = cli::parse(spec, args, io, parser)) return *status;
    const QString level = parser.isSet("level") ? parser.value("level").toUpper() : QStringLiteral("Q");
    if (!QStringList{"L", "M", "Q", "H"}.contains(level))
        return cli::usageError(io, spec, say("--level 只能是 L、M、Q 或 H", "--level takes L, M, Q or H"));
    const auto size = cli::numberOption(parser, "size", 600, 1, kMaxSize);
    if (!size)
        return cli::usageError(
            io, spec,
            say("--size 只能是 1 到 %1 的整数", "--size takes a whole number from 1 to %1").arg(kMaxSize));
    const auto engine = cli::numberOption(parser, "engine", 1, 1, 2);
    if (!engine) return cli::usageError(io, spec, say("--engine 只能是 1 或 2", "--engine takes 1 or 2"));
    const bool matrix = parser.isSet("matrix");
    const bool verify = !parser.isSet("no-verify");
    const QString output = parser.value("output");
    std::optional<OutputType> type;
    if (parser.isSet("type")) {
        type = typeByName(parser.value("type"));
        if (!type)
            return cli::usageError(io, spec,
                                   say("未知的类型 “%1”", "unknown type '%1'").arg(parser.value("type")));
    } else if (!output.isEmpty()) {
        type = typeByOutputName(output);
    }
    const bool fromMatrix =
        matrix || type == OutputType::Svg || type == OutputType::Utf8 || type == OutputType::Utf8Inverted;
    if (!fromMatrix && output.isEmpty())
        return cli::usageError(io, spec,
                               say("需要 -o FILE（\"-\" 为标准输出）、--type utf8 或 --matrix",
                                   "needs -o FILE (\"-\" for standard output), --type utf8 or --matrix"));
    if (*engine == 2 && fromMatrix)
        return cli::usageError(
            io, spec,
            say("引擎2 只生成 bmp、png 和 jpg 图片", "engine 2 makes bmp, png and jpg pictures only"));
    if (!program && (*engine == 2 || type == OutputType::Jpg)) return kNeedsProgram;

    QString text;
    const QStringList words = parser.positionalArguments();
    if (words.isEmpty() || words.first() == "-") {
        std::string bytes;
        switch (cli::readStream(io.in, kMaxTextBytes, bytes)) {
        case cli::ReadOutcome::TooLarge:
            tell(io,
                 say("标准输入超过 1 MiB，不予编码：一个二维码最多容纳 2953 字节",
                     "standard input holds more than 1 MiB; refused: a QR symbol holds at most 2953 bytes"));
            return kExitUsage;
        case cli::ReadOutcome::Failed:
            tell(io, say("无法读取标准输入：%1", "cannot read standard input: %1")
                         .arg(QString::fromLocal8Bit(std::strerror(errno))));
            return kExitFailure;
        case cli::ReadOutcome::Read:
            break;
        }
        if (!text::isValidUtf8(bytes)) {
            tell(io, say("标准输入不是 UTF-8 文本", "standard input is not UTF-8 text"));
            return kExitUsage;
        }
        text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    } else {
        text = words.first();
        // A text given as an argument is UTF-8 too (its bytes are kept, Text.h).
        if (!text::isValidUtf8(text::argumentBytes(text))) {
            tell(io, say("文本参数不是 UTF-8 文本", "the text argument is not UTF-8 text"));
            return kExitUsage;
        }
    }
    const std::string gb = text::toGb(text);
    const QString target = output.isEmpty() ? QStringLiteral("-") : output;

    const qr::DeferredReports deferred; // the report goes to our standard error, whole
    try {
        if (*engine == 2) {
            if (gb.size() > kEngine2Bytes)
                tell(io,
                     say("警告：引擎2 只编码前 %1 字节，文本有 %2 字节（GB18030）",
                         "warning: engine 2 encodes the first %1 bytes only; the text is %2 bytes (GB18030)")
                         .arg(kEngine2Bytes)
                         .arg(gb.size()));
            const std::vector<uint8_t> picture = program->engine2(gb);
            if (picture.empty()) {
                tell(io, say("引擎2 没有生成图片", "engine 2 made no picture"));
                return kExitFailure;
            }
            const std::string file = type == OutputType::Bmp ? std::string(view(picture))
                                                             : program->reencode(picture, type == OutputType::Jpg);
            if (!cli::writeResult(io, target, file)) return kExitFailure;
            return verify ? verdict(io, program->check(file, std::string_view(gb).substr(0, kEngine2Bytes)))
                          : kExitSuccess;
        }
        const qr::QrCode code = qr::encodeSymbol(gb, level.toStdString());
        std::string bytes;
        std::optional<qr::ByteMatrix> cells; // the pixels of a bmp or png
        if (matrix) {
            const std::string rows = qr::matrixText(code.matrix) + "version " + std::to_string(code.version) +
                                     " level " + code.level->name() + " mask " + std::to_string(code.mask) +
                                     "\n";
            return cli::writeOut(io, rows) ? kExitSuccess : kExitFailure;
        }
        switch (*type) {
        case OutputType::Svg:
            bytes = svgOfMatrix(code.matrix, kQuietZone, *size);
            break;
        case OutputType::Utf8:
        case OutputType::Utf8Inverted:
            bytes = halfBlockDrawing(code.matrix, kQuietZone, type == OutputType::Utf8Inverted);
            break;
        case OutputType::Png:
            cells = qr::scaleMatrix(code, *size, *size);
            bytes = pngOfCells(*cells);
            break;
        case OutputType::Bmp:
        case OutputType::Jpg: {
            cells = qr::scaleMatrix(code, *size, *size);
            const std::vector<uint8_t> bmp = qr::drawPicture(*cells, *size, *size, 255, 255, 255, 0);
            bytes = type == OutputType::Bmp ? std::string(view(bmp)) : program->reencode(bmp, true);
            break;
        }
        }
        if (!cli::writeResult(io, target, bytes)) return kExitFailure;
        if (!verify || !cells) return kExitSuccess; // svg and drawings hold no pixels
        // bmp and png hold the cells' pixels; a JPEG is read back from its bytes.
        return verdict(io, type == OutputType::Jpg ? program->check(bytes, gb) : checkCells(*cells, gb));
    } catch (const qr::EncoderAbort& e) {
        cli::printReport(io, e.report());
        const auto [count, capacity] = qr::textSize(gb, level.toStdString());
        if (count > capacity)
            tell(io, say("文本有 %1 字节；纠错等级 %2 最多容纳 %3 字节",
                         "text is %1 bytes; level %2 holds at most %3 bytes")
                         .arg(count)
                         .arg(level)
                         .arg(capacity));
        return kExitUsage;
    } catch (const LibraryUnavailable& e) {
        tell(io, QString::fromUtf8(e.what()));
        return kExitFailure;
    }
}
