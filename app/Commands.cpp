#include "Commands.h"

#include "BatchCore.h"
#include "BatchGenerateWindow.h"
#include "Canvas.h"
#include "EncoderError.h"
#include "FileCollector.h"
#include "Files.h"
#include "QrEncoder.h"
#include "Recognizer.h"
#include "Text.h"
#include "VendorEncoder.h"
#include "VendorLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <unistd.h>
#include <functional>
#include <map>

namespace {

constexpr int kUsageError = 2;
constexpr int kMaxSize = 10000;

struct Io {
    std::FILE* out;
    std::FILE* err;
    void print(std::FILE* f, const QString& s) const { std::fputs(s.toUtf8().constData(), f); }
};

int usageError(const Io& io, const QString& message) {
    io.print(io.err, "qrtool: " + message + "\n\n" + usageText());
    return kUsageError;
}

// Splits "--name value" options (and "--flag" switches) from positional words.
struct Parsed {
    std::map<QString, QString> options;
    QStringList switches;
    QStringList words;
    QString error;
};

Parsed parse(const QStringList& args, const QStringList& valued, const QStringList& flags) {
    Parsed p;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == "--") {
            p.words += args.mid(i + 1);
            break;
        }
        if (valued.contains(a)) {
            if (i + 1 >= args.size()) {
                p.error = a + " needs a value";
                return p;
            }
            p.options[a] = args[++i];
        } else if (flags.contains(a)) {
            p.switches << a;
        } else if (a.startsWith("-") && a.size() > 1) {
            p.error = "unknown option " + a;
            return p;
        } else {
            p.words << a;
        }
    }
    return p;
}

bool writeBytes(const QString& path, const void* data, size_t size) {
    return static_cast<bool>(files::writeFileAtomic(path.toStdString(), std::string_view(static_cast<const char*>(data), size)));
}

int encodeCommand(const QStringList& args, const Io& io) {
    Parsed p = parse(args, {"--level", "--size", "--engine", "-o"}, {"--matrix"});
    if (!p.error.isEmpty()) return usageError(io, p.error);
    if (p.words.size() != 1) return usageError(io, "encode takes exactly one TEXT");
    const std::string gb = text::toGb(p.words[0]);
    const QString level = p.options.count("--level") ? p.options["--level"] : QStringLiteral("Q");
    bool ok = true;
    const int size = p.options.count("--size") ? p.options["--size"].toInt(&ok) : 600;
    if (!ok) return usageError(io, "--size takes a whole number");
    if (size > kMaxSize) return usageError(io, QString("--size above %1 is refused").arg(kMaxSize));
    const QString engine = p.options.count("--engine") ? p.options["--engine"] : QStringLiteral("1");
    if (engine != "1" && engine != "2") return usageError(io, "--engine takes 1 or 2");
    const bool matrix = p.switches.contains("--matrix");
    if (!matrix && !p.options.count("-o")) return usageError(io, "encode needs -o FILE (or --matrix)");

    try {
        if (matrix) {
            const qr::QrCode code = qr::encodeSymbol(gb, level.toStdString());
            io.print(io.out, QString::fromStdString(qr::matrixText(code.matrix)));
            std::fprintf(io.out, "version %d level %s mask %d\n", code.version, code.level->name().c_str(), code.mask);
            return 0;
        }
        PictureBytes picture;
        if (engine == "1") {
            picture = qr::createQrPicture(gb, level.toStdString(), size, size);
        } else {
            picture = vendorEncode(gb, std::nullopt, 4, std::nullopt);
            if (picture.empty()) {
                io.print(io.err, "qrtool: engine 2 made no picture\n");
                return 1;
            }
        }
        if (!writeBytes(p.options["-o"], picture.data(), picture.size())) {
            io.print(io.err, QStringLiteral("保存失败：") + p.options["-o"] + "\n");
            return 1;
        }
        return 0;
    } catch (const qr::EncoderAbort&) {
        return kUsageError; // the report went to standard error
    } catch (const LibraryUnavailable& e) {
        io.print(io.err, QString::fromStdString(e.what()) + "\n");
        return 1;
    }
}

int decodeCommand(const QStringList& args, const Io& io) {
    Parsed p = parse(args, {}, {});
    if (!p.error.isEmpty()) return usageError(io, p.error);
    if (p.words.size() != 1) return usageError(io, "decode takes exactly one FILE");
    try {
        io.print(io.out, RecognizeFile(p.words[0]) + "\n");
        return 0;
    } catch (const LibraryUnavailable& e) {
        io.print(io.err, QString::fromStdString(e.what()) + "\n");
        return 1;
    }
}

// A progress line on standard error, only when it is a terminal.
Progress terminalProgress(const Io& io, const char* what) {
    if (!::isatty(::fileno(io.err))) return nullptr;
    return [&io, what](int done, int total) {
        std::fprintf(io.err, "\r%s %d / %d", what, done, total);
        if (done == total) std::fputc('\n', io.err);
        std::fflush(io.err);
        return true;
    };
}

