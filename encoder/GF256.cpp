/*
 * Builds GF(256) exponent and log tables from a reduction polynomial and implements polynomials
 * over that field as coefficient vectors, highest degree first. Field arithmetic is done by table
 * lookups; polynomial addition XORs the low-aligned coefficients. divide performs long division by
 * repeatedly cancelling the remainder's leading term, and each field is built once, on the first
 * call to its accessor.
 */
#include "GF256.h"

#include "EncoderError.h"

namespace qr {

namespace {
const char* const kPolySource = "GFP";
const char* const kDivisionSource = "GFPP";

const GF256& makeField(int primitive) {
    // Leaked on purpose: read by every thread until the process ends.
    auto* f = new GF256;
    f->init(primitive);
    return *f;
}
} // namespace

void GF256::init(int primitive) {
    identifier_ = "GF256:" + std::to_string(primitive);
    exp_.fill(0);
    log_.fill(0);
    int x = 1;
    // exp_ holds successive powers of x: each step doubles the value and XORs in the polynomial on
    // overflow, so with 285, exp_[8] is 256 ^ 285 = 29.
    for (int i = 0; i < 256; ++i) {
        exp_[static_cast<size_t>(i)] = x;
        x <<= 1;
        if (x >= 256) x ^= primitive;
    }
    // Only 255 powers are distinct, so log_ is filled from the first 255. log_[0] stays 0 because
    // 0 has no logarithm.
    for (int i = 0; i < 255; ++i) log_[static_cast<size_t>(exp_[static_cast<size_t>(i)])] = i;
}

int GF256::inverse(int a) const {
    if (a == 0) reportEncoderError({}, false);
    // The inverse of a is x^(255 - log a), because the exponents of nonzero elements wrap at 255.
    return exp_[static_cast<size_t>(255 - log_[static_cast<size_t>(a)])];
}

int GF256::multiply(int a, int b) const {
    if (a == 0 || b == 0) return 0;
    if (a == 1) return b;
    if (b == 1) return a;
    // Logs add modulo 255: with 285, 2 * 128 gives exp_[(1 + 7) % 255] = 29.
    return exp_[static_cast<size_t>((log_[static_cast<size_t>(a)] + log_[static_cast<size_t>(b)]) % 255)];
}

const GF256& qrField() {
    // A function-local static is initialised only once, even when first calls happen concurrently.
    static const GF256& f = makeField(285);
    return f;
}

const GF256& secondField() {
    static const GF256& f = makeField(301);
    return f;
}

GF256Poly::GF256Poly(const GF256& field, std::vector<int> coefficients)
    : field_(&field), coefficients_(std::move(coefficients)) {
    if (coefficients_.empty()) reportEncoderError({}, false);
    // Leading zeros are stripped, so the first coefficient is nonzero unless the polynomial is
    // zero; an all-zero vector becomes the field's zero coefficients.
    if (coefficients_.size() >= 2 && coefficients_[0] == 0) {
        size_t k = 1;
        while (k < coefficients_.size() && coefficients_[k] == 0) ++k;
        if (k == coefficients_.size())
            coefficients_ = field.zeroCoefficients();
        else
            coefficients_.erase(coefficients_.begin(), coefficients_.begin() + static_cast<std::ptrdiff_t>(k));
    }
}

GF256Poly GF256Poly::addOrSubtract(const GF256Poly& other) const {
    if (field_->identifier() != other.field_->identifier()) fail(kPolySource, "加或减", "GF256信息不相同");
    if (isZero()) return other;
    if (other.isZero()) return *this;
    const std::vector<int>* smaller = &coefficients_;
    const std::vector<int>* larger = &other.coefficients_;
    if (smaller->size() > larger->size()) std::swap(smaller, larger);
    // The shorter vector lines up with the low end: [1,2,3] plus [5,6] gives [1, 2^5, 3^6] =
    // [1,7,5].
    const size_t d = larger->size() - smaller->size();
    std::vector<int> sum(*larger);
    for (size_t i = d; i < larger->size(); ++i) sum[i] = (*smaller)[i - d] ^ (*larger)[i];
    return GF256Poly(*field_, std::move(sum));
}

GF256Poly GF256Poly::multiply(const GF256Poly& other) const {
    if (field_->identifier() != other.field_->identifier()) fail(kPolySource, "乘", "GF256信息不相同");
    if (isZero() || other.isZero()) return GF256Poly(*field_, field_->zeroCoefficients());
    const std::vector<int>& a = coefficients_;
    const std::vector<int>& b = other.coefficients_;
    std::vector<int> product(a.size() + b.size() - 1, 0);
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t j = 0; j < b.size(); ++j) product[i + j] ^= field_->multiply(a[i], b[j]);
    return GF256Poly(*field_, std::move(product));
}

GF256Poly GF256Poly::multiplyByMonomial(int d, int s) const {
    if (d < 0) fail(kPolySource, "叠加单项式", "维度小于0");
    if (s == 0) return GF256Poly(*field_, field_->zeroCoefficients());
    // Multiplying by s·x^d scales every coefficient and then appends d zeros at the low end.
    std::vector<int> product(coefficients_.size() + static_cast<size_t>(d), 0);
    for (size_t i = 0; i < coefficients_.size(); ++i) product[i] = field_->multiply(coefficients_[i], s);
    return GF256Poly(*field_, std::move(product));
}

GF256Poly GF256Poly::buildMonomial(int d, int s) const {
    if (d < 0) fail(kPolySource, "构造单项式", "度小于0");
    if (s == 0) return GF256Poly(*field_, field_->zeroCoefficients());
    std::vector<int> c(static_cast<size_t>(d) + 1, 0);
    c[0] = s;
    return GF256Poly(*field_, std::move(c));
}

std::pair<GF256Poly, GF256Poly> GF256Poly::divide(const GF256Poly& other) const {
    if (field_->identifier() != other.field_->identifier()) fail(kDivisionSource, "分离", "GF256不同");
    if (other.isZero()) fail(kDivisionSource, "分离", "除数为0");
    GF256Poly quotient(*field_, field_->zeroCoefficients());
    GF256Poly remainder = *this;
    const int inverseLead = field_->inverse(other.coefficient(other.degree()));
    // Each step cancels the remainder's leading term: the equal coefficients XOR to 0 and are
    // stripped, so the degree drops until it is below the divisor's.
    while (remainder.degree() >= other.degree() && !remainder.isZero()) {
        const int diff = remainder.degree() - other.degree();
        const int scale = field_->multiply(remainder.coefficient(remainder.degree()), inverseLead);
        GF256Poly term = other.multiplyByMonomial(diff, scale);
        quotient = quotient.addOrSubtract(buildMonomial(diff, scale));
        remainder = remainder.addOrSubtract(term);
    }
    return {std::move(quotient), std::move(remainder)};
}

} // namespace qr
