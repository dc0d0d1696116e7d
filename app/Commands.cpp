/*
 * Implements the headless commands and the choice between them and the window. wantsCommand,
 * runsWithoutApplication and drawsText look at the arguments before an application is built;
 * runCommand then dispatches on the first word, and each command parses with its CommandSpec and
 * writes results to io.out and messages to io.err. decode and batch-recognize share recognizeOne,
 * whose FileResult per picture jsonOf or a plain line prints; the two batch commands share the
 * logo options, the summary and the read-back report.
 */
#include "Commands.h"

#include "CommandLine.h"
#include "EncodeCommand.h"
#include "SymbolStyle.h"
#include "ScanCommand.h"

#include "BatchCore.h"
#include "BatchGenerateWindow.h"
#include "SheetBatch.h"
#include "Canvas.h"
#include "ClipboardPicture.h"
#include "CommandText.h"
#include "EncoderError.h"
#include "FileCollector.h"
#include "Files.h"
#include "HistoryCommand.h"
#include "ImageFiles.h"
#include "OrderedPipeline.h"
#include "Reasons.h"
#include "Recognizer.h"
#include "Text.h"
#include "VendorEncoder.h"
#include "VendorLibrary.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryFile>
#include <QThread>
#include <cerrno>
#include <limits>
#include <set>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using cli::printLine;

namespace {

// A picture read from standard input beyond this is refused.
constexpr size_t kMaxPictureBytes = 64 * 1024 * 1024;

using cli::CommandSpec;
using cli::Io;
using cli::numberOption;
using cli::parse;
using cli::ReadOutcome;
using cli::readStream;
using cli::tell;
using cli::usageError;
using cli::writeOut;
using cli::writeResult;

// "1" or "2" from --engine (1 when not given), or nothing.
std::optional<int> engineOption(const QCommandLineParser& parser) {
    // Not given means 1; any value outside 1..2, or not a number, gives nothing, and the callers
    // report a usage error.
    return cli::numberOption(parser, "engine", 1, 1, 2);
}

// "utf-8" (also "utf8") or "gb18030" in any case; "" for anything else.
QString encodingName(const QString& value) {
    // Lower-cased first, so "UTF-8" and "GB18030" also match; callers treat the empty result as a
    // usage error.
    const QString v = value.toLower();
    if (v == "utf-8" || v == "utf8") return QStringLiteral("utf-8");
    if (v == "gb18030") return QStringLiteral("gb18030");
    return {};
}

// True when path names the same file (device and inode) as one of others.
bool sameFileAsAny(const std::string& path, const std::vector<std::string>& others) {
    const auto target = files::fileId(path);
    // A path with no file id, such as a CSV not yet written, matches nothing.
    if (!target) return false;
    for (const std::string& o : others)
        if (files::fileId(o) == target) return true;
    return false;
}

// A path argument (any bytes) as code that takes a QString path can open it:
// the argument itself when its bytes are UTF-8, else the name of an open
// descriptor of it (/proc/self/fd/N), which reaches the same file or folder.
class ArgumentPath {
  public:
    explicit ArgumentPath(const QString& argument) : name_(argument) {
        const std::string bytes = text::argumentBytes(argument);
        if (text::isValidUtf8(bytes)) return;
        // O_NONBLOCK keeps the open from waiting on a FIFO and O_NOCTTY keeps it from taking a
        // terminal; on failure name_ stays the argument itself.
        fd_ = ::open(bytes.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd_ >= 0) name_ = QStringLiteral("/proc/self/fd/%1").arg(fd_);
    }
    ~ArgumentPath() {
        if (fd_ >= 0) ::close(fd_);
    }
    ArgumentPath(const ArgumentPath&) = delete;
    ArgumentPath& operator=(const ArgumentPath&) = delete;
    // The /proc name is good only while this object keeps fd_ open.
    const QString& name() const { return name_; }

