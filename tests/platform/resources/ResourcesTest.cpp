/*
 * Checks how the assets folder is found and how text, JSON and object templates are loaded from
 * it. The locator tests build small folder trees and compare the place that is chosen, or the
 * error. The loading tests write files into a scratch folder and expect failures to come back as
 * values whose message names the resource. The last test registers a template in code and lets the
 * container build it, so that injection and waking are covered too.
 */
#include "platform/resources/Resources.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "platform/di/DiContainer.h"
#include "platform/resources/AssetLocator.h"
#include "support/EngineTest.h"

using namespace Platform;
namespace fs = std::filesystem;

namespace {

// A fresh folder under the temp dir, removed afterwards.
class TempDir {
public:
    TempDir() {
        // mkdtemp replaces the X characters in place, so it needs a writable string and not a
        // literal.
        std::string pattern = (fs::temp_directory_path() / "bumper-resources-XXXXXX").string();
        _path = mkdtemp(pattern.data());
    }
    ~TempDir() { fs::remove_all(_path); }
    const fs::path& Path() const { return _path; }
    // Makes the folders in between as needed. Binary mode keeps line ends such as \r\n unchanged,
    // and the stream is a temporary, so the file is flushed and closed before the path is
    // returned.
    fs::path Write(const std::string& relative, const std::string& text) const {
        fs::path file = _path / relative;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

private:
    fs::path _path;
};

// Sets or clears an environment variable for one test and puts it back after.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : _name(name) {
        if (const char* old = std::getenv(name))
            _old = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    // A variable that was not set before is removed again and not left behind as an empty one.
    ~ScopedEnv() {
        if (_old)
            setenv(_name, _old->c_str(), 1);
        else
            unsetenv(_name);
    }

private:
    // Only the pointer is kept, so the name must outlive this object; the tests pass literals.
    const char* _name;
    std::optional<std::string> _old;
};

}  // namespace

TEST(AssetLocator, LooksInTheEnvironmentThenBesideTheBinaryThenInTheSourceTree) {
    TempDir tree;
    fs::create_directories(tree.Path() / "env");
    fs::create_directories(tree.Path() / "source/assets");
    fs::create_directories(tree.Path() / "a/bin/assets");
    fs::create_directories(tree.Path() / "b/bin");
    fs::create_directories(tree.Path() / "b/assets");
    fs::create_directories(tree.Path() / "c/build/tests");
    fs::create_directories(tree.Path() / "c/assets");
    // There is no assets folder here, nor one or two levels up, so the search has to fall through
    // to the source tree. Adding an assets folder directly under the tree would break that case.
    fs::create_directories(tree.Path() / "none/bin");
    const fs::path source = tree.Path() / "source/assets";
    struct Case {
        const char* Name;
        std::string Environment;
        fs::path BinaryDir;
        // In the first row a/bin has an assets folder of its own, so the result shows that the
        // environment wins over it.
        fs::path Expected;
    } cases[] = {
        {"environment first", (tree.Path() / "env").string(), tree.Path() / "a/bin",
         tree.Path() / "env"},
        {"beside the binary", "", tree.Path() / "a/bin", tree.Path() / "a/bin/assets"},
        {"one up", "", tree.Path() / "b/bin", tree.Path() / "b/assets"},
        {"two up (build tree)", "", tree.Path() / "c/build/tests", tree.Path() / "c/assets"},
        {"source tree", "", tree.Path() / "none/bin", source},
        {"no binary known", "", "", source},
    };
    for (const Case& c : cases) {
        auto found = AssetLocator::Find({c.Environment, c.BinaryDir, source});
        ASSERT_TRUE(found) << c.Name << ": " << found.ErrorText();
        // The found path is compared in canonical form, since the temp folder may itself be
        // reached through a link.
        EXPECT_EQ(found.Value(), fs::canonical(c.Expected)) << c.Name;
    }
}

