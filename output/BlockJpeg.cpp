#include "BlockJpeg.h"

#include <QCoreApplication>
#include <algorithm>
#include <array>
#include <bit>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE and size_t
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <turbojpeg.h>
#include <unordered_map>
#include <vector>

namespace {

// The texts of this file, in the interface language (see Language.h).
struct BlockJpegText {
    Q_DECLARE_TR_FUNCTIONS(BlockJpegText)
};

} // namespace

namespace blockjpeg {
namespace {

constexpr int kQuality = 75;
using Coefficients = std::array<JCOEF, DCTSIZE2>;
using Pixels = std::array<uint8_t, DCTSIZE2>;

// libjpeg's accurate integer forward DCT (jfdctint.c: Loeffler, Ligtenberg and
// Moschytz, 13-bit constants, 2 more bits kept between the passes), on samples
// less 128. The results are 8 times a true DCT's.
void forwardDct(int* data) {
    constexpr int kConstBits = 13, kPass1Bits = 2;
    constexpr long kFix0298 = 2446, kFix0390 = 3196, kFix0541 = 4433, kFix0765 = 6270, kFix0899 = 7373,
                   kFix1175 = 9633, kFix1501 = 12299, kFix1847 = 15137, kFix1961 = 16069, kFix2053 = 16819,
                   kFix2562 = 20995, kFix3072 = 25172;
    auto descale = [](long x, int n) { return static_cast<int>((x + (1L << (n - 1))) >> n); };
    // One pass over eight lines of eight values `step` apart, lines `next` apart.
    auto pass = [&](int step, int next, bool first) {
        const int evenShift = kPass1Bits, oddShift = first ? kConstBits - kPass1Bits : kConstBits + kPass1Bits;
        for (int line = 0; line < DCTSIZE; ++line) {
            int* d = data + line * next;
            const long tmp0 = d[0] + d[7 * step], tmp7 = d[0] - d[7 * step];
            const long tmp1 = d[step] + d[6 * step], tmp6 = d[step] - d[6 * step];
            const long tmp2 = d[2 * step] + d[5 * step], tmp5 = d[2 * step] - d[5 * step];
            const long tmp3 = d[3 * step] + d[4 * step], tmp4 = d[3 * step] - d[4 * step];

            const long tmp10 = tmp0 + tmp3, tmp13 = tmp0 - tmp3, tmp11 = tmp1 + tmp2, tmp12 = tmp1 - tmp2;
            if (first) {
                d[0] = static_cast<int>((tmp10 + tmp11) * (1L << evenShift));
                d[4 * step] = static_cast<int>((tmp10 - tmp11) * (1L << evenShift));
            } else {
                d[0] = descale(tmp10 + tmp11, evenShift);
                d[4 * step] = descale(tmp10 - tmp11, evenShift);
            }
            const long even = (tmp12 + tmp13) * kFix0541;
            d[2 * step] = descale(even + tmp13 * kFix0765, oddShift);
            d[6 * step] = descale(even - tmp12 * kFix1847, oddShift);

            const long z5 = (tmp4 + tmp6 + tmp5 + tmp7) * kFix1175;
            const long z1 = -(tmp4 + tmp7) * kFix0899, z2 = -(tmp5 + tmp6) * kFix2562;
            const long z3 = -(tmp4 + tmp6) * kFix1961 + z5, z4 = -(tmp5 + tmp7) * kFix0390 + z5;
            d[7 * step] = descale(tmp4 * kFix0298 + z1 + z3, oddShift);
            d[5 * step] = descale(tmp5 * kFix2053 + z2 + z4, oddShift);
            d[3 * step] = descale(tmp6 * kFix3072 + z2 + z3, oddShift);
            d[step] = descale(tmp7 * kFix1501 + z1 + z4, oddShift);
        }
    };
    pass(1, DCTSIZE, true);  // rows
    pass(DCTSIZE, 1, false); // columns
}

// libjpeg's accurate integer inverse DCT (jidctint.c, the islow method that
// decoders use by default), quantized coefficients in: dequantized, a column
// pass keeping 2 more bits, a row pass, then the range limit that takes a
// value less 128 to a sample (clamped, and wrapped past +-512 as its table is
// indexed). The all-zero shortcuts of the library give the same numbers as the
// full passes, so there are none here.
Pixels inverseDct(const Coefficients& in, const std::array<UINT16, DCTSIZE2>& quant) {
    constexpr int kConstBits = 13, kPass1Bits = 2;
    constexpr long kFix0298 = 2446, kFix0390 = 3196, kFix0541 = 4433, kFix0765 = 6270, kFix0899 = 7373,
                   kFix1175 = 9633, kFix1501 = 12299, kFix1847 = 15137, kFix1961 = 16069, kFix2053 = 16819,
                   kFix2562 = 20995, kFix3072 = 25172;
    auto descale = [](long x, int n) { return (x + (1L << (n - 1))) >> n; };
    // The eight outputs of one line from its eight inputs, before descaling.
    auto line = [&](const long(&v)[DCTSIZE], long(&out)[DCTSIZE]) {
        long z1 = (v[2] + v[6]) * kFix0541;
        const long tmp2e = z1 - v[6] * kFix1847, tmp3e = z1 + v[2] * kFix0765;
        const long tmp0e = (v[0] + v[4]) * (1L << kConstBits), tmp1e = (v[0] - v[4]) * (1L << kConstBits);
        const long tmp10 = tmp0e + tmp3e, tmp13 = tmp0e - tmp3e, tmp11 = tmp1e + tmp2e, tmp12 = tmp1e - tmp2e;

        long tmp0 = v[7], tmp1 = v[5], tmp2 = v[3], tmp3 = v[1];
        z1 = tmp0 + tmp3;
        long z2 = tmp1 + tmp2, z3 = tmp0 + tmp2, z4 = tmp1 + tmp3;
        const long z5 = (z3 + z4) * kFix1175;
        tmp0 *= kFix0298;
        tmp1 *= kFix2053;
        tmp2 *= kFix3072;
        tmp3 *= kFix1501;
        z1 *= -kFix0899;
        z2 *= -kFix2562;
        z3 = z3 * -kFix1961 + z5;
        z4 = z4 * -kFix0390 + z5;
        tmp0 += z1 + z3;
        tmp1 += z2 + z4;
        tmp2 += z2 + z3;
        tmp3 += z1 + z4;
        out[0] = tmp10 + tmp3;
        out[7] = tmp10 - tmp3;
        out[1] = tmp11 + tmp2;
        out[6] = tmp11 - tmp2;
        out[2] = tmp12 + tmp1;
        out[5] = tmp12 - tmp1;
        out[3] = tmp13 + tmp0;
        out[4] = tmp13 - tmp0;
    };
    std::array<long, DCTSIZE2> work; // column pass results, row-major
    for (int c = 0; c < DCTSIZE; ++c) {
        long v[DCTSIZE], out[DCTSIZE];
        for (int r = 0; r < DCTSIZE; ++r) {
            const auto i = static_cast<size_t>(r * DCTSIZE + c);
            v[r] = static_cast<long>(in[i]) * quant[i];
        }
        line(v, out);
        for (int r = 0; r < DCTSIZE; ++r)
            work[static_cast<size_t>(r * DCTSIZE + c)] =
                static_cast<int>(descale(out[r], kConstBits - kPass1Bits));
    }
    auto rangeLimit = [](long x) -> uint8_t {
        const auto m = static_cast<int>(x & 1023);
        if (m < 128) return static_cast<uint8_t>(m + 128);
        if (m < 512) return 255;
        if (m < 896) return 0;
        return static_cast<uint8_t>(m - 896);
    };
    Pixels pixels;
    for (int r = 0; r < DCTSIZE; ++r) {
        long v[DCTSIZE], out[DCTSIZE];
        for (int c = 0; c < DCTSIZE; ++c)
            v[c] = work[static_cast<size_t>(r * DCTSIZE + c)];
        line(v, out);
        for (int c = 0; c < DCTSIZE; ++c)
            pixels[static_cast<size_t>(r * DCTSIZE + c)] =
                rangeLimit(descale(out[c], kConstBits + kPass1Bits + 3));
    }
    return pixels;
}

// libjpeg-turbo's quantizer: a DCT output divided by 8 times its table entry
// through a 16-bit reciprocal with a correction (jcdctmgr.c), which rounds as
// its vector code does.
struct Divisor {
    uint32_t reciprocal = 1, correction = 0;
    int shift = 0;

