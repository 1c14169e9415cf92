// A JSON document parsed once into flat arrays: nodes, element lists, member lists and one
// buffer of string bytes. Reading it allocates nothing; a JsonView is an index into it.
//
// It reads exactly what the JSON library reads and gives the same values: members of an
// object come sorted by key with a repeated key's last value kept, non-negative whole
// numbers are unsigned, whole numbers beyond 64 bits are floating point. Text the fast
// reader does not take is handed to the JSON library, so every error (syntax errors with
// their byte, numbers too large to hold) reads as JsonFile's does.
//
// Loaders may edit a document before they read it (imports): parse another text into the
// same arena, replace an element, set a member. Edits append; nothing is freed until the
// arena goes.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace runtime {

class JsonArena;

class JsonView {
  public:
    enum class Kind : std::uint8_t { Null, Bool, Int, Unsigned, Float, String, Array, Object };

    JsonView() = default;
    JsonView(const JsonArena* arena, std::uint32_t node) : arena_(arena), node_(node) {}

    // False for the view a failed find() gives.
    bool valid() const { return arena_ != nullptr; }
    std::uint32_t node() const { return node_; }
    const JsonArena* arena() const { return arena_; }

    Kind kind() const;
    bool is_null() const { return kind() == Kind::Null; }
    bool is_boolean() const { return kind() == Kind::Bool; }
    bool is_number() const {
        const Kind k = kind();
        return k == Kind::Int || k == Kind::Unsigned || k == Kind::Float;
    }
    bool is_number_integer() const { return kind() == Kind::Int || kind() == Kind::Unsigned; }
    bool is_number_unsigned() const { return kind() == Kind::Unsigned; }
    bool is_string() const { return kind() == Kind::String; }
    bool is_array() const { return kind() == Kind::Array; }
    bool is_object() const { return kind() == Kind::Object; }

    bool boolean() const;
    // Numbers converted as the JSON library's get<T>() converts them.
    double number() const;
    long long integer() const;
    unsigned long long unsignedInteger() const;
    // A string's bytes; valid until the arena is next edited.
    std::string_view str() const;

    // Elements of an array, members of an object; 0 for anything else.
    std::size_t size() const;
    JsonView operator[](std::size_t i) const;
    JsonView operator[](std::string_view key) const { return find(key); }
    JsonView operator[](const char* key) const { return find(key); }
    // A member of an object: an invalid view when missing or not an object.
    JsonView find(std::string_view key) const;
    bool contains(std::string_view key) const { return find(key).valid(); }
    // The i-th member (in key order) of an object.
    std::string_view keyAt(std::size_t i) const;
    JsonView valueAt(std::size_t i) const;

    // The value as a JSON library value (for the rare reader that needs one).
    nlohmann::json toJson() const;

  private:
    const JsonArena* arena_ = nullptr;
    std::uint32_t node_ = 0;
};

class JsonArena {
  public:
    static constexpr std::uint32_t kNone = 0xffffffffu;

    // Parses `text` into this arena; returns its root node, or kNone with `error` set to
    // "file: /: valid JSON (...)" as JsonFile gives it.
    std::uint32_t parse(std::string_view text, std::string_view file, std::string& error);
    // The fast reader alone: kNone for anything it does not take. That is every text the
    // JSON library refuses, and a rare few it takes: the library stops at a NUL byte where a
    // token should start, so "{...}" followed by a NUL and anything at all is a document to
    // it. parse() hands those to the library and copies its tree in.
    std::uint32_t parseFast(std::string_view text);

    JsonView view(std::uint32_t node) const { return JsonView(this, node); }

    // Edits. `object` must be an object node, `array` an array node.
    void setElement(std::uint32_t array, std::size_t index, std::uint32_t value);
    void setMember(std::uint32_t object, std::string_view key, std::uint32_t value);
    std::uint32_t addObject();

    void clear();

  private:
    friend class JsonView;
    friend struct ArenaParser;

    struct Node {
        JsonView::Kind kind = JsonView::Kind::Null;
        std::uint32_t first = 0;  // string: byte offset; array: in items_; object: in members_
        std::uint32_t count = 0;  // string: length; array, object: how many
        union {
            bool b;
            long long i;
            unsigned long long u;
            double d;
        };
        Node() : d(0) {}
    };
    struct Member {
        std::uint32_t keyAt;
        std::uint32_t keyLength;
        std::uint32_t value;
    };

    std::string_view key(const Member& m) const { return {chars_.data() + m.keyAt, m.keyLength}; }
    std::uint32_t fromJson(const nlohmann::json& j);
    std::uint32_t addString(std::string_view s, JsonView::Kind kind);
    // Sorts members [from, end) by key and drops all but the last of a repeated key.
    std::uint32_t sortMembers(std::size_t from);

    std::vector<Node> nodes_;
    std::vector<std::uint32_t> items_;
    std::vector<Member> members_;
    std::string chars_;
};

}  // namespace runtime