TEST(AssetLocator, ReportsAWrongEnvironmentAndAMissingFolder) {
    TempDir tree;
    // The source folder passed here does exist, yet the result must be an error: a wrong setting
    // is reported and not passed over in favour of the next place.
    auto wrong = AssetLocator::Find({(tree.Path() / "nope").string(), "", tree.Path()});
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.ErrorText(), "AssetLocator: BUMPER_ASSETS is set to '" +
                                     (tree.Path() / "nope").string() + "', which is not a folder");

    // None of these folders exist. The message must name the source folder that was tried and tell
    // the reader which variable to set.
    auto none = AssetLocator::Find({"", tree.Path() / "bin", tree.Path() / "src/assets"});
    ASSERT_FALSE(none);
    EXPECT_NE(none.ErrorText().find((tree.Path() / "src/assets").string()), std::string::npos);
    EXPECT_NE(none.ErrorText().find("set BUMPER_ASSETS"), std::string::npos);
}

TEST(AssetLocator, ThisProgramFindsTheSourceTreeOrWhereTheEnvironmentPoints) {
    EXPECT_EQ(AssetLocator::CurrentPlaces().SourceAssets, fs::path(BUMPER_SOURCE_DIR) / "assets");
    {
        // Clears the variable so that the setting of whoever runs the tests has no effect. The
        // block ends before the second ScopedEnv, so the two do not overlap.
        ScopedEnv env("BUMPER_ASSETS", std::nullopt);
        auto found = AssetLocator::Find();
        ASSERT_TRUE(found) << found.ErrorText();
        EXPECT_EQ(found.Value(), fs::canonical(fs::path(BUMPER_SOURCE_DIR) / "assets"));
    }
    TempDir elsewhere;
    // Declared after the folder and so destroyed before it: the variable is put back before the
    // folder it names is removed.
    ScopedEnv env("BUMPER_ASSETS", elsewhere.Path().string());
    elsewhere.Write("Vocabulary.txt", "IDS_A,Hello\n");
    Resources resources = Resources::Located();
    EXPECT_EQ(resources.AssetsRoot(), fs::canonical(elsewhere.Path()));
    EXPECT_EQ(resources.LoadText("Vocabulary").Value(), "IDS_A,Hello\n");
}

TEST(Resources, LoadsTextAndConfigurationAssetsByPathWithoutExtension) {
    TempDir assets;
    assets.Write("Vocabulary.txt", "IDS_A,Hello<br>World\r\nIDS_B,one,two\n");
    assets.Write("Configs/StaticDataHolder.json", R"({"Version": "1.0", "Levels": [0, 100]})");
    Resources resources(assets.Path());

    auto text = resources.LoadText("Vocabulary");
    ASSERT_TRUE(text) << text.ErrorText();
    EXPECT_EQ(text.Value(), "IDS_A,Hello<br>World\r\nIDS_B,one,two\n");  // bytes as they are
    auto config = resources.LoadJson("Configs/StaticDataHolder");
    ASSERT_TRUE(config) << config.ErrorText();
    EXPECT_EQ(config.Value()["Version"], "1.0");
    EXPECT_EQ(config.Value()["Levels"][1], 100);
}