    explicit Divisor(unsigned divisor) {
        if (divisor == 1) { // unquantized
            shift = -16;
            return;
        }
        const int b = std::bit_width(divisor) - 1;
        int r = 16 + b;
        uint32_t fq = (uint32_t{1} << r) / divisor;
        const uint32_t fr = (uint32_t{1} << r) % divisor;
        uint32_t c = divisor / 2;
        if (fr == 0) { // a power of two
            fq >>= 1;
            --r;
        } else if (fr <= divisor / 2) {
            ++c;
        } else {
            ++fq;
        }
        reciprocal = fq & 0xFFFF;
        correction = c & 0xFFFF;
        shift = r - 16;
    }
    JCOEF operator()(int value) const {
        const uint32_t magnitude = static_cast<uint16_t>(value < 0 ? -value : value);
        const auto q = static_cast<int>(((magnitude + correction) * reciprocal) >> (shift + 16));
        return static_cast<JCOEF>(value < 0 ? -q : q);
    }
};

// The 64 samples of a block, eight to a word.
struct Samples {
    std::array<uint64_t, DCTSIZE> rows;
    bool operator==(const Samples&) const = default;
    // The value of a flat block, or -1.
    int flat() const {
        for (uint64_t row : rows)
            if (row != rows[0]) return -1;
        const auto v = static_cast<uint8_t>(rows[0]);
        return rows[0] == v * 0x0101010101010101ULL ? v : -1;
    }
};

struct SamplesHash {
    size_t operator()(const Samples& s) const {
        uint64_t h = 0;
        for (uint64_t row : s.rows) h = (h ^ row) * 0x9E3779B97F4A7C15ULL;
        return static_cast<size_t>(h ^ (h >> 29));
    }
};

// The coefficients of each block seen, per quantization table, and what a
// decoder makes of them once asked, kept for the thread's life up to a bound.
class Transform {
public:
  struct Block {
      Coefficients coefficients;
      Pixels decoded;
      bool decodedKnown = false;
  };

