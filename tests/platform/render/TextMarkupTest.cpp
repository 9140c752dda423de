/*
 * Pins down how colour markup becomes runs of coloured text. The first test feeds a table of texts
 * to Parse and compares the runs, malformed tags included. The second sends texts full of marks
 * through Escape and then through Parse and Strip, which must give the original back.
 */
#include "platform/render/TextMarkup.h"

#include <gtest/gtest.h>

using namespace Platform;

TEST(TextMarkup, ParsesColourTagsIntoRuns) {
    const Color base = Color::White();
    const Color red = Color::FromRgba(0xFF0000FF);
    const Color green = Color::FromRgba(0x00FF00FF);
    // The last byte is alpha: 0x80 is 128 of 255, about half. A tag with six digits leaves it out
    // and comes out opaque.
    const Color halfBlue = Color::FromRgba(0x0000FF80);
    struct Case {
        const char* Text;
        std::vector<TextRun> Runs;
    };
    // Closing a nested tag returns to the colour around it, neighbours of equal colour join into
    // one run, and empty runs vanish. Escapes are undone once, so &amp;lt; becomes &lt; and goes
    // no further.
    const Case cases[] = {
        {"plain", {{"plain", base}}},
        {"", {}},
        {"<color=#FF0000FF>Bob</color><color=#00FF00FF>joined</color>",
         {{"Bob", red}, {"joined", green}}},
        {"a <color=#ff0000ff>b</color> c", {{"a ", base}, {"b", red}, {" c", base}}},
        {"<color=#FF0000>six digits</color>", {{"six digits", red}}},
        {"<color=#0000FF80>half</color>", {{"half", halfBlue}}},
        {"<color=#FF0000FF>a<color=#00FF00FF>b</color>c</color>",
         {{"a", red}, {"b", green}, {"c", red}}},
        {"<color=#FF0000FF>open to the end", {{"open to the end", red}}},
        {"stray </color> stays", {{"stray </color> stays", base}}},
        {"<color=#XYZ>bad</color>", {{"<color=#XYZ>bad</color>", base}}},
        {"<color=#FF00>short</color>", {{"<color=#FF00>short</color>", base}}},
        {"<color=red>named</color>", {{"<color=red>named</color>", base}}},
        {"<b>other tags stay</b>", {{"<b>other tags stay</b>", base}}},
        {"line\nfeed <color=#FF0000FF>x\ny</color>", {{"line\nfeed ", base}, {"x\ny", red}}},
        {"<color=#FF0000FF></color>empty run", {{"empty run", base}}},
        {"<color=#FFFFFFFF>same</color> colour", {{"same colour", base}}},
        {"&lt;color=#FF0000FF>x", {{"<color=#FF0000FF>x", base}}},
        {"<color=#FF0000FF>&amp;lt;</color>", {{"&lt;", red}}},
        {"Q&A &gt; & &amp", {{"Q&A &gt; & &amp", base}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextMarkup::Parse(c.Text, base), c.Runs) << c.Text;
    EXPECT_EQ(TextMarkup::Strip("<color=#FF0000FF>Bob</color> joined"), "Bob joined");
}

TEST(TextMarkup, EscapedTextIsShownAsWritten) {
    const Color base = Color::White();
    const char* texts[] = {
        "<color=#FF0000FF>Evil</color>",
        "</color>",
        "&lt;b&gt;",
        "&amp;lt;",
        "a & b <",
        "<",
        "",
        "Bob",
    };
    for (const char* text : texts) {
        const std::string escaped = TextMarkup::Escape(text);
        // An empty text gives no runs at all, not one empty run.
        const std::vector<TextRun> expected =
            *text ? std::vector<TextRun>{{text, base}} : std::vector<TextRun>{};
        EXPECT_EQ(TextMarkup::Parse(escaped, base), expected) << text;
        // Inside a colour of its own, too: an escaped closing tag cannot end it.
        const auto runs = TextMarkup::Parse("<color=#00FF00FF>" + escaped + "</color>!", base);
        // Strip has to drop the surrounding tags and undo the escapes as well.
        EXPECT_EQ(TextMarkup::Strip("<color=#00FF00FF>" + escaped + "</color>"), text);
        // The mark after the closing tag is back in the base colour, so the tag closed where it
        // should.
        EXPECT_EQ(runs.back(), (TextRun{"!", base})) << text;
    }
    EXPECT_EQ(TextMarkup::Escape("plain text, no marks"), "plain text, no marks");
}
