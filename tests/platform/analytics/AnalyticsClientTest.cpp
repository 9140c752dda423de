/*
 * Checks the local file an analytics client writes when it has no backend. The tests record events
 * through a client created with a null backend, then read the file back as one JSON document per
 * line. A temporary folder for each test and a fixed clock make whole lines comparable.
 */
#include "platform/analytics/AnalyticsClient.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include "support/EngineTest.h"

namespace Platform::Analytics {
namespace {

namespace fs = std::filesystem;

class AnalyticsFile : public TestSupport::EngineTest {
protected:
    AnalyticsFile() {
        // mkdtemp replaces the X characters in place, so the string must be writable and
        // afterwards holds the real folder name.
        std::string pattern = (fs::temp_directory_path() / "analytics-XXXXXX").string();
        EXPECT_NE(mkdtemp(pattern.data()), nullptr);
        Def.Folder = pattern;
        Def.NowMs = [] { return std::int64_t{1700000000123}; };
    }
    ~AnalyticsFile() override { fs::remove_all(Def.Folder); }
    std::vector<nlohmann::json> Lines() const {
        std::ifstream in(Def.Folder / Def.FileName);
        std::vector<nlohmann::json> lines;
        // parse throws on malformed text, so a half-written line fails the test.
        for (std::string line; std::getline(in, line);)
            lines.push_back(nlohmann::json::parse(line));
        return lines;
    }

    AnalyticsDef Def;
};

TEST_F(AnalyticsFile, EachEventIsOneJsonLineAtOnceAndALaterRunAppends) {
    {
        auto client = AnalyticsClient::Create(Engine, nullptr, Def);
        client->Record("AdsService.HandleShowResult", {{"body", "Finished"}});
        client->Record("PlayButtonController.OnClick", {{"body", "info"}});
        EXPECT_EQ(Lines().size(), 2u);  // written through, not at the end of the run
        EXPECT_EQ(client->FilePath(), Def.Folder / "analytics.jsonl");
    }
    // The first client is gone by now. This one opens the same folder and must add to the file: 2
    // + 1 = 3 lines.
    auto client = AnalyticsClient::Create(Engine, nullptr, Def);
    // The line break must be escaped in the file, or getline would split this event in two.
    client->Record("ProcessPurchase", {{"body", "line one\n\"quoted\""}});
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], (nlohmann::json{{"name", "AdsService.HandleShowResult"},
                                        {"time", 1700000000123},
                                        {"body", {{"body", "Finished"}}}}));
    EXPECT_EQ(lines[2]["body"]["body"], "line one\n\"quoted\"");
    EXPECT_EQ(client->Waiting(), 0u);  // nothing to send to without a backend
}

TEST_F(AnalyticsFile, TextThatIsNotUtf8IsWrittenWithReplacementCharacters) {
    auto client = AnalyticsClient::Create(Engine, nullptr, Def);
    // Byte ff never occurs in UTF-8, and c3 starts a two-byte character that is cut off here. Each
    // turns into one U+FFFD.
    client->Record("Store\xff", {{"body", "bad \xc3"}});
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["name"], "Store\uFFFD");
    EXPECT_EQ(lines[0]["body"]["body"], "bad \uFFFD");
}

}  // namespace
}  // namespace Platform::Analytics
