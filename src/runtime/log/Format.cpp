// Message formatting: "{index[,alignment][:format]}" placeholders over FormatArg values.
//
// Number rules, in short:
//   no code      ints in decimal; floats and doubles in their shortest round-trip form,
//                whole values without a decimal point ("35"), very large or small ones
//                in exponent form ("1E+20", "1E-05")
//   F<n>         n fixed decimals (2 when n is left out), from the exact binary value
//   D<n>         integers zero-padded to n digits
//   0, 0.0, #.## custom digit patterns; the value is first taken to 7 (float) or 15
//                (double) significant digits, as the platform's own formatter does
// Rounding is half away from zero. A result that rounds to zero prints without a minus
// sign. Unknown format codes fall back to the plain form.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/Log.h"

namespace platform {

namespace {

// Guards against patterns asking for absurd sizes ("{0,1000000000}", "F999999").
constexpr int kMaxDecimals = 40;
constexpr int kMaxWidth = 1024;

// A decimal number: digits d0 d1 d2 ... with `point` of them before the decimal point
// (point may be negative or beyond count: implied zeros).
struct Decimal {
    char digits[512];
    int count = 0;
    int point = 0;
    bool negative = false;

    char at(int i) const { return i >= 0 && i < count ? digits[i] : '0'; }
};

void parseFixed(const char* s, const char* end, Decimal& d) {
    d.count = 0;
    d.negative = false;
    d.point = -1;
    if (s < end && *s == '-') {
        d.negative = true;
        ++s;
    }
    for (; s < end; ++s) {
        if (*s == '.') {
            d.point = d.count;
        } else if (d.count < static_cast<int>(sizeof d.digits)) {
            d.digits[d.count++] = *s;
        }
    }
    if (d.point < 0) d.point = d.count;
}

void parseScientific(const char* s, const char* end, Decimal& d) {
    d.count = 0;
    d.negative = false;
    if (s < end && *s == '-') {
        d.negative = true;
        ++s;
    }
    for (; s < end && *s != 'e'; ++s)
        if (*s != '.') d.digits[d.count++] = *s;
    int exp = 0;
    if (s < end) std::from_chars(s + 1 + (s[1] == '+' ? 1 : 0), end, exp);
    d.point = exp + 1;
}

// Rounds to `frac` decimals, halves away from zero.
void roundHalfUp(Decimal& d, int frac) {
    const int idx = d.point + frac;  // first digit dropped
    if (idx >= d.count) return;
    if (idx < 0) {
        d.count = 0;
        return;
    }
    const bool up = d.digits[idx] >= '5';
    d.count = idx;
    if (!up) return;
    int i = idx - 1;
    while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
    if (i >= 0) {
        ++d.digits[i];
    } else {
        std::memmove(d.digits + 1, d.digits, static_cast<std::size_t>(d.count));
        d.digits[0] = '1';
        ++d.count;
        ++d.point;
    }
}

// Writes d with at least minInt integer digits (0 allows ".5") and minFrac..maxFrac
// decimals (trailing zeros beyond minFrac dropped). d must already be rounded to maxFrac.
void emitFixed(std::string& out, const Decimal& d, int minInt, int minFrac, int maxFrac) {
    int first = 0;
    while (first < d.point && d.at(first) == '0') ++first;
    const int intLen = std::max(d.point - first, 0);
    int fracLen = maxFrac;
    while (fracLen > minFrac && d.at(d.point + fracLen - 1) == '0') --fracLen;
    bool nonZero = false;
    for (int i = first; i < d.point + fracLen && !nonZero; ++i) nonZero = d.at(i) != '0';
    if (d.negative && nonZero) out.push_back('-');
    for (int i = intLen; i < minInt; ++i) out.push_back('0');
    for (int i = first; i < d.point; ++i) out.push_back(d.at(i));
    if (fracLen > 0) {
        out.push_back('.');
        for (int i = 0; i < fracLen; ++i) out.push_back(d.at(d.point + i));
    }
}

bool appendNonFinite(std::string& out, double v) {
    if (std::isnan(v)) {
        out += "NaN";
        return true;
    }
    if (std::isinf(v)) {
        out += v < 0 ? "-Infinity" : "Infinity";
        return true;
    }
    return false;
}

// Shortest digits that read back as the same float (or double).
void appendShortest(std::string& out, double v, bool isFloat) {
    if (appendNonFinite(out, v)) return;
    if (v == 0.0) {
        out.push_back('0');
        return;
    }
    char buf[64];
    auto r = isFloat ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(v),
                                     std::chars_format::scientific)
                     : std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    Decimal d;
    parseScientific(buf, r.ptr, d);
    while (d.count > 1 && d.digits[d.count - 1] == '0') --d.count;
    // Exponent form only for magnitudes the plain form would pad with many zeros.
    const int plainDigits = isFloat ? 7 : 15;
    if (d.point > std::max(d.count, plainDigits) || d.point < -3) {
        if (d.negative) out.push_back('-');
        out.push_back(d.digits[0]);
        if (d.count > 1) {
            out.push_back('.');
            out.append(d.digits + 1, static_cast<std::size_t>(d.count - 1));
        }
        const int exp = d.point - 1;
        out.push_back('E');
        out.push_back(exp < 0 ? '-' : '+');
        const int a = exp < 0 ? -exp : exp;
        if (a < 10) out.push_back('0');
        char e[8];
        auto er = std::to_chars(e, e + sizeof e, a);
        out.append(e, er.ptr);
        return;
    }
    emitFixed(out, d, 1, 0, std::max(d.count - d.point, 0));
}

// F<n>: n decimals of the exact binary value, halves away from zero.
void appendFixed(std::string& out, double v, int decimals) {
    if (appendNonFinite(out, v)) return;
    // to_chars rounds the exact value correctly but breaks ties to even. A tie needs v to
    // have at most n + 1 decimals, i.e. v * 2^(n+1) to be whole; then n + 1 decimals are
    // exact and we round them ourselves. Otherwise there is no tie and to_chars is right.
    const double scaled = std::ldexp(v, decimals + 1);
    const bool mayTie = scaled == std::floor(scaled);
    char buf[512];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed,
                           mayTie ? decimals + 1 : decimals);
    Decimal d;
    parseFixed(buf, r.ptr, d);
    if (mayTie) roundHalfUp(d, decimals);
    emitFixed(out, d, 1, decimals, decimals);
}

