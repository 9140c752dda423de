#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "game/util/JsonNode.h"
#include "game/util/NotifiableValue.h"
#include "game/util/TypeTag.h"

namespace CoreEngine::Scripts::Utils {

namespace Detail {
template <typename T>
struct IsNotifiable : std::false_type {};
template <typename V>
struct IsNotifiable<NotifiableValue<V>> : std::true_type {};

template <typename T>
struct IsVector : std::false_type {};
template <typename X>
struct IsVector<std::vector<X>> : std::true_type {};

// A map written as a JSON object whose member order matters: a list of (name, value) pairs.
template <typename T>
struct IsOrderedMap : std::false_type {};
template <typename V>
struct IsOrderedMap<std::vector<std::pair<std::string, V>>> : std::true_type {};

template <typename T>
struct IsSharedPtr : std::false_type {};
template <typename B>
struct IsSharedPtr<std::shared_ptr<B>> : std::true_type {};
}  // namespace Detail

/// A base class whose elements in a list are chosen by their "_type" tag: it makes an instance
/// for a dotted class name (null for a name it does not know), a bare one for an untagged
/// element, and reads and writes the members of whatever class an instance is.
template <typename B>
concept Polymorphic = requires(std::string_view name) {
    { B::CreateForClass(name) } -> std::same_as<std::shared_ptr<B>>;
    { B::CreateBare() } -> std::same_as<std::shared_ptr<B>>;
};

/// Fills a freshly made object from a parsed document, following the reading rules of the
/// documents: "_type", when present, first and naming the declared class (or, for polymorphic
/// elements, choosing it); members named as a field replace that field, in document order, so
/// a repeated member wins the second time; other members are ignored; absent fields keep the
/// constructor's values. The first problem throws Failure, whose text starts with the JSON path.
class ObjectReader {
public:
    /// The one exception of reading; SerializeHelper turns it into an error value.
    class Failure : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    /// Reads a document root of class T. Throws Failure.
    template <typename T>
    void ReadRoot(const JsonNode& node, T& object) {
        Read(node, object);
    }

    /// Reads the members of an object into the fields of T, after its tag has been checked.
    template <typename T>
    void ReadMembers(const JsonNode& node, T& object) {
        for (std::size_t i = 0; i < node.Members.size(); ++i) {
            const JsonNode::Member& member = node.Members[i];
            if (member.Name == "_type") {
                if (i != 0)
                    Fail("\"_type\" must be the first member");
                continue;
            }
            bool done = false;
            T::Reflect(object, [&](std::string_view name, auto& field) {
                if (done || name != member.Name)
                    return;
                done = true;
                Scope scope(*this, name);
                Read(member.Value, field);
            });
        }
    }

    /// Reads any supported value: a class, a wrapper, a list, an ordered map, a polymorphic
    /// pointer, text, a number, a bool or an enum.
    template <typename T>
    void Read(const JsonNode& node, T& out) {
        if constexpr (Reflectable<T>) {
            ExpectObject(node);
            CheckTag(node, TypeTag::DottedName<T>());
            ReadMembers(node, out);
        } else if constexpr (Detail::IsNotifiable<T>::value) {
            ReadWrapper(node, out);
        } else if constexpr (Detail::IsOrderedMap<T>::value) {
            ReadOrderedMap(node, out);
        } else if constexpr (Detail::IsVector<T>::value) {
            ReadList(node, out);
        } else if constexpr (Detail::IsSharedPtr<T>::value) {
            ReadPolymorphic(node, out);
        } else if constexpr (std::is_same_v<T, bool>) {
            if (node.Type != JsonNode::Kind::Bool)
                Fail(Expected("true or false", node));
            out = node.Bool;
        } else if constexpr (std::is_same_v<T, float>) {
            out = ReadFloat(node);
        } else if constexpr (std::is_same_v<T, std::int32_t>) {
            out = static_cast<std::int32_t>(ReadWhole(node, INT32_MIN, INT32_MAX));
        } else if constexpr (std::is_same_v<T, std::uint32_t>) {
            out = static_cast<std::uint32_t>(ReadWhole(node, 0, UINT32_MAX));
        } else if constexpr (std::is_same_v<T, std::string>) {
            out = ReadText(node).value_or(std::string());
        } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
            out = ReadText(node);
        } else if constexpr (std::is_enum_v<T>) {
            const auto number = ReadWhole(node, INT32_MIN, INT32_MAX);
            const T value = static_cast<T>(number);
            if (!IsDefinedEnumValue(value)) {
                Fail(std::to_string(number) + " is no member of " + TypeTag::DottedName<T>());
            }
            out = value;
        } else {
            static_assert(sizeof(T) == 0, "this type cannot be read from a document");
        }
    }