  private:
    QString name_;
    int fd_ = -1;
};

// Makes the folder path (any bytes) and the folders above it; false with errno
// set when one cannot be made.
bool makeFolders(const std::string& path) {
    // The search starts at 1 so a leading slash does not make an empty first part: "/x/y" makes
    // "/x" then "/x/y", and "a/b" makes "a" then "a/b".
    for (size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
        const std::string part = path.substr(0, at);
        // EEXIST is taken as done, but it also comes for a plain file of that name; the stat below
        // tells those apart.
        if (!part.empty() && ::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
        if (at == std::string::npos) break;
    }
    struct stat st;
    // An empty path also ends here: no part is made and stat fails.
    if (::stat(path.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

// A field of a tab-separated row as bytes: backslash, TAB, CR and LF escaped,
// every other byte as it is.
std::string escapedBytes(const std::string& field) {
    // The byte-wise twin of cli::escapeField, for a path whose bytes need not be UTF-8.
    std::string out;
    for (char c : field) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        default: out += c;
        }
    }
    return out;
}

// JPEG through Qt's picture plugins, and engine 2, for `encode`.
class QtPictures : public ProgramPictures {
  public:
    std::string reencode(const std::vector<uint8_t>& bmp, bool jpeg) const override {
        const QImage image = QImage::fromData(bmp.data(), static_cast<int>(bmp.size()), "BMP");
        QByteArray bytes;
        if (jpeg) {
            bytes = encodeJpeg(image);
        } else {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            // Not JPEG: the picture is thresholded to one bit per pixel before PNG.
            image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither).save(&buffer, "PNG");
        }
        return bytes.toStdString();
    }
    std::vector<uint8_t> engine2(std::string_view gbText) const override {
        return vendorEncode(gbText, std::nullopt, 4, std::nullopt);
    }
    SymbolCheck check(std::string_view file, std::string_view gbText) const override {
        // No format hint, so any format Qt's plugins read is taken; unreadable bytes give a failed
        // check with a hint instead of pixels.
        const QImage picture = QImage::fromData(reinterpret_cast<const uchar*>(file.data()), static_cast<int>(file.size()));
        if (picture.isNull()) {
            SymbolCheck unread;
            unread.reads = false;
            unread.hints << CommandText::tr("图片无法读取");
            return unread;
        }
        const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
        // The greyscale copy owns the pixels; bytesPerLine passes the row stride, which may be
        // wider than the width.
        return checkPixels({grey.constBits(), grey.width(), grey.height(), static_cast<int>(grey.bytesPerLine())},
                           gbText);
    }
    StyledFile styled(const qr::ByteMatrix& matrix, const StyledRequest& request,
                      std::string_view gbText) const override {
        SymbolStyle style;
        style.margin = request.margin;
        style.dark = QColor::fromRgb(static_cast<QRgb>(request.dark.rgb));
        style.light = QColor::fromRgb(static_cast<QRgb>(request.light.rgb));
        // QColor::fromRgb from a QRgb ignores its alpha, so the light colour's alpha is set after
        // it.
        style.light.setAlpha(request.light.alpha);
        style.caption = request.caption;
        const PrintSize size{request.pixels, request.millimetres, request.dpi};
        SymbolFormat format = SymbolFormat::Png;
        switch (request.format) {
        case StyledRequest::Format::Png: format = SymbolFormat::Png; break;
        case StyledRequest::Format::Jpeg: format = SymbolFormat::Jpeg; break;
        case StyledRequest::Format::Bmp: format = SymbolFormat::Bmp; break;
        case StyledRequest::Format::Pdf: format = SymbolFormat::Pdf; break;
        }
        // Any page other than A4 or Letter maps to PdfPage::Symbol.
        const PdfPage page = request.page == StyledRequest::Page::A4       ? PdfPage::A4
                             : request.page == StyledRequest::Page::Letter ? PdfPage::Letter
                                                                           : PdfPage::Symbol;
        StyledFile file;
        const QByteArray bytes = symbolFile(matrix, style, size, format, page);
        file.bytes = bytes.toStdString();
        // Without verify, or when no file came out, the check stays at its default.
        if (!request.verify || bytes.isEmpty()) return file;
        // What a reader meets: a picture file as written; a PDF as it shows at
        // the pixel size its print size gives.
        const QImage shown =
            format == SymbolFormat::Pdf ? symbolImage(matrix, style, size) : QImage::fromData(bytes);
        // The layout for the check uses the same style and side in pixels as the file.
        const SymbolLayout layout = layoutSymbol(matrix.width(), style, size.sidePixels(), true);
        if (shown.isNull()) {
            file.check.reads = false;
            file.check.hints << CommandText::tr("图片无法读取");
        } else {
            file.check = checkStyledPicture(shown, layout, style, gbText, request.level);
        }
        return file;
    }
};

// ---------------------------------------------------------------------------
// decode and batch-recognize: one file's recognition.

struct FileResult {
    QString path;       // for people: bytes that are not UTF-8 shown as U+FFFD
    std::string fsPath; // as the file system holds it
    int code = 0;    // symbols found (>= 1), or the decoder's code (<= 0)
    QString message; // why there is no symbol, in the program's language
    std::vector<DecodedSymbol> symbols;
    QString windowText;   // what the window shows: the last text or the decoder's message
    QString libraryError; // set when the recognition library could not be loaded
};

// The decoder's message as the commands say it.
QString decoderMessageInLanguage(int code) {
    // Codes 0 down to -5 have fixed messages; any other code is shown with its number.
    switch (code) {
    case 0:
        return CommandText::tr("未找到 QR 代码符号。");
    case -1:
        return CommandText::tr("文件未找到！");
    case -2:
        return CommandText::tr("读取文件时发生错误。");
    case -3:
        return CommandText::tr("无法读取此格式文件。");
    case -4:
        return CommandText::tr("这是一个文件夹，不是图片文件。");
    case -5:
        return tooLargeMessage();
    default:
        return CommandText::tr("识别库返回了未知的代码 %1").arg(code);
    }
}

// Recognises path; "-" is a picture read from in (once), through a private
// temporary copy.
FileResult recognizeOne(const std::string& fsPath, std::FILE* in) {
    FileResult r;
    r.fsPath = fsPath;
    r.path = text::displayPath(fsPath);
    const QString path = r.path;
    QString file = QString::fromStdString(fsPath);
    // Declared before the branch so the copy outlives the recognition below; it is removed when r
    // is returned.
    QTemporaryFile copy(QDir::tempPath() + "/qrtool-stdin-XXXXXX");
    if (path == "-") {
        std::string bytes;
        // Standard input is read in full, at most 64 MiB; a too-large and a failed read both give
        // code -2, but windowText keeps decoderMessage's form, which batch rows use as their text.
        const ReadOutcome read = readStream(in, kMaxPictureBytes, bytes);
        if (read != ReadOutcome::Read) {
            r.code = -2;
            r.message = read == ReadOutcome::TooLarge ? CommandText::tr("标准输入超过 64 MiB，不予识别")
                                                      : decoderMessageInLanguage(-2);
            r.windowText = decoderMessage(-2);
            return r;
        }
        // A short write or a failed flush leaves a partial copy, so it is refused with code -2
        // instead of being recognised.
        if (!copy.open() ||
            copy.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
                static_cast<qint64>(bytes.size()) ||
            !copy.flush()) {
            r.code = -2;
            r.message = CommandText::tr("无法写入临时文件：%1").arg(copy.errorString());
            r.windowText = decoderMessage(-2);
            return r;
        }
        file = copy.fileName();
    }
    Recognition recognition;
    try {
        // A "-" is recognised from the copy's name; any other path is passed as its file system
        // bytes.
        recognition = path == "-" ? recognizeFile(file) : recognizeFile(fsPath);
    } catch (const LibraryUnavailable& e) {
        r.code = -2;
        r.libraryError = QString::fromUtf8(e.what());
        return r;
    }
    r.code = recognition.code;
    r.symbols = recognition.symbols;
    r.windowText = recognition.text;
    // Messages exist only for codes below 1, the cases with no symbol.
    if (r.code < 1) r.message = decoderMessageInLanguage(r.code);
    return r;
}

QJsonObject jsonOf(const FileResult& r) {
    QJsonObject o;
    o["path"] = r.path;
    // JSON is UTF-8: a path that is not keeps its bytes here.
    if (!text::isValidUtf8(r.fsPath))
        o["path_bytes"] = QString::fromLatin1(QByteArray::fromStdString(r.fsPath).toBase64());
    // An unreadable file (code < 0) gets only path and error; code 0 falls through to an empty
    // symbols array with no error key.
    if (r.code < 0) {
        o["error"] = r.message;
        return o;
    }
    QJsonArray symbols;
    for (const DecodedSymbol& s : r.symbols) {
        QJsonObject symbol;
        symbol["text"] = s.text;
        // position, version and level appear only when known: corners as [x, y] pairs, version
        // when above 0, level when non-empty.
        if (!s.position.isEmpty()) {
            QJsonArray corners;
            for (const QPoint& p : s.position)
                corners.append(QJsonArray{p.x(), p.y()});
            symbol["position"] = corners;
        }
        if (s.version > 0) symbol["version"] = s.version;
        if (!s.level.isEmpty()) symbol["level"] = s.level;
        symbols.append(symbol);
    }
    o["symbols"] = symbols;
    return o;
}

QByteArray jsonLine(const FileResult& r) {
    // Compact JSON holds no newline, so each file is exactly one line.
    return QJsonDocument(jsonOf(r)).toJson(QJsonDocument::Compact) + "\n";
}

// ---------------------------------------------------------------------------
// decode

const CommandSpec kDecode{
    "decode",
    "FILE...",
    QT_TRANSLATE_NOOP("CommandText", "识别图片中的二维码"),
    QT_TRANSLATE_NOOP("CommandText",
                      "识别每个图片中的每个二维码，每个一行；多个文件时每行为 \"路径: 文本\"。FILE 为 \"-\" "
                      "时从标准输入读取图片。"
                      "消息写到标准错误。"),
    {
        {{"raw"}, nullptr, QT_TRANSLATE_NOOP("CommandText", "只输出文本；只有一个二维码时不加换行")},
        {{"json"},
         nullptr,
         QT_TRANSLATE_NOOP(
             "CommandText",
             "每个文件一行 JSON：path，symbols（text，已知时 position、version、level）或 error")},
        {{"clipboard"}, nullptr, QT_TRANSLATE_NOOP("CommandText", "也识别剪贴板中的图片（需要显示）")},
    },
    0,
    -1,
    QT_TRANSLATE_NOOP(
        "CommandText",
        "退出状态：0 每个文件都有二维码；1 有文件无法读取；2 用法错误；4 有可读的文件中没有二维码。"),
};

// kDecode allows 0 arguments so --clipboard may stand alone; without it an empty list is checked
// here by hand.
int decodeCommand(const QStringList& args, const Io& io) {
    QCommandLineParser parser;
    if (const auto status = parse(kDecode, args, io, parser)) return *status;
    if (parser.isSet("raw") && parser.isSet("json"))
        return usageError(io, kDecode, CommandText::tr("--raw 和 --json 不能同时使用"));
    QStringList paths = parser.positionalArguments();
    std::optional<ClipboardPicture> clipboard;
    if (parser.isSet("clipboard")) {
        // Reading the clipboard needs a QGuiApplication; a plain QCoreApplication here means there
        // is no display.
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            tell(io, CommandText::tr("--clipboard 需要显示（DISPLAY 或 WAYLAND_DISPLAY）"));
            return kExitFailure;
        }
        clipboard = pictureFromClipboard();
        if (!clipboard->ok()) {
            tell(io, clipboard->message());
            return kExitFailure;
        }
        // The clipboard picture goes first, so results[0] is the one renamed below.
        paths.prepend(clipboard->path());
    } else if (paths.isEmpty()) {
        return usageError(io, kDecode,
                          CommandText::tr("缺少参数 %1").arg(QString::fromUtf8(kDecode.arguments)));
    }
    std::vector<FileResult> results;
    for (const QString& path : paths) {
        results.push_back(recognizeOne(text::argumentBytes(path), io.in));
        // Only when the clipboard was taken, and only for the first result, which is its picture.
        if (clipboard && results.size() == 1) results.back().path = CommandText::tr("剪贴板");
        // A missing library ends the run at once, before any output line is written.
        if (!results.back().libraryError.isEmpty()) {
            tell(io, results.back().libraryError);
            return kExitFailure;
        }
    }
    // All results are gathered first because raw output depends on the total symbol count across
    // files.
    bool unreadable = false, empty = false;
    size_t symbols = 0;
    for (const FileResult& r : results) {
        symbols += r.symbols.size();
        unreadable = unreadable || r.code < 0;
        empty = empty || r.code == 0;
    }
    bool written = true;
    for (const FileResult& r : results) {
        // A file with no symbol is reported on standard error whatever the output form, before its
        // own line.
        if (r.code < 1) printLine(io.err, r.path + ": " + r.message);
        if (parser.isSet("json")) {
            const QByteArray line = jsonLine(r);
            // The && stops further writes after the first failure.
            written =
                written && writeOut(io, std::string_view(line.constData(), static_cast<size_t>(line.size())));
            continue;
        }
        for (const DecodedSymbol& s : r.symbols) {
            if (parser.isSet("raw"))
                written = written && writeOut(io, symbols == 1 ? s.text : s.text + "\n");
            else if (paths.size() > 1 && !clipboard)
                written = written && writeOut(io, r.fsPath + ": " + s.text.toUtf8().toStdString() + "\n");
            else
                written =
                    written && writeOut(io, (paths.size() > 1 ? r.path + ": " : QString()) + s.text + "\n");
        }
    }
    if (!written) return kExitFailure;
    // Unreadable files outrank empty ones: a run with both exits 1, not 4.
    return unreadable ? kExitFailure : empty ? kExitNothingFound : kExitSuccess;
}

// ---------------------------------------------------------------------------
// batch-recognize

const CommandSpec kBatchRecognize{
    "batch-recognize",
    "PATH...",
    QT_TRANSLATE_NOOP("CommandText", "批量识别文件和文件夹中的图片，可导出 CSV、另存识别内容"),
    QT_TRANSLATE_NOOP(
        "CommandText",
        "识别文件和文件夹（含子文件夹）中扩展名为 "
        "jpg、jpeg、png、gif、tif、tiff、bmp、webp（不分大小写）的图片，按顺序逐行输出：文本<TAB>路径。"
        "文本和路径中的反斜杠、TAB、CR、LF 写作 \\\\、\\t、\\r、\\n；无法识别的文件以消息为文本。"),
    {
        {{"json"}, nullptr, QT_TRANSLATE_NOOP("CommandText", "每个文件一行 JSON（与 decode --json 相同）")},
        {{"csv"},
         "FILE",
         QT_TRANSLATE_NOOP("CommandText", "把结果写成 CSV 文件（\"识别内容,文件路径\"），\"-\" 为标准输出")},
        {{"csv-encoding"},
         "gb18030|utf-8",
         QT_TRANSLATE_NOOP("CommandText",
                           "CSV 的编码，默认 gb18030；utf-8 带字节顺序标记（便于电子表格程序）")},
        {{"save-symbols"},
         "DIR",
         QT_TRANSLATE_NOOP("CommandText", "另存识别内容：为每个识别出的文本在 DIR 中生成 500 x 500 的 JPEG")},
        {{"engine"}, "1|2", QT_TRANSLATE_NOOP("CommandText", "另存时的生成引擎，默认 1")},
        {{"logo"}, "FILE", QT_TRANSLATE_NOOP("CommandText", "另存时在中心放置的 logo 图片")},
        {{"logo-size"}, "N", QT_TRANSLATE_NOOP("CommandText", "logo 边长（像素），1 到 500，默认 50")},
        {{"no-verify"}, nullptr, QT_TRANSLATE_NOOP("CommandText", "不读回检查写出的二维码图片")},
    },
    1,
    -1,
    QT_TRANSLATE_NOOP("CommandText",
                      "退出状态：0 全部识别（并写出）；1 "
                      "有文件无法读取、没有二维码、文本无法编码、图片无法写出或写出的二维码读不回；2 "
                      "用法错误。"),
};

// A progress line on standard error while standard output is not the terminal.
Progress terminalProgress(const Io& io, const QString& what) {
    // Only when errors go to a terminal and results do not; otherwise null, and each caller checks
    // before calling.
    if (!::isatty(::fileno(io.err)) || ::isatty(::fileno(io.out))) return nullptr;
    // io is captured by reference, so the Progress must not outlive the Io it came from; the \r
    // rewrites the same line at each call.
    return [&io, what](int done, int total) {
        if (total < 0) // a streamed CSV: its length is not known before the end
            std::fprintf(io.err, "\r%s %d", what.toUtf8().constData(), done);
        else
            std::fprintf(io.err, "\r%s %d / %d", what.toUtf8().constData(), done, total);
        // The line is ended once the count reaches the total, e.g. at 12 / 12.
        if (done == total) std::fputc('\n', io.err);
        std::fflush(io.err);
        // Always true: this progress never asks the run to stop.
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
    // engine and logo-size are checked even without --logo, so a wrong value is an error either
    // way.
    const auto engine = engineOption(parser);
    if (!engine) return usageError(io, spec, CommandText::tr("--engine 只能是 1 或 2"));
    const auto logoSize = numberOption(parser, "logo-size", 50, 1, 500);
    if (!logoSize) return usageError(io, spec, CommandText::tr("--logo-size 只能是 1 到 500 的整数"));
    choice.snapshot.engine = *engine;
    choice.snapshot.logoSize = *logoSize;
    if (parser.isSet("logo")) {
        choice.snapshot.logoOn = true;
        // The ArgumentPath temporary lives to the end of this statement, keeping a /proc name
        // valid while loadLogoFile reads it.
        choice.logo = loadLogoFile(ArgumentPath(parser.value("logo")).name(), *logoSize);
        if (choice.logo.isNull())
            return usageError(io, spec, CommandText::tr("无法读取 logo 图片 %1").arg(parser.value("logo")));
    }
    return std::nullopt;
}

// The bytes of recognitionCsv's text in the chosen encoding (UTF-8 gets no mark
// here; the caller writes it once).
std::string csvBytes(const std::string& gb, bool utf8) {
    // recognitionCsv's output is taken as GB18030 and converted only for the UTF-8 choice.
    return utf8 ? text::gbToUtf8(gb) : gb;
}

// "written N, skipped S, failed F" on standard error.
void printSummary(const Io& io, int written, int skipped, int failed) {
    tell(io, CommandText::tr("已写入 %1 个，跳过 %2 个，失败 %3 个").arg(written).arg(skipped).arg(failed));
}

// The written pictures that do not read back: a count, then each "path：warning".
void printUnverified(const Io& io, const BatchOutcome& outcome) {
    if (outcome.unverified.isEmpty()) return;
    tell(io, CommandText::tr("%1 个写出的二维码读不回，可能无法扫描：").arg(outcome.unverified.size()));
    for (const QString& line : outcome.unverified) printLine(io.err, line);
}

int batchRecognizeCommand(const QStringList& args, const Io& io) {
    QCommandLineParser parser;
    if (const auto status = parse(kBatchRecognize, args, io, parser)) return *status;
    const bool json = parser.isSet("json");
    const QString csv = parser.value("csv");
    // Default gb18030; an unknown name leaves encoding empty, which is caught just below.
    const QString encoding =
        parser.isSet("csv-encoding") ? encodingName(parser.value("csv-encoding")) : "gb18030";
    if (encoding.isEmpty())
        return usageError(io, kBatchRecognize, CommandText::tr("--csv-encoding 只能是 gb18030 或 utf-8"));
    // Both would put their lines on standard output.
    if (json && csv == "-")
        return usageError(io, kBatchRecognize, CommandText::tr("--json 和 --csv - 不能同时使用"));
    const QString saveFolder = parser.value("save-symbols");
    // Each of these only shapes saved symbols, so naming one without --save-symbols is a usage
    // error.
    for (const char* option : {"engine", "logo", "logo-size", "no-verify"})
        if (parser.isSet(option) && saveFolder.isEmpty())
            return usageError(io, kBatchRecognize, CommandText::tr("--%1 只用于 --save-symbols").arg(option));
    LogoChoice choice;
    if (const auto status = readLogoChoice(parser, kBatchRecognize, io, choice)) return *status;

    std::vector<std::string> paths;
    for (const QString& p : parser.positionalArguments()) paths.push_back(text::argumentBytes(p));
    // Folders are walked into their pictures; files with other extensions are counted as skipped,
    // and folders that cannot be listed are gathered for the messages below.
    const CollectedPictures collected = collectPicturePaths(paths);
    const std::vector<std::string>& pictures = collected.pictures;
    const int skipped = collected.skipped;
    // A folder that cannot be listed is a failure of the run, never skipped in silence.
    for (const UnreadablePath& u : collected.unreadable)
        tell(io, CommandText::tr("无法读取文件夹 %1：%2")
                     .arg(text::displayPath(u.path), reasons::fromErrno(u.error)));
    if (skipped > 0)
        tell(io,
             CommandText::tr("扩展名筛选跳过了 %1 个文件（只读取 jpg、jpeg、png、gif、tif、tiff、bmp、webp）")
                 .arg(skipped));
    // Checked by device and inode before any row is read, so the CSV cannot overwrite a picture of
    // the run.
    if (!csv.isEmpty() && csv != "-" && sameFileAsAny(text::argumentBytes(csv), pictures)) {
        tell(io, CommandText::tr("%1 是要识别的图片之一，不能写成 CSV").arg(csv));
        return kExitFailure;
    }

    const bool utf8 = encoding == "utf-8";
    // The header alone, from no rows; a streamed row is one-row output with this prefix cut off.
    const std::string csvHeader = recognitionCsv(std::vector<RecognitionRow>{});
    const bool rowsOnStdout = csv.isEmpty() && !json;
    bool writeFailed = false;
    // Each piece is flushed at once so a reader of the pipe sees rows as they finish; a failed
    // write is remembered, and the run goes on.
    auto send = [&](std::string_view bytes) {
        if (!writeOut(io, bytes)) writeFailed = true;
        std::fflush(io.out);
    };
    // The UTF-8 byte order mark is written once, before the header; the file form below does the
    // same.
    if (csv == "-") send((utf8 ? "\xEF\xBB\xBF" : "") + csvBytes(csvHeader, utf8));

    std::vector<RecognitionRow> rows;
    rows.reserve(pictures.size());
    // A folder that could not be listed already makes the run fail.
    bool allRead = collected.unreadable.empty();
    QString unavailable;
    // Null when not on a terminal, and then the consumer skips the progress calls.
    const Progress progress = terminalProgress(io, CommandText::tr("已识别"));
    // Both cores: the recognition library is called from every worker; rows come
    // out in input order as soon as they and every row before them are done.
    runOrdered<FileResult>(
        static_cast<int>(pictures.size()), std::max(1, QThread::idealThreadCount()), 64,
        [&](int i) { return recognizeOne(pictures[i], io.in); },
        [&](int i, FileResult&& r) {
            // Returning false stops the ordered run; the library error is told after it ends.
            if (!r.libraryError.isEmpty()) {
                unavailable = r.libraryError;
                return false;
            }
            // Every row, read or not, is kept in input order for the CSV file and --save-symbols;
            // an unread one has the decoder's message as its text.
            rows.push_back({r.windowText, r.fsPath});
            if (r.code < 1) {
                allRead = false;
                printLine(io.err, r.path + ": " + r.message);
            }
            if (json) {
                const QByteArray line = jsonLine(r);
                send(std::string_view(line.constData(), static_cast<size_t>(line.size())));
            } else if (csv == "-") {
                // recognitionCsv of one row starts with the same header, so cutting
                // csvHeader.size() bytes leaves just that row.
                send(csvBytes(recognitionCsv(std::vector<RecognitionRow>{rows.back()}).substr(csvHeader.size()), utf8));
            } else if (rowsOnStdout) {
                // The path as the file system holds it, whatever its bytes.
                send(cli::escapeField(r.windowText).toUtf8().toStdString() + "\t" + escapedBytes(r.fsPath) + "\n");
            }
            // i is the row index in input order, so i + 1 rows are done here.
            if (progress) progress(i + 1, static_cast<int>(pictures.size()));
            return true;
        });
    if (!unavailable.isEmpty()) {
        tell(io, unavailable);
        return kExitFailure;
    }
    // A lost stream write fails the run before the CSV file or symbols are made.
    if (writeFailed) return kExitFailure;

    // allRead is false when any file gave no symbol or a folder could not be listed; the later
    // steps can only turn the status to failure.
    int status = allRead ? kExitSuccess : kExitFailure;
    if (!csv.isEmpty() && csv != "-") {
        const std::string bytes = (utf8 ? "\xEF\xBB\xBF" : "") + csvBytes(recognitionCsv(rows), utf8);
        // The CSV file is written whole once every row is in, through writeResult.
        if (!writeResult(io, csv, bytes)) status = kExitFailure;
    }
    if (!saveFolder.isEmpty()) {
        // Made only now, after recognition; any existing folder along the path is reused.
        if (!makeFolders(text::argumentBytes(saveFolder))) {
            tell(io, CommandText::tr("无法创建文件夹 %1：%2")
                         .arg(saveFolder, reasons::writeFailure(text::argumentBytes(saveFolder), errno)));
            return kExitFailure;
        }
        RecognitionRows recognised;
        std::vector<std::string> rowPaths;
        for (const RecognitionRow& r : rows) rowPaths.push_back(r.path);
        recognised.appendPaths(rowPaths);
        // Texts are set by index after appendPaths, so row i's text goes with row i's path.
        for (int i = 0; i < static_cast<int>(rows.size()); ++i) recognised.setText(i, rows[static_cast<size_t>(i)].text);
        const BatchOutcome outcome = saveRecognisedSymbols(
            recognised, text::argumentBytes(saveFolder), [&choice] { return choice.snapshot; },
            terminalProgress(io, CommandText::tr("已生成")), [&choice](int) { return choice.logo; },
            !parser.isSet("no-verify"));
        // Rows the encoder refused are among the failures, each named by its row.
        for (const QString& f : outcome.failures)
            printLine(io.err, f);
        if (!outcome.stopped.isEmpty()) printLine(io.err, outcome.stopped);
        const int failed = outcome.failed();
        // Rows neither written nor failed are the skipped ones: 10 rows with 6 written and 1
        // failed give 3 skipped.
        printSummary(io, outcome.written, static_cast<int>(rows.size()) - outcome.written - failed, failed);
        if (!outcome.mapping.isEmpty())
            tell(io, CommandText::tr("源文件与生成文件的对应：%1").arg(outcome.mapping));
        printUnverified(io, outcome);
        // Any failure or unverified picture fails the run even when every file was read.
        if (failed > 0 || !outcome.unverified.isEmpty()) status = kExitFailure;
    }
    return status;
}

// ---------------------------------------------------------------------------
// batch-generate

const CommandSpec kBatchGenerate{
    "batch-generate",
    "CSV OUTDIR",
    QT_TRANSLATE_NOOP("CommandText", "按 CSV 的每一行生成一张 JPEG 图片"),
    QT_TRANSLATE_NOOP("CommandText", "为 CSV 的每一行（文件名,生成内容）生成一张 500 x 500 的 "
                                     "JPEG：OUTDIR/文件名.jpg。第一行默认是表头，跳过。"),
    {
        {{"engine"},
         "1|2",
         QT_TRANSLATE_NOOP("CommandText", "按哪个引擎的方式放置二维码（二维码总由引擎1 生成），默认 1")},
        {{"logo"}, "FILE", QT_TRANSLATE_NOOP("CommandText", "在中心放置的 logo 图片")},
        {{"logo-size"}, "N", QT_TRANSLATE_NOOP("CommandText", "logo 边长（像素），1 到 500，默认 50")},
        {{"no-header"}, nullptr, QT_TRANSLATE_NOOP("CommandText", "第一行也是数据，不跳过")},
        {{"encoding"},
         "utf-8|gb18030",
         QT_TRANSLATE_NOOP("CommandText",
                           "CSV 的编码，默认自动识别（有效的 UTF-8 按 UTF-8，其他按 GB18030）")},
        {{"no-verify"}, nullptr, QT_TRANSLATE_NOOP("CommandText", "不读回检查写出的二维码图片")},
        {{"format"}, "jpg|png|bmp|svg|pdf", QT_TRANSLATE_NOOP("CommandText", "每行图片的格式，默认 jpg（500 x 500，与窗口相同）")},
        {{"size"}, "N", QT_TRANSLATE_NOOP("CommandText", "图片边长（像素，含空白边），默认 500")},
        {{"level"}, "L|M|Q|H", QT_TRANSLATE_NOOP("CommandText", "纠错等级，默认 Q")},
        {{"margin"}, "N", QT_TRANSLATE_NOOP("CommandText", "空白边宽度（模块数），0 到 40，默认 4")},
        {{"fg"}, "COLOUR", QT_TRANSLATE_NOOP("CommandText", "模块颜色，如 #1a237e")},
        {{"bg"}, "COLOUR", QT_TRANSLATE_NOOP("CommandText", "背景颜色；transparent 为透明（png、svg、pdf）")},
        {{"caption-column"}, "3|content", QT_TRANSLATE_NOOP("CommandText", "在二维码下方加标注：CSV 第三列（标注），或二维码内容")},
        {{"sheet"}, "A4|Letter", QT_TRANSLATE_NOOP("CommandText", "生成一份标签页 PDF：OUT 为 PDF 文件，每页 --grid 个标签，带裁切线")},
        {{"grid"}, "CxR", QT_TRANSLATE_NOOP("CommandText", "标签页每页的列数 x 行数，默认 4x6")},
        {{"symbol-mm"}, "N", QT_TRANSLATE_NOOP("CommandText", "标签上二维码的边长（毫米），默认填满标签")},
        {{"page-margin-mm"}, "N", QT_TRANSLATE_NOOP("CommandText", "标签页的页边距（毫米），默认 10")},
        {{"gap-mm"}, "N", QT_TRANSLATE_NOOP("CommandText", "标签之间的间距（毫米），默认 5")},
        {{"no-cut-marks"}, nullptr, QT_TRANSLATE_NOOP("CommandText", "标签页不画裁切线")},
    },
    2,
    2,
    QT_TRANSLATE_NOOP(
        "CommandText",
        "退出状态：0 全部写出；1 有行无法编码或写出、写出的二维码读不回或 CSV 无法读取；2 用法错误。"),
};

// The options of what each row looks like and of a label sheet; a usage
// error's status when one is wrong.
std::optional<int> readBatchLook(const QCommandLineParser& parser, const Io& io, BatchLook& look,
                                 std::optional<SheetRequest>& sheet) {
    // Options are checked in order and the first wrong one returns; sheet is set only when --sheet
    // is given and every sheet option is valid.
    const CommandSpec& spec = kBatchGenerate;
    if (parser.isSet("format")) {
        const auto format = formatOfWord(parser.value("format"));
        if (!format)
            return usageError(io, spec, CommandText::tr("--format 只能是 jpg、png、bmp、svg 或 pdf"));
        look.format = *format;
    }
    const auto size = cli::numberOption(parser, "size", 500, 50, 10000);
    if (!size) return usageError(io, spec, CommandText::tr("--size 只能是 50 到 10000 的整数"));
    look.pixels = *size;
    if (parser.isSet("level")) {
        const QString level = parser.value("level").toUpper();
        // The length check matters because contains would accept an empty string; "q" becomes 'Q',
        // and "LM" is refused.
        if (level.size() != 1 || !QStringLiteral("LMQH").contains(level))
            return usageError(io, spec, CommandText::tr("--level 只能是 L、M、Q 或 H"));
        look.level = level.at(0).toLatin1();
    }
    const auto margin = cli::numberOption(parser, "margin", kDefaultMargin, 0, kMaxMargin);
    if (!margin) return usageError(io, spec, CommandText::tr("--margin 只能是 0 到 40 的整数"));
    look.style.margin = *margin;
    for (const char* name : {"fg", "bg"}) {
        if (!parser.isSet(name)) continue;
        const bool background = name == std::string_view("bg");
        // Only the background gets true, the case the messages below describe as allowing
        // transparent.
        const auto colour = colourOfText(parser.value(name), background);
        if (!colour)
            return usageError(io, spec,
                              background ? CommandText::tr("--bg 的颜色写作 #rrggbb，或 transparent")
                                         : CommandText::tr("--fg 的颜色写作 #rrggbb"));
        // fromRgb from a QRgb drops alpha, so the parsed alpha is set afterwards.
        QColor c = QColor::fromRgb(static_cast<QRgb>(colour->rgb));
        c.setAlpha(colour->alpha);
        (background ? look.style.light : look.style.dark) = c;
    }
    if (parser.isSet("caption-column")) {
        const QString column = parser.value("caption-column").toLower();
        // After lower-casing, "3" or the third column's name picks the column, while "content",
        // its Chinese form or "2" picks the symbol's content.
        if (column == QStringLiteral("标注") || column == "3") look.captions = CaptionSource::Column;
        else if (column == "content" || column == QStringLiteral("内容") || column == "2") look.captions = CaptionSource::Content;
        else
            return usageError(io, spec, CommandText::tr("--caption-column 只能是 3（第三列，标注）或 content"));
    }
    // Layout options without --sheet are a usage error instead of being ignored.
    const bool sheetOptions = parser.isSet("grid") || parser.isSet("symbol-mm") || parser.isSet("page-margin-mm") ||
                              parser.isSet("gap-mm") || parser.isSet("no-cut-marks");
    if (!parser.isSet("sheet")) {
        if (sheetOptions)
            return usageError(io, spec, CommandText::tr("--grid、--symbol-mm、--page-margin-mm、--gap-mm、--no-cut-marks 需要 --sheet"));
        return std::nullopt;
    }
    SheetRequest request;
    const QString paper = parser.value("sheet").toLower();
    if (paper == "a4") request.layout.paper = PdfPage::A4;
    else if (paper == "letter") request.layout.paper = PdfPage::Letter;
    else return usageError(io, spec, CommandText::tr("--sheet 只能是 A4 或 Letter"));
    if (parser.isSet("grid")) {
        // Lower-cased so "4X6" splits like "4x6"; both parts must be whole numbers in 1..50.
        const QStringList parts = parser.value("grid").toLower().split('x');
        bool okC = false, okR = false;
        // value(1) of a one-part list is empty and fails toInt, and the parts.size() check refuses
        // extra parts such as "4x6x2".
        const int c = parts.value(0).toInt(&okC), r = parts.value(1).toInt(&okR);
        if (parts.size() != 2 || !okC || !okR || c < 1 || r < 1 || c > 50 || r > 50)
            return usageError(io, spec, CommandText::tr("--grid 写作 列x行，如 4x6（1 到 50）"));
        request.layout.columns = c;
        request.layout.rows = r;
    }
    const struct {
        const char* name;
        double* value;
        double min, max;
    } lengths[] = {{"symbol-mm", &request.layout.symbolMm, 5, 300},
                   {"page-margin-mm", &request.layout.marginMm, 0, 100},
                   {"gap-mm", &request.layout.gapMm, 0, 100}};
    for (const auto& l : lengths) {
        if (!parser.isSet(l.name)) continue;
        bool ok = false;
        const double v = parser.value(l.name).toDouble(&ok);
        // Written as a negated range so a NaN, which fails both comparisons, is refused too.
        if (!ok || !(v >= l.min && v <= l.max))
            return usageError(io, spec, CommandText::tr("--%1 只能是 %2 到 %3 的数")
                                            .arg(l.name).arg(l.min).arg(l.max));
        *l.value = v;
    }
    // Cut marks are on by default, and so is verification, each turned off by its no- switch.
    request.layout.cutMarks = !parser.isSet("no-cut-marks");
    // The sheet takes style, level and captions from look, which is why look is filled above
    // first.
    request.style = look.style;
    request.level = look.level;
    request.captions = look.captions;
    request.verify = !parser.isSet("no-verify");
    sheet = request;
    return std::nullopt;
}

int batchGenerateCommand(const QStringList& args, const Io& io) {
    QCommandLineParser parser;
    if (const auto status = parse(kBatchGenerate, args, io, parser)) return *status;
    BatchLook look;
    std::optional<SheetRequest> sheet;
    // readBatchLook runs before readLogoChoice, so a wrong look option is reported first.
    if (const auto status = readBatchLook(parser, io, look, sheet)) return *status;
    LogoChoice choice;
    if (const auto status = readLogoChoice(parser, kBatchGenerate, io, choice)) return *status;
    const QString encoding =
        parser.isSet("encoding") ? encodingName(parser.value("encoding")) : QString("auto");
    if (encoding.isEmpty())
        return usageError(io, kBatchGenerate, CommandText::tr("--encoding 只能是 utf-8 或 gb18030"));
    // The spec's 2..2 counts guarantee exactly two positional arguments.
    const QString csvPath = parser.positionalArguments()[0];
    const QString folder = parser.positionalArguments()[1];

    ImportOptions options;
    options.header = !parser.isSet("no-header");
    options.encoding = encoding == "gb18030" ? CsvEncoding::Gb18030
                       : encoding == "utf-8" ? CsvEncoding::Utf8
                                             : CsvEncoding::Detect;
    // Rows are read one at a time from the mapped file: a CSV of any length
    // costs the same memory.
    const std::string csvFs = text::argumentBytes(csvPath);
    int error = 0;
    // No size limit is passed; a failure reports its errno through error.
    const auto import = CsvImport::open(csvFs, options, std::numeric_limits<std::size_t>::max(), &error);
    if (!import) {
        tell(io, CommandText::tr("无法读取 %1：%2").arg(csvPath, reasons::fromErrno(error)));
        return kExitFailure;
    }
    // A forced UTF-8 read of invalid text is refused outright, while Detect falls back to GB18030
    // instead.
    if (options.encoding == CsvEncoding::Utf8 && !import->validUtf8()) {
        tell(io, CommandText::tr("%1 不是有效的 UTF-8 文本").arg(csvPath));
        return kExitFailure;
    }
    // With --sheet the second argument is the PDF file, so no folder is made.
    if (!sheet && !makeFolders(text::argumentBytes(folder))) {
        tell(io, CommandText::tr("无法创建文件夹 %1：%2")
                     .arg(folder, reasons::writeFailure(text::argumentBytes(folder), errno)));
        return kExitFailure;
    }
    // Must outlive generateBatch, which is given its name.
    const ArgumentPath outFolder(folder);
    int unnamed = 0;
    std::vector<int> unnamedLines;
    const RowSource rows = [&]() -> std::optional<GenerationRow> {
        // Rows are pulled one at a time as the generator asks for them, so the CSV is never held
        // whole.
        auto row = import->next();
        if (!row) return std::nullopt;
        // Every nameless row is counted, but only the first kNamedLines line numbers are kept for
        // the message.
        if (row->first.isEmpty() && ++unnamed <= static_cast<int>(CsvImport::kNamedLines))
            unnamedLines.push_back(import->line());
        return GenerationRow{row->first, row->second, import->line(), import->third()};
    };
    std::set<files::FileId> inputs;
    // The CSV's own file id, when it has one, is passed to both generators as an input.
    if (auto id = files::fileId(csvFs)) inputs.insert(*id);
    // -1 as the count: the row total is not known ahead.
    const BatchOutcome outcome =
        sheet ? generateSheet(rows, -1, text::argumentBytes(folder), *sheet,
                              terminalProgress(io, CommandText::tr("已生成")), inputs)
              : generateBatch(rows, -1, outFolder.name(), choice.snapshot, choice.logo,
                              terminalProgress(io, CommandText::tr("已生成")), inputs, !parser.isSet("no-verify"),
                              look);
    // The lines the import could not take as they stand, by number.
    for (const QString& note : importNotes(*import))
        tell(io, note);
    // Nameless rows are reported here and counted as skipped in the summary below.
    if (unnamed > 0)
        tell(io, CommandText::tr("有 %1 行没有文件名，已跳过（%2）")
                     .arg(unnamed)
                     .arg(lineNumbers(unnamedLines, unnamed, 10)));
    // Every failure is named by its line; rows the encoder refused among them.
    for (const QString& f : outcome.failures)
        printLine(io.err, f);
    if (!outcome.stopped.isEmpty()) printLine(io.err, outcome.stopped);
    printSummary(io, outcome.written, unnamed, outcome.failed());
    printUnverified(io, outcome);
    // A stopped run fails even with no failed row.
    return outcome.failed() == 0 && outcome.unverified.isEmpty() && outcome.stopped.isEmpty() ? kExitSuccess
                                                                                             : kExitFailure;
}

// ---------------------------------------------------------------------------

const std::vector<const CommandSpec*>& commands() {
    // The order here is the order of the program's help.
    static const std::vector<const CommandSpec*> all{&kEncodeSpec, &kDecode, &kBatchGenerate,
                                                     &kBatchRecognize, &kHistorySpec, &kScanSpec};
    return all;
}

QString programUsageLine() {
    return CommandText::tr("用法：") + cli::program() + CommandText::tr(" [命令 ...] | [图片...]");
}

// One usage line per command from its spec, then its brief text on the next line, indented six.
QString programHelp() {
    QString text = programUsageLine() + "\n" +
                   CommandText::tr("不带命令时打开主窗口；给出图片文件时打开主窗口并识别第一张图片。") +
                   "\n\n" + CommandText::tr("命令：") + "\n";
    for (const CommandSpec* c : commands()) {
        text += "  " + cli::program() + " " + c->name + " " + CommandText::tr("[选项] ") +
                QString::fromUtf8(c->arguments) + "\n";
        text += "      " + cli::translated(c->brief) + "\n";
    }
    // Help and version are listed by hand, as they are not in commands().
    text += "  " + cli::program() + " -h, --help\n      " + CommandText::tr("显示此帮助") + "\n";
    text += "  " + cli::program() + " -V, --version\n      " + CommandText::tr("显示版本") + "\n\n";
    text += CommandText::tr("每个命令的选项：qrtool COMMAND --help\n");
    text += CommandText::tr(
        "退出状态：0 成功；1 有文件或行失败；2 用法错误或编码器报告；4 decode 没有找到二维码。\n");
    return text;
}

bool isProgramOption(const QString& word) {
    // help without dashes counts too, as runCommand accepts it.
    return word == "--help" || word == "-h" || word == "help" || word == "--version" || word == "-V";
}

bool isCommandName(const QString& word) {
    for (const CommandSpec* c : commands())
        if (c->name == word) return true;
    return false;
}

} // namespace

// Decides whether the arguments are a headless command or the window's: empty opens the window; a
// program option, a command name or any word starting with -- is a command, so an unknown long
// option gets a usage error; a single dash is left to Qt's own options; any other first word is a
// command unless it names an existing file or holds a slash or dot, so "decod" gets an
// unknown-command error while "photo.png" opens the window even if it is missing.
bool wantsCommand(const QStringList& args) {
    if (args.isEmpty()) return false;
    const QString& first = args.first();
    if (isProgramOption(first) || isCommandName(first) || first.startsWith("--")) return true;
    // e.g. -platform or -style go to the window unchanged.
    if (first.startsWith("-")) return false; // Qt's own options
    return !(QFileInfo::exists(first) || first.contains('/') || first.contains('.'));
}

// True only for help or version alone, or a command name followed by just -h or --help: {"decode",
// "--help"} qualifies, {"encode"} does not.
bool runsWithoutApplication(const QStringList& args) {
    if (args.size() == 1) return isProgramOption(args.first());
    return args.size() == 2 && isCommandName(args[0]) && (args[1] == "--help" || args[1] == "-h");
}

// A prefix match, so --caption-column and --sheet both count; only encode and batch-generate are
// checked.
bool drawsText(const QStringList& args) {
    if (args.value(0) != "encode" && args.value(0) != "batch-generate") return false;
    for (const QString& a : args)
        if (a.startsWith("--caption") || a.startsWith("--sheet")) return true;
    return false;
}

int runCommand(const QStringList& args, std::FILE* in, std::FILE* out, std::FILE* err) {
    const Io io{in, out, err};
    const QString command = args.value(0);
    if (command == "--help" || command == "-h" || command == "help")
        return writeOut(io, programHelp()) ? 0 : 1;
    if (command == "--version" || command == "-V")
        return writeOut(io, cli::program() + " " + QStringLiteral(QRTOOL_VERSION) + "\n") ? 0 : 1;
    if (command == "encode") {
        // The QtPictures lives on the stack through the whole encode call that uses it.
        const QtPictures pictures;
        return encodeCommand(args, io, &pictures);
    }
    if (command == "decode") return decodeCommand(args, io);
    if (command == "batch-generate") return batchGenerateCommand(args, io);
    if (command == "batch-recognize") return batchRecognizeCommand(args, io);
    if (command == "history") return historyCommand(args, io);
    if (command == "scan") return scanCommand(args, io);
    // A word starting with a dash is an unknown option and anything else an unknown command; both
    // exit 2.
    printLine(err, cli::program() + ": " +
                       (command.startsWith("-") ? CommandText::tr("未知的选项 %1")
                                                : CommandText::tr("未知的命令 “%1”"))
                           .arg(command));
    printLine(err, programUsageLine());
    printLine(err, CommandText::tr("详细说明：qrtool --help"));
    return kExitUsage;
}
