#pragma once

#include <memory>
#include <string_view>

#include "game/util/JsonNode.h"
#include "game/util/ObjectReader.h"
#include "game/util/ObjectWriter.h"

namespace CoreEngine::Scripts::Configs {

/// A configuration record of any class, as a holder's list keeps them. An instance of this class
/// itself is a bare record: what an untagged element of a holder's list becomes; no lookup finds
/// it. Record classes derive through ConfigRecord.
class BaseConfig {
public:
    static constexpr std::string_view TypeName = "CoreEngine.Scripts.Configs.BaseConfig";

    virtual ~BaseConfig() = default;

    /// A new record of the record class with this dotted name; null when no record class has it.
    static std::shared_ptr<BaseConfig> CreateForClass(std::string_view dottedName);
    /// A new bare record.
    static std::shared_ptr<BaseConfig> CreateBare();

    /// The dotted class name of this record.
    virtual std::string_view ClassName() const { return TypeName; }
    /// Reads this record's fields from an element whose tag chose its class.
    virtual void ReadMembers(Utils::ObjectReader& reader, const Utils::JsonNode& node) {
        reader.ReadMembers(node, *this);
    }
    /// Writes this record as a tagged object.
    virtual void WriteObject(Utils::ObjectWriter& writer) const { writer.WriteClass(*this); }

    template <typename Self, typename Visit>
    static void Reflect(Self&, Visit&&) {}
};

/// Base of every record class: gives it its place in a holder's list by its TypeName and
/// Reflect.
template <typename Derived>
class ConfigRecord : public BaseConfig {
public:
    std::string_view ClassName() const override { return Derived::TypeName; }
    void ReadMembers(Utils::ObjectReader& reader, const Utils::JsonNode& node) override {
        reader.ReadMembers(node, static_cast<Derived&>(*this));
    }
    void WriteObject(Utils::ObjectWriter& writer) const override {
        writer.WriteClass(static_cast<const Derived&>(*this));
    }
};

}  // namespace CoreEngine::Scripts::Configs
