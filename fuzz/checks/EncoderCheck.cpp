#include "ByteReader.h"
#include "FuzzChecks.h"

#include "EncoderError.h"
#include "QrEncoder.h"
#include "Text.h"

#include <ZXing/ReadBarcode.h>

#include <exception>
#include <new>
#include <typeinfo>
#include <optional>
#include <vector>

namespace fuzzcheck {
namespace {

// Reads a module matrix with ZXing (pure symbol, 4 light modules around, 2
// pixels a module); the symbol's raw bytes, or nothing when unreadable.
std::optional<std::string> readBack(const qr::ByteMatrix& m) {
    const int scale = 2, margin = 4 * scale;
    const int w = m.width() * scale + 2 * margin, h = m.height() * scale + 2 * margin;
    std::vector<uint8_t> gray(static_cast<size_t>(w) * static_cast<size_t>(h), 255);
    for (int y = 0; y < m.height(); ++y)
        for (int x = 0; x < m.width(); ++x)
            if (m.get(x, y) == 1)
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx)
                        gray[static_cast<size_t>(margin + y * scale + dy) * static_cast<size_t>(w) +
                             static_cast<size_t>(margin + x * scale + dx)] = 0;
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setIsPure(true);
    const auto r = ZXing::ReadBarcode(ZXing::ImageView(gray.data(), w, h, ZXing::ImageFormat::Lum), hints);
    if (!r.isValid()) return std::nullopt;
    return std::string(r.bytes().begin(), r.bytes().end());
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// The text of the last report the sink received.
std::string lastReport;

// Runs one engine call: "" when it returned, the report when it reported
// through the sink and threw EncoderAbort, or what else went wrong.
template <class F>
std::string guarded(const char* what, F&& call, bool& reported) {
    static const bool sinkInstalled = [] {
        qr::setReportSink([](const std::string&, const std::string& text) { lastReport = text; });
        return true;
    }();
    (void)sinkInstalled;
    lastReport.clear();
    reported = false;
    try {
        call();
        return {};
    } catch (const qr::EncoderAbort& abort) {
        reported = true;
        if (lastReport.empty()) return std::string(what) + " threw EncoderAbort without a report to the sink";
        if (abort.report() != lastReport) return std::string(what) + " threw a report other than the sink's";
        return {};
    } catch (const std::exception& e) {
        return std::string(what) + " let out " + typeid(e).name() + ": " + e.what();
    } catch (...) {
        return std::string(what) + " let out an exception that is not a report";
    }
}

} // namespace

std::string encoder(std::string_view data) {
    ByteReader in(data);
    const uint8_t levelChoice = in.byte();
    const int width = in.inRange(-16, 1200), height = in.inRange(-16, 1200);
    const uint8_t colourChoice = in.byte();
    const int red = in.inRange(-300, 600), green = in.inRange(-300, 600), blue = in.inRange(-300, 600);
    const int half = in.inRange(-700, 700);
    const uint8_t textChoice = in.byte();

    std::optional<std::string> level;
    static const char* const names[] = {"L", "M", "Q", "H", "l", "m", "q", "h"};
    if (levelChoice < 16) level = names[levelChoice % 8];
    else if (levelChoice < 24) level = std::nullopt;
    else level = std::string(in.until('\n')); // any level text at all

    // The text as the engine takes it (GB18030 bytes): either raw bytes or a
    // UTF-8 text converted, which is then valid and must read back.
    std::string content(in.rest());
    if (textChoice & 1) content = text::utf8ToGb(content);
    const std::optional<std::string_view> levelView =
        level ? std::optional<std::string_view>(*level) : std::nullopt;

    bool reported = false;
    qr::QrCode code;
    if (auto e = guarded("encodeSymbol", [&] { code = qr::encodeSymbol(content, levelView); }, reported); !e.empty())
        return e;
    if (reported) {
        // A report is only for blank content, a bad level or too much text.
        if (content.find_first_not_of(' ') != std::string::npos && (!level || *level == "L" || *level == "l") &&
            content.size() < 16)
            return "a short text at level L was reported";
        return {};
    }
    if (!code.isValid() || code.version < 1 || code.version > 40 || code.sideLength != 17 + 4 * code.version ||
        code.matrix.width() != code.sideLength || code.matrix.height() != code.sideLength ||
        !qr::QrCode::isValidMask(code.mask))
        return "encodeSymbol returned an inconsistent record (version " + std::to_string(code.version) + ", side " +
               std::to_string(code.sideLength) + ", mask " + std::to_string(code.mask) + ")";
    if (const auto utf8 = text::gbToUtf8Strict(content)) {
        const auto read = readBack(code.matrix);
        if (!read) return "the symbol of a valid text does not read back";
        if (*read != *utf8) return "the symbol reads back as other bytes than the text";
    }

    // The picture: the same text gives no report, and the BMP has the size asked.
    const bool plainColour = colourChoice & 1;
    std::vector<uint8_t> bmp;
    if (auto e = guarded("createQrPicture",
                         [&] {
                             bmp = plainColour ? qr::createQrPicture(content, levelView, width, height)
                                               : qr::createQrPicture(content, levelView, width, height, red, green,
                                                                     blue, half);
                         },
                         reported);
        !e.empty())
        return e;
    if (reported) return "createQrPicture reported a text that encodeSymbol took";
    const uint32_t w = static_cast<uint32_t>(width <= 0 ? 100 : width), h = static_cast<uint32_t>(height <= 0 ? 100 : height);
    const size_t stride = (static_cast<size_t>(w) * 3 + 3) & ~size_t{3};
    if (bmp.size() != 54 + stride * h || bmp[0] != 'B' || bmp[1] != 'M' || le32(bmp, 18) != w || le32(bmp, 22) != h ||
        le32(bmp, 2) != bmp.size())
        return "createQrPicture gave a BMP of another size than " + std::to_string(w) + " x " + std::to_string(h);
    return {};
}

} // namespace fuzzcheck
