/*
 * Keeps object templates in a table filled from code and reads text and JSON from files under one
 * root folder. The file loads differ in extension and error wording but share ReadFile, which
 * checks the name, then the root, then the file. A failed search for the root is kept as text and
 * reported by each later file load, so constructing the object does not fail.
 */
#include "platform/resources/Resources.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "base/Assert.h"
#include "platform/resources/AssetLocator.h"
#include "protocol/json/BoundedJson.h"

namespace Platform {
namespace {

// Resource paths are relative names inside the assets folder, never a way out of it.
bool IsValidPath(const std::string& path) {
    // Names may hold subfolders. A leading slash is refused because joining an absolute path to
    // the root would replace the root. "Configs/Car" passes, "../Car" and "Configs/../Car" do not.
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos)
        return false;
    for (const auto& part : std::filesystem::path(path))
        if (part == ".." || part == ".")
            return false;
    return true;
}

}  // namespace

Resources::Resources(std::filesystem::path assetsRoot) : Resources(std::move(assetsRoot), {}) {}

Resources::Resources(std::filesystem::path assetsRoot, std::string rootError)
    : _root(std::move(assetsRoot)), _rootError(std::move(rootError)) {}

Resources Resources::Located() {
    auto found = AssetLocator::Find();
    if (found)
        return Resources(found.Value(), {});
    return Resources({}, found.ErrorText());
}

void Resources::RegisterTemplate(const std::string& path, TemplateBuilder build) {
    // Both checks come before the table changes, so a repeated path leaves the first template in
    // place and an empty function is not stored.
    if (!BUMPER_CHECK(!HasTemplate(path), "an object template path is registered twice") ||
        !BUMPER_CHECK(build, "an object template needs a build function"))
        return;
    _templates.emplace(path, std::move(build));
}

Result<TemplateBuilder> Resources::LoadTemplate(const std::string& path) const {
    auto it = _templates.find(path);
    if (it == _templates.end())
        return Error{"Resources: no object template '" + path + "'"};
    return it->second;
}

Result<std::string> Resources::ReadFile(const std::string& path, const char* extension,
                                        const char* kind) const {
    if (!IsValidPath(path))
        return Error{std::string("Resources: bad ") + kind + " path '" + path + "'"};
    if (_root.empty())
        return Error{std::string("Resources: no ") + kind + " '" + path +
                     "': " + (_rootError.empty() ? "no assets folder" : _rootError)};
    // The extension is appended to the name rather than replacing one, so a dot in the name
    // survives: "Level1.2" is read from "Level1.2.txt".
    const std::filesystem::path file = _root / (path + extension);
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return Error{std::string("Resources: no ") + kind + " '" + path + "' (no file " +
                     file.string() + ")"};
    // An empty file gives an empty string, not an error.
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        return Error{std::string("Resources: cannot read ") + file.string()};
    return text.str();
}

Result<std::string> Resources::LoadText(const std::string& path) const {
    return ReadFile(path, ".txt", "text resource");
}

Result<std::string> Resources::LoadJsonText(const std::string& path) const {
    return ReadFile(path, ".json", "configuration asset");
}

Result<nlohmann::json> Resources::LoadJson(const std::string& path) const {
    auto text = ReadFile(path, ".json", "configuration asset");
    if (!text)
        return Error{text.ErrorText()};
    nlohmann::json document;
    std::string problem;
    if (!Protocol::Json::Parse(text.Value(), document, &problem))
        return Error{"Resources: configuration asset '" + path + "' is not valid JSON: " + problem};
    return document;
}

}  // namespace Platform
