#pragma once

#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "base/Result.h"
#include "game/util/JsonNode.h"
#include "game/util/ObjectReader.h"
#include "game/util/ObjectWriter.h"

namespace CoreEngine::Scripts::Utils {

/// Turns documents (the game state, the configuration holders, the built-in assets) into
/// compact JSON text and back.
class SerializeHelper {
public:
    /// The document text of obj: compact JSON, "_type" first in every object of a class.
    template <typename T>
    static std::string ToString(const T& obj) {
        ObjectWriter writer;
        writer.Write(obj);
        return writer.Take();
    }

    /// A new T made with its constructor and filled from the text. Any input, however broken,
    /// ends in an error whose text names the problem and where it is ("$.Xp.Value: expected a
    /// number, got a string"); nothing throws.
    template <typename T>
    static Platform::Result<std::shared_ptr<T>> Parse(std::string_view json) {
        auto tree = JsonNode::Parse(json);
        if (!tree)
            return Platform::Error{tree.ErrorText()};
        try {
            auto object = std::make_shared<T>();
            ObjectReader reader;
            reader.ReadRoot(tree.Value(), *object);
            return object;
        } catch (const std::exception& ex) {
            return Platform::Error{ex.what()};
        }
    }
};

}  // namespace CoreEngine::Scripts::Utils
