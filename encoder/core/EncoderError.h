#pragma once
// The encoder's one failure channel. A failed check builds an EncoderError,
// hands the three-line report to the installed sink (the program shows it as a
// modal box; the default writes it to standard error) and abandons the encoding
// by throwing EncoderAbort, so no caller ever receives a partial picture.

#include <exception>
#include <functional>
#include <string>

namespace qr {

struct EncoderError {
    std::string source;  // class-name text of the object that failed
    std::string method;  // name of the failing operation, without "()"
    std::string message; // what went wrong
};

// Title of the report box.
inline constexpr const char* kReportTitle = "程序运行异常提示";
// Source of the reports raised by createQrPicture.
inline constexpr const char* kModuleName = "二维码模块";

// "异常来源：[source]\r\n方法名称：method()\r\n异常信息：message"; without details
// every part reads "无".
std::string reportText(const EncoderError& error, bool detailsGiven);

class EncoderAbort : public std::exception {
public:
    explicit EncoderAbort(std::string report) : report_(std::move(report)) {}
    const char* what() const noexcept override { return report_.c_str(); }
    const std::string& report() const { return report_; }

private:
    std::string report_;
};

using ReportSink = std::function<void(const std::string& title, const std::string& text)>;

// Installs the sink for every later report (thread-safe); an empty sink restores
// the default one, which writes the report to standard error.
void setReportSink(ReportSink sink);

// While one lives on a thread, reports raised there skip the sink: the thrown
// EncoderAbort carries the text, and whoever catches it shows it (for encodings
// on worker threads whose user-interface thread is waiting for them).
class DeferredReports {
public:
    DeferredReports();
    ~DeferredReports();
    DeferredReports(const DeferredReports&) = delete;
    DeferredReports& operator=(const DeferredReports&) = delete;

private:
    bool previous_;
};

// Hands the report to the sink (unless deferred), then throws EncoderAbort.
[[noreturn]] void reportEncoderError(const EncoderError& error, bool detailsGiven = true);

[[noreturn]] inline void fail(std::string source, std::string method, std::string message) {
    reportEncoderError(EncoderError{std::move(source), std::move(method), std::move(message)});
}

// Builds the shared read-only tables (modes, versions, levels, the fields) now
// rather than at the first encoding.
void warmUpTables();

} // namespace qr
