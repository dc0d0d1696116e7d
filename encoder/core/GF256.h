#pragma once
// The Galois field GF(256) and polynomials over it, for Reed-Solomon coding.

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace qr {

class GF256 {
public:
    // Builds the tables for the given primitive polynomial (285 for QR).
    void init(int primitive);
    // "GF256:" + the primitive in decimal; fields are the same when these match.
    const std::string& identifier() const { return identifier_; }
    std::vector<int> zeroCoefficients() const { return {0}; }
    static int addOrSubtract(int a, int b) { return a ^ b; }
    // alpha^i, 0 <= i <= 255.
    int exp(int i) const { return exp_[static_cast<size_t>(i)]; }
    int log(int a) const { return log_[static_cast<size_t>(a)]; }
    // The multiplicative inverse; 0 has none (reported without details).
    int inverse(int a) const;
    int multiply(int a, int b) const {
        if (a == 0 || b == 0) return 0;
        if (a == 1) return b;
        if (b == 1) return a;
        return exp_[static_cast<size_t>((log_[static_cast<size_t>(a)] + log_[static_cast<size_t>(b)]) % 255)];
    }

private:
    std::array<int, 256> exp_{};
    std::array<int, 256> log_{};
    std::string identifier_;
};

// The QR field (primitive 0x11D) and the second field (0x12D) that start-up
// builds; both are built once and read-only afterwards.
const GF256& qrField();
const GF256& secondField();

// Polynomial with coefficients highest degree first; normalised on construction
// so that either the list is [0] or its first entry is not 0. Values: every
// operation returns a new polynomial.
class GF256Poly {
public:
    // An empty list is reported without details.
    GF256Poly(const GF256& field, std::vector<int> coefficients);

    const GF256& field() const { return *field_; }
    std::vector<int> coefficients() const { return coefficients_; }
    const std::vector<int>& coefficientsRef() const { return coefficients_; }
    int degree() const { return static_cast<int>(coefficients_.size()) - 1; }
    bool isZero() const { return coefficients_[0] == 0; }
    // The coefficient of x^d.
    int coefficient(int d) const { return coefficients_[coefficients_.size() - 1 - static_cast<size_t>(d)]; }

    GF256Poly addOrSubtract(const GF256Poly& other) const;
    GF256Poly multiply(const GF256Poly& other) const;
    // this * s * x^d; d >= 0.
    GF256Poly multiplyByMonomial(int d, int s) const;
    // s * x^d in the field of this; d >= 0.
    GF256Poly buildMonomial(int d, int s) const;
    // (quotient, remainder) of the long division by other.
    std::pair<GF256Poly, GF256Poly> divide(const GF256Poly& other) const;

private:
    const GF256* field_;
    std::vector<int> coefficients_;
};

} // namespace qr