int batchGenerateCommand(const QStringList& args, const Io& io) {
    Parsed p = parse(args, {"--engine", "--logo", "--logo-size"}, {});
    if (!p.error.isEmpty()) return usageError(io, p.error);
    if (p.words.size() != 2) return usageError(io, "batch-generate takes CSV and OUTDIR");
    RenderSnapshot choice;
    const QString engine = p.options.count("--engine") ? p.options["--engine"] : QStringLiteral("1");
    if (engine != "1" && engine != "2") return usageError(io, "--engine takes 1 or 2");
    choice.engine = engine.toInt();
    bool ok = true;
    choice.logoSize = p.options.count("--logo-size") ? p.options["--logo-size"].toInt(&ok) : 50;
    if (!ok || choice.logoSize < 1 || choice.logoSize > 500) return usageError(io, "--logo-size takes 1 to 500");
    QImage logo;
    if (p.options.count("--logo")) {
        choice.logoOn = true;
        logo = loadLogoFile(p.options["--logo"], choice.logoSize);
        if (logo.isNull()) {
            io.print(io.err, "qrtool: cannot read the logo " + p.options["--logo"] + "\n");
            return kUsageError;
        }
    }
    const auto rows = readGenerationCsv(p.words[0]);
    if (!rows) {
        io.print(io.err, "qrtool: cannot read " + p.words[0] + "\n");
        return 1;
    }
    const QString folder = p.words[1];
    if (!QDir().mkpath(folder)) {
        io.print(io.err, "qrtool: cannot create the folder " + folder + "\n");
        return 1;
    }
    const BatchOutcome outcome = generateBatch(*rows, folder, choice, logo, terminalProgress(io, "generated"));
    for (const QString& f : outcome.failures) io.print(io.err, f + "\n");
    if (!outcome.stopped.isEmpty()) io.print(io.err, outcome.stopped + "\n");
    if (outcome.report) io.print(io.err, QString::fromStdString(*outcome.report).replace("\r\n", "\n") + "\n");
    return outcome.failed() == 0 && !outcome.report ? 0 : 1;
}

int batchRecognizeCommand(const QStringList& args, const Io& io) {
    Parsed p = parse(args, {"--csv"}, {});
    if (!p.error.isEmpty()) return usageError(io, p.error);
    if (p.words.isEmpty()) return usageError(io, "batch-recognize takes at least one PATH");
    const QStringList pictures = collectPictures(p.words);
    std::vector<CsvRow> rows;
    bool allRead = true;
    const Progress progress = terminalProgress(io, "recognised");
    try {
        for (const QString& path : pictures) {
            const Recognition r = recognizeFileDetailed(path);
            rows.emplace_back(r.text, path);
            if (r.code < 1) {
                allRead = false;
                io.print(io.err, path + ": " + r.text + "\n");
            }
            if (progress) progress(static_cast<int>(rows.size()), static_cast<int>(pictures.size()));
        }
    } catch (const LibraryUnavailable& e) {
        io.print(io.err, QString::fromUtf8(e.what()) + "\n");
        return 1;
    }
    if (p.options.count("--csv")) {
        if (!files::writeFileAtomic(p.options["--csv"].toStdString(), recognitionCsv(rows))) {
            io.print(io.err, QStringLiteral("保存失败：") + p.options["--csv"] + "\n");
            return 1;
        }
    } else {
        for (const CsvRow& r : rows) io.print(io.out, r.first + "\t" + r.second + "\n");
    }
    return allRead ? 0 : 1;
}

} // namespace

QString usageText() {
    return QStringLiteral(
        "Usage: qrtool [COMMAND ...]\n"
        "Without a command, opens the main window.\n\n"
        "Commands:\n"
        "  encode [--level L|M|Q|H] [--size N] [--engine 1|2] -o FILE TEXT\n"
        "                         write the symbol of TEXT as a BMP picture\n"
        "                         (level Q and 600 x 600 by default; engine 2 ignores both)\n"
        "  encode [--level L|M|Q|H] --matrix TEXT\n"
        "                         print the module matrix as rows of '#' and '.'\n"
        "  decode FILE            print the text of the QR symbol in a picture\n"
        "  batch-generate CSV OUTDIR [--engine 1|2] [--logo FILE] [--logo-size N]\n"
        "                         one 500 x 500 JPEG per row of a CSV (file name, content)\n"
        "  batch-recognize PATH... [--csv OUT.csv]\n"
        "                         recognise pictures in files and folders\n"
        "  --help                 this text\n"
        "  --version              the program's version\n\n"
        "Exit status: 0 success, 1 some rows or files failed, 2 usage or encoder error.\n");
}

int runCommand(const QStringList& args, std::FILE* out, std::FILE* err) {
    const Io io{out, err};
    const QString command = args.value(0);
    if (command == "--help" || command == "-h" || command == "help") {
        io.print(out, usageText());
        return 0;
    }
    if (command == "--version") {
        std::fprintf(out, "qrtool %s\n", QRTOOL_VERSION);
        return 0;
    }
    if (command == "encode") return encodeCommand(args, io);
    if (command == "decode") return decodeCommand(args, io);
    if (command == "batch-generate") return batchGenerateCommand(args, io);
    if (command == "batch-recognize") return batchRecognizeCommand(args, io);
    return usageError(io, "unknown command '" + command + "'");
}
