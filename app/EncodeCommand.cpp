#include "EncodeCommand.h"

#include "Capacity.h"
#include "CommandText.h"
#include "EncodeVector.h"
#include "EncoderError.h"
#include "PngWriter.h"
#include "QrEncoder.h"
#include "TerminalDrawing.h"
#include "Text.h"
#include "VendorLibrary.h"

#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <png.h>

using cli::tell;

namespace {

constexpr int kMaxSize = 10000;
constexpr int kQuietZone = 4;
// A text read from standard input beyond this is refused before encoding: the
// largest symbol holds 2953 bytes.
constexpr size_t kMaxTextBytes = 1024 * 1024;
// Engine 2 encodes the first bytes of a text only.
constexpr size_t kEngine2Bytes = 120;

enum class OutputType { Bmp, Png, Jpg, Svg, Pdf, Utf8, Utf8Inverted };

std::optional<OutputType> typeByName(const QString& name) {
    const QString n = name.toLower();
    if (n == "bmp") return OutputType::Bmp;
    if (n == "png") return OutputType::Png;
    if (n == "jpg" || n == "jpeg") return OutputType::Jpg;
    if (n == "svg") return OutputType::Svg;
    if (n == "pdf") return OutputType::Pdf;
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
    if (suffix == "pdf") return OutputType::Pdf;
    return OutputType::Bmp;
}

std::string_view view(const std::vector<uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The pixels of an uncompressed 24-bit BMP (as drawPicture writes it) as grey;
// nothing for any other file.
std::optional<GreyPicture> greyOfBmp(std::string_view bmp) {
    auto read = [&](size_t at, size_t bytes) {
        uint32_t v = 0;
        for (size_t i = 0; i < bytes; ++i)
            v |= static_cast<uint32_t>(static_cast<uint8_t>(bmp[at + i])) << (8 * i);
        return v;
    };
    if (bmp.size() < 54 || bmp.substr(0, 2) != "BM" || read(28, 2) != 24 || read(30, 4) != 0)
        return std::nullopt;
    const auto width = static_cast<int32_t>(read(18, 4)), height = static_cast<int32_t>(read(22, 4));
    const size_t offset = read(10, 4);
    if (width <= 0 || width > kMaxSize || height == 0 || height > kMaxSize || height < -kMaxSize)
        return std::nullopt;
    const int rows = std::abs(height);
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
    if (offset > bmp.size() || (bmp.size() - offset) / stride < static_cast<size_t>(rows))
        return std::nullopt;
    GreyPicture grey{std::vector<uint8_t>(static_cast<size_t>(width) * static_cast<size_t>(rows)), width, rows};
    for (int y = 0; y < rows; ++y) {
        const int stored = height > 0 ? rows - 1 - y : y; // positive height: bottom-up
        const auto* bgr =
            reinterpret_cast<const uint8_t*>(bmp.data() + offset + static_cast<size_t>(stored) * stride);
        uint8_t* out = grey.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int x = 0; x < width; ++x, bgr += 3)
            out[x] = static_cast<uint8_t>((114 * bgr[0] + 587 * bgr[1] + 299 * bgr[2] + 500) / 1000);
    }
    return grey;
}

// The pixels of a PNG file as grey, read back with libpng; nothing when it
// does not read.
std::optional<GreyPicture> greyOfPng(std::string_view png) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return std::nullopt;
    image.format = PNG_FORMAT_GRAY;
    if (image.width == 0 || image.width > kMaxSize || image.height == 0 || image.height > kMaxSize) {
        png_image_free(&image);
        return std::nullopt;
    }
    GreyPicture grey{std::vector<uint8_t>(PNG_IMAGE_SIZE(image)), static_cast<int>(image.width),
              static_cast<int>(image.height)};
    if (!png_image_finish_read(&image, nullptr, grey.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return grey;
}

// The check of a picture read back, whose modules are modulePixels wide: one
// that does not read back as a picture does not read. The module size is
// known here even where the picture is too coarse for the check to find the
// symbol, and then gives the reason.
SymbolCheck checkGrey(const std::optional<GreyPicture>& grey, std::string_view gb, int modules,
                      double modulePixels) {
    SymbolCheck check;
    if (grey)
        check = checkPixels(grey->view(), gb);
    else
        check.reads = false;
    if (check.hints.isEmpty())
        check.hints = symbolHints({0, 0, modules * modulePixels, modules}, std::nullopt, 0.25);
    return check;
}

// After a picture is written: the warning of a picture that does not read
// back (exit 1), or the hint of one that reads but may not scan in print.
int verdict(const cli::Io& io, const SymbolCheck& check) {
    const QString warning = check.warning();
    if (!warning.isEmpty()) tell(io, warning);
    return check.passes() ? kExitSuccess : kExitFailure;
}

} // namespace

const cli::CommandSpec kEncodeSpec{
    "encode",
    "[TEXT | -]",
    QT_TRANSLATE_NOOP("CommandText", "生成二维码图片（bmp、png、jpg、svg、pdf）或在终端中绘制"),
    QT_TRANSLATE_NOOP("CommandText", "生成 TEXT 的二维码。没有 TEXT 或 TEXT 为 \"-\" "
                                     "时从标准输入读取文本（UTF-8）；以 \"-\" 开头的文本写在 "
                                     "-- 之后。"),
    {
        {{"o", "output"},
         "FILE",
         QT_TRANSLATE_NOOP("CommandText", "写入 FILE，\"-\" 为标准输出；类型按扩展名：.bmp .png .jpg .jpeg "
                                          ".svg .pdf，\"-\" 为 png，其他为 bmp")},
        {{"t", "type", "format"},
         "TYPE",
         QT_TRANSLATE_NOOP("CommandText", "bmp、png、jpg、svg、pdf，或在终端中用半块字符绘制：utf8（画浅色模块，适"
                                          "合深色背景）、utf8i（画深色模块）")},
        {{"l", "level"}, "L|M|Q|H", QT_TRANSLATE_NOOP("CommandText", "纠错等级，默认 Q")},
        {{"size"},
         "N",
         QT_TRANSLATE_NOOP("CommandText", "图片边长（像素），默认 600，最大 10000；svg 为显示大小")},
        {{"margin"}, "N", QT_TRANSLATE_NOOP("CommandText", "空白边宽度（模块数），0 到 40，默认 4")},
        {{"fg"}, "COLOUR", QT_TRANSLATE_NOOP("CommandText", "模块颜色，如 #1a237e，默认黑色")},
        {{"bg"}, "COLOUR", QT_TRANSLATE_NOOP("CommandText", "背景颜色，默认白色；transparent 为透明（png、svg、pdf）")},
        {{"mm"}, "N", QT_TRANSLATE_NOOP("CommandText", "打印尺寸：二维码边长（毫米，含空白边），像素数按 --dpi 计算")},
        {{"dpi"}, "N", QT_TRANSLATE_NOOP("CommandText", "打印分辨率，默认 300")},
        {{"caption"}, "TEXT", QT_TRANSLATE_NOOP("CommandText", "在二维码下方加一行文字")},
        {{"page"}, "symbol|a4|letter", QT_TRANSLATE_NOOP("CommandText", "pdf 的页面：与二维码同大（默认），或 A4、Letter 居中")},
        {{"engine"},
         "1|2",
         QT_TRANSLATE_NOOP(
             "CommandText",
             "生成引擎，默认 1；引擎2 只编码前 120 字节，只生成 bmp、png、jpg，不用 --level 和 --size")},
        {{"matrix"},
         nullptr,
         QT_TRANSLATE_NOOP("CommandText", "以 # 和 . 打印模块矩阵（不含空白边），再打印版本、等级和掩模")},
        {{"no-verify"},
         nullptr,
         QT_TRANSLATE_NOOP("CommandText", "不读回检查写出的 bmp、png、jpg、svg 图片")},
    },
    0,
    1,
    QT_TRANSLATE_NOOP("CommandText", "退出状态：0 已写出；1 无法写出，或写出的图片读不回（可能无法扫描）；2 "
                                     "用法错误或编码器报告（如文本过长）。"),
};

// A colour as the command line takes it: "#rrggbb" or "rrggbb", and for a
// background "transparent" (or "none"); nothing when it is neither.
std::optional<SymbolColour> colourOfText(const QString& text, bool background) {
    const QString t = text.trimmed().toLower();
    if (background && (t == "transparent" || t == "none")) return SymbolColour{0xFFFFFF, 0};
    const QString hex = t.startsWith('#') ? t.mid(1) : t;
    bool ok = false;
    const uint value = hex.toUInt(&ok, 16);
    if (!ok || hex.size() != 6) return std::nullopt;
    return SymbolColour{value, 255};
}

namespace {

// What the options ask for, checked.
struct EncodeRequest {
    QString level;                   // L, M, Q or H
    int size = 600;                  // --size
    int engine = 1;
    bool matrix = false;             // --matrix
    bool verify = true;
    QString output;                  // -o, "" when not given
    std::optional<OutputType> type;  // by --type or the output's name
    StyledRequest styled;            // the options of a picture for print
    bool isStyled = false;           // any of them differs from a plain picture's
    bool styledPicture = false;      // a picture for print that the program module draws
};

// The print options of the request (--margin, --fg, --bg, --dpi, --mm,
// --caption, --page); the status of a usage error, or nothing.
std::optional<int> readPrintOptions(const QCommandLineParser& parser, const cli::Io& io, EncodeRequest& r) {
    const cli::CommandSpec& spec = kEncodeSpec;
    StyledRequest& styled = r.styled;
    const auto margin = cli::numberOption(parser, "margin", kQuietZone, 0, 40);
    if (!margin)
        return cli::usageError(io, spec, CommandText::tr("--margin 只能是 0 到 40 的整数"));
    styled.margin = *margin;
    for (const char* name : {"fg", "bg"}) {
        if (!parser.isSet(name)) continue;
        const bool background = name == std::string_view("bg");
        const auto colour = colourOfText(parser.value(name), background);
        if (!colour)
            return cli::usageError(io, spec,
                                   background ? CommandText::tr("--bg 的颜色写作 #rrggbb，或 transparent")
                                              : CommandText::tr("--fg 的颜色写作 #rrggbb"));
        (background ? styled.light : styled.dark) = *colour;
    }
    const auto dpi = cli::numberOption(parser, "dpi", 300, 1, 2400);
    if (!dpi) return cli::usageError(io, spec, CommandText::tr("--dpi 只能是 1 到 2400 的整数"));
    styled.dpi = *dpi;
    if (parser.isSet("mm")) {
        bool ok = false;
        styled.millimetres = parser.value("mm").toDouble(&ok);
        if (!ok || !(styled.millimetres >= 1 && styled.millimetres <= 1000))
            return cli::usageError(io, spec, CommandText::tr("--mm 只能是 1 到 1000 的数"));
        styled.pixels = static_cast<int>(std::lround(styled.millimetres / 25.4 * styled.dpi));
        if (styled.pixels < 1 || styled.pixels > kMaxSize)
            return cli::usageError(io, spec,
                                   CommandText::tr("--mm 和 --dpi 得出 %1 像素，超出 1 到 %2")
                                       .arg(styled.pixels)
                                       .arg(kMaxSize));
    }
    styled.caption = parser.value("caption");
    if (parser.isSet("page")) {
        const QString page = parser.value("page").toLower();
        if (page == "a4") styled.page = StyledRequest::Page::A4;
        else if (page == "letter") styled.page = StyledRequest::Page::Letter;
        else if (page != "symbol")
            return cli::usageError(io, spec, CommandText::tr("--page 只能是 symbol、a4 或 letter"));
    }
    r.isStyled = *margin != kQuietZone || parser.isSet("fg") || parser.isSet("bg") || parser.isSet("mm") ||
                 !styled.caption.isEmpty() || r.type == OutputType::Pdf;
    return std::nullopt;
}

// The whole request from the parsed options; the status of a usage error, or
// nothing.
std::optional<int> readRequest(const QCommandLineParser& parser, const cli::Io& io, EncodeRequest& r) {
    const cli::CommandSpec& spec = kEncodeSpec;
    r.level = parser.isSet("level") ? parser.value("level").toUpper() : QStringLiteral("Q");
    if (!QStringList{"L", "M", "Q", "H"}.contains(r.level))
        return cli::usageError(io, spec, CommandText::tr("--level 只能是 L、M、Q 或 H"));
    const auto size = cli::numberOption(parser, "size", 600, 1, kMaxSize);
    if (!size)
        return cli::usageError(io, spec, CommandText::tr("--size 只能是 1 到 %1 的整数").arg(kMaxSize));
    r.size = *size;
    const auto engine = cli::numberOption(parser, "engine", 1, 1, 2);
    if (!engine) return cli::usageError(io, spec, CommandText::tr("--engine 只能是 1 或 2"));
    r.engine = *engine;
    r.matrix = parser.isSet("matrix");
    r.verify = !parser.isSet("no-verify");
    r.output = parser.value("output");
    if (parser.isSet("type")) {
        r.type = typeByName(parser.value("type"));
        if (!r.type)
            return cli::usageError(io, spec, CommandText::tr("未知的类型 “%1”").arg(parser.value("type")));
    } else if (!r.output.isEmpty()) {
        r.type = typeByOutputName(r.output);
    }
    r.styled.level = r.level.at(0).toLatin1();
    r.styled.verify = r.verify;
    r.styled.pixels = r.size;
    if (const auto status = readPrintOptions(parser, io, r)) return status;

    if (r.type == OutputType::Pdf && r.output.isEmpty())
        return cli::usageError(io, spec, CommandText::tr("pdf 需要 -o FILE"));
    // Drawn from the matrix alone: no pixels to make.
    const bool fromMatrix =
        r.matrix || r.type == OutputType::Svg || r.type == OutputType::Utf8 || r.type == OutputType::Utf8Inverted;
    if (!fromMatrix && r.output.isEmpty())
        return cli::usageError(io, spec,
                               CommandText::tr("需要 -o FILE（\"-\" 为标准输出）、--type utf8 或 --matrix"));
    if (r.engine == 2 && fromMatrix)
        return cli::usageError(io, spec, CommandText::tr("引擎2 只生成 bmp、png 和 jpg 图片"));
    if (r.engine == 2 && r.isStyled)
        return cli::usageError(io, spec,
                               CommandText::tr("引擎2 不用 --margin、--fg、--bg、--mm、--caption，也不生成 pdf"));
    // A PDF without a caption is ours to write; with one, the fonts are Qt's.
    const bool ownPdf = r.type == OutputType::Pdf && r.styled.caption.isEmpty();
    r.styledPicture = r.isStyled && !r.matrix && r.type != OutputType::Svg && !ownPdf &&
                      r.type != OutputType::Utf8 && r.type != OutputType::Utf8Inverted;
    return std::nullopt;
}

// The text to encode: the argument, or standard input for none or "-"; the
// status when it cannot be had, or nothing.
std::optional<int> readText(const QStringList& words, const cli::Io& io, QString& text) {
    if (!words.isEmpty() && words.first() != "-") {
        text = words.first();
        // A text given as an argument is UTF-8 too (its bytes are kept, Text.h).
        if (!text::isValidUtf8(text::argumentBytes(text))) {
            tell(io, CommandText::tr("文本参数不是 UTF-8 文本"));
            return kExitUsage;
        }
        return std::nullopt;
    }
    std::string bytes;
    switch (cli::readStream(io.in, kMaxTextBytes, bytes)) {
    case cli::ReadOutcome::TooLarge:
        tell(io, CommandText::tr("标准输入超过 1 MiB，不予编码：一个二维码最多容纳 2953 字节"));
        return kExitUsage;
    case cli::ReadOutcome::Failed:
        tell(io, CommandText::tr("无法读取标准输入：%1").arg(QString::fromLocal8Bit(std::strerror(errno))));
        return kExitFailure;
    case cli::ReadOutcome::Read:
        break;
    }
    if (!text::isValidUtf8(bytes)) {
        tell(io, CommandText::tr("标准输入不是 UTF-8 文本"));
        return kExitUsage;
    }
    text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return std::nullopt;
}

// Engine 2's picture of the text's first bytes, written and checked.
int writeEngineTwo(const EncodeRequest& r, const std::string& gb, const QString& target, const cli::Io& io,
                   const ProgramPictures& program) {
    if (gb.size() > kEngine2Bytes)
        tell(io, CommandText::tr("警告：引擎2 只编码前 %1 字节，文本有 %2 字节（GB18030）")
                     .arg(kEngine2Bytes)
                     .arg(gb.size()));
    const std::vector<uint8_t> picture = program.engine2(gb);
    if (picture.empty()) {
        tell(io, CommandText::tr("引擎2 没有生成图片"));
        return kExitFailure;
    }
    const std::string file = r.type == OutputType::Bmp ? std::string(view(picture))
                                                       : program.reencode(picture, r.type == OutputType::Jpg);
    if (!cli::writeResult(io, target, file)) return kExitFailure;
    return r.verify ? verdict(io, program.check(file, std::string_view(gb).substr(0, kEngine2Bytes))) : kExitSuccess;
}

// A picture for print that the program module draws (fonts, JPEG, Qt's PDF),
// written and checked.
int writeStyledPicture(EncodeRequest& r, const qr::QrCode& code, const std::string& gb, const QString& target,
                       const cli::Io& io, const ProgramPictures& program) {
    switch (*r.type) {
    case OutputType::Png: r.styled.format = StyledRequest::Format::Png; break;
    case OutputType::Jpg: r.styled.format = StyledRequest::Format::Jpeg; break;
    case OutputType::Pdf: r.styled.format = StyledRequest::Format::Pdf; break;
    default: r.styled.format = StyledRequest::Format::Bmp; break;
    }
    const StyledFile file = program.styled(code.matrix, r.styled, gb);
    if (file.bytes.empty()) {
        tell(io, CommandText::tr("无法生成图片"));
        return kExitFailure;
    }
    if (!cli::writeResult(io, target, file.bytes)) return kExitFailure;
    return r.verify ? verdict(io, file.check) : kExitSuccess;
}

// The svg or pdf of the request.
VectorRequest vectorRequest(const EncodeRequest& r) {
    const StyledRequest& styled = r.styled;
    VectorRequest v;
    v.format = r.type == OutputType::Pdf ? VectorRequest::Format::Pdf : VectorRequest::Format::Svg;
    v.page = styled.page == StyledRequest::Page::A4       ? VectorRequest::Page::A4
             : styled.page == StyledRequest::Page::Letter ? VectorRequest::Page::Letter
                                                          : VectorRequest::Page::Symbol;
    v.margin = styled.margin;
    v.dark = styled.dark;
    v.light = styled.light;
    v.pixels = r.type == OutputType::Pdf ? styled.pixels : r.size;
    v.millimetres = styled.millimetres;
    v.dpi = styled.dpi;
    v.caption = styled.caption.toStdString();
    return v;
}

// The bytes of engine 1's symbol in the requested type (jpg through the
// program module).
std::string drawnBytes(const EncodeRequest& r, const qr::QrCode& code, const ProgramPictures* program) {
    switch (*r.type) {
    case OutputType::Svg:
    case OutputType::Pdf: // a PDF without a caption: drawn by ours
        return vectorFile(code.matrix, vectorRequest(r));
    case OutputType::Utf8:
    case OutputType::Utf8Inverted:
        return halfBlockDrawing(code.matrix, kQuietZone, r.type == OutputType::Utf8Inverted);
    case OutputType::Png:
        return pngOfCells(qr::scaleMatrix(code, r.size, r.size));
    case OutputType::Bmp:
    case OutputType::Jpg: {
        const std::vector<uint8_t> bmp = qr::drawPicture(qr::scaleMatrix(code, r.size, r.size), r.size, r.size, 255, 255, 255, 0);
        return r.type == OutputType::Bmp ? std::string(view(bmp)) : program->reencode(bmp, true);
    }
    }
    return {};
}

// The check of what was written: the bytes of a bmp, png or jpg file, and an
// svg or pdf as it is drawn at its size. Drawings in the terminal are no
// pictures.
int checkWritten(const EncodeRequest& r, const qr::QrCode& code, const std::string& bytes, const std::string& gb,
                 const cli::Io& io, const ProgramPictures* program) {
    const int modules = code.matrix.width();
    const int scale = std::max(1, r.size / (modules + 4)); // scaleMatrix's pixels a module
    switch (*r.type) {
    case OutputType::Bmp:
        return verdict(io, checkGrey(greyOfBmp(bytes), gb, modules, scale));
    case OutputType::Png:
        return verdict(io, checkGrey(greyOfPng(bytes), gb, modules, scale));
    case OutputType::Jpg:
        return verdict(io, program->check(bytes, gb));
    case OutputType::Svg:
    case OutputType::Pdf: {
        // Both as drawn at their pixel size: a PDF at the print size's DPI.
        const VectorRequest request = vectorRequest(r);
        SymbolCheck check = checkGrey(vectorShown(code.matrix, request), gb, modules,
                                      vectorModulePixels(code.matrix, request));
        if (r.isStyled) colourCheck(check, r.styled.dark, r.styled.light);
        return verdict(io, check);
    }
    case OutputType::Utf8:
    case OutputType::Utf8Inverted:
        break;
    }
    return kExitSuccess;
}

} // namespace

int encodeCommand(const QStringList& args, const cli::Io& io, const ProgramPictures* program) {
    QCommandLineParser parser;
    if (const auto status = cli::parse(kEncodeSpec, args, io, parser)) return *status;
    EncodeRequest r;
    if (const auto status = readRequest(parser, io, r)) return *status;
    if (!program && (r.engine == 2 || r.type == OutputType::Jpg || r.styledPicture)) return kNeedsProgram;

    QString text;
    if (const auto status = readText(parser.positionalArguments(), io, text)) return *status;
    const std::string gb = text::toGb(text);
    const QString target = r.output.isEmpty() ? QStringLiteral("-") : r.output;

    const qr::DeferredReports deferred; // the report goes to our standard error, whole
    try {
        if (r.engine == 2) return writeEngineTwo(r, gb, target, io, *program);
        const qr::QrCode code = qr::encodeSymbol(gb, r.level.toStdString());
        if (r.matrix) {
            const std::string rows = qr::matrixText(code.matrix) + "version " + std::to_string(code.version) +
                                     " level " + code.level->name() + " mask " + std::to_string(code.mask) +
                                     "\n";
            return cli::writeOut(io, rows) ? kExitSuccess : kExitFailure;
        }
        if (r.styledPicture) return writeStyledPicture(r, code, gb, target, io, *program);
        const std::string bytes = drawnBytes(r, code, program);
        if (!cli::writeResult(io, target, bytes)) return kExitFailure;
        return r.verify ? checkWritten(r, code, bytes, gb, io, program) : kExitSuccess;
    } catch (const qr::EncoderAbort& e) {
        cli::printReport(io, e.report());
        const auto [count, capacity] = qr::textSize(gb, r.level.toStdString());
        if (count > capacity)
            tell(io, CommandText::tr("文本有 %1 字节；纠错等级 %2 最多容纳 %3 字节")
                         .arg(count)
                         .arg(r.level)
                         .arg(capacity));
        return kExitUsage;
    } catch (const LibraryUnavailable& e) {
        tell(io, QString::fromUtf8(e.what()));
        return kExitFailure;
    }
}
