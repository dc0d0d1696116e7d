/*
 * Formats the failure report, shows it through the installed sink or on standard error, then
 * always throws EncoderAbort with the text. The sink is shared by all threads under sinkMutex; a
 * thread-local flag raised by DeferredReports skips the showing.
 */
#include "EncoderError.h"

#include <cstdio>
#include <memory>
#include <mutex>

namespace qr {
namespace {
std::mutex sinkMutex;
std::shared_ptr<const ReportSink> currentSink;
thread_local bool deferred = false;
} // namespace

DeferredReports::DeferredReports() : previous_(deferred) { deferred = true; }
// Restores the saved flag, so an outer guard stays in force after a nested one ends.
DeferredReports::~DeferredReports() { deferred = previous_; }

std::string reportText(const EncoderError& error, bool detailsGiven) {
    const EncoderError none{"无", "无", "无"};
    const EncoderError& e = detailsGiven ? error : none;
    std::string text = "异常来源：[";
    text.append(e.source).append("]\r\n方法名称：").append(e.method).append("()\r\n异常信息：").append(e.message);
    return text;
}

void setReportSink(ReportSink sink) {
    std::lock_guard lock(sinkMutex);
    currentSink = sink ? std::make_shared<const ReportSink>(std::move(sink)) : nullptr;
}

void reportEncoderError(const EncoderError& error, bool detailsGiven) {
    std::string text = reportText(error, detailsGiven);
    if (deferred) throw EncoderAbort(std::move(text));
    std::shared_ptr<const ReportSink> sink;
    {
        std::lock_guard lock(sinkMutex);
        // Only the pointer is copied under the lock, so the sink runs without holding sinkMutex.
        sink = currentSink;
    }
    if (sink) {
        (*sink)(kReportTitle, text);
    } else {
        std::string lines;
        for (char ch : text)
            if (ch != '\r') lines += ch;
        std::fprintf(stderr, "%s\n%s\n", kReportTitle, lines.c_str());
    }
    throw EncoderAbort(std::move(text));
}

} // namespace qr