    void setTable(const JQUANT_TBL& table) {
        if (std::equal(std::begin(table.quantval), std::end(table.quantval), values_.begin())) return;
        std::copy(std::begin(table.quantval), std::end(table.quantval), values_.begin());
        divisors_.clear();
        for (UINT16 v : values_) divisors_.emplace_back(static_cast<unsigned>(v) << 3);
        known_.clear();
        flatKnown_.fill(false);
    }

    const Block& of(const Samples& s, bool decoded) {
        Block& b = find(s);
        if (decoded && !b.decodedKnown) {
            b.decoded = inverseDct(b.coefficients, values_);
            b.decodedKnown = true;
        }
        return b;
    }

  private:
    static constexpr size_t kMaxKnown = 1 << 15; // about 8 MB

    Block& find(const Samples& s) {
        const int v = s.flat();
        if (v >= 0) {
            Block& b = flat_[static_cast<size_t>(v)];
            if (!flatKnown_[static_cast<size_t>(v)]) {
                b = Block{compute(s), {}, false};
                flatKnown_[static_cast<size_t>(v)] = true;
            }
            return b;
        }
        if (const auto it = known_.find(s); it != known_.end()) return it->second;
        if (known_.size() >= kMaxKnown) known_.clear();
        return known_.emplace(s, Block{compute(s), {}, false}).first->second;
    }

    Coefficients compute(const Samples& s) const {
        std::array<int, DCTSIZE2> data;
        for (int i = 0; i < DCTSIZE2; ++i)
            data[static_cast<size_t>(i)] = static_cast<int>((s.rows[static_cast<size_t>(i / 8)] >> (8 * (i % 8))) & 0xFF) - 128;
        forwardDct(data.data());
        Coefficients out;
        for (size_t i = 0; i < DCTSIZE2; ++i) out[i] = divisors_[i](data[i]);
        return out;
    }

