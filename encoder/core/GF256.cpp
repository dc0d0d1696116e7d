/*
 * Builds GF(256) exponent and logarithm tables for a primitive polynomial and does polynomial
 * arithmetic over them, each operation returning a new normalised GF256Poly. Both fields are built
 * once on first use and never freed. Mixed fields, negative degrees and division by zero fail
 * through the report channel.
 */
#include "GF256.h"

#include "EncoderError.h"

#include <algorithm>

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
    // Repeated doubling, reduced by the primitive: with 285, alpha^7 = 128 and alpha^8 = 256 XOR
    // 285 = 29. Running to i = 255 also stores alpha^255 = 1, which inverse reads for a = 1.
    for (int i = 0; i < 256; ++i) {
        exp_[static_cast<size_t>(i)] = x;
        x <<= 1;
        if (x >= 256) x ^= primitive;
    }
    // Stopping at 254 keeps log_[1] at 0 instead of 255; log_[0] stays 0 and is never a valid
    // logarithm.
    for (int i = 0; i < 255; ++i) log_[static_cast<size_t>(exp_[static_cast<size_t>(i)])] = i;
}

int GF256::inverse(int a) const {
    // An empty error with details off, so the report shows 无 in every part.
    if (a == 0) reportEncoderError({}, false);
    return exp_[static_cast<size_t>(255 - log_[static_cast<size_t>(a)])];
}

const GF256& qrField() {
    // A function-local static, so the table is built once even when threads first call this
    // together.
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
    // Strips leading zeros: [0, 0, 3, 1] becomes [3, 1] and [0, 0] becomes [0].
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
    // Aligns the constant terms: adding [p, q] to [r, s, t] gives d = 1 and [r, p^s, q^t], since
    // addition and subtraction are both XOR.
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
    // Long division in one working list: each step subtracts lead/otherLead * x^diff
    // * other, which cancels the remainder's leading term; the quotient collects
    // those monomials.
    const int inverseLead = field_->inverse(other.coefficient(other.degree()));
    const std::vector<int>& divisor = other.coefficients_;
    std::vector<int> rem = coefficients_;
    // Consumed leading entries are skipped by moving head instead of erasing from the front each
    // step.
    size_t head = 0; // rem[head] is the leading coefficient
    const int otherDegree = other.degree();
    const int thisDegree = degree();
    std::vector<int> quotient(static_cast<size_t>(std::max(thisDegree - otherDegree, 0)) + 1, 0);
    auto remDegree = [&] { return static_cast<int>(rem.size() - head) - 1; };
    // Stops once the remainder's degree is below the divisor's or the remainder is the lone zero.
    while (remDegree() >= otherDegree && !(rem[head] == 0 && head + 1 == rem.size())) {
        const int diff = remDegree() - otherDegree;
        const int scale = field_->multiply(rem[head], inverseLead);
        // The monomial x^diff sits diff places from the quotient's end.
        quotient[quotient.size() - 1 - static_cast<size_t>(diff)] ^= scale;
        // Scale is chosen so that rem[head] becomes 0 here, which the next loop skips past.
        for (size_t i = 0; i < divisor.size(); ++i) rem[head + i] ^= field_->multiply(divisor[i], scale);
        while (head + 1 < rem.size() && rem[head] == 0) ++head;
    }
    rem.erase(rem.begin(), rem.begin() + static_cast<std::ptrdiff_t>(head));
    return {GF256Poly(*field_, std::move(quotient)), GF256Poly(*field_, std::move(rem))};
}

} // namespace qr
