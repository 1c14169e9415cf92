/*
 * Turns JSON text into flat arrays linked by index and reads values back out of them. Text goes
 * first through a single-pass reader; if that refuses it, whatever it had added is cut off again
 * and the JSON library decides, giving either an error or a tree to copy in. Nodes name their
 * children, members and string bytes by index or offset, so the arrays may grow and move without
 * breaking them. Each object's members are kept sorted and without repeats, which lookup depends
 * on. Views hold a pointer to the arena, so it must outlive them.
 */
#include "runtime/core/JsonArena.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "runtime/core/JsonFile.h"

namespace runtime {

using Kind = JsonView::Kind;

// One pass over the text, without recursion: containers open on a stack, their elements
// and members gather on scratch lists and move into the arena, contiguous, when they close.
struct ArenaParser {
    JsonArena& a;
    // The next unread byte. The text need not end in a NUL, so it is tested against `end` before
    // it is read.
    const char* p;
    const char* end;

    // One container whose closing bracket has not been read yet.
    struct Open {
        bool object;
        std::size_t from;  // where its elements (or members) start on the scratch list
    };
    // Nesting uses this heap-backed stack instead of the call stack, so deeply nested text cannot
    // exhaust the latter.
    std::vector<Open> open;
    // Shared by all open arrays: an inner array's entries lie above those of the array around it,
    // and close() cuts them off again. `members` works the same way for objects.
    std::vector<std::uint32_t> elements;
    std::vector<JsonArena::Member> members;
    std::string scratch;  // a number's text, or a string with escapes

