#include "Commands.h"

#include "BatchCore.h"
#include "BatchGenerateWindow.h"
#include "Canvas.h"
#include "CommandText.h"
#include "EncoderError.h"
#include "FileCollector.h"
#include "Files.h"
#include "ImageFiles.h"
#include "OrderedPipeline.h"
#include "QrEncoder.h"
#include "Recognizer.h"
#include "SvgWriter.h"
#include "TerminalDrawing.h"
#include "Text.h"
#include "VendorEncoder.h"
#include "VendorLibrary.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using cli::printLine;
using cli::say;

namespace {

constexpr int kMaxSize = 10000;
constexpr int kQuietZone = 4;
// A text read from standard input beyond this is refused before encoding: the
// largest symbol holds 2953 bytes.
constexpr size_t kMaxTextBytes = 1024 * 1024;
// A picture read from standard input beyond this is refused.
constexpr size_t kMaxPictureBytes = 64 * 1024 * 1024;
// Engine 2 encodes the first bytes of a text only.
constexpr size_t kEngine2Bytes = 120;

const QString kProgram = QStringLiteral("qrtool");

struct Io {
    std::FILE* in;
    std::FILE* out;
    std::FILE* err;
};

bool writeOut(const Io& io, std::string_view bytes) { return cli::writeAll(io.out, bytes); }
bool writeOut(const Io& io, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return cli::writeAll(io.out, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

// The encoder's report: its title, then its lines.
void printReport(const Io& io, const std::string& report) {
    printLine(io.err, QString::fromUtf8(qr::kReportTitle));
    for (const QString& line : QString::fromStdString(report).split("\r\n")) printLine(io.err, line);
}

// ---------------------------------------------------------------------------
// Parsing: one parser per command, help and usage in the program's language.

struct OptionSpec {
    QStringList names;     // short and long names, without dashes
    const char* valueName; // nullptr for a switch
    const char* chinese;
    const char* english;
};

struct CommandSpec {
    QString name;
    const char* arguments; // after "[OPTIONS]" in the usage line
    const char* briefChinese; // one line for the program's help
    const char* briefEnglish;
    const char* chinese;   // what the command does
    const char* english;
    std::vector<OptionSpec> options;
    int minArguments;
    int maxArguments; // -1: no limit
    const char* statusChinese;
    const char* statusEnglish;
};

QString optionTitle(const OptionSpec& o) {
    QStringList names;
    for (const QString& n : o.names) names << (n.size() == 1 ? "-" : "--") + n;
    QString title = names.join(", ");
    if (o.valueName) title += " " + QString::fromUtf8(o.valueName);
    return title;
}

QString usageLine(const CommandSpec& spec) {
    return say("用法：", "Usage: ") + kProgram + " " + spec.name + " " + say("[选项] ", "[OPTIONS] ") +
           QString::fromUtf8(spec.arguments);
}

QString helpText(const CommandSpec& spec) {
    QString text = usageLine(spec) + "\n" + say(spec.chinese, spec.english) + "\n\n" + say("选项：", "Options:") + "\n";
    std::vector<OptionSpec> options = spec.options;
    options.push_back({{"h", "help"}, nullptr, "显示此帮助", "show this help"});
    for (const OptionSpec& o : options) {
        const QString title = "  " + optionTitle(o);
        text += title.size() < 28 ? title.leftJustified(28) : title + "\n" + QString(28, ' ');
        text += say(o.chinese, o.english) + "\n";
    }
    return text + "\n" + say(spec.statusChinese, spec.statusEnglish) + "\n";
}

int usageError(const Io& io, const CommandSpec& spec, const QString& problem) {
    printLine(io.err, kProgram + " " + spec.name + ": " + problem);
    printLine(io.err, usageLine(spec));
    printLine(io.err, say("详细说明：", "More: ") + kProgram + " " + spec.name + " --help");
    return kExitUsage;
}

// The problem QCommandLineParser found, in the program's language.
QString parseProblem(const QCommandLineParser& parser) {
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
        const QString name = (unknown.first().size() == 1 ? "-" : "--") + unknown.first();
        return say("未知的选项 %1", "unknown option %1").arg(name);
    }
    const QString error = parser.errorText();
    const QRegularExpressionMatch quoted = QRegularExpression("'([^']*)'").match(error);
    const QString name = quoted.hasMatch() ? quoted.captured(1) : QString();
    if (error.startsWith("Missing value")) return say("%1 需要一个值", "%1 needs a value").arg(name);
    if (error.startsWith("Unexpected value")) return say("%1 不带值", "%1 takes no value").arg(name);
    return error;
}

// Parses the command's arguments into parser; the exit status when the run
// ends here (help shown, usage error), nothing when the command goes on.
std::optional<int> parse(const CommandSpec& spec, const QStringList& args, const Io& io, QCommandLineParser& parser) {
    for (const OptionSpec& o : spec.options) {
        QCommandLineOption option(o.names);
        if (o.valueName) option.setValueName(QString::fromUtf8(o.valueName));
        parser.addOption(option);
    }
    parser.addOption(QCommandLineOption(QStringList{"h", "help"}));
    if (!parser.parse(QStringList{kProgram} + args.mid(1))) return usageError(io, spec, parseProblem(parser));
    if (parser.isSet("help")) {
        writeOut(io, helpText(spec));
        return kExitSuccess;
    }
    const qsizetype n = parser.positionalArguments().size();
    if (n < spec.minArguments)
        return usageError(io, spec, say("缺少参数 %1", "missing %1").arg(QString::fromUtf8(spec.arguments)));
    if (spec.maxArguments >= 0 && n > spec.maxArguments)
        return usageError(io, spec, say("多余的参数 “%1”", "unexpected argument '%1'")
                                        .arg(parser.positionalArguments().value(spec.maxArguments)));
    return std::nullopt;
}

// A whole number in min..max from an option, or nothing.
std::optional<int> numberOption(const QCommandLineParser& parser, const QString& name, int fallback, int min, int max) {
    if (!parser.isSet(name)) return fallback;
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    if (!ok || value < min || value > max) return std::nullopt;
    return value;
}

// "1" or "2" from --engine (1 when not given), or nothing.
std::optional<int> engineOption(const QCommandLineParser& parser) { return numberOption(parser, "engine", 1, 1, 2); }

// "utf-8" (also "utf8") or "gb18030" in any case; "" for anything else.
QString encodingName(const QString& value) {
    const QString v = value.toLower();
    if (v == "utf-8" || v == "utf8") return QStringLiteral("utf-8");
    if (v == "gb18030") return QStringLiteral("gb18030");
    return {};
}

// ---------------------------------------------------------------------------
// Files and streams.

enum class ReadOutcome { Read, TooLarge, Failed };

// All of stream into bytes; stops reading once more than maxBytes came.
ReadOutcome readStream(std::FILE* stream, size_t maxBytes, std::string& bytes) {
    char buffer[65536];
    while (true) {
        const size_t n = std::fread(buffer, 1, sizeof buffer, stream);
        bytes.append(buffer, n);
        if (bytes.size() > maxBytes) return ReadOutcome::TooLarge;
        if (n < sizeof buffer) return std::ferror(stream) ? ReadOutcome::Failed : ReadOutcome::Read;
    }
}

// Writes bytes to path ("-": standard output) whole or not at all; says why on
// failure.
bool writeResult(const Io& io, const QString& path, std::string_view bytes) {
    if (path == "-") return writeOut(io, bytes);
    errno = 0;
    if (files::writeFileAtomic(QFile::encodeName(path).toStdString(), bytes)) return true;
    const int error = errno;
    printLine(io.err, kProgram + ": " + say("无法写入 %1：%2", "cannot write %1: %2").arg(path, cli::writeFailureReason(path, error)));
    return false;
}

// True when path names the same file (device and inode) as one of others.
bool sameFileAsAny(const QString& path, const QStringList& others) {
    struct stat target;
    if (::stat(QFile::encodeName(path).constData(), &target) != 0) return false;
    for (const QString& o : others) {
        struct stat st;
        if (::stat(QFile::encodeName(o).constData(), &st) == 0 && st.st_dev == target.st_dev &&
            st.st_ino == target.st_ino)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// encode

const CommandSpec kEncode{
    "encode",
    "[TEXT | -]",
    "生成二维码图片（bmp、png、jpg、svg）或在终端中绘制",
    "make a QR symbol picture (bmp, png, jpg, svg) or draw it in the terminal",
    "生成 TEXT 的二维码。没有 TEXT 或 TEXT 为 \"-\" 时从标准输入读取文本（UTF-8）；以 \"-\" 开头的文本写在 -- 之后。",
    "Make the QR symbol of TEXT. Without TEXT, or with \"-\", the text (UTF-8) is read from standard input; "
    "a text that starts with \"-\" goes after --.",
    {
        {{"o", "output"}, "FILE",
         "写入 FILE，\"-\" 为标准输出；类型按扩展名：.bmp .png .jpg .jpeg .svg，\"-\" 为 png，其他为 bmp",
         "write to FILE, \"-\" for standard output; the type follows the extension: .bmp .png .jpg .jpeg .svg, "
         "png for \"-\", bmp for any other"},
        {{"t", "type"}, "TYPE",
         "bmp、png、jpg、svg，或在终端中用半块字符绘制：utf8（画浅色模块，适合深色背景）、utf8i（画深色模块）",
         "bmp, png, jpg, svg, or drawn in the terminal with half blocks: utf8 (light modules drawn, for dark "
         "backgrounds) or utf8i (dark modules drawn)"},
        {{"l", "level"}, "L|M|Q|H", "纠错等级，默认 Q", "error-correction level, Q by default"},
        {{"size"}, "N", "图片边长（像素），默认 600，最大 10000；svg 为显示大小", "picture side in pixels, 600 by default, "
                                                                          "at most 10000; for svg the shown size"},
        {{"engine"}, "1|2", "生成引擎，默认 1；引擎2 只编码前 120 字节，只生成 bmp、png、jpg，不用 --level 和 --size",
         "engine, 1 by default; engine 2 encodes the first 120 bytes only, makes bmp, png and jpg only and "
         "ignores --level and --size"},
        {{"matrix"}, nullptr, "以 # 和 . 打印模块矩阵（不含空白边），再打印版本、等级和掩模",
         "print the module matrix as # and . (no quiet zone), then the version, level and mask"},
    },
    0,
    1,
    "退出状态：0 已写出；1 无法写出；2 用法错误或编码器报告（如文本过长）。",
    "Exit status: 0 written; 1 could not write; 2 usage error or encoder report (such as a text too long).",
};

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

// The most bytes a symbol of this level holds for a text of this kind (byte
// mode: its UTF-8 bytes; alphanumeric mode: its characters), and the text's
// count in the same unit.
std::pair<size_t, size_t> textAndCapacity(const std::string& gb, const QString& level) {
    const qr::QrEncoder encoder;
    const qr::Mode& mode = encoder.chooseMode(gb);
    const qr::Version& largest = qr::versions().back();
    int data = 0;
    for (const qr::EcLevel& l : qr::ecLevels())
        if (QString::fromStdString(l.name()) == level) data = largest.totalCodewords() - largest.ecBlocksFor(l).totalEc();
    const size_t bytes = static_cast<size_t>(data - 3); // the encoder's rule: data codewords >= n + 3
    if (mode.name() == qr::byteMode().name()) return {text::gbToUtf8(gb).size(), bytes};
    size_t characters = 0; // 11 bits a pair, 6 for an odd last one
    while ((11 * ((characters + 1) / 2) + 6 * ((characters + 1) % 2) + 7) / 8 <= bytes) ++characters;
    return {gb.size(), characters};
}

PictureBytes asBytes(const QByteArray& bytes) { return PictureBytes(bytes.begin(), bytes.end()); }

// The picture re-encoded in the type's format (png 1-bit, jpg at the writer's
// default quality).
PictureBytes reencode(const PictureBytes& picture, OutputType type) {
    if (type == OutputType::Bmp) return picture;
    // Named, the format is read by Qt's own BMP reader without asking every
    // picture plugin installed (which costs more than the whole encoding).
    const QImage image = QImage::fromData(picture.data(), static_cast<int>(picture.size()), "BMP");
    if (type == OutputType::Jpg) return asBytes(encodeJpeg(image));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither).save(&buffer, "PNG");
    return asBytes(png);
}

int encodeCommand(const QStringList& args, const Io& io) {
    QCommandLineParser parser;
    if (const auto status = parse(kEncode, args, io, parser)) return *status;
    const QString level = parser.isSet("level") ? parser.value("level").toUpper() : QStringLiteral("Q");
    if (!QStringList{"L", "M", "Q", "H"}.contains(level))
        return usageError(io, kEncode, say("--level 只能是 L、M、Q 或 H", "--level takes L, M, Q or H"));
    const auto size = numberOption(parser, "size", 600, 1, kMaxSize);
    if (!size) return usageError(io, kEncode, say("--size 只能是 1 到 %1 的整数", "--size takes a whole number from 1 to %1").arg(kMaxSize));
    const auto engine = engineOption(parser);
    if (!engine) return usageError(io, kEncode, say("--engine 只能是 1 或 2", "--engine takes 1 or 2"));
    const bool matrix = parser.isSet("matrix");
    const QString output = parser.value("output");
    std::optional<OutputType> type;
    if (parser.isSet("type")) {
        type = typeByName(parser.value("type"));
        if (!type)
            return usageError(io, kEncode, say("未知的类型 “%1”", "unknown type '%1'").arg(parser.value("type")));
    } else if (!output.isEmpty()) {
        type = typeByOutputName(output);
    }
    const bool drawing = type == OutputType::Utf8 || type == OutputType::Utf8Inverted;
    if (!matrix && !drawing && output.isEmpty())
        return usageError(io, kEncode, say("需要 -o FILE（\"-\" 为标准输出）、--type utf8 或 --matrix",
                                           "needs -o FILE (\"-\" for standard output), --type utf8 or --matrix"));
    if (*engine == 2 && (matrix || type == OutputType::Svg || drawing))
        return usageError(io, kEncode, say("引擎2 只生成 bmp、png 和 jpg 图片", "engine 2 makes bmp, png and jpg pictures only"));

    QString text;
    const QStringList words = parser.positionalArguments();
    if (words.isEmpty() || words.first() == "-") {
        std::string bytes;
        switch (readStream(io.in, kMaxTextBytes, bytes)) {
        case ReadOutcome::TooLarge:
            printLine(io.err, kProgram + ": " + say("标准输入超过 1 MiB，不予编码：一个二维码最多容纳 2953 字节",
                                                    "standard input holds more than 1 MiB; refused: a QR symbol "
                                                    "holds at most 2953 bytes"));
            return kExitUsage;
        case ReadOutcome::Failed:
            printLine(io.err, kProgram + ": " + say("无法读取标准输入：%1", "cannot read standard input: %1")
                                                    .arg(QString::fromLocal8Bit(std::strerror(errno))));
            return kExitFailure;
        case ReadOutcome::Read: break;
        }
        if (!text::isValidUtf8(bytes)) {
            printLine(io.err, kProgram + ": " + say("标准输入不是 UTF-8 文本", "standard input is not UTF-8 text"));
            return kExitUsage;
        }
        text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    } else {
        text = words.first();
    }
    const std::string gb = text::toGb(text);
    // Qt asks every installed picture plugin (and loads its libraries) before
    // using its own BMP and PNG code; only JPEG needs a plugin.
    if (type != OutputType::Jpg && QCoreApplication::instance()) QCoreApplication::setLibraryPaths({});

    const qr::DeferredReports deferred; // reports go to our standard error, whole
    try {
        if (matrix || type == OutputType::Svg || drawing) {
            const qr::QrCode code = qr::encodeSymbol(gb, level.toStdString());
            if (matrix) {
                return writeOut(io, qr::matrixText(code.matrix) + "version " + std::to_string(code.version) +
                                        " level " + code.level->name() + " mask " + std::to_string(code.mask) + "\n")
                           ? kExitSuccess
                           : kExitFailure;
            }
            const std::string bytes = type == OutputType::Svg
                                          ? svgOfMatrix(code.matrix, kQuietZone, *size)
                                          : halfBlockDrawing(code.matrix, kQuietZone, type == OutputType::Utf8Inverted);
            return writeResult(io, output.isEmpty() ? QStringLiteral("-") : output, bytes) ? kExitSuccess
                                                                                            : kExitFailure;
        }
        PictureBytes picture;
        if (*engine == 1) {
            picture = qr::createQrPicture(gb, level.toStdString(), *size, *size);
        } else {
            if (gb.size() > kEngine2Bytes)
                printLine(io.err, kProgram + ": " +
                                      say("警告：引擎2 只编码前 %1 字节，文本有 %2 字节（GB18030）",
                                          "warning: engine 2 encodes the first %1 bytes only; the text is %2 bytes "
                                          "(GB18030)")
                                          .arg(kEngine2Bytes)
                                          .arg(gb.size()));
            picture = vendorEncode(gb, std::nullopt, 4, std::nullopt);
            if (picture.empty()) {
                printLine(io.err, kProgram + ": " + say("引擎2 没有生成图片", "engine 2 made no picture"));
                return kExitFailure;
            }
        }
        const PictureBytes bytes = reencode(picture, *type);
        return writeResult(io, output,
                           std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))
                   ? kExitSuccess
                   : kExitFailure;
    } catch (const qr::EncoderAbort& e) {
        printReport(io, e.report());
        const auto [count, capacity] = textAndCapacity(gb, level);
        if (count > capacity)
            printLine(io.err, kProgram + ": " + say("文本有 %1 字节；纠错等级 %2 最多容纳 %3 字节",
                                                    "text is %1 bytes; level %2 holds at most %3 bytes")
                                                    .arg(count)
                                                    .arg(level)
                                                    .arg(capacity));
        return kExitUsage;
    } catch (const LibraryUnavailable& e) {
        printLine(io.err, kProgram + ": " + QString::fromUtf8(e.what()));
        return kExitFailure;
    }
}

// ---------------------------------------------------------------------------
// decode and batch-recognize: one file's recognition.

struct FileResult {
    QString path;
    int code = 0;          // symbols found (>= 1), or the decoder's code (<= 0)
    QString message;       // why there is no symbol, in the program's language
    std::vector<DecodedSymbol> symbols;
    QString windowText;    // what the window shows: the last text or the decoder's message
    QString libraryError;  // set when the recognition library could not be loaded
};

// The decoder's message in the program's language.
QString decoderMessageInLanguage(int code) {
    if (!cli::english()) return decoderMessage(code);
    switch (code) {
    case 0: return QStringLiteral("no QR symbol found");
    case -1: return QStringLiteral("file not found");
    case -2: return QStringLiteral("error while reading the file");
    case -3: return QStringLiteral("cannot read this file format");
    case -4: return QStringLiteral("sharing violation, cannot read the file");
    case -5: return QStringLiteral("out of memory");
    default: return QStringLiteral("unknown decoder error %1").arg(code);
    }
}

// Recognises path; "-" is a picture read from in (once), through a private
// temporary copy.
FileResult recognizeOne(const QString& path, std::FILE* in) {
    FileResult r;
    r.path = path;
    QString file = path;
    QTemporaryFile copy(QDir::tempPath() + "/qrtool-stdin-XXXXXX");
    if (path == "-") {
        std::string bytes;
        const ReadOutcome read = readStream(in, kMaxPictureBytes, bytes);
        if (read != ReadOutcome::Read) {
            r.code = -2;
            r.message = read == ReadOutcome::TooLarge
                            ? say("标准输入超过 64 MiB，不予识别", "standard input holds more than 64 MiB; refused")
                            : decoderMessageInLanguage(-2);
            r.windowText = decoderMessage(-2);
            return r;
        }
        if (!copy.open() || copy.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()) ||
            !copy.flush()) {
            r.code = -2;
            r.message = say("无法写入临时文件：%1", "cannot write a temporary file: %1").arg(copy.errorString());
            r.windowText = decoderMessage(-2);
            return r;
        }
        file = copy.fileName();
    }
    Recognition recognition;
    try {
        recognition = recognizeFileDetailed(file);
    } catch (const LibraryUnavailable& e) {
        r.code = -2;
        r.libraryError = QString::fromUtf8(e.what());
        return r;
    }
    r.code = recognition.code;
    r.symbols = recognition.symbols;
    r.windowText = recognition.text;
    if (r.code < 1) r.message = decoderMessageInLanguage(r.code);
    return r;
}

QJsonObject jsonOf(const FileResult& r) {
    QJsonObject o;
    o["path"] = r.path;
    if (r.code < 0) {
        o["error"] = r.message;
        return o;
    }
    QJsonArray symbols;
    for (const DecodedSymbol& s : r.symbols) {
        QJsonObject symbol;
        symbol["text"] = s.text;
        if (!s.position.isEmpty()) {
            QJsonArray corners;
            for (const QPoint& p : s.position) corners.append(QJsonArray{p.x(), p.y()});
            symbol["position"] = corners;
        }
        if (s.version > 0) symbol["version"] = s.version;
        if (!s.level.isEmpty()) symbol["level"] = s.level;
        symbols.append(symbol);
    }
    o["symbols"] = symbols;
    return o;
}

QByteArray jsonLine(const FileResult& r) { return QJsonDocument(jsonOf(r)).toJson(QJsonDocument::Compact) + "\n"; }

// ---------------------------------------------------------------------------
// decode

const CommandSpec kDecode{
    "decode",
    "FILE...",
    "识别图片中的二维码",
    "read the QR symbols of pictures",
    "识别每个图片中的每个二维码，每个一行；多个文件时每行为 \"路径: 文本\"。FILE 为 \"-\" 时从标准输入读取图片。"
    "消息写到标准错误。",
    "Read every QR symbol of every picture, one line each; with several files each line is \"path: text\". "
    "FILE \"-\" reads the picture from standard input. Messages go to standard error.",
    {
        {{"raw"}, nullptr, "只输出文本；只有一个二维码时不加换行",
         "the texts only; no newline added when there is a single symbol"},
        {{"json"}, nullptr, "每个文件一行 JSON：path，symbols（text，已知时 position、version、level）或 error",
         "one JSON object per file and line: path, symbols (text; position, version and level when known) or "
         "error"},
    },
    1,
    -1,
    "退出状态：0 每个文件都有二维码；1 有文件无法读取；2 用法错误；4 有可读的文件中没有二维码。",
    "Exit status: 0 every file held a symbol; 1 some file could not be read; 2 usage error; 4 some readable file "
    "held no symbol.",
};

int decodeCommand(const QStringList& args, const Io& io) {
    QCommandLineParser parser;
    if (const auto status = parse(kDecode, args, io, parser)) return *status;
    if (parser.isSet("raw") && parser.isSet("json"))
        return usageError(io, kDecode, say("--raw 和 --json 不能同时使用", "--raw and --json exclude each other"));
    const QStringList paths = parser.positionalArguments();
    std::vector<FileResult> results;
    for (const QString& path : paths) {
        results.push_back(recognizeOne(path, io.in));
        if (!results.back().libraryError.isEmpty()) {
            printLine(io.err, kProgram + ": " + results.back().libraryError);
            return kExitFailure;
        }
    }
    bool unreadable = false, empty = false;
    size_t symbols = 0;
    for (const FileResult& r : results) {
        symbols += r.symbols.size();
        unreadable = unreadable || r.code < 0;
        empty = empty || r.code == 0;
    }
    bool written = true;
    for (const FileResult& r : results) {
        if (r.code < 1) printLine(io.err, r.path + ": " + r.message);
        if (parser.isSet("json")) {
            const QByteArray line = jsonLine(r);
            written = written && writeOut(io, std::string_view(line.constData(), static_cast<size_t>(line.size())));
            continue;
        }
        for (const DecodedSymbol& s : r.symbols) {
            if (parser.isSet("raw"))
                written = written && writeOut(io, symbols == 1 ? s.text : s.text + "\n");
            else
                written = written && writeOut(io, (paths.size() > 1 ? r.path + ": " : QString()) + s.text + "\n");
        }
    }
    if (!written) return kExitFailure;
    return unreadable ? kExitFailure : empty ? kExitNothingFound : kExitSuccess;
}

// ---------------------------------------------------------------------------
// batch-recognize

const CommandSpec kBatchRecognize{
    "batch-recognize",
    "PATH...",
    "批量识别文件和文件夹中的图片，可导出 CSV、另存识别内容",
    "recognise the pictures of files and folders; CSV export, saving the texts as symbols",
    "识别文件和文件夹（含子文件夹）中扩展名为 jpg、png、gif、tif、bmp 的图片，按顺序逐行输出：文本<TAB>路径。"
    "文本和路径中的反斜杠、TAB、CR、LF 写作 \\\\、\\t、\\r、\\n；无法识别的文件以消息为文本。",
    "Recognise the pictures (extensions jpg, png, gif, tif, bmp) in files and folders with their subfolders, one "
    "row per file in order: text<TAB>path. A backslash, TAB, CR or LF in the text or the path is written \\\\, \\t, "
    "\\r or \\n; a file without a symbol has the message as its text.",
    {
        {{"json"}, nullptr, "每个文件一行 JSON（与 decode --json 相同）", "one JSON object per file and line (as decode --json)"},
        {{"csv"}, "FILE", "把结果写成 CSV 文件（\"识别内容,文件路径\"），\"-\" 为标准输出",
         "write the rows as a CSV file (\"识别内容,文件路径\"), \"-\" for standard output"},
        {{"csv-encoding"}, "gb18030|utf-8", "CSV 的编码，默认 gb18030；utf-8 带字节顺序标记（便于电子表格程序）",
         "the CSV's encoding, gb18030 by default; utf-8 with a byte-order mark (for spreadsheet programs)"},
        {{"save-symbols"}, "DIR", "另存识别内容：为每个识别出的文本在 DIR 中生成 500 x 500 的 JPEG",
         "save the recognised texts: a 500 x 500 JPEG of each in DIR"},
        {{"engine"}, "1|2", "另存时的生成引擎，默认 1", "the engine for --save-symbols, 1 by default"},
        {{"logo"}, "FILE", "另存时在中心放置的 logo 图片", "a logo picture for --save-symbols, laid over the centre"},
        {{"logo-size"}, "N", "logo 边长（像素），1 到 500，默认 50", "the logo's side in pixels, 1 to 500, 50 by default"},
    },
    1,
    -1,
    "退出状态：0 全部识别（并写出）；1 有文件无法读取、没有二维码或图片无法写出；2 用法错误或编码器报告。",
    "Exit status: 0 everything recognised (and written); 1 some file could not be read or held no symbol, or some "
    "picture could not be written; 2 usage error or encoder report.",
};

// The number of files under paths (folders walked with their subfolders, links
// followed, each real folder once), for the count of files the filter skipped.
int countFiles(const QStringList& paths) {
    int count = 0;
    for (const QString& p : paths) {
        if (!QFileInfo(p).isDir()) {
            ++count;
            continue;
        }
        QDirIterator it(p, QDir::Files | QDir::System | QDir::Hidden,
                        QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
        while (it.hasNext()) {
            it.next();
            ++count;
        }
    }
    return count;
}

// A progress line on standard error while standard output is not the terminal.
Progress terminalProgress(const Io& io, const QString& what) {
    if (!::isatty(::fileno(io.err)) || ::isatty(::fileno(io.out))) return nullptr;
    return [&io, what](int done, int total) {
        std::fprintf(io.err, "\r%s %d / %d", what.toUtf8().constData(), done, total);
        if (done == total) std::fputc('\n', io.err);
        std::fflush(io.err);
        return true;
    };
}

// The logo for the batch commands, or a usage error's status when it does not load.
struct LogoChoice {
    RenderSnapshot snapshot;
    QImage logo;
};
std::optional<int> readLogoChoice(const QCommandLineParser& parser, const CommandSpec& spec, const Io& io,
                                  LogoChoice& choice) {
    const auto engine = engineOption(parser);
    if (!engine) return usageError(io, spec, say("--engine 只能是 1 或 2", "--engine takes 1 or 2"));
    const auto logoSize = numberOption(parser, "logo-size", 50, 1, 500);
    if (!logoSize) return usageError(io, spec, say("--logo-size 只能是 1 到 500 的整数", "--logo-size takes a whole number from 1 to 500"));
    choice.snapshot.engine = *engine;
    choice.snapshot.logoSize = *logoSize;
    if (parser.isSet("logo")) {
        choice.snapshot.logoOn = true;
        choice.logo = loadLogoFile(parser.value("logo"), *logoSize);
        if (choice.logo.isNull())
            return usageError(io, spec, say("无法读取 logo 图片 %1", "cannot read the logo picture %1").arg(parser.value("logo")));
    }
    return std::nullopt;
}

// The bytes of recognitionCsv's text in the chosen encoding (UTF-8 gets no mark
// here; the caller writes it once).
std::string csvBytes(const std::string& gb, bool utf8) { return utf8 ? text::gbToUtf8(gb) : gb; }

// "written N, skipped S, failed F" on standard error.
void printSummary(const Io& io, int written, int skipped, int failed) {
    printLine(io.err, kProgram + ": " + say("已写入 %1 个，跳过 %2 个，失败 %3 个", "written %1, skipped %2, failed %3")
                                            .arg(written)
                                            .arg(skipped)
                                            .arg(failed));
}

int batchRecognizeCommand(const QStringList& args, const Io& io) {
    QCommandLineParser parser;
    if (const auto status = parse(kBatchRecognize, args, io, parser)) return *status;
    const bool json = parser.isSet("json");
    const QString csv = parser.value("csv");
    const QString encoding = parser.isSet("csv-encoding") ? encodingName(parser.value("csv-encoding")) : "gb18030";
    if (encoding.isEmpty())
        return usageError(io, kBatchRecognize, say("--csv-encoding 只能是 gb18030 或 utf-8", "--csv-encoding takes gb18030 or utf-8"));
    if (json && csv == "-")
        return usageError(io, kBatchRecognize, say("--json 和 --csv - 不能同时使用", "--json and --csv - exclude each other"));
    const QString saveFolder = parser.value("save-symbols");
    for (const char* option : {"engine", "logo", "logo-size"})
        if (parser.isSet(option) && saveFolder.isEmpty())
            return usageError(io, kBatchRecognize, say("--%1 只用于 --save-symbols", "--%1 needs --save-symbols").arg(option));
    LogoChoice choice;
    if (const auto status = readLogoChoice(parser, kBatchRecognize, io, choice)) return *status;

    const QStringList paths = parser.positionalArguments();
    const QStringList pictures = collectPictures(paths);
    const int skipped = countFiles(paths) - static_cast<int>(pictures.size());
    if (skipped > 0)
        printLine(io.err, kProgram + ": " + say("扩展名筛选跳过了 %1 个文件（只读取 jpg、png、gif、tif、bmp）",
                                                "the extension filter skipped %1 files (only jpg, png, gif, tif, "
                                                "bmp are read)")
                                                .arg(skipped));
    if (!csv.isEmpty() && csv != "-" && sameFileAsAny(csv, pictures)) {
        printLine(io.err, kProgram + ": " + say("%1 是要识别的图片之一，不能写成 CSV", "%1 is one of the pictures read; it is not overwritten with the CSV").arg(csv));
        return kExitFailure;
    }

    const bool utf8 = encoding == "utf-8";
    const std::string csvHeader = recognitionCsv({});
    const bool rowsOnStdout = csv.isEmpty() && !json;
    bool writeFailed = false;
    auto send = [&](std::string_view bytes) {
        if (!writeOut(io, bytes)) writeFailed = true;
        std::fflush(io.out);
    };
    if (csv == "-") send((utf8 ? "\xEF\xBB\xBF" : "") + csvBytes(csvHeader, utf8));

    std::vector<CsvRow> rows;
    rows.reserve(static_cast<size_t>(pictures.size()));
    bool allRead = true;
    QString unavailable;
    const Progress progress = terminalProgress(io, say("已识别", "recognised"));
    // Both cores: the recognition library is called from every worker; rows come
    // out in input order as soon as they and every row before them are done.
    runOrdered<FileResult>(
        static_cast<int>(pictures.size()), std::max(1, QThread::idealThreadCount()), 64,
        [&](int i) { return recognizeOne(pictures[i], io.in); },
        [&](int i, FileResult&& result) {
            const FileResult* r = &result;
            if (!r->libraryError.isEmpty()) {
                unavailable = r->libraryError;
                return false;
            }
            rows.emplace_back(r->windowText, r->path);
            if (r->code < 1) {
                allRead = false;
                printLine(io.err, r->path + ": " + r->message);
            }
            if (json) {
                const QByteArray line = jsonLine(*r);
                send(std::string_view(line.constData(), static_cast<size_t>(line.size())));
            } else if (csv == "-") {
                send(csvBytes(recognitionCsv({rows.back()}).substr(csvHeader.size()), utf8));
            } else if (rowsOnStdout) {
                const QByteArray line = (cli::escapeField(r->windowText) + "\t" + cli::escapeField(r->path) + "\n").toUtf8();
                send(std::string_view(line.constData(), static_cast<size_t>(line.size())));
            }
            if (progress) progress(i + 1, static_cast<int>(pictures.size()));
            return true;
        });
    if (!unavailable.isEmpty()) {
        printLine(io.err, kProgram + ": " + unavailable);
        return kExitFailure;
    }
    if (writeFailed) return kExitFailure;

    int status = allRead ? kExitSuccess : kExitFailure;
    if (!csv.isEmpty() && csv != "-") {
        const std::string bytes = (utf8 ? "\xEF\xBB\xBF" : "") + csvBytes(recognitionCsv(rows), utf8);
        if (!writeResult(io, csv, bytes)) status = kExitFailure;
    }
    if (!saveFolder.isEmpty()) {
        if (!QDir().mkpath(saveFolder)) {
            printLine(io.err, kProgram + ": " + say("无法创建文件夹 %1：%2", "cannot create the folder %1: %2")
                                                    .arg(saveFolder, cli::writeFailureReason(saveFolder, errno)));
            return kExitFailure;
        }
        RecognitionRows recognised;
        QStringList rowPaths;
        for (const CsvRow& r : rows) rowPaths << r.second;
        recognised.append(rowPaths);
        for (int i = 0; i < static_cast<int>(rows.size()); ++i) recognised.setText(i, rows[static_cast<size_t>(i)].first);
        const BatchOutcome outcome = saveRecognisedSymbols(
            recognised, saveFolder, [&choice] { return choice.snapshot; }, terminalProgress(io, say("已生成", "saved")),
            [&choice](int) { return choice.logo; });
        for (const QString& f : outcome.failures) printLine(io.err, f);
        if (outcome.report) printReport(io, *outcome.report);
        const int failed = static_cast<int>(outcome.failures.size()) + (outcome.report ? 1 : 0);
        printSummary(io, outcome.written, static_cast<int>(rows.size()) - outcome.written - failed, failed);
        if (outcome.report) return kExitUsage;
        if (failed > 0) status = kExitFailure;
    }
    return status;
}

// ---------------------------------------------------------------------------
// batch-generate

const CommandSpec kBatchGenerate{
    "batch-generate",
    "CSV OUTDIR",
    "按 CSV 的每一行生成一张 JPEG 图片",
    "make one JPEG picture per row of a CSV",
    "为 CSV 的每一行（文件名,生成内容）生成一张 500 x 500 的 JPEG：OUTDIR/文件名.jpg。第一行默认是表头，跳过。",
    "Make a 500 x 500 JPEG for every row (file name, content) of the CSV: OUTDIR/name.jpg. The first line is a "
    "header and is skipped unless --no-header is given.",
    {
        {{"engine"}, "1|2", "按哪个引擎的方式放置二维码（二维码总由引擎1 生成），默认 1",
         "place the symbol as this engine would (the symbol is always engine 1's), 1 by default"},
        {{"logo"}, "FILE", "在中心放置的 logo 图片", "a logo picture laid over the centre"},
        {{"logo-size"}, "N", "logo 边长（像素），1 到 500，默认 50", "the logo's side in pixels, 1 to 500, 50 by default"},
        {{"no-header"}, nullptr, "第一行也是数据，不跳过", "the first line is a row too, not a header"},
        {{"encoding"}, "utf-8|gb18030", "CSV 的编码，默认自动识别（有效的 UTF-8 按 UTF-8，其他按 GB18030）",
         "the CSV's encoding; by default valid UTF-8 is read as UTF-8, anything else as GB18030"},
    },
    2,
    2,
    "退出状态：0 全部写出；1 有行无法写出或 CSV 无法读取；2 用法错误或编码器报告。",
    "Exit status: 0 every row written; 1 some row not written or the CSV could not be read; 2 usage error or "
    "encoder report.",
};

int batchGenerateCommand(const QStringList& args, const Io& io) {
    QCommandLineParser parser;
    if (const auto status = parse(kBatchGenerate, args, io, parser)) return *status;
    LogoChoice choice;
    if (const auto status = readLogoChoice(parser, kBatchGenerate, io, choice)) return *status;
    const QString encoding = parser.isSet("encoding") ? encodingName(parser.value("encoding")) : QString("auto");
    if (encoding.isEmpty())
        return usageError(io, kBatchGenerate, say("--encoding 只能是 utf-8 或 gb18030", "--encoding takes utf-8 or gb18030"));
    const QString csvPath = parser.positionalArguments()[0];
    const QString folder = parser.positionalArguments()[1];

    const auto read = files::readFile(QFile::encodeName(csvPath).toStdString(), kMaxImportBytes);
    if (!read) {
        printLine(io.err, kProgram + ": " + say("无法读取 %1", "cannot read %1").arg(csvPath));
        return kExitFailure;
    }
    // Forced encodings reach the import as UTF-8, which it takes as it is.
    std::string bytes = *read;
    const std::string mark = "\xEF\xBB\xBF";
    if (encoding == "gb18030") {
        bytes = text::gbToUtf8(bytes);
    } else if (encoding == "utf-8" && !text::isValidUtf8(bytes)) {
        printLine(io.err, kProgram + ": " + say("%1 不是有效的 UTF-8 文本", "%1 is not valid UTF-8 text").arg(csvPath));
        return kExitFailure;
    }
    if (parser.isSet("no-header")) {
        // The import skips its first line: give it an empty one, the mark staying first.
        const bool marked = bytes.compare(0, mark.size(), mark) == 0;
        bytes = (marked ? mark : std::string()) + "\n" + bytes.substr(marked ? mark.size() : 0);
    }
    std::vector<GenerationRow> rows;
    for (auto& [name, content] : parseImport(bytes)) rows.push_back({name, content});

    if (!QDir().mkpath(folder)) {
        printLine(io.err, kProgram + ": " + say("无法创建文件夹 %1：%2", "cannot create the folder %1: %2")
                                                .arg(folder, cli::writeFailureReason(folder, errno)));
        return kExitFailure;
    }
    const BatchOutcome outcome =
        generateBatch(rows, folder, choice.snapshot, choice.logo, terminalProgress(io, say("已生成", "generated")));
    for (const QString& f : outcome.failures) printLine(io.err, f);
    if (outcome.report) printReport(io, *outcome.report);
    int unnamed = 0;
    for (const GenerationRow& r : rows) unnamed += r.name.isEmpty() ? 1 : 0;
    const int failed = static_cast<int>(outcome.failures.size()) + (outcome.report ? 1 : 0);
    printSummary(io, outcome.written, unnamed, failed);
    if (outcome.report) return kExitUsage;
    return outcome.failures.isEmpty() ? kExitSuccess : kExitFailure;
}

// ---------------------------------------------------------------------------

const std::vector<const CommandSpec*>& commands() {
    static const std::vector<const CommandSpec*> all{&kEncode, &kDecode, &kBatchGenerate, &kBatchRecognize};
    return all;
}

QString programUsageLine() { return say("用法：", "Usage: ") + kProgram + say(" [命令 ...] | [图片...]", " [COMMAND ...] | [PICTURE...]"); }

QString programHelp() {
    QString text = programUsageLine() + "\n" +
                   say("不带命令时打开主窗口；给出图片文件时打开主窗口并识别第一张图片。",
                       "Without a command, opens the main window; with picture files, opens it and recognises the "
                       "first one.") +
                   "\n\n" + say("命令：", "Commands:") + "\n";
    for (const CommandSpec* c : commands()) {
        text += "  " + kProgram + " " + c->name + " " + say("[选项] ", "[OPTIONS] ") + QString::fromUtf8(c->arguments) + "\n";
        text += "      " + say(c->briefChinese, c->briefEnglish) + "\n";
    }
    text += "  " + kProgram + " -h, --help\n      " + say("显示此帮助", "show this help") + "\n";
    text += "  " + kProgram + " -V, --version\n      " + say("显示版本", "show the version") + "\n\n";
    text += say("每个命令的选项：qrtool COMMAND --help\n", "Options of each command: qrtool COMMAND --help\n");
    text += say("退出状态：0 成功；1 有文件或行失败；2 用法错误或编码器报告；4 decode 没有找到二维码。\n",
                "Exit status: 0 success; 1 some file or row failed; 2 usage error or encoder report; 4 decode "
                "found no symbol.\n");
    return text;
}

bool isProgramOption(const QString& word) {
    return word == "--help" || word == "-h" || word == "help" || word == "--version" || word == "-V";
}

bool isCommandName(const QString& word) {
    for (const CommandSpec* c : commands())
        if (c->name == word) return true;
    return false;
}

} // namespace

bool wantsCommand(const QStringList& args) {
    if (args.isEmpty()) return false;
    const QString& first = args.first();
    if (isProgramOption(first) || isCommandName(first) || first.startsWith("--")) return true;
    if (first.startsWith("-")) return false; // Qt's own options
    return !(QFileInfo::exists(first) || first.contains('/') || first.contains('.'));
}

bool runsWithoutApplication(const QStringList& args) {
    if (args.size() == 1) return isProgramOption(args.first());
    return args.size() == 2 && isCommandName(args[0]) && (args[1] == "--help" || args[1] == "-h");
}

int runCommand(const QStringList& args, std::FILE* in, std::FILE* out, std::FILE* err) {
    const Io io{in, out, err};
    const QString command = args.value(0);
    if (command == "--help" || command == "-h" || command == "help") return writeOut(io, programHelp()) ? 0 : 1;
    if (command == "--version" || command == "-V")
        return writeOut(io, kProgram + " " + QStringLiteral(QRTOOL_VERSION) + "\n") ? 0 : 1;
    if (command == "encode") return encodeCommand(args, io);
    if (command == "decode") return decodeCommand(args, io);
    if (command == "batch-generate") return batchGenerateCommand(args, io);
    if (command == "batch-recognize") return batchRecognizeCommand(args, io);
    printLine(err, kProgram + ": " +
                       (command.startsWith("-") ? say("未知的选项 %1", "unknown option %1")
                                                : say("未知的命令 “%1”", "unknown command '%1'"))
                           .arg(command));
    printLine(err, programUsageLine());
    printLine(err, say("详细说明：qrtool --help", "More: qrtool --help"));
    return kExitUsage;
}