void appendIntFixed(std::string& out, long long i, int minInt, int minFrac, int maxFrac) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, i);
    Decimal d;
    parseFixed(buf, r.ptr, d);
    emitFixed(out, d, minInt, minFrac, maxFrac);
}

struct FormatCode {
    enum class Kind { Plain, Fixed, Digits, Custom } kind = Kind::Plain;
    int precision = 0;                         // Fixed decimals, Digits width
    int minInt = 1, minFrac = 0, maxFrac = 0;  // Custom
};

bool parseCount(std::string_view s, int limit, int& value) {
    value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        value = std::min(value * 10 + (c - '0'), limit);
    }
    return true;
}

FormatCode parseFormatCode(std::string_view s) {
    FormatCode code;
    if (s.empty()) return code;
    const char c = s[0];
    if (c == 'F' || c == 'f') {
        int n = 2;
        if (s.size() > 1 && !parseCount(s.substr(1), kMaxDecimals, n)) return code;
        code.kind = FormatCode::Kind::Fixed;
        code.precision = n;
        return code;
    }
    if (c == 'D' || c == 'd') {
        int n = 0;
        if (s.size() > 1 && !parseCount(s.substr(1), kMaxWidth, n)) return code;
        code.kind = FormatCode::Kind::Digits;
        code.precision = n;
        return code;
    }
    // Custom digit pattern of '0', '#' and at most one '.'.
    int minInt = 0, maxFrac = 0, minFrac = 0;
    bool afterPoint = false;
    for (char p : s) {
        if (p == '.' && !afterPoint) {
            afterPoint = true;
        } else if (p == '0' || p == '#') {
            if (!afterPoint) {
                if (p == '0') ++minInt;
            } else {
                ++maxFrac;
                if (p == '0') minFrac = maxFrac;
            }
        } else {
            return code;
        }
    }
    code.kind = FormatCode::Kind::Custom;
    code.minInt = std::min(minInt, kMaxWidth);
    code.maxFrac = std::min(maxFrac, kMaxDecimals);
    code.minFrac = std::min(minFrac, code.maxFrac);
    return code;
}

void appendInt(std::string& out, long long i, const FormatCode& code) {
    switch (code.kind) {
        case FormatCode::Kind::Fixed:
            appendIntFixed(out, i, 1, code.precision, code.precision);
            return;
        case FormatCode::Kind::Digits:
            appendIntFixed(out, i, std::max(code.precision, 1), 0, 0);
            return;
        case FormatCode::Kind::Custom:
            // Negative zero cannot happen for ints; "#" on 0 prints nothing, as patterns do.
            appendIntFixed(out, i, code.minInt, code.minFrac, code.minFrac);
            return;
        case FormatCode::Kind::Plain:
            break;
    }
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, i);
    out.append(buf, r.ptr);
}

void appendReal(std::string& out, double v, bool isFloat, const FormatCode& code) {
    switch (code.kind) {
        case FormatCode::Kind::Fixed:
            appendFixed(out, v, code.precision);
            return;
        case FormatCode::Kind::Custom: {
            if (appendNonFinite(out, v)) return;
            Decimal d;
            if (v == 0.0) {
                d.count = 0;
                d.point = 1;
            } else {
                char buf[64];
                auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific,
                                       isFloat ? 6 : 14);
                parseScientific(buf, r.ptr, d);
            }
            roundHalfUp(d, code.maxFrac);
            emitFixed(out, d, code.minInt, code.minFrac, code.maxFrac);
            return;
        }
        case FormatCode::Kind::Digits:  // integer-only code: plain form for reals
        case FormatCode::Kind::Plain:
            break;
    }
    appendShortest(out, v, isFloat);
}

}  // namespace