    std::array<UINT16, DCTSIZE2> values_{};
    std::vector<Divisor> divisors_;
    std::unordered_map<Samples, Block, SamplesHash> known_;
    std::array<Block, 256> flat_;
    std::array<bool, 256> flatKnown_{};
};

// Fills a component's blocks from its plane, repeating the last column and row;
// with decoded (packed rows of the plane's size), also what a decoder makes of
// them.
void fill(const Plane& plane, JBLOCKARRAY blocks, int widthInBlocks, int heightInBlocks, Transform& transform,
          uint8_t* decoded) {
    for (int by = 0; by < heightInBlocks; ++by) {
        const uint8_t* lines[DCTSIZE];
        for (int r = 0; r < DCTSIZE; ++r)
            lines[r] = plane.data + static_cast<ptrdiff_t>(std::min(by * DCTSIZE + r, plane.height - 1)) * plane.stride;
        for (int bx = 0; bx < widthInBlocks; ++bx) {
            const int x = bx * DCTSIZE;
            Samples s;
            for (int r = 0; r < DCTSIZE; ++r) {
                if (x + DCTSIZE <= plane.width) {
                    std::memcpy(&s.rows[static_cast<size_t>(r)], lines[r] + x, DCTSIZE);
                } else {
                    uint8_t edge[DCTSIZE];
                    for (int c = 0; c < DCTSIZE; ++c) edge[c] = lines[r][std::min(x + c, plane.width - 1)];
                    std::memcpy(&s.rows[static_cast<size_t>(r)], edge, DCTSIZE);
                }
            }
            const Transform::Block& b = transform.of(s, decoded != nullptr);
            std::copy(b.coefficients.begin(), b.coefficients.end(), blocks[by][bx]);
            if (!decoded) continue;
            uint8_t* to = decoded + static_cast<ptrdiff_t>(by * DCTSIZE) * plane.width + x;
            const int lines = std::min(DCTSIZE, plane.height - by * DCTSIZE);
            if (x + DCTSIZE <= plane.width) { // a whole row of the block: one word
                for (int r = 0; r < lines; ++r)
                    std::memcpy(to + r * plane.width, b.decoded.data() + r * DCTSIZE, DCTSIZE);
            } else {
                for (int r = 0; r < lines; ++r)
                    std::memcpy(to + r * plane.width, b.decoded.data() + r * DCTSIZE,
                                static_cast<size_t>(plane.width - x));
            }
        }
    }
}

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void errorExit(j_common_ptr c) {
    auto* e = reinterpret_cast<ErrorManager*>(c->err);
    (*c->err->format_message)(c, e->message);
    std::longjmp(e->jump, 1);
}

void silent(j_common_ptr) {}

// Per thread: one libjpeg compressor, a second one that only holds the
// coefficient arrays from one picture to the next (half a megabyte, which the
// allocator would otherwise map afresh for every picture), the transforms of
// the two quantization tables, and an output buffer.
struct Encoder {
    jpeg_compress_struct c{};
    jpeg_compress_struct holder{};
    ErrorManager error{};
    bool created = false;
    std::array<int, 3> heldShape{}; // components, width and height the held arrays fit
    jvirt_barray_ptr held[3] = {};
    Transform transforms[2];
    std::vector<unsigned char> buffer;

