// Writes and reads a shared pointer to a base class whose concrete class is known
// only at run time, choosing the class by its "_type". One instance per base class;
// its tables are built once, on first use, and never change afterwards.
#pragma once

#include "engine/jsondocument.h"
#include "engine/typeparsetraits.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

namespace zp {

// How a registered class is made from its document. A class that cannot be built
// from a plain value (an element) provides, next to its class,
//   std::shared_ptr<T> readDocument(nlohmann::json const&, std::type_identity<T>);
// which may return an empty pointer when the document yields no object.
template <class T> std::shared_ptr<T> makeSharedFromDocument(nlohmann::json const& document) {
    if constexpr (requires { readDocument(document, std::type_identity<T>{}); })
        return readDocument(document, std::type_identity<T>{});
    else
        return std::make_shared<T>(document.get<T>());
}

template <class Base, class... Classes> class PolymorphicJsonSerializer {
public:
    using Write = void (*)(nlohmann::json&, Base const&);
    using Read = std::shared_ptr<Base> (*)(nlohmann::json const&);
    struct Serializer {
        Write write;
        Read read;
    };

    static_assert((std::is_base_of_v<Base, Classes> && ...), "every registered class derives from the base");
    static_assert(
        [] {
            constexpr std::string_view names[] = {std::string_view{}, TypeParseTraits<Classes>::name...};
            for (std::size_t i = 1; i < std::size(names); ++i)
                for (std::size_t k = i + 1; k < std::size(names); ++k)
                    if (names[i] == names[k]) return false;
            return true;
        }(),
        "type names are unique");

    // An empty pointer gives null; an unregistered class throws and fills nothing.
    static void to_json(nlohmann::json& document, std::shared_ptr<Base> const& object) {
        if (!object) {
            document = nullptr;
            return;
        }
        const Base& ref = *object;
        const auto name = _type_names().find(std::type_index(typeid(ref)));
        if (name == _type_names().end()) throwKeyNotFound();
        const auto entry = _serializers().find(name->second);
        if (entry == _serializers().end()) throwKeyNotFound();
        entry->second.write(document, ref);
    }

    // Null gives an empty pointer; otherwise "_type" (required, a string) chooses the class.
    static std::shared_ptr<Base> from_json(nlohmann::json const& document) {
        if (document.is_null()) return nullptr;
        const std::string name = document.at("_type").template get<std::string>();
        const auto entry = _serializers().find(name);
        if (entry == _serializers().end()) throwKeyNotFound();
        return entry->second.read(document);
    }

    static std::unordered_map<std::type_index, std::string_view> const& _type_names() {
        static const std::unordered_map<std::type_index, std::string_view> table{
            {std::type_index(typeid(Classes)), TypeParseTraits<Classes>::name}...};
        return table;
    }

    static std::unordered_map<std::string_view, Serializer> const& _serializers() {
        static const std::unordered_map<std::string_view, Serializer> table{
            {TypeParseTraits<Classes>::name, Serializer{&write<Classes>, &read<Classes>}}...};
        return table;
    }

private:
    // Chosen only through the object's own run-time type, so the cast is exact.
    template <class T> static void write(nlohmann::json& document, Base const& object) {
        nlohmann::adl_serializer<T>::to_json(document, static_cast<T const&>(object));
    }
    template <class T> static std::shared_ptr<Base> read(nlohmann::json const& document) {
        if (document.is_null()) return nullptr;
        return makeSharedFromDocument<T>(document);
    }
};

}  // namespace zp
