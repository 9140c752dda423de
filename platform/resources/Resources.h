#pragma once

#include <filesystem>
#include <string>
#include <unordered_map>

#include <nlohmann/json_fwd.hpp>

#include "base/Result.h"
#include "platform/core/Engine.h"

namespace Platform {

/// The application's resources by path: object templates (build functions registered in
/// code, "Popups/PopupOnlyText", "Prefabs/Car0"), text resources ("Vocabulary" is
/// assets/Vocabulary.txt) and JSON configuration assets ("Configs/StaticDataHolder" is
/// assets/Configs/StaticDataHolder.json). A missing or broken resource is an error value with
/// a message naming it, never a crash. Main thread only.
class Resources {
public:
    /// Resources whose files live in the given assets folder.
    explicit Resources(std::filesystem::path assetsRoot);
    /// Resources in the folder AssetLocator finds; when it finds none, every file load answers
    /// the locator's error (templates still work).
    static Resources Located();

    /// The assets folder; empty when none was found.
    const std::filesystem::path& AssetsRoot() const { return _root; }

    /// Registers a template under a path; a path is registered once.
    void RegisterTemplate(const std::string& path, TemplateBuilder build);
    bool HasTemplate(const std::string& path) const { return _templates.count(path) != 0; }
    /// The build function of a template, to give to Engine::Instantiate or
    /// DiContainer::Instantiate.
    Result<TemplateBuilder> LoadTemplate(const std::string& path) const;

    /// The whole text of assets/<path>.txt, bytes as they are.
    Result<std::string> LoadText(const std::string& path) const;
    /// The text of assets/<path>.json, for readers with rules of their own.
    Result<std::string> LoadJsonText(const std::string& path) const;
    /// The parsed document of assets/<path>.json.
    Result<nlohmann::json> LoadJson(const std::string& path) const;

private:
    Resources(std::filesystem::path assetsRoot, std::string rootError);
    Result<std::string> ReadFile(const std::string& path, const char* extension,
                                 const char* kind) const;

    std::filesystem::path _root;
    std::string _rootError;
    std::unordered_map<std::string, TemplateBuilder> _templates;
};

}  // namespace Platform
