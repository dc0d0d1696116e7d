// The encode module's entry, called by the qrtool program file for `qrtool
// encode`: engine 1's pictures and drawings without the widget toolkit, so an
// encoding starts as fast as the encoder itself.

#include "EncodeCommand.h"
#include "Language.h"
#include "Text.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <optional>

extern "C" __attribute__((visibility("default"))) int qrtoolEncodeMain(int argc, char* argv[]) {
    std::signal(SIGPIPE, SIG_DFL); // a reader that went away ends the run quietly
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << text::fromArgument(argv[i]); // every byte kept (Text.h)
    // Translations need an application; the Chinese texts are the source.
    std::optional<QCoreApplication> app;
    if (language::localeIsEnglish()) {
        app.emplace(argc, argv);
        language::install(language::Choice::English);
    }
    const int status = encodeCommand(args, {stdin, stdout, stderr}, nullptr);
    return status == kNeedsProgram ? status : cli::finishOutput(status);
}
