/*
 * Tests the reader of the text table, then the table that ships with the game. The first tests
 * feed Init small strings to fix its rules: one entry per line, id and text split at a comma, and
 * an unknown id answered with itself. The last test relies on those rules to prove that the
 * shipped file is complete. It gathers ids from a fixed list, the configuration files and the
 * game's source code, then asks the vocabulary for each.
 */
#include "game/ui/Vocabulary.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "base/Log.h"
#include "platform/resources/Resources.h"

using CoreEngine::Scripts::Modules::Vocabulary::Vocabulary;

TEST(Vocabulary, ReadsEntriesByTheFileRules) {
    struct Case {
        const char* Line;
        const char* Id;
        const char* Expected;  // what Get(Id) gives
    };
    // A line is split at every comma and only the first two pieces count, so "IDS_B,one,two" loses
    // "two". Each <br> becomes one line feed.
    const Case cases[] = {
        {"IDS_A,Hello<br>World", "IDS_A", "Hello\nWorld"},
        {"IDS_B,one,two", "IDS_B", "one"},
        {"IDS_C", "IDS_C", "IDS_C"},                  // no comma: no entry
        {"IDS_D,", "IDS_D", ""},                      // two pieces, the text empty
        {" IDS_E , spaced ", " IDS_E ", " spaced "},  // nothing trimmed
        {"IDS_F,crlf\r", "IDS_F", "crlf\r"},          // a carriage return is no separator
        {"IDS_G,a<br><br>b", "IDS_G", "a\n\nb"},
    };
    for (const Case& c : cases) {
        // A new table for each case, so no entry of an earlier line can answer.
        Vocabulary vocabulary;
        EXPECT_TRUE(vocabulary.Init(c.Line));
        EXPECT_EQ(vocabulary.Get(c.Id), c.Expected) << c.Line;
    }
}

TEST(Vocabulary, EmptyLinesAddNothingAndInitReplacesTheTable) {
    Vocabulary vocabulary;
    // Four of the five lines are empty, which leaves one entry.
    vocabulary.Init("\n\nIDS_A,first\n\n");
    EXPECT_EQ(vocabulary.Count(), 1u);
    vocabulary.Init("IDS_B,second");
    // The first table is gone as a whole: its id now comes back as unknown.
    EXPECT_EQ(vocabulary.Get("IDS_A"), "IDS_A");
    EXPECT_EQ(vocabulary.Get("IDS_B"), "second");
}

TEST(Vocabulary, RepeatedIdStopsTheReadAndKeepsWhatCameBefore) {
    Platform::LogCapture log;
    Vocabulary vocabulary;
    // Reading ends at the second IDS_A, so Init reports failure, the first text stays and IDS_C is
    // never reached.
    EXPECT_FALSE(vocabulary.Init("IDS_A,one\nIDS_B,two\nIDS_A,again\nIDS_C,three"));
    EXPECT_EQ(vocabulary.Get("IDS_A"), "one");
    EXPECT_EQ(vocabulary.Get("IDS_B"), "two");
    EXPECT_EQ(vocabulary.Get("IDS_C"), "IDS_C");
    EXPECT_TRUE(log.Contains("Vocabulary: repeated id IDS_A"));
}

TEST(Vocabulary, ShippedFileHasEveryIdTheGameAsksForAndNoTextThatNeedsAComma) {
    const Platform::Resources assets = Platform::Resources::Located();
    auto text = assets.LoadText("Vocabulary");
    ASSERT_TRUE(text.Ok()) << text.ErrorText();
    // The reader keeps a carriage return as part of the text, so one in the file would end up on
    // the screen.
    EXPECT_EQ(text.Value().find('\r'), std::string::npos) << "line feeds only";
    std::istringstream lines(text.Value());
    for (std::string line; std::getline(lines, line);) {
        const auto commas = std::count(line.begin(), line.end(), ',');
        // One comma separates id and text; a second would silently cut the text there.
        EXPECT_LE(commas, 1) << "a text would be cut at its comma: " << line;
    }
    Vocabulary vocabulary;
    EXPECT_TRUE(vocabulary.Init(text.Value())) << "a repeated id";

    // A set, because the same id may turn up again in the configurations or in the code.
    std::set<std::string> wanted = {"IDS_RECONNECT_TITLE",
                                    "IDS_RECONNECT_TEXT",
                                    "IDS_MORE_COINS",
                                    "IDS_NEED_MORE_COINS",
                                    "IDS_MORE_GOLD",
                                    "IDS_NEED_MORE_GOLD",
                                    "IDS_PURCHASE_FAIL_TITLE",
                                    "IDS_PURCHASE_FAIL_TEXT",
                                    "IDS_SUCCESSFULLY_ADD_CURRENCIES",
                                    "IDS_BONUS"};
    auto attributes = assets.LoadJson("Configs/GameAttributesConfig");
    ASSERT_TRUE(attributes.Ok());
    for (const auto& attribute : attributes.Value().at("Attributes"))
        wanted.insert(attribute.at("NameIds").get<std::string>());
    for (const char* kind : {"Configs/SkillsA", "Configs/SkillsB", "Configs/SkillsC"}) {
        auto skills = assets.LoadJson(kind);
        ASSERT_TRUE(skills.Ok()) << kind;
        // The key is spelled this way in the files and must match them exactly.
        for (const auto& skill : skills.Value().at("Skilles")) {
            wanted.insert(skill.at("TitleIds").get<std::string>());
            wanted.insert(skill.at("DescriptionIds").get<std::string>());
        }
    }
    // Every id written in the game's code: scene labels, template labels, help buttons.
    const std::regex literal("\"(IDS_[A-Z0-9_]+)\"");
    std::size_t fromCode = 0;
    // Only ids written as a complete quoted literal are found; one put together at run time has to
    // be added to the list above.
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::string(BUMPER_SOURCE_DIR) + "/game")) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream file(entry.path(), std::ios::binary);
        std::ostringstream source;
        source << file.rdbuf();
        const std::string code = source.str();
        for (std::sregex_iterator it(code.begin(), code.end(), literal), end; it != end; ++it) {
            // Group 1 is the id without its quotes.
            wanted.insert((*it)[1].str());
            // Counts each occurrence, repeats included, whereas the set keeps an id once.
            ++fromCode;
        }
    }
    // Guards against a scan that matched next to nothing, which would let the test pass without
    // checking the code's ids.
    EXPECT_GT(fromCode, 40u) << "the scan found the game's code";
    // At least 56 different ids; the 10 are those listed by hand above.
    EXPECT_GE(wanted.size(), 10u + 4u + 42u);
    for (const std::string& id : wanted)
        EXPECT_NE(vocabulary.Get(id), id) << id << " has no text";
    // The amount is put in place of {0}; without it the popup could not say how much is missing.
    EXPECT_NE(vocabulary.Get("IDS_NEED_MORE_COINS").find("{0}"), std::string::npos);
    EXPECT_NE(vocabulary.Get("IDS_NEED_MORE_GOLD").find("{0}"), std::string::npos);
}
