// The shipped configuration assets load, and every lookup the game makes on them succeeds.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "game/player/configs/AdsConfig.h"
#include "game/player/configs/AttributesList.h"
#include "game/player/configs/CloudConnectionConfig.h"
#include "game/player/configs/ConnectionConfig.h"
#include "game/player/configs/DataHolder.h"
#include "game/player/configs/GameAttributesConfig.h"
#include "game/player/configs/LevelConfig.h"
#include "game/player/configs/ListGameSkillsConfig.h"
#include "game/player/configs/NetworkConfig.h"
#include "game/player/configs/PlayerConfig.h"
#include "game/player/configs/PurchaseList.h"
#include "game/player/configs/SkillsKindList.h"
#include "game/player/configs/StaticDataHolder.h"
#include "game/util/SerializeHelper.h"

using namespace CoreEngine::Scripts::Configs;
using CoreEngine::Scripts::Modules::Game::Configs::NetworkConfig;
using CoreEngine::Scripts::Utils::SerializeHelper;

namespace {

// Returns the asset's bytes unchanged, since binary mode prevents newline translation. A file that
// can't be opened is reported by name without stopping the caller, because a fatal assertion can't
// be used in a function that returns a value.
std::string ReadAsset(const std::string& relative) {
    std::ifstream file(std::string(BUMPER_SOURCE_DIR) + "/assets/" + relative, std::ios::binary);
    EXPECT_TRUE(file.good()) << relative;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Loads the assets afresh for each test through the same parsers that report errors by text. The
// downloaded document and the built-in one stay apart, so a test can check that the two fit
// together.
class ConfigAssets : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use the
        // four pointers below without checking that their asset was parsed.
        auto dataHolder = SerializeHelper::Parse<DataHolder>(ReadAsset("backend/dataholder.json"));
        ASSERT_TRUE(dataHolder.Ok()) << dataHolder.ErrorText();
        Downloaded = dataHolder.Value();
        auto builtIn = StaticDataHolder::FromJson(ReadAsset("Configs/StaticDataHolder.json"));
        ASSERT_TRUE(builtIn.Ok()) << builtIn.ErrorText();
        BuiltIn = builtIn.Value();
        auto attributes =
            GameAttributesConfig::FromJson(ReadAsset("Configs/GameAttributesConfig.json"));
        ASSERT_TRUE(attributes.Ok()) << attributes.ErrorText();
        Attributes = attributes.Value();
        auto skills = ListGameSkillsConfig::FromJson(ReadAsset("Configs/SkillsA.json"),
                                                     ReadAsset("Configs/SkillsB.json"),
                                                     ReadAsset("Configs/SkillsC.json"));
        ASSERT_TRUE(skills.Ok()) << skills.ErrorText();
        Skills = skills.Value();
    }

    std::shared_ptr<DataHolder> Downloaded;
    std::shared_ptr<StaticDataHolder> BuiltIn;
    std::shared_ptr<GameAttributesConfig> Attributes;
    std::shared_ptr<ListGameSkillsConfig> Skills;
};

}  // namespace