void FormatArg::appendTo(std::string& out, std::string_view format) const {
    const FormatCode code = parseFormatCode(format);
    switch (kind_) {
        case Kind::Int:
            appendInt(out, i_, code);
            return;
        case Kind::Float:
            appendReal(out, d_, isFloat_, code);
            return;
        case Kind::Bool:
            out += b_ ? "True" : "False";
            return;
        case Kind::String:
            out += s_;
            return;
        case Kind::Vec2:
        case Kind::Vec3:
        case Kind::Quat: {
            const int n = kind_ == Kind::Vec2 ? 2 : kind_ == Kind::Vec3 ? 3 : 4;
            // Vectors default to two decimals, rotations to five.
            FormatCode each = code;
            if (code.kind == FormatCode::Kind::Plain || code.kind == FormatCode::Kind::Digits) {
                each.kind = FormatCode::Kind::Fixed;
                each.precision = kind_ == Kind::Quat ? 5 : 2;
            }
            out.push_back('(');
            for (int k = 0; k < n; ++k) {
                if (k) out += ", ";
                appendReal(out, v_[k], true, each);
            }
            out.push_back(')');
            return;
        }
    }
}

std::string toText(const FormatArg& a) {
    std::string s;
    a.appendTo(s, {});
    return s;
}

namespace {

// Parses "{index[,alignment][:format]}" starting at pattern[open] == '{'. Returns the index
// one past the closing brace, or 0 when the text there is not a placeholder.
std::size_t parsePlaceholder(std::string_view p, std::size_t open, std::size_t& index,
                             int& alignment, std::string_view& code) {
    std::size_t i = open + 1;
    const std::size_t n = p.size();
    auto skipSpaces = [&] {
        while (i < n && p[i] == ' ') ++i;
    };
    std::size_t digits = 0;
    index = 0;
    while (i < n && p[i] >= '0' && p[i] <= '9') {
        if (++digits > 6) return 0;
        index = index * 10 + static_cast<std::size_t>(p[i] - '0');
        ++i;
    }
    if (digits == 0) return 0;
    skipSpaces();
    alignment = 0;
    if (i < n && p[i] == ',') {
        ++i;
        skipSpaces();
        bool left = false;
        if (i < n && p[i] == '-') {
            left = true;
            ++i;
        }
        std::size_t w = 0, wd = 0;
        while (i < n && p[i] >= '0' && p[i] <= '9') {
            if (++wd > 7) return 0;
            w = w * 10 + static_cast<std::size_t>(p[i] - '0');
            ++i;
        }
        if (wd == 0) return 0;
        const int width = static_cast<int>(std::min<std::size_t>(w, kMaxWidth));
        alignment = left ? -width : width;
        skipSpaces();
    }
    code = {};
    if (i < n && p[i] == ':') {
        const std::size_t start = ++i;
        while (i < n && p[i] != '}' && p[i] != '{') ++i;
        if (i >= n || p[i] != '}') return 0;
        code = p.substr(start, i - start);
    }
    if (i >= n || p[i] != '}') return 0;
    return i + 1;
}

}  // namespace

std::string formatArgs(std::string_view pattern, const FormatArg* args, std::size_t count) {
    std::string out;
    out.reserve(pattern.size() + 16 * count);
    const std::size_t n = pattern.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = pattern[i];
        if (c == '{') {
            if (i + 1 < n && pattern[i + 1] == '{') {
                out.push_back('{');
                i += 2;
                continue;
            }
            std::size_t index = 0;
            int alignment = 0;
            std::string_view code;
            const std::size_t end = parsePlaceholder(pattern, i, index, alignment, code);
            if (end == 0) {
                out.push_back('{');
                ++i;
                continue;
            }
            if (index >= count) {
                out.append(pattern.substr(i, end - i));  // no such argument: kept as written
            } else {
                const std::size_t start = out.size();
                args[index].appendTo(out, code);
                const std::size_t len = out.size() - start;
                const std::size_t width =
                    static_cast<std::size_t>(alignment < 0 ? -alignment : alignment);
                if (len < width) {
                    if (alignment > 0)
                        out.insert(start, width - len, ' ');
                    else
                        out.append(width - len, ' ');
                }
            }
            i = end;
            continue;
        }
        if (c == '}' && i + 1 < n && pattern[i + 1] == '}') {
            out.push_back('}');
            i += 2;
            continue;
        }
        out.push_back(c);  // a lone '}' is kept as written
        ++i;
    }
    return out;
}

}  // namespace platform