    /// Throws Failure with the current JSON path and the problem.
    [[noreturn]] void Fail(const std::string& problem) const;

private:
    // Adds one step to the JSON path while it lives.
    class Scope {
    public:
        Scope(ObjectReader& reader, std::string_view member) : _reader(reader) {
            _reader._path.push_back('.' + std::string(member));
        }
        Scope(ObjectReader& reader, std::size_t index) : _reader(reader) {
            _reader._path.push_back('[' + std::to_string(index) + ']');
        }
        ~Scope() { _reader._path.pop_back(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        ObjectReader& _reader;
    };

    template <typename V>
    void ReadWrapper(const JsonNode& node, NotifiableValue<V>& out) {
        ExpectObject(node);
        CheckTag(node, TypeTag::WrapperName<V>());
        // A wrapper member is a new wrapper made without argument, then given "Value".
        V value{};
        for (std::size_t i = 0; i < node.Members.size(); ++i) {
            const JsonNode::Member& member = node.Members[i];
            if (member.Name == "_type" && i != 0)
                Fail("\"_type\" must be the first member");
            if (member.Name != "Value")
                continue;
            Scope scope(*this, member.Name);
            Read(member.Value, value);
        }
        // The object is fresh, so nobody is subscribed and this notifies nobody.
        out.SetValue(std::move(value));
    }

    template <typename X>
    void ReadList(const JsonNode& node, std::vector<X>& out) {
        if (node.Type == JsonNode::Kind::Null) {
            out.clear();
            return;
        }
        if (node.Type != JsonNode::Kind::Array)
            Fail(Expected("an array", node));
        std::vector<X> list;
        list.reserve(node.Items.size());
        for (std::size_t i = 0; i < node.Items.size(); ++i) {
            Scope scope(*this, i);
            X item{};
            Read(node.Items[i], item);
            list.push_back(std::move(item));
        }
        out = std::move(list);
    }

    template <typename V>
    void ReadOrderedMap(const JsonNode& node, std::vector<std::pair<std::string, V>>& out) {
        if (node.Type == JsonNode::Kind::Null) {
            out.clear();
            return;
        }
        ExpectObject(node);
        std::vector<std::pair<std::string, V>> map;
        for (std::size_t i = 0; i < node.Members.size(); ++i) {
            const JsonNode::Member& member = node.Members[i];
            if (i == 0 && member.Name == "_type")
                continue;  // names the map's own class
            Scope scope(*this, Printable(member.Name));
            V value{};
            Read(member.Value, value);
            auto it = map.begin();
            while (it != map.end() && it->first != member.Name)
                ++it;
            if (it != map.end()) {
                it->second = std::move(value);  // a repeated key keeps its first place
            } else {
                map.emplace_back(member.Name, std::move(value));
            }
        }
        out = std::move(map);
    }

    template <typename B>
    void ReadPolymorphic(const JsonNode& node, std::shared_ptr<B>& out) {
        static_assert(Polymorphic<B>, "a list of base pointers needs a class registry");
        ExpectObject(node);
        std::shared_ptr<B> object;
        if (const std::string* tag = FirstTag(node)) {
            if (auto name = TypeTag::ClassName(*tag))
                object = B::CreateForClass(*name);
            if (!object)
                Fail("unknown type tag '" + Printable(*tag) + "'");
        } else {
            object = B::CreateBare();
        }
        object->ReadMembers(*this, node);
        out = std::move(object);
    }

    void ExpectObject(const JsonNode& node) const;
    // The first member's text when it is "_type"; throws when "_type" is not a string.
    const std::string* FirstTag(const JsonNode& node) const;
    void CheckTag(const JsonNode& node, const std::string& dottedName) const;
    float ReadFloat(const JsonNode& node) const;
    std::int64_t ReadWhole(const JsonNode& node, std::int64_t min, std::int64_t max) const;
    std::optional<std::string> ReadText(const JsonNode& node) const;
    static std::string Expected(std::string_view what, const JsonNode& node);
    // Document text as it goes into a message: control characters escaped, at most 160 bytes.
    static std::string Printable(std::string_view text);

    std::vector<std::string> _path;
};

}  // namespace CoreEngine::Scripts::Utils