    Encoder() {
        c.err = holder.err = jpeg_std_error(&error.pub);
        error.pub.error_exit = errorExit;
        error.pub.output_message = silent;
        if (setjmp(error.jump)) return;
        jpeg_create_compress(&c);
        jpeg_create_compress(&holder);
        created = true;
    }
    ~Encoder() {
        if (!created) return;
        jpeg_destroy_compress(&c);
        jpeg_destroy_compress(&holder);
    }
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;
};

int roundUp(int n, int multiple) { return (n + multiple - 1) / multiple * multiple; }

// Runs libjpeg into *out (of *size bytes; libjpeg puts a larger buffer of its
// own there when it runs out); false with the message in e.error when it gave
// up. Nothing with a destructor lives in this frame.
bool write(Encoder& e, std::span<const Plane> planes, unsigned char** out, unsigned long* size,
           uint8_t* decoded) {
    jpeg_compress_struct& c = e.c;
    if (setjmp(e.error.jump)) {
        jpeg_abort_compress(&c);
        jpeg_abort_compress(&e.holder);
        e.heldShape = {};
        return false;
    }
    jpeg_abort_compress(&c); // whatever an earlier call left behind
    c.image_width = static_cast<JDIMENSION>(planes[0].width);
    c.image_height = static_cast<JDIMENSION>(planes[0].height);
    c.input_components = static_cast<int>(planes.size());
    c.in_color_space = planes.size() == 1 ? JCS_GRAYSCALE : JCS_YCbCr;
    jpeg_set_defaults(&c); // 2 x 2 luma samples to one colour pair for YCbCr
    jpeg_set_quality(&c, kQuality, TRUE);
    jpeg_mem_dest(&c, out, size);

    // Each component's blocks, and the arrays rounded up to whole MCUs: the
    // writer reads the blocks past the picture's from a buffer of its own.
    int width[3], height[3], rows[3];
    const int maxH = c.comp_info[0].h_samp_factor, maxV = c.comp_info[0].v_samp_factor;
    for (int ci = 0; ci < c.input_components; ++ci) {
        const jpeg_component_info& comp = c.comp_info[ci];
        width[ci] = (planes[0].width * comp.h_samp_factor + DCTSIZE * maxH - 1) / (DCTSIZE * maxH);
        height[ci] = (planes[0].height * comp.v_samp_factor + DCTSIZE * maxV - 1) / (DCTSIZE * maxV);
        rows[ci] = roundUp(height[ci], comp.v_samp_factor);
    }
    const std::array<int, 3> shape = {c.input_components, planes[0].width, planes[0].height};
    if (e.heldShape != shape) {
        jpeg_abort_compress(&e.holder);
        e.heldShape = {};
        auto* h = reinterpret_cast<j_common_ptr>(&e.holder);
        for (int ci = 0; ci < c.input_components; ++ci) {
            const auto columns = static_cast<JDIMENSION>(roundUp(width[ci], c.comp_info[ci].h_samp_factor));
            const auto all = static_cast<JDIMENSION>(rows[ci]);
            e.held[ci] = (*h->mem->request_virt_barray)(h, JPOOL_IMAGE, FALSE, columns, all, all);
        }
        (*h->mem->realize_virt_arrays)(h);
        e.heldShape = shape;
    }
    for (int ci = 0; ci < c.input_components; ++ci) {
        const int table = c.comp_info[ci].quant_tbl_no;
        e.transforms[table].setTable(*c.quant_tbl_ptrs[table]);
        auto* h = reinterpret_cast<j_common_ptr>(&e.holder);
        const JBLOCKARRAY blocks =
            (*h->mem->access_virt_barray)(h, e.held[ci], 0, static_cast<JDIMENSION>(rows[ci]), TRUE);
        fill(planes[static_cast<size_t>(ci)], blocks, width[ci], height[ci], e.transforms[table],
             ci == 0 ? decoded : nullptr);
    }
    jpeg_write_coefficients(&c, e.held);
    jpeg_finish_compress(&c);
    return true;
}

QByteArray run(std::span<const Plane> planes, QString* error, std::vector<uint8_t>* decodedLuma) {
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        if (decodedLuma) decodedLuma->clear();
        return QByteArray();
    };
    if (planes.size() != 1 && planes.size() != 3) return fail(BlockJpegText::tr("JPEG 平面数不对"));
    const Plane& luma = planes[0];
    if (luma.width < 1 || luma.height < 1 || luma.width > JPEG_MAX_DIMENSION || luma.height > JPEG_MAX_DIMENSION)
        return fail(BlockJpegText::tr("图片尺寸超出 JPEG 范围"));
    for (const Plane& p : planes.subspan(1))
        if (p.width != (luma.width + 1) / 2 || p.height != (luma.height + 1) / 2)
            return fail(BlockJpegText::tr("JPEG 色差平面尺寸不对"));
    for (const Plane& p : planes)
        if (!p.data || p.stride < p.width) return fail(BlockJpegText::tr("JPEG 平面无效"));