TEST_F(ConfigAssets, DownloadedDocumentHoldsEveryRecordTheGameLooksUp) {
    auto level = Downloaded->GetConfig<LevelConfig>();
    auto connection = Downloaded->GetConfig<ConnectionConfig>();
    auto purchases = Downloaded->GetConfig<PurchaseList>();
    auto ads = Downloaded->GetConfig<AdsConfig>();
    auto network = Downloaded->GetConfig<NetworkConfig>();
    // GetConfig gives null for a class without a record, so this must stay fatal: the lines below
    // dereference these pointers.
    ASSERT_TRUE(level && connection && purchases && ads && network);
    ASSERT_TRUE(Downloaded->GetConfig<AttributesList>() && Downloaded->GetConfig<SkillsKindList>());

    // Rising thresholds with MaxLevel equal to their number: levels 0..MaxLevel without a gap.
    ASSERT_GE(level->XpToLevel.size(), 25u);
    // GetLevel returns MaxLevel once the last threshold is reached. With 25 thresholds and a
    // MaxLevel of 30, a player would jump from level 24 to 30.
    EXPECT_EQ(level->MaxLevel, static_cast<int>(level->XpToLevel.size()));
    for (std::size_t i = 1; i < level->XpToLevel.size(); ++i) {
        EXPECT_LT(level->XpToLevel[i - 1], level->XpToLevel[i]) << i;
    }
    // Reaching a threshold exactly already counts, so the last value itself must give the top
    // level.
    EXPECT_EQ(level->GetLevel(level->XpToLevel.back()), level->MaxLevel);

    EXPECT_FALSE(connection->ShouldUpdateToNewVersion);
    EXPECT_EQ(connection->DelaySendPlayerGamestate, 5.0f);
    EXPECT_FALSE(connection->ConnectUsingSettings.empty());
    EXPECT_FALSE(connection->ShopVersion.empty());
    EXPECT_TRUE(purchases->Items.empty());
    EXPECT_FALSE(network->Version.empty());
}

TEST_F(ConfigAssets, EveryAttributeLevelHasItsPriceItsCarFigureAndItsPresentation) {
    // The reference stays valid after the pointer returned by GetConfig is gone, because
    // Downloaded still holds the record in its list.
    const auto& attributes = Downloaded->GetConfig<AttributesList>()->Attributes;
    auto player = BuiltIn->GetConfig<PlayerConfig>();
    ASSERT_NE(player, nullptr);
    // This array, the names below and the downloaded attributes are matched by index alone. A
    // change to the order of one must be made in the others too.
    const std::vector<float>* figures[] = {&player->Health, &player->Defence, &player->Attack,
                                           &player->Speed};
    const char* order[] = {"Health", "Defence", "Attack", "Speed"};
    ASSERT_EQ(attributes.size(), 4u);
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        const auto& attribute = attributes[i];
        EXPECT_EQ(attribute.Type, order[i]);
        EXPECT_GT(attribute.MaxLevel, 0);
        // Prices belong to the steps between levels and figures to the levels themselves, counted
        // from 0. A MaxLevel of 5 thus needs at least 5 prices but 6 figures, for levels 0 to 5.
        EXPECT_GE(attribute.Cost.size(), static_cast<std::size_t>(attribute.MaxLevel)) << order[i];
        EXPECT_GT(figures[i]->size(), static_cast<std::size_t>(attribute.MaxLevel)) << order[i];
        const auto* presentation = Attributes->GetData(attribute);
        // Fatal because the next lines read through the pointer, which is null when no
        // presentation matches the attribute.
        ASSERT_NE(presentation, nullptr) << order[i];
        EXPECT_FALSE(presentation->Icon.empty());
        // Searching backwards from position 0 can match only at the very start, so this is a test
        // for the prefix.
        EXPECT_EQ(presentation->NameIds.rfind("IDS_", 0), 0u);
    }
    // Full life and the factors stay positive, so no level kills a car or stops it.
    for (const auto* list : figures) {
        for (float value : *list)
            EXPECT_GT(value, 0.0f);
    }
}

