/*
 * Computes Reed-Solomon error-correction bytes over the QR field. generateEcBytes copies the data
 * into a work vector with n trailing zero slots. init binds the encoder to the field and seeds the
 * degree-0 generator. encode divides the data polynomial, shifted up by n, by the degree-n
 * generator and writes the remainder into those slots. Generators come from a cache extended one
 * factor at a time, except that the QR field up to degree 68 uses one static table shared by every
 * encoder.
 */
#include "ReedSolomon.h"

#include "EncoderError.h"

namespace qr {

// init must precede encode; a field whose identifier differs from the QR field's is reported
// before anything is bound.
void RsEncoder::init(const GF256& field) {
    if (qrField().identifier() != field.identifier()) fail(className_, "RS编码器", "GF标识不相同");
    field_ = &field;
    generators_.clear();
    generators_.emplace_back(field, std::vector<int>{1});
}

namespace {
// The most error-correction codewords per block of any version and level.
constexpr int kMaxGeneratorDegree = 68;
} // namespace

GF256Poly RsEncoder::buildGenerator(int degree) {
    if (field_ == &qrField() && degree <= kMaxGeneratorDegree) {
        // The QR field's generators are the same for every block: built once by
        // the same products and shared read-only.
        static const std::vector<GF256Poly> shared = [] {
            RsEncoder builder;
            builder.field_ = &qrField();
            builder.generators_.emplace_back(qrField(), std::vector<int>{1});
            builder.extendCache(kMaxGeneratorDegree);
            return builder.generators_;
        }();
        return shared[static_cast<size_t>(degree)];
    }
    extendCache(degree);
    return generators_[static_cast<size_t>(degree)];
}

void RsEncoder::extendCache(int degree) {
    if (degree >= static_cast<int>(generators_.size())) {
        GF256Poly last = generators_.back();
        for (int d = static_cast<int>(generators_.size()); d <= degree; ++d) {
            // Degree d is degree d − 1 multiplied by the factor {1, α^(d−1)}, so degree 2 is built
            // from {1} times {1, α^0}, then times {1, α^1}.
            GF256Poly next = last.multiply(GF256Poly(*field_, {1, field_->exp(d - 1)}));
            generators_.push_back(next);
            last = next;
        }
    }
}

void RsEncoder::encode(std::vector<int>& work, int n) {
    if (n == 0) fail(className_, "编码", "没有容错字节");
    const int k = static_cast<int>(work.size()) - n;
    if (k < 1) fail(className_, "编码", "未提供数据字节");
    GF256Poly g = buildGenerator(n);
    GF256Poly info(*field_, std::vector<int>(work.begin(), work.begin() + k));
    info = info.multiplyByMonomial(n, 1);
    const GF256Poly remainder = info.divide(g).second;
    const std::vector<int>& r = remainder.coefficientsRef();
    // A remainder whose leading coefficients are zero comes back shorter than n, so zeros are
    // written first to keep the bytes right-aligned; with n = 10 and a 9-term remainder, one 0
    // precedes it.
    const int z = n - static_cast<int>(r.size());
    for (int i = 0; i < z; ++i) work[static_cast<size_t>(k + i)] = 0;
    for (size_t i = 0; i < r.size(); ++i) work[static_cast<size_t>(k + z) + i] = r[i];
}

std::vector<uint8_t> generateEcBytes(const std::vector<uint8_t>& data, int n) {
    const size_t k = data.size();
    std::vector<int> work(k + static_cast<size_t>(n), 0);
    for (size_t i = 0; i < k; ++i) work[i] = data[i];
    RsEncoder encoder;
    encoder.init(qrField());
    encoder.encode(work, n);
    std::vector<uint8_t> ec(static_cast<size_t>(n));
    for (size_t i = 0; i < ec.size(); ++i) ec[i] = static_cast<uint8_t>(work[k + i]);
    return ec;
}

} // namespace qr
