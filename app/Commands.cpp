#include "Commands.h"

#include <QCoreApplication>

QString usageText() {
    return QStringLiteral(
        "Usage: qrtool [COMMAND ...]\n"
        "Without a command, opens the main window.\n\n"
        "Commands:\n"
        "  --help                 this text\n"
        "  --version              the program's version\n");
}

int runCommand(const QStringList& args, std::FILE* out, std::FILE* err) {
    const QString command = args.value(0);
    if (command == "--help" || command == "-h") {
        std::fputs(usageText().toUtf8().constData(), out);
        return 0;
    }
    if (command == "--version") {
        std::fprintf(out, "qrtool %s\n", QRTOOL_VERSION);
        return 0;
    }
    std::fprintf(err, "qrtool: unknown command '%s'\n\n%s", command.toUtf8().constData(), usageText().toUtf8().constData());
    return 2;
}