    void skipSpace() {
        while (p < end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t')) ++p;
    }

    static int hex(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }
    bool read4(unsigned& out) {
        if (end - p < 4) return false;
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const int h = hex(p[i]);
            if (h < 0) return false;
            out = out * 16 + static_cast<unsigned>(h);
        }
        p += 4;
        return true;
    }
    // Splits the code point into six-bit groups behind a lead byte that tells the length. 0xE9
    // takes the second branch: 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9. Surrogates do not reach
    // it, because string() joins a pair or refuses it beforehand.
    static void putUtf8(std::string& s, unsigned cp) {
        if (cp < 0x80) {
            s += static_cast<char>(cp);
        } else if (cp < 0x800) {
            s += static_cast<char>(0xC0 | (cp >> 6));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            s += static_cast<char>(0xE0 | (cp >> 12));
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            s += static_cast<char>(0xF0 | (cp >> 18));
            s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    // The length of a well-formed UTF-8 sequence of two to four bytes at p, else 0.
    std::size_t utf8Length() const {
        // Bytes past the end read as 0, which lies in none of the ranges below, so a sequence cut
        // short by the end of the text gives 0 instead of reading beyond it.
        const auto at = [&](std::ptrdiff_t i) -> unsigned {
            return p + i < end ? static_cast<unsigned char>(p[i]) : 0u;
        };
        const auto in = [](unsigned c, unsigned lo, unsigned hi) { return c >= lo && c <= hi; };
        const unsigned c = at(0);
        // Leads 0xC0 and 0xC1 are left out because they could only spell values below 0x80, which
        // belong in one byte.
        if (in(c, 0xC2, 0xDF)) return in(at(1), 0x80, 0xBF) ? 2 : 0;
        // A second byte below 0xA0 would be an overlong form of a value under 0x800.
        if (c == 0xE0) return in(at(1), 0xA0, 0xBF) && in(at(2), 0x80, 0xBF) ? 3 : 0;
        if (in(c, 0xE1, 0xEC) || in(c, 0xEE, 0xEF))
            return in(at(1), 0x80, 0xBF) && in(at(2), 0x80, 0xBF) ? 3 : 0;
        // Stopping at 0x9F keeps out U+D800 to U+DFFF, the surrogates, which UTF-8 may not encode.
        if (c == 0xED) return in(at(1), 0x80, 0x9F) && in(at(2), 0x80, 0xBF) ? 3 : 0;
        // A second byte below 0x90 would encode a value under 0x10000, which fits in three bytes.
        if (c == 0xF0)
            return in(at(1), 0x90, 0xBF) && in(at(2), 0x80, 0xBF) && in(at(3), 0x80, 0xBF) ? 4 : 0;
        if (in(c, 0xF1, 0xF3))
            return in(at(1), 0x80, 0xBF) && in(at(2), 0x80, 0xBF) && in(at(3), 0x80, 0xBF) ? 4 : 0;
        // Stopping at 0x8F keeps the value at or below U+10FFFF, the last code point.
        if (c == 0xF4)
            return in(at(1), 0x80, 0x8F) && in(at(2), 0x80, 0xBF) && in(at(3), 0x80, 0xBF) ? 4 : 0;
        return 0;
    }

    // A string after its opening quote, appended to the arena's bytes: {offset, length}.
    bool string(std::uint32_t& at, std::uint32_t& length) {
        const char* start = p;
        // The common case: plain printable ASCII up to the closing quote, copied at once.
        while (p < end) {
            const auto c = static_cast<unsigned char>(*p);
            if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
            ++p;
        }
        // The offset is taken before the append, so it marks the string's first byte. It is an
        // offset and not a pointer because chars_ may move as it grows.
        if (p < end && *p == '"') {
            at = static_cast<std::uint32_t>(a.chars_.size());
            length = static_cast<std::uint32_t>(p - start);
            a.chars_.append(start, p);
            ++p;
            return true;
        }
        // The plain run already scanned is kept, and the slow loop goes on from the byte that
        // stopped it. Decoded bytes gather in scratch and reach chars_ only once the closing quote
        // is found.
        scratch.assign(start, p);
        while (p < end) {
            const auto c = static_cast<unsigned char>(*p);
            if (c == '"') {
                ++p;
                at = static_cast<std::uint32_t>(a.chars_.size());
                length = static_cast<std::uint32_t>(scratch.size());
                a.chars_ += scratch;
                return true;
            }
            // Raw control characters, a line break among them, are not allowed inside a JSON
            // string and must be escaped.
            if (c < 0x20) return false;
            if (c < 0x80 && c != '\\') {
                scratch += static_cast<char>(c);
                ++p;
                continue;
            }
            if (c >= 0x80) {
                const std::size_t n = utf8Length();
                if (n == 0) return false;
                scratch.append(p, n);
                p += n;
                continue;
            }
            // A backslash as the last byte has nothing to escape. Otherwise p ends up just past
            // the escape letter, which is where read4() expects its digits.
            if (++p >= end) return false;
            const char e = *p++;
            switch (e) {
                case '"':
                    scratch += '"';
                    break;
                case '\\':
                    scratch += '\\';
                    break;
                case '/':
                    scratch += '/';
                    break;
                case 'b':
                    scratch += '\b';
                    break;
                case 'f':
                    scratch += '\f';
                    break;
                case 'n':
                    scratch += '\n';
                    break;
                case 'r':
                    scratch += '\r';
                    break;
                case 't':
                    scratch += '\t';
                    break;
                case 'u': {
                    unsigned cp;
                    if (!read4(cp)) return false;
                    // A low surrogate may only come second in a pair; on its own it stands for no
                    // character.
                    if (cp >= 0xDC00 && cp <= 0xDFFF) return false;
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        unsigned low;
                        if (end - p < 2 || p[0] != '\\' || p[1] != 'u') return false;
                        p += 2;
                        if (!read4(low) || low < 0xDC00 || low > 0xDFFF) return false;
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    }
                    putUtf8(scratch, cp);
                    break;
                }
                default:
                    return false;
            }
        }
        // The text ended before the closing quote.
        return false;
    }

    // The index returned is how the rest of the arena refers to the node; a pointer would go stale
    // when nodes_ grows.
    std::uint32_t addNode(const JsonArena::Node& n) {
        a.nodes_.push_back(n);
        return static_cast<std::uint32_t>(a.nodes_.size() - 1);
    }

    // A number by JSON's grammar, converted the way the JSON library converts it.
    bool number(std::uint32_t& out) {
        const char* start = p;
        bool whole = true;
        if (p < end && *p == '-') ++p;
        if (p >= end) return false;
        // A leading zero stands alone. In "012" the number ends after the 0, and run() then
        // refuses the text because a 1 is neither a comma, a closing bracket nor the end.
        if (*p == '0') {
            ++p;
        } else if (*p >= '1' && *p <= '9') {
            while (p < end && *p >= '0' && *p <= '9') ++p;
        } else {
            return false;
        }
        // At least one digit must follow the point, so "1." is refused. A point or an exponent
        // makes the value floating point even when it is whole, as in 1.0 or 1e2.
        if (p < end && *p == '.') {
            whole = false;
            ++p;
            if (p >= end || *p < '0' || *p > '9') return false;
            while (p < end && *p >= '0' && *p <= '9') ++p;
        }
        if (p < end && (*p == 'e' || *p == 'E')) {
            whole = false;
            ++p;
            if (p < end && (*p == '+' || *p == '-')) ++p;
            if (p >= end || *p < '0' || *p > '9') return false;
            while (p < end && *p >= '0' && *p <= '9') ++p;
        }
        JsonArena::Node n;
        // Up to 18 digits cannot overflow: summed here, as the C library would read them.
        if (const std::ptrdiff_t digits = p - start - (*start == '-'); whole && digits <= 18) {
            unsigned long long v = 0;
            for (const char* d = start + (*start == '-'); d < p; ++d)
                v = v * 10 + static_cast<unsigned>(*d - '0');
            // The sign picks the kind: "-25" sums to 25 and is stored as Int -25, while "25" is
            // Unsigned. "-0" becomes Int 0.
            if (*start == '-') {
                n.kind = Kind::Int;
                n.i = -static_cast<long long>(v);
            } else {
                n.kind = Kind::Unsigned;
                n.u = v;
            }
            out = addNode(n);
            return true;
        }
        // The C conversion functions need text that ends in a NUL, which the view does not
        // promise, so the number is copied.
        scratch.assign(start, p);
        char* stop = nullptr;
        if (whole) {
            // strtoll and strtoull set errno on overflow but do not reset it on success, so a
            // leftover value would look like a failure.
            errno = 0;
            if (*start == '-') {
                const long long v = std::strtoll(scratch.c_str(), &stop, 10);
                if (errno == 0 && stop == scratch.c_str() + scratch.size()) {
                    n.kind = Kind::Int;
                    n.i = v;
                    out = addNode(n);
                    return true;
                }
            } else {
                // 18446744073709551615 still fits here. One more sets errno, and control falls
                // through to the floating-point path below.
                const unsigned long long v = std::strtoull(scratch.c_str(), &stop, 10);
                if (errno == 0 && stop == scratch.c_str() + scratch.size()) {
                    n.kind = Kind::Unsigned;
                    n.u = v;
                    out = addNode(n);
                    return true;
                }
            }
        }
        // Too long for 64 bits, or a fraction or exponent: floating point, read with the
        // locale's decimal point as the C library expects it.
        if (const char* dp = std::localeconv()->decimal_point; dp && *dp && *dp != '.')
            std::replace(scratch.begin(), scratch.end(), '.', *dp);
        const double d = std::strtod(scratch.c_str(), &stop);
        // A number such as 1e400 overflows to infinity. Returning false refuses the whole text,
        // which sends parse() to the library for the error.
        if (!std::isfinite(d)) return false;  // the JSON library refuses these
        n.kind = Kind::Float;
        n.d = d;
        out = addNode(n);
        return true;
    }

    // The length is tested first so that memcmp stays inside the text. What follows the word is
    // not looked at here: in "truex" the x is refused by run().
    bool literal(const char* word, std::size_t n) {
        if (static_cast<std::size_t>(end - p) < n || std::memcmp(p, word, n) != 0) return false;
        p += n;
        return true;
    }

    // Reads a member's quoted name and colon and stops there; run() reads the value next and
    // place() fills it in.
    bool key() {
        skipSpace();
        if (p >= end || *p != '"') return false;
        ++p;
        // The value is a placeholder until place() overwrites it.
        JsonArena::Member m{0, 0, JsonArena::kNone};
        if (!string(m.keyAt, m.keyLength)) return false;
        skipSpace();
        if (p >= end || *p != ':') return false;
        ++p;
        members.push_back(m);
        return true;
    }

    // Hands a finished value to the container it is in; true with `done` set at the root.
    void place(std::uint32_t v, std::uint32_t& root) {
        // With an object on top, the last entry of `members` is the one waiting for its value: a
        // nested object's own members sat above it, but close() removed them before the nested
        // object is placed.
        if (open.empty())
            root = v;
        else if (open.back().object)
            members.back().value = v;
        else
            elements.push_back(v);
    }

    // Moves the innermost container's entries into the arena as one block and adds its node. For
    // [1,[2,3]] the inner array starts at 1 on the scratch list, which holds nodes 0, 1, 2.
    // Closing it copies 1, 2 to items_, cuts the list back to 0 and adds node 3. The outer array
    // then copies 0, 3, so its block starts at 2 with count 2.
    std::uint32_t close() {
        const Open o = open.back();
        open.pop_back();
        JsonArena::Node n;
        if (o.object) {
            n.kind = Kind::Object;
            n.first = static_cast<std::uint32_t>(a.members_.size());
            a.members_.insert(a.members_.end(), members.begin() + static_cast<long>(o.from),
                              members.end());
            members.resize(o.from);
            // The block just inserted is the tail of members_, as sortMembers() requires. The
            // count comes from its result because repeated keys may have been dropped.
            n.count = a.sortMembers(n.first);
        } else {
            n.kind = Kind::Array;
            n.first = static_cast<std::uint32_t>(a.items_.size());
            a.items_.insert(a.items_.end(), elements.begin() + static_cast<long>(o.from),
                            elements.end());
            n.count = static_cast<std::uint32_t>(elements.size() - o.from);
            elements.resize(o.from);
        }
        return addNode(n);
    }

    // The outer loop reads one value or opens a container; the inner loop places the finished
    // value and closes whatever ends after it. The result is the root's index, or kNone as soon as
    // anything does not fit.
    std::uint32_t run() {
        // A UTF-8 byte order mark at the very start is skipped.
        if (end - p >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) p += 3;
        std::uint32_t root = JsonArena::kNone;
        for (;;) {
            // A value.
            skipSpace();
            // The text ended where a value was due, as in an empty text or "[1,".
            if (p >= end) return JsonArena::kNone;
            std::uint32_t v = JsonArena::kNone;
            const char c = *p;
            if (c == '{' || c == '[') {
                ++p;
                // The start is taken from the list that matches the container's kind, the same one
                // close() will cut back.
                open.push_back({c == '{', c == '{' ? members.size() : elements.size()});
                skipSpace();
                // An empty container is recognised only here, right after it opens. A closing
                // bracket after a comma, as in "[1,]", reaches the value branches instead and is
                // refused.
                if (p < end && *p == (c == '{' ? '}' : ']')) {
                    ++p;
                    v = close();
                } else if (c == '{') {
                    // An object's first key is read before going round for its value. The
                    // container itself is not placed yet, since it becomes a value only when it
                    // closes.
                    if (!key()) return JsonArena::kNone;
                    continue;
                } else {
                    continue;
                }
            } else if (c == '"') {
                ++p;
                JsonArena::Node n;
                n.kind = Kind::String;
                if (!string(n.first, n.count)) return JsonArena::kNone;
                v = addNode(n);
            } else if (c == 't' || c == 'f') {
                const bool t = c == 't';
                if (!(t ? literal("true", 4) : literal("false", 5))) return JsonArena::kNone;
                JsonArena::Node n;
                n.kind = Kind::Bool;
                n.b = t;
                v = addNode(n);
            } else if (c == 'n') {
                if (!literal("null", 4)) return JsonArena::kNone;
                v = addNode(JsonArena::Node());
            } else if (c == '-' || (c >= '0' && c <= '9')) {
                if (!number(v)) return JsonArena::kNone;
            } else {
                return JsonArena::kNone;
            }
            // After a value: the next member or element, or the containers it closes.
            for (;;) {
                // Closing a container produces a value for the one around it, hence the loop. In
                // [[1]] the 1 is placed, the first bracket closes the inner array, which is placed
                // in turn, and the second bracket yields the root.
                place(v, root);
                if (open.empty()) {
                    // Once the root is complete only white space may follow; anything else refuses
                    // the text.
                    skipSpace();
                    return p == end ? root : JsonArena::kNone;
                }
                skipSpace();
                if (p >= end) return JsonArena::kNone;
                const bool object = open.back().object;
                if (*p == ',') {
                    ++p;
                    // After a comma an object needs another key, an array goes straight to its
                    // next value. The break returns to the outer loop for that value.
                    if (object && !key()) return JsonArena::kNone;
                    break;
                }
                // The bracket must match the kind of the innermost open container, so "[1}" is
                // refused here.
                if (*p != (object ? '}' : ']')) return JsonArena::kNone;
                ++p;
                v = close();
            }
        }
    }
};

// Works from `from` to the end of members_ and shortens the list afterwards, so the object's block
// must be the last one in it. Returns the number of members left.
std::uint32_t JsonArena::sortMembers(std::size_t from) {
    const auto less = [this](const Member& x, const Member& y) { return key(x) < key(y); };
    const auto same = [this](const Member& x, const Member& y) {
        return x.keyLength == y.keyLength &&
               std::memcmp(chars_.data() + x.keyAt, chars_.data() + y.keyAt, x.keyLength) == 0;
    };
    const std::size_t n = members_.size() - from;
    Member* m = members_.data() + from;
    if (n <= 16) {
        // An object of a scene has a handful of members: insertion sort, stable, in place.
        for (std::size_t i = 1; i < n; ++i) {
            // The comparison is strict, so equal keys do not pass each other and stay in text
            // order, which the removal of repeats below relies on.
            const Member x = m[i];
            std::size_t j = i;
            for (; j > 0 && less(x, m[j - 1]); --j) m[j] = m[j - 1];
            m[j] = x;
        }
    } else if (!std::is_sorted(m, m + n, less)) {
        // The sort has to be stable for the same reason: the last of several equal keys must still
        // be the last one written.
        std::stable_sort(m, m + n, less);
    }
    // Of a repeated key the last value stays, as the JSON library keeps it.
    std::size_t out = 0;
    // Compacts in place. {"a":1,"b":2,"a":3} is sorted to a:1, a:3, b:2; a:3 overwrites a:1, b:2
    // moves up behind it, and the result is 2.
    for (std::size_t i = 0; i < n; ++i) {
        if (out > 0 && same(m[out - 1], m[i]))
            m[out - 1] = m[i];
        else
            m[out++] = m[i];
    }
    members_.resize(from + out);
    return static_cast<std::uint32_t>(out);
}

std::uint32_t JsonArena::parseFast(std::string_view text) {
    // The sizes before parsing mark where this document begins, so a refused text can be undone
    // without touching documents parsed earlier.
    const std::size_t nodes = nodes_.size(), items = items_.size(), members = members_.size(),
                      chars = chars_.size();
    // Room for the text's strings and a node per few bytes, so the lists seldom move.
    chars_.reserve(chars + text.size());
    nodes_.reserve(nodes + text.size() / 8);
    // The parser keeps raw pointers into the text, so its bytes must stay in place until run()
    // returns.
    ArenaParser parser{*this, text.data(), text.data() + text.size(), {}, {}, {}, {}};
    const std::uint32_t root = parser.run();
    if (root == kNone) {
        // Cuts off the nodes, blocks and bytes that were added before the reader gave up.
        nodes_.resize(nodes);
        items_.resize(items);
        members_.resize(members);
        chars_.resize(chars);
    }
    return root;
}

// `error` is written only when kNone is returned; on success it keeps whatever the caller had in
// it.
std::uint32_t JsonArena::parse(std::string_view text, std::string_view file, std::string& error) {
    if (const std::uint32_t root = parseFast(text); root != kNone) return root;
    // Refused: the JSON library says why, in JsonFile's words. Should it take the text after
    // all, its tree is copied in, so a reader never sees less than the library would give.
    JsonFile r{std::string(file)};
    Json doc;
    try {
        doc = Json::parse(text.begin(), text.end());
    } catch (const Json::exception&) {
        // The text is parsed a second time through JsonFile, purely to obtain the message in its
        // wording with the file name.
        r.parse(text, doc);
        error = r.error();
        return kNone;
    }
    return fromJson(doc);
}

// Copies a library tree depth first: children are added before their parent, whose block can then
// list their indices. It recurses once per level of nesting.
std::uint32_t JsonArena::fromJson(const Json& j) {
    Node n;
    switch (j.type()) {
        case Json::value_t::boolean:
            n.kind = Kind::Bool;
            n.b = j.get<bool>();
            break;
        case Json::value_t::number_integer:
            n.kind = Kind::Int;
            n.i = j.get<long long>();
            break;
        case Json::value_t::number_unsigned:
            n.kind = Kind::Unsigned;
            n.u = j.get<unsigned long long>();
            break;
        case Json::value_t::number_float:
            n.kind = Kind::Float;
            n.d = j.get<double>();
            break;
        case Json::value_t::string:
            // Returns directly because addString() adds the node itself; going on to the end would
            // add a second one.
            return addString(j.get_ref<const std::string&>(), Kind::String);
        case Json::value_t::array: {
            // Indices gather in a local list first. Nested arrays append to items_ during the
            // recursion, and writing there directly would mix their entries into this block.
            std::vector<std::uint32_t> kids;
            for (const Json& e : j) kids.push_back(fromJson(e));
            n.kind = Kind::Array;
            n.first = static_cast<std::uint32_t>(items_.size());
            n.count = static_cast<std::uint32_t>(kids.size());
            items_.insert(items_.end(), kids.begin(), kids.end());
            break;
        }
        case Json::value_t::object: {
            std::vector<Member> kids;
            for (const auto& [k, v] : j.items()) {
                // The key's offset is noted before its bytes and before the value, whose own
                // strings land behind it in chars_.
                const std::uint32_t at = static_cast<std::uint32_t>(chars_.size());
                chars_ += k;
                kids.push_back({at, static_cast<std::uint32_t>(k.size()), fromJson(v)});
            }
            n.kind = Kind::Object;
            n.first = static_cast<std::uint32_t>(members_.size());
            members_.insert(members_.end(), kids.begin(), kids.end());
            n.count = sortMembers(n.first);
            break;
        }
        // Null, and types that JSON text cannot produce, keep the node's default kind of Null.
        default:
            break;
    }
    nodes_.push_back(n);
    return static_cast<std::uint32_t>(nodes_.size() - 1);
}

std::uint32_t JsonArena::addString(std::string_view s, Kind kind) {
    Node n;
    n.kind = kind;
    n.first = static_cast<std::uint32_t>(chars_.size());
    n.count = static_cast<std::uint32_t>(s.size());
    chars_ += s;
    nodes_.push_back(n);
    return static_cast<std::uint32_t>(nodes_.size() - 1);
}

// Only the slot changes; the node it named before stays in nodes_. The index is not checked and
// must be below the array's count.
void JsonArena::setElement(std::uint32_t array, std::size_t index, std::uint32_t value) {
    items_[nodes_[array].first + index] = value;
}

void JsonArena::setMember(std::uint32_t object, std::string_view k, std::uint32_t value) {
    // This reference stays good through the function because nothing here adds to nodes_.
    Node& o = nodes_[object];
    for (std::uint32_t i = 0; i < o.count; ++i)
        if (key(members_[o.first + i]) == k) {
            members_[o.first + i].value = value;
            return;
        }
    // A new key: the object's members move to the end of the list with it among them.
    const std::uint32_t keyAt = static_cast<std::uint32_t>(chars_.size());
    chars_ += k;
    const std::size_t from = members_.size();
    // The enlarged block has to be the tail of members_ for sortMembers(); the old block stays
    // behind, no longer referred to.
    for (std::uint32_t i = 0; i < o.count; ++i) members_.push_back(members_[o.first + i]);
    members_.push_back({keyAt, static_cast<std::uint32_t>(k.size()), value});
    o.first = static_cast<std::uint32_t>(from);
    // Sorting puts the new key in its place: adding "b" to a, c gives a, c, b and then a, b, c, as
    // find() needs.
    o.count = sortMembers(from);
}

// The object starts empty and belongs to nothing until its index is given to setMember() or
// setElement(). Its first key moves `first` to a fresh block.
std::uint32_t JsonArena::addObject() {
    Node n;
    n.kind = Kind::Object;
    n.first = static_cast<std::uint32_t>(members_.size());
    nodes_.push_back(n);
    return static_cast<std::uint32_t>(nodes_.size() - 1);
}

// All four lists are emptied together since they index one another. Node indices and views handed
// out earlier mean nothing afterwards.
void JsonArena::clear() {
    nodes_.clear();
    items_.clear();
    members_.clear();
    chars_.clear();
}

// Reads through the arena pointer without a test, as do the other readers, so a view that came
// from find() needs valid() checked first.
Kind JsonView::kind() const {
    return arena_->nodes_[node_].kind;
}

// The node's values share one union, so this has meaning only when kind() is Bool.
bool JsonView::boolean() const {
    return arena_->nodes_[node_].b;
}

double JsonView::number() const {
    const auto& n = arena_->nodes_[node_];
    switch (n.kind) {
        case Kind::Int:
            return static_cast<double>(n.i);
        case Kind::Unsigned:
            return static_cast<double>(n.u);
        case Kind::Float:
            return n.d;
        default:
            return 0;
    }
}

// Floating-point values lose their fraction towards zero: 2.9 gives 2 and -2.9 gives -2. Anything
// that is not a number gives 0.
long long JsonView::integer() const {
    const auto& n = arena_->nodes_[node_];
    switch (n.kind) {
        case Kind::Int:
            return n.i;
        case Kind::Unsigned:
            return static_cast<long long>(n.u);
        case Kind::Float:
            return static_cast<long long>(n.d);
        default:
            return 0;
    }
}

// A negative Int wraps around modulo 2^64, so -1 becomes 18446744073709551615.
unsigned long long JsonView::unsignedInteger() const {
    const auto& n = arena_->nodes_[node_];
    switch (n.kind) {
        case Kind::Int:
            return static_cast<unsigned long long>(n.i);
        case Kind::Unsigned:
            return n.u;
        case Kind::Float:
            return static_cast<unsigned long long>(n.d);
        default:
            return 0;
    }
}

// The view is not NUL-terminated: the next string's bytes may follow directly. It fits String
// nodes only, because in arrays and objects first and count refer to other lists.
std::string_view JsonView::str() const {
    const auto& n = arena_->nodes_[node_];
    return {arena_->chars_.data() + n.first, n.count};
}

std::size_t JsonView::size() const {
    const auto& n = arena_->nodes_[node_];
    // The kind is tested because count also holds a string's byte length; without the test "abc"
    // would report 3 elements.
    return n.kind == Kind::Array || n.kind == Kind::Object ? n.count : 0;
}

// For arrays only, with i below size(); neither is checked. The slot holds a node index, which
// becomes a view on the same arena.
JsonView JsonView::operator[](std::size_t i) const {
    const auto& n = arena_->nodes_[node_];
    return {arena_, arena_->items_[n.first + i]};
}

JsonView JsonView::find(std::string_view key) const {
    const auto& n = arena_->nodes_[node_];
    if (n.kind != Kind::Object) return {};
    const auto* first = arena_->members_.data() + n.first;
    const auto* last = first + n.count;
    const char* chars = arena_->chars_.data();
    // Small objects are scanned in order, comparing lengths first so that most mismatches cost no
    // byte comparison. Larger ones use binary search, which needs the order sortMembers() left.
    if (n.count <= 8) {
        for (const auto* m = first; m != last; ++m)
            if (m->keyLength == key.size() &&
                std::memcmp(chars + m->keyAt, key.data(), key.size()) == 0)
                return {arena_, m->value};
        return {};
    }
    const auto* it = std::lower_bound(
        first, last, key,
        [this](const JsonArena::Member& m, std::string_view k) { return arena_->key(m) < k; });
    // lower_bound gives the first key not less than the one sought, so looking for "b" among a and
    // c lands on c; the equality test turns that into a miss.
    if (it == last || arena_->key(*it) != key) return {};
    return {arena_, it->value};
}

// For objects only, with i below size(). The same i passed to valueAt() gives the value that
// belongs to this key.
std::string_view JsonView::keyAt(std::size_t i) const {
    return arena_->key(arena_->members_[arena_->nodes_[node_].first + i]);
}

JsonView JsonView::valueAt(std::size_t i) const {
    return {arena_, arena_->members_[arena_->nodes_[node_].first + i].value};
}

// Builds an independent copy, recursing into arrays and objects, so the result does not depend on
// the arena afterwards.
nlohmann::json JsonView::toJson() const {
    switch (kind()) {
        case Kind::Null:
            return nullptr;
        case Kind::Bool:
            return boolean();
        case Kind::Int:
            // Each number kind is returned in its own stored type, so the library value keeps the
            // distinction between signed, unsigned and floating point.
            return arena_->nodes_[node_].i;
        case Kind::Unsigned:
            return arena_->nodes_[node_].u;
        case Kind::Float:
            return arena_->nodes_[node_].d;
        case Kind::String:
            return std::string(str());
        case Kind::Array: {
            nlohmann::json a = nlohmann::json::array();
            for (std::size_t i = 0; i < size(); ++i) a.push_back((*this)[i].toJson());
            return a;
        }
        case Kind::Object: {
            nlohmann::json o = nlohmann::json::object();
            for (std::size_t i = 0; i < size(); ++i) o[std::string(keyAt(i))] = valueAt(i).toJson();
            return o;
        }
    }
    return nullptr;
}

}  // namespace runtime
