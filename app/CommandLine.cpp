/*
 * Shared plumbing of the headless commands: each command builds a QCommandLineParser from its
 * CommandSpec through parse, which also handles --help and argument counts and turns parser errors
 * into the program's usage error. Results go to io.out through writeOut, messages to io.err
 * through tell and printLine, and files are written whole through writeResult; finishOutput is the
 * last step of a run, catching output lost in stdout's buffer.
 */
#include "CommandLine.h"

#include "CommandText.h"
#include "EncoderError.h"
#include "EncoderReport.h"
#include "Files.h"
#include "Reasons.h"
#include "Text.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <cerrno>

namespace cli {

QString translated(const char* text) {
    // The context must match the one the tables give QT_TRANSLATE_NOOP, or no translation is
    // found.
    return QCoreApplication::translate("CommandText", text);
}

QString program() {
    return QStringLiteral("qrtool");
}

bool writeOut(const Io& io, std::string_view bytes) {
    return writeAll(io.out, bytes);
}

bool writeOut(const Io& io, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return writeAll(io.out, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

void tell(const Io& io, const QString& text) {
    printLine(io.err, program() + ": " + text);
}

void printReport(const Io& io, const std::string& report) {
    printLine(io.err, report::title(qr::kReportTitle));
    for (const QString& line : report::text(report).split("\r\n"))
        printLine(io.err, line);
}

namespace {

// Single-letter names get one dash and longer ones two, then the value name: {"h","help"} gives
// "-h, --help", and {"csv"} with FILE gives "--csv FILE".
QString optionTitle(const OptionSpec& o) {
    QStringList names;
    for (const QString& n : o.names)
        names << (n.size() == 1 ? "-" : "--") + n;
    QString title = names.join(", ");
    if (o.valueName) title += " " + QString::fromUtf8(o.valueName);
    return title;
}

// The problem QCommandLineParser found, in the program's language.
QString parseProblem(const QCommandLineParser& parser) {
    // Only the first unknown option is named.
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
        const QString name = (unknown.first().size() == 1 ? "-" : "--") + unknown.first();
        return CommandText::tr("未知的选项 %1").arg(name);
    }
    const QString error = parser.errorText();
    // Takes the option name from between single quotes in Qt's English error text; texts that
    // start otherwise are passed on as Qt wrote them.
    const QRegularExpressionMatch quoted = QRegularExpression("'([^']*)'").match(error);
    const QString name = quoted.hasMatch() ? quoted.captured(1) : QString();
    if (error.startsWith("Missing value")) return CommandText::tr("%1 需要一个值").arg(name);
    if (error.startsWith("Unexpected value")) return CommandText::tr("%1 不带值").arg(name);
    return error;
}

} // namespace

QString usageLine(const CommandSpec& spec) {
    return CommandText::tr("用法：") + program() + " " + spec.name + " " + CommandText::tr("[选项] ") +
           QString::fromUtf8(spec.arguments);
}

QString helpText(const CommandSpec& spec) {
    QString text = usageLine(spec) + "\n" + translated(spec.text) + "\n\n" + CommandText::tr("选项：") + "\n";
    std::vector<OptionSpec> options = spec.options;
    options.push_back({{"h", "help"}, nullptr, QT_TRANSLATE_NOOP("CommandText", "显示此帮助")});
    for (const OptionSpec& o : options) {
        const QString title = "  " + optionTitle(o);
        // Titles under 28 columns are padded so the texts line up; a longer one, like "
        // --csv-encoding gb18030|utf-8" at 30, gets its own line and the text starts on the next,
        // indented 28.
        text += title.size() < 28 ? title.leftJustified(28) : title + "\n" + QString(28, ' ');
        text += translated(o.text) + "\n";
    }
    return text + "\n" + translated(spec.status) + "\n";
}

int usageError(const Io& io, const CommandSpec& spec, const QString& problem) {
    printLine(io.err, program() + " " + spec.name + ": " + problem);
    printLine(io.err, usageLine(spec));
    printLine(io.err, CommandText::tr("详细说明：") + program() + " " + spec.name + " --help");
    return kExitUsage;
}

std::optional<int> parse(const CommandSpec& spec, const QStringList& args, const Io& io,
                         QCommandLineParser& parser) {
    for (const OptionSpec& o : spec.options) {
        QCommandLineOption option(o.names);
        if (o.valueName) option.setValueName(QString::fromUtf8(o.valueName));
        parser.addOption(option);
    }
    parser.addOption(QCommandLineOption(QStringList{"h", "help"}));
    // QCommandLineParser takes the first word as the program's name, so args[0], the command's
    // name, is swapped for it.
    if (!parser.parse(QStringList{program()} + args.mid(1)))
        return usageError(io, spec, parseProblem(parser));
    if (parser.isSet("help")) return writeOut(io, helpText(spec)) ? kExitSuccess : kExitFailure;
    const QStringList words = parser.positionalArguments();
    if (words.size() < spec.minArguments)
        return usageError(io, spec, CommandText::tr("缺少参数 %1").arg(QString::fromUtf8(spec.arguments)));
    // The first extra word is named: with maxArguments 2 and words a b c, it reports c.
    if (spec.maxArguments >= 0 && words.size() > spec.maxArguments)
        return usageError(io, spec, CommandText::tr("多余的参数 “%1”").arg(words.value(spec.maxArguments)));
    return std::nullopt;
}

std::optional<int> numberOption(const QCommandLineParser& parser, const QString& name, int fallback, int min,
                                int max) {
    // The fallback is returned unchecked; a given value must convert and lie within min..max
    // inclusive.
    if (!parser.isSet(name)) return fallback;
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    if (!ok || value < min || value > max) return std::nullopt;
    return value;
}

ReadOutcome readStream(std::FILE* stream, size_t maxBytes, std::string& bytes) {
    char buffer[65536];
    while (true) {
        const size_t n = std::fread(buffer, 1, sizeof buffer, stream);
        // Appended before the size check, so bytes can hold up to maxBytes plus one buffer when
        // TooLarge is returned; a short read marks end of file or an error, told apart by ferror.
        bytes.append(buffer, n);
        if (bytes.size() > maxBytes) return ReadOutcome::TooLarge;
        if (n < sizeof buffer) return std::ferror(stream) ? ReadOutcome::Failed : ReadOutcome::Read;
    }
}

bool writeResult(const Io& io, const QString& path, std::string_view bytes) {
    if (path == "-") return writeOut(io, bytes);
    // errno is cleared so the value read after a failure comes from writeFileAtomic.
    errno = 0;
    if (files::writeFileAtomic(text::argumentBytes(path), bytes)) return true;
    const int error = errno;
    tell(io, CommandText::tr("无法写入 %1：%2")
                 .arg(path, reasons::writeFailure(text::argumentBytes(path), error)));
    return false;
}

int finishOutput(int status) {
    // A status that already failed is kept; only a success becomes 1.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        printLine(stderr, CommandText::tr("qrtool: 无法写入标准输出"));
        if (status == kExitSuccess) return kExitFailure;
    }
    return status;
}

} // namespace cli
