#include "FuzzChecks.h"

#include "Text.h"

#include <QByteArray>
#include <QCommandLineParser>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace fuzzcheck {
namespace {

std::string hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) out.append({digits[c >> 4], digits[c & 15], ' '});
    return out;
}

} // namespace

std::string arguments(std::string_view data) {
    // The input is an argument vector: its strings end at NUL bytes, as argv's do.
    std::vector<std::string> words;
    for (size_t start = 0; start <= data.size();) {
        const size_t end = std::min(data.find('\0', start), data.size());
        words.emplace_back(data.substr(start, end - start));
        start = end + 1;
    }
    QStringList args{QStringLiteral("qrtool")};
    for (const std::string& w : words) {
        const QString argument = text::fromArgument(w);
        if (text::argumentBytes(argument) != w) return "the argument " + hex(w) + "came back as " + hex(text::argumentBytes(argument));
        // What people see is always valid text.
        if (!QStringView(text::displayPath(w)).isValidUtf16()) return "the shown form of " + hex(w) + "is not valid text";
        args << argument;
    }

    // Through a command's parser, every file and option value keeps its bytes.
    QCommandLineParser parser;
    parser.addOption(QCommandLineOption(QStringList{"o", "output"}, QString(), QStringLiteral("FILE")));
    parser.addOption(QCommandLineOption(QStringList{"json"}));
    if (parser.parse(args)) {
        auto isWord = [&](const std::string& bytes) {
            for (const std::string& w : words)
                if (w.size() >= bytes.size() && w.compare(w.size() - bytes.size(), bytes.size(), bytes) == 0)
                    return true; // the whole argument, or the value of "-oFILE" or "--output=FILE"
            return false;
        };
        for (const QString& p : parser.positionalArguments())
            if (!isWord(text::argumentBytes(p))) return "the file " + hex(text::argumentBytes(p)) + "is no argument given";
        for (const QString& v : parser.values(QStringLiteral("output")))
            if (!isWord(text::argumentBytes(v))) return "the value " + hex(text::argumentBytes(v)) + "is no argument given";
    }

    // A path in JSON: UTF-8 text, with its bytes round-tripping through base64.
    for (const std::string& w : words) {
        QJsonObject o;
        o[QStringLiteral("path")] = text::displayPath(w);
        o[QStringLiteral("path_bytes")] = QString::fromLatin1(QByteArray::fromStdString(w).toBase64());
        const QByteArray json = QJsonDocument(o).toJson(QJsonDocument::Compact);
        if (!text::isValidUtf8(std::string_view(json.constData(), static_cast<size_t>(json.size()))))
            return "the JSON of " + hex(w) + "is not UTF-8";
        const QJsonObject back = QJsonDocument::fromJson(json).object();
        if (QByteArray::fromBase64(back.value(QStringLiteral("path_bytes")).toString().toLatin1()).toStdString() != w)
            return "path_bytes of " + hex(w) + "does not round-trip";
    }
    return {};
}

} // namespace fuzzcheck
