#pragma once
// Captures encoder reports during a test instead of printing them.

#include "EncoderError.h"

#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>

class ReportCatcher {
public:
    ReportCatcher() {
        qr::setReportSink([this](const std::string& title, const std::string& text) {
            std::lock_guard lock(mutex);
            titles.push_back(title);
            reports.push_back(text);
        });
    }
    ~ReportCatcher() { qr::setReportSink(nullptr); }

    // Runs f, which must abandon with a report; returns the report text.
    template <typename F> std::string reportOf(F&& f) {
        try {
            f();
        } catch (const qr::EncoderAbort& e) {
            EXPECT_EQ(titles.back(), "程序运行异常提示");
            EXPECT_EQ(e.report(), reports.back());
            return e.report();
        }
        ADD_FAILURE() << "no report";
        return {};
    }

    std::mutex mutex;
    std::vector<std::string> titles, reports;
};

// The three-line report for source, method and message.
inline std::string report(const std::string& source, const std::string& method, const std::string& message) {
    return "异常来源：[" + source + "]\r\n方法名称：" + method + "()\r\n异常信息：" + message;
}
