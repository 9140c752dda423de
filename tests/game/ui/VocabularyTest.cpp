#include "game/ui/Vocabulary.h"

#include <gtest/gtest.h>

#include "platform/core/Log.h"

using CoreEngine::Scripts::Modules::Vocabulary::Vocabulary;

TEST(Vocabulary, ReadsEntriesByTheFileRules) {
    struct Case {
        const char* Line;
        const char* Id;
        const char* Expected;  // what Get(Id) gives
    };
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
        Vocabulary vocabulary;
        EXPECT_TRUE(vocabulary.Init(c.Line));
        EXPECT_EQ(vocabulary.Get(c.Id), c.Expected) << c.Line;
    }
}

TEST(Vocabulary, EmptyLinesAddNothingAndInitReplacesTheTable) {
    Vocabulary vocabulary;
    vocabulary.Init("\n\nIDS_A,first\n\n");
    EXPECT_EQ(vocabulary.Count(), 1u);
    vocabulary.Init("IDS_B,second");
    EXPECT_EQ(vocabulary.Get("IDS_A"), "IDS_A");
    EXPECT_EQ(vocabulary.Get("IDS_B"), "second");
}

TEST(Vocabulary, RepeatedIdStopsTheReadAndKeepsWhatCameBefore) {
    Platform::LogCapture log;
    Vocabulary vocabulary;
    EXPECT_FALSE(vocabulary.Init("IDS_A,one\nIDS_B,two\nIDS_A,again\nIDS_C,three"));
    EXPECT_EQ(vocabulary.Get("IDS_A"), "one");
    EXPECT_EQ(vocabulary.Get("IDS_B"), "two");
    EXPECT_EQ(vocabulary.Get("IDS_C"), "IDS_C");
    EXPECT_TRUE(log.Contains("Vocabulary: repeated id IDS_A"));
}