TEST_F(ConfigAssets, SkinsHaveASkinBlockPositionAndOnlyTheFirstIsFree) {
    auto player = BuiltIn->GetConfig<PlayerConfig>();
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(player->Skins.size(), 4u);  // one per car template Car0..Car3
    // A new player's SkinBlock holds Price > 0 per skin; skin 0 must be owned.
    std::vector<bool> skinBlock;
    // Rebuilds the block list from the prices, so a price of 0 gives false. Comparing the whole
    // vector checks the number and the order of the skins at once.
    for (const auto& skin : player->Skins)
        skinBlock.push_back(skin.Price > 0);
    EXPECT_EQ(skinBlock, (std::vector<bool>{false, true, true, true}));
    for (const auto& skin : player->Skins) {
        EXPECT_FALSE(skin.Image.empty());
        EXPECT_FALSE(skin.Title.empty());
        // The description must contain at least one line break tag; the title in the message tells
        // which skin lacks it.
        EXPECT_NE(skin.Description.find("<br>"), std::string::npos) << skin.Title;
        for (int stars : {skin.StarLine0, skin.StarLine1, skin.StarLine2}) {
            EXPECT_GE(stars, 0);
            EXPECT_LE(stars, 3);
        }
        // Colour channels are fractions from 0 to 1, so a value written on the 0 to 255 scale
        // fails here.
        for (float channel : {skin.Color.R, skin.Color.G, skin.Color.B, skin.Color.A}) {
            EXPECT_GE(channel, 0.0f);
            EXPECT_LE(channel, 1.0f);
        }
    }
    auto cloud = BuiltIn->GetConfig<CloudConnectionConfig>();
    ASSERT_NE(cloud, nullptr);
    EXPECT_FALSE(cloud->PlayFabId.empty());
}

TEST_F(ConfigAssets, EachSkillTreeMatchesItsDownloadedKindFromTheRootDown) {
    auto kinds = Downloaded->GetConfig<SkillsKindList>();
    // The members are references, so no list is copied. They stay valid because kinds and the
    // fixture's own Skills pointer live until the test ends. Inside the initializer, Skills means
    // that fixture field and not the member declared here.
    const struct {
        const char* Name;
        const std::vector<Data::SkillBaseData>& Skills;
        const GameSkillsConfig& Tree;
    } cases[] = {{"A", kinds->TypeA, Skills->TypeA},
                 {"B", kinds->TypeB, Skills->TypeB},
                 {"C", kinds->TypeC, Skills->TypeC}};
    for (const auto& kind : cases) {
        // Must be fatal, as front() on an empty vector is undefined. The first entry of the
        // downloaded list is taken as the root, which makes the order of that list matter.
        ASSERT_FALSE(kind.Skills.empty()) << kind.Name;
        EXPECT_GE(kind.Tree.Skilles.size(), 5u) << kind.Name;
        EXPECT_LE(kind.Tree.Skilles.size(), 9u) << kind.Name;
        // Walk the tree from the downloaded root: every node is reached once, and the kind's
        // list names exactly the skills of the tree.
        std::set<std::string> reached;
        std::vector<std::string> pending = {kind.Skills.front().Type};
        while (!pending.empty()) {
            // Copied before pop_back, since a reference to the last element would dangle once it
            // is removed.
            const std::string type = pending.back();
            pending.pop_back();
            const auto* data = kind.Tree.GetData(type);
            ASSERT_NE(data, nullptr) << kind.Name << ": " << type;
            // A node with two parents is reported here, although GameSkillsConfig::FromJson
            // accepts such a tree. The shipped trees are thus held to a stricter rule than the
            // loader's.
            EXPECT_TRUE(reached.insert(type).second) << kind.Name << ": " << type << " twice";
            for (const auto& child : data->Children)
                pending.push_back(child);
        }
        std::set<std::string> listed;
        for (const auto& skill : kind.Skills)
            listed.insert(skill.Type);
        // Comparing the sets finds a skill missing on either side, for example one in the
        // downloaded list that no path from the root reaches.
        EXPECT_EQ(reached, listed) << kind.Name;
        // The set holds each type once, so a tree entry that is unreachable or repeats a type
        // makes the tree larger than the set.
        EXPECT_EQ(reached.size(), kind.Tree.Skilles.size()) << kind.Name;
    }
}

TEST_F(ConfigAssets, DownloadedDocumentSurvivesAWriteAndReadByTheAdminTool) {
    // The first written text is the reference, not the asset itself, so the asset's spacing and
    // any members that match no field play no part in the comparison.
    const std::string written = SerializeHelper::ToString(*Downloaded);
    auto again = SerializeHelper::Parse<DataHolder>(written);
    ASSERT_TRUE(again.Ok()) << again.ErrorText();
    EXPECT_EQ(SerializeHelper::ToString(*again.Value()), written);
}