    thread_local Encoder encoder;
    if (!encoder.created) return fail(BlockJpegText::tr("JPEG 编码器无法启动"));
    // Room for twice the luma samples, far more than a symbol takes, and at
    // most 4 MB: libjpeg takes a larger buffer of its own if need be.
    const size_t room = std::min<size_t>(static_cast<size_t>(luma.width) * static_cast<size_t>(luma.height) * 2 + 4096,
                                         size_t{4} << 20);
    if (encoder.buffer.size() < room) encoder.buffer.resize(room);
    if (decodedLuma) decodedLuma->resize(static_cast<size_t>(luma.width) * static_cast<size_t>(luma.height));
    unsigned char* out = encoder.buffer.data();
    unsigned long size = encoder.buffer.size();
    const bool written = write(encoder, planes, &out, &size, decodedLuma ? decodedLuma->data() : nullptr);
    QByteArray jpeg;
    if (written) jpeg = QByteArray(reinterpret_cast<const char*>(out), static_cast<qsizetype>(size));
    if (out != encoder.buffer.data()) std::free(out); // libjpeg's own, grown past ours
    if (!written) return fail(QString::fromLocal8Bit(encoder.error.message));
    return jpeg;
}

// The self-test of decodesAsLibrary: a 45 x 27 picture (partial blocks on both
// sides) whose blocks are noise, one-pixel checkers of black and white (the
// largest coefficients, so the range limit clamps), module edges, gradients and
// flat extremes, encoded grey and in colour, against TurboJPEG's decoding.
bool selfTest() {
    constexpr int kWidth = 45, kHeight = 27;
    uint32_t seed = 12345;
    auto noise = [&] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<uint8_t>(seed >> 24);
    };
    auto sample = [&](int x, int y) -> uint8_t {
        switch ((x / DCTSIZE + 3 * (y / DCTSIZE)) % 6) {
        case 0:
            return noise();
        case 1:
            return (x + y) % 2 ? 255 : 0;
        case 2:
            return (x / 3 + y / 3) % 2 ? 250 : 5;
        case 3:
            return static_cast<uint8_t>(x * 5 + y * 3);
        case 4:
            return 0;
        default:
            return 255;
        }
    };
    std::vector<uint8_t> luma(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            luma[static_cast<size_t>(y * kWidth + x)] = sample(x, y);
    constexpr int kHalfW = (kWidth + 1) / 2, kHalfH = (kHeight + 1) / 2;
    std::vector<uint8_t> blue(kHalfW * kHalfH), red(kHalfW * kHalfH);
    for (size_t i = 0; i < blue.size(); ++i) {
        blue[i] = noise();
        red[i] = static_cast<uint8_t>(i % 3 ? 128 : 20);
    }
    const Plane planes[3] = {{luma.data(), kWidth, kWidth, kHeight},
                             {blue.data(), kHalfW, kHalfW, kHalfH},
                             {red.data(), kHalfW, kHalfW, kHalfH}};
    struct Decoder {
        tjhandle h = tjInitDecompress();
        ~Decoder() {
            if (h) tjDestroy(h);
        }
    } decoder;
    if (!decoder.h) return false;
    for (const size_t count : {size_t{1}, size_t{3}}) {
        std::vector<uint8_t> assembled;
        const QByteArray jpeg = run(std::span<const Plane>(planes, count), nullptr, &assembled);
        if (jpeg.isEmpty()) return false;
        std::vector<uint8_t> decoded(luma.size());
        if (tjDecompress2(decoder.h, reinterpret_cast<const unsigned char*>(jpeg.constData()),
                          static_cast<unsigned long>(jpeg.size()), decoded.data(), kWidth, kWidth, kHeight,
                          TJPF_GRAY, 0) != 0 ||
            decoded != assembled)
            return false;
    }
    return true;
}

} // namespace

QByteArray encode(std::span<const Plane> planes, QString* error, std::vector<uint8_t>* decodedLuma) {
    if (decodedLuma && !decodesAsLibrary()) {
        decodedLuma->clear();
        decodedLuma = nullptr;
    }
    return run(planes, error, decodedLuma);
}

bool decodesAsLibrary() {
    static const bool same = selfTest();
    return same;
}

} // namespace blockjpeg
