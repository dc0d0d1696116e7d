#include "ReedSolomon.h"

#include "EncoderError.h"

#include <algorithm>
#include <array>

namespace qr {

void RsEncoder::init(const GF256& field) {
    if (qrField().identifier() != field.identifier()) fail(className_, "RS编码器", "GF标识不相同");
    field_ = &field;
    generators_.clear();
    generators_.emplace_back(field, std::vector<int>{1});
}

GF256Poly RsEncoder::buildGenerator(int degree) {
    for (int d = static_cast<int>(generators_.size()); d <= degree; ++d)
        generators_.push_back(generators_.back().multiply(GF256Poly(*field_, {1, field_->exp(d - 1)})));
    return generators_[static_cast<size_t>(degree)];
}

namespace {

// The QR field (x^8 + x^4 + x^3 + x^2 + 1) as tables: exp doubled so that a sum
// of two logarithms needs no reduction.
struct Field {
    std::array<uint8_t, 512> exp{};
    std::array<uint8_t, 256> log{};
};

constexpr Field makeField() {
    Field f;
    int x = 1;
    for (int i = 0; i < 255; ++i) {
        f.exp[i] = f.exp[i + 255] = static_cast<uint8_t>(x);
        f.log[x] = static_cast<uint8_t>(i);
        x <<= 1;
        if (x >= 256) x ^= 0x11D;
    }
    return f;
}

constexpr Field kField = makeField();

// The most error-correction codewords per block of any version and level.
constexpr int kMaxDegree = 68;

// Generator of degree n, by the same products as buildGenerator: logarithms of
// its coefficients of x^(n-1) .. x^0 (the leading 1 left out) in row n.
struct Generators {
    std::array<std::array<uint8_t, kMaxDegree>, kMaxDegree + 1> logs{};
};

constexpr Generators makeGenerators() {
    Generators g;
    std::array<uint8_t, kMaxDegree + 1> c{1}; // coefficients, x^0 first
    for (int n = 1; n <= kMaxDegree; ++n) {
        // c = c * (x + a^(n-1))
        for (int i = n; i >= 0; --i) {
            const uint8_t shifted = i > 0 ? c[i - 1] : 0;
            const uint8_t scaled = c[i] ? kField.exp[kField.log[c[i]] + n - 1] : 0;
            c[i] = static_cast<uint8_t>(shifted ^ (i < n ? scaled : 0));
        }
        for (int i = 0; i < n; ++i) {
            if (c[n - 1 - i] == 0) throw "a generator coefficient is 0"; // none is, for these degrees
            g.logs[n][i] = kField.log[c[n - 1 - i]];
        }
    }
    return g;
}

constexpr Generators kGenerators = makeGenerators();

} // namespace

void RsEncoder::encode(const uint8_t* data, int k, int n, uint8_t* ec) {
    if (n < 1) fail(className_, "编码", "没有容错字节");
    if (k < 1) fail(className_, "编码", "未提供数据字节");
    // Logarithms of the generator's coefficients below the leading 1.
    std::vector<uint8_t> longer;
    const uint8_t* g = nullptr;
    if (n <= kMaxDegree) {
        g = kGenerators.logs[static_cast<size_t>(n)].data();
    } else {
        const std::vector<int> c = buildGenerator(n).coefficients();
        for (int i = 1; i <= n; ++i) longer.push_back(c[i] ? kField.log[c[i]] : 0);
        g = longer.data();
    }
    // The remainder of data(x) x^n divided by the generator: each data byte
    // in turn, added to the leading remainder term, cancels it.
    std::fill(ec, ec + n, uint8_t{0});
    for (int i = 0; i < k; ++i) {
        const uint8_t factor = data[i] ^ ec[0];
        std::copy(ec + 1, ec + n, ec);
        ec[n - 1] = 0;
        if (factor == 0) continue;
        const int f = kField.log[factor];
        for (int j = 0; j < n; ++j) ec[j] ^= kField.exp[static_cast<size_t>(f + g[j])];
    }
}

void RsEncoder::encode(std::vector<int>& work, int n) {
    const int k = static_cast<int>(work.size()) - n;
    std::vector<uint8_t> data(static_cast<size_t>(std::max(k, 0))), ec(static_cast<size_t>(std::max(n, 0)));
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(work[i]);
    encode(data.data(), k, n, ec.data());
    std::copy(ec.begin(), ec.end(), work.begin() + k);
}

std::vector<uint8_t> generateEcBytes(const std::vector<uint8_t>& data, int n) {
    std::vector<uint8_t> ec(static_cast<size_t>(n));
    RsEncoder encoder;
    encoder.init(qrField());
    encoder.encode(data.data(), static_cast<int>(data.size()), n, ec.data());
    return ec;
}

namespace {

// Arithmetic of the QR field for the decoder's loops.
struct FieldArithmetic {
    const GF256& field = qrField();
    int mul(int a, int b) const { return field.multiply(a, b); }
    int div(int a, int b) const { return a ? field.exp((field.log(a) + 255 - field.log(b)) % 255) : 0; }
    int pow(int i) const { return field.exp(((i % 255) + 255) % 255); }
};

} // namespace

bool correctErrors(std::vector<int>& block, int checks, int maxErrors) {
    return correctErrata(block, checks, {}, maxErrors);
}

bool correctErrata(std::vector<int>& block, int checks, const std::vector<int>& erasures, int maxErrors) {
    const FieldArithmetic gf;
    const int n = static_cast<int>(block.size());
    if (checks < 1 || checks >= n || maxErrors < 0) return false;
    // Syndromes S_i = r(a^i); r's coefficient of x^(n-1-k) is block[k].
    auto syndromes = [&](const std::vector<int>& r) {
        std::vector<int> s(static_cast<size_t>(checks));
        bool zero = true;
        for (int i = 0; i < checks; ++i) {
            int v = 0;
            for (int c : r) v = gf.mul(v, gf.pow(i)) ^ c;
            s[static_cast<size_t>(i)] = v;
            zero = zero && v == 0;
        }
        return std::make_pair(s, zero);
    };
    const auto [s, clean] = syndromes(block);
    if (clean) return true;

    // The erasure locator Gamma(x) = prod (1 - X_j x), X_j = a^(n-1-k) for
    // the erased codeword k; lowest degree first.
    std::vector<int> places = erasures;
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    if (!places.empty() && (places.front() < 0 || places.back() >= n)) return false;
    const int erased = static_cast<int>(places.size());
    if (erased > checks) return false;
    std::vector<int> gamma{1};
    for (int k : places) {
        const int x = gf.pow(n - 1 - k);
        gamma.push_back(0);
        for (size_t i = gamma.size() - 1; i > 0; --i) gamma[i] ^= gf.mul(x, gamma[i - 1]);
    }

    // Berlekamp-Massey started from the erasure locator: Lambda(x) becomes
    // the errata locator, Gamma times the locator of the errors at unknown
    // places, of degree `length`.
    std::vector<int> lambda = gamma, prev = gamma;
    int length = erased, shift = 1, prevDiscrepancy = 1;
    for (int k = erased; k < checks; ++k) {
        int d = 0;
        for (int i = 0; i <= length && i < static_cast<int>(lambda.size()) && i <= k; ++i)
            d ^= gf.mul(lambda[static_cast<size_t>(i)], s[static_cast<size_t>(k - i)]);
        if (d == 0) {
            ++shift;
            continue;
        }
        std::vector<int> next = lambda;
        const int factor = gf.div(d, prevDiscrepancy);
        if (next.size() < prev.size() + static_cast<size_t>(shift)) next.resize(prev.size() + static_cast<size_t>(shift), 0);
        for (size_t i = 0; i < prev.size(); ++i) next[i + static_cast<size_t>(shift)] ^= gf.mul(factor, prev[i]);
        if (2 * length <= k + erased) {
            prev = lambda;
            length = k + 1 + erased - length;
            prevDiscrepancy = d;
            shift = 1;
        } else {
            ++shift;
        }
        lambda = std::move(next);
    }
    while (lambda.size() > 1 && lambda.back() == 0) lambda.pop_back();
    const int errata = static_cast<int>(lambda.size()) - 1;
    const int errors = errata - erased;
    if (errata != length || errors < 0 || errors > maxErrors || 2 * errors + erased > checks) return false;

    // Omega(x) = S(x) Lambda(x) mod x^checks.
    std::vector<int> omega(static_cast<size_t>(checks), 0);
    for (int i = 0; i < checks; ++i)
        for (int j = 0; j <= i && j <= errata; ++j)
            omega[static_cast<size_t>(i)] ^= gf.mul(lambda[static_cast<size_t>(j)], s[static_cast<size_t>(i - j)]);

    // Chien search over the block's places, Forney for the values; mended on
    // a copy, so that a refused block is left as it was read.
    std::vector<int> mended = block;
    int found = 0;
    for (int power = 0; power < n; ++power) { // erratum at x^power, X = a^power
        const int inverse = gf.pow(-power);
        int value = 0, derivative = 0, omegaValue = 0;
        for (int i = errata; i >= 0; --i) value = gf.mul(value, inverse) ^ lambda[static_cast<size_t>(i)];
        if (value != 0) continue;
        // Lambda'(x): the odd terms, one power lower.
        for (int i = errata; i >= 1; --i)
            derivative = gf.mul(derivative, inverse) ^ (i % 2 ? lambda[static_cast<size_t>(i)] : 0);
        for (int i = checks - 1; i >= 0; --i) omegaValue = gf.mul(omegaValue, inverse) ^ omega[static_cast<size_t>(i)];
        if (derivative == 0) return false;
        const int magnitude = gf.mul(gf.pow(power), gf.div(omegaValue, derivative));
        mended[static_cast<size_t>(n - 1 - power)] ^= magnitude;
        ++found;
    }
    if (found != errata || !syndromes(mended).second) return false;
    block = std::move(mended);
    return true;
}

} // namespace qr
