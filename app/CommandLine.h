#pragma once
// What every headless command shares: the streams it runs on, one
// QCommandLineParser per command with help and usage in the program's language,
// and reading and writing whole files and streams.

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Exit statuses shared by the commands (zbarimg's for decode: 0, 1, 4).
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;      // some file or row could not be read or written
inline constexpr int kExitUsage = 2;        // usage errors and encoder reports
inline constexpr int kExitNothingFound = 4; // decode: a readable picture held no symbol

namespace cli {

struct Io {
    std::FILE* in;
    std::FILE* out;
    std::FILE* err;
};

// "qrtool", the name messages start with.
QString program();

// Results on standard output; false when the stream failed.
bool writeOut(const Io& io, std::string_view bytes);
bool writeOut(const Io& io, const QString& text);

// A message line "qrtool: " + text on standard error.
void tell(const Io& io, const QString& text);

// The encoder's report on standard error: its title, then its lines.
void printReport(const Io& io, const std::string& report);

// The texts of the tables below are marked with QT_TRANSLATE_NOOP("CommandText", …)
// and shown through translated().
struct OptionSpec {
    QStringList names;     // short and long names, without dashes
    const char* valueName; // nullptr for a switch
    const char* text;      // what it does, for the help
};

struct CommandSpec {
    QString name;
    const char* arguments;           // after "[OPTIONS]" in the usage line, e.g. "FILE..."
    const char* brief;               // one line for the program's help
    const char* text;                // what the command does, for its help
    std::vector<OptionSpec> options; // -h, --help is added to every command
    int minArguments;
    int maxArguments;   // -1: no limit
    const char* status; // the exit statuses, for its help
};

// A text of the tables above in the interface language.
QString translated(const char* text);

// "用法：qrtool NAME [选项] ARGUMENTS" (or the English form).
QString usageLine(const CommandSpec& spec);
QString helpText(const CommandSpec& spec);

// A usage error: "qrtool NAME: problem", the usage line and where the help is,
// on standard error; returns kExitUsage.
int usageError(const Io& io, const CommandSpec& spec, const QString& problem);

// Parses args (args[0] the command's name) into parser. The exit status when
// the run ends here (help shown: 0, usage error: 2), nothing when it goes on.
std::optional<int> parse(const CommandSpec& spec, const QStringList& args, const Io& io,
                         QCommandLineParser& parser);

// A whole number in min..max from a valued option (fallback when not given),
// or nothing.
std::optional<int> numberOption(const QCommandLineParser& parser, const QString& name, int fallback, int min,
                                int max);

enum class ReadOutcome { Read, TooLarge, Failed };

// All of stream into bytes; stops reading once more than maxBytes came.
ReadOutcome readStream(std::FILE* stream, size_t maxBytes, std::string& bytes);

// Writes bytes to path ("-": standard output) whole or not at all; says why
// when it fails.
bool writeResult(const Io& io, const QString& path, std::string_view bytes);

// Ends a run: standard output flushed, a failure to write it said; the status
// to exit with (1 when the run had succeeded but its output was lost).
int finishOutput(int status);

} // namespace cli