TEST(Resources, MissingOrBrokenResourcesAreErrorValuesNamingThem) {
    TempDir assets;
    assets.Write("Configs/Broken.json", "{\"Version\": ");
    // This file exists, so the escaping and absolute paths below can fail for their form alone.
    // The first leaves the folder and comes straight back to it, which still has to be refused.
    assets.Write("Secret.txt", "x");
    // The folder named inner is never made, so a well-formed name finds no file.
    Resources resources(assets.Path() / "inner");
    Resources real(assets.Path());
    // The variable is wrong only while Located runs and is restored before any load. The failure
    // does not surface there: the object carries it and reports it at the first load.
    Resources unlocated = [] {
        ScopedEnv env("BUMPER_ASSETS", "/nonexistent-bumper-assets");
        return Resources::Located();
    }();
    // The loads run while the table is being built; the loop afterwards only looks at the stored
    // results.
    struct Case {
        const char* Name;
        Result<std::string> Got;
        std::string Expected;  // a fragment of the message
    } cases[] = {
        {"missing text", resources.LoadText("Vocabulary"),
         "Resources: no text resource 'Vocabulary' (no file "},
        {"escaping path", real.LoadText("../" + assets.Path().filename().string() + "/Secret"),
         "Resources: bad text resource path"},
        {"absolute path", real.LoadText((assets.Path() / "Secret").string()),
         "Resources: bad text resource path"},
        {"no assets folder", unlocated.LoadText("Vocabulary"),
         "BUMPER_ASSETS is set to '/nonexistent-bumper-assets'"},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.Got) << c.Name;
        EXPECT_NE(c.Got.ErrorText().find(c.Expected), std::string::npos)
            << c.Name << ": " << c.Got.ErrorText();
    }
    auto missingJson = real.LoadJson("Configs/StaticDataHolder");
    ASSERT_FALSE(missingJson);
    EXPECT_NE(missingJson.ErrorText().find("no configuration asset 'Configs/StaticDataHolder'"),
              std::string::npos);
    auto broken = real.LoadJson("Configs/Broken");
    ASSERT_FALSE(broken);
    EXPECT_NE(broken.ErrorText().find("configuration asset 'Configs/Broken' is not valid JSON"),
              std::string::npos);
    auto missingTemplate = real.LoadTemplate("Popups/Nope");
    ASSERT_FALSE(missingTemplate);
    EXPECT_EQ(missingTemplate.ErrorText(), "Resources: no object template 'Popups/Nope'");
}

namespace ResourcesTestTypes {

struct Vocabulary {
    // An unknown id comes back unchanged, which lets the template test tell a missing entry from a
    // label that was never filled.
    std::string Get(const std::string& id) const { return id == "IDS_OK" ? "OK" : id; }
};

// An editor-set field and an injected one.
class Label : public Component {
public:
    std::string IDS;
    std::string Text;
    // Has to run before Awake, which uses the pointer without checking it.
    void Inject(DiContainer& container) override { _vocabulary = container.Resolve<Vocabulary>(); }
    void Awake() override { Text = _vocabulary->Get(IDS); }

private:
    std::shared_ptr<Vocabulary> _vocabulary;
};

}  // namespace ResourcesTestTypes

class ResourcesTemplateTest : public TestSupport::EngineTest {};

TEST_F(ResourcesTemplateTest, RegisteredTemplateIsInstantiatedWithInjection) {
    using ResourcesTestTypes::Label;
    Resources resources("");
    resources.RegisterTemplate("Popups/PopupOnlyText", [](GameObject& root) {
        // The id is set after AddComponent has returned, yet Awake reads it. Awake must therefore
        // wait until the builder has finished, or the label would look up an empty id.
        root.CreateChild("Title").AddComponent<Label>().IDS = "IDS_OK";
        root.CreateChild("Text").AddComponent<Label>().IDS = "IDS_MISSING";
    });
    EXPECT_TRUE(resources.HasTemplate("Popups/PopupOnlyText"));
    auto container = DiContainer::CreateRoot(&Engine);
    // The binding has to exist before Instantiate, as each label resolves the vocabulary while it
    // is being injected.
    container->Bind<ResourcesTestTypes::Vocabulary>().AsSingle();

    auto build = resources.LoadTemplate("Popups/PopupOnlyText");
    ASSERT_TRUE(build);
    // LoadTemplate only hands back the builder; the objects come into being here, where the
    // container can inject them.
    GameObject& popup = container->Instantiate(build.Value(), "PopupOnlyText");
    EXPECT_EQ(popup.GetTransform().Find("Title")->GetGameObject().GetComponent<Label>()->Text,
              "OK");
    EXPECT_EQ(popup.GetTransform().Find("Text")->GetGameObject().GetComponent<Label>()->Text,
              "IDS_MISSING");
}
