/*
 * Follows rich text from markup to draw list. Table-driven tests feed strings to parseRichText and
 * compare the spans, plain text and character count, then cut the spans with visibleSpans. They
 * need no engine; the UiTest tests do, because they put a Text or an Image on the fixture's canvas
 * and read the outcome from buildDrawList.
 */
#include "ui_fixture.hpp"

namespace ui_test {
namespace {

// A size of 0 means that no size tag applies. Only the presence of a colour is recorded here; its
// value is checked separately.
struct SpanExpect {
  std::string text;
  bool bold, italic;
  int size;
  bool colored;
};

TEST(RichTextParse, TagsBecomeStyledSpans) {
  struct Case {
    const char* source;
    std::vector<SpanExpect> spans;
  } cases[] = {
      {"plain", {{"plain", false, false, 0, false}}},
      {"a<b>b</b>c", {{"a", false, false, 0, false}, {"b", true, false, 0, false}, {"c", false, false, 0, false}}},
      {"<b><i>x</i>y</b>", {{"x", true, true, 0, false}, {"y", true, false, 0, false}}},
      {"<size=48>Big</size>", {{"Big", false, false, 48, false}}},
      {"<color=#ff0000>red</color>!", {{"red", false, false, 0, true}, {"!", false, false, 0, false}}},
      // Malformed or unknown tags stay literal; a stray closer is literal too.
      {"<color=red>x</color>", {{"<color=red>x</color>", false, false, 0, false}}},
      {"a</b>c", {{"a</b>c", false, false, 0, false}}},
      {"<u>u</u>", {{"<u>u</u>", false, false, 0, false}}},
      {"1 < 2", {{"1 < 2", false, false, 0, false}}},
  };
  for (const auto& c : cases) {
    RichText r = parseRichText(c.source);
    // Stops the test on a wrong span count, since the loop below indexes r.spans by the expected
    // count.
    ASSERT_EQ(r.spans.size(), c.spans.size()) << c.source;
    for (size_t i = 0; i < c.spans.size(); ++i) {
      EXPECT_EQ(r.spans[i].text, c.spans[i].text) << c.source;
      EXPECT_EQ(r.spans[i].bold, c.spans[i].bold) << c.source;
      EXPECT_EQ(r.spans[i].italic, c.spans[i].italic) << c.source;
      EXPECT_EQ(r.spans[i].size, c.spans[i].size) << c.source;
      EXPECT_EQ(r.spans[i].color.has_value(), c.spans[i].colored) << c.source;
    }
  }
  // Eight hex digits carry alpha in the last pair: 80 is 128, so alpha is 128/255, about 0.5.
  RichText red = parseRichText("<color=#ff000080>r</color>");
  EXPECT_EQ(*red.spans[0].color, Color(1, 0, 0, 128.f / 255.f));
  // With false as second argument, tags are not parsed and stay in the text.
  EXPECT_EQ(parseRichText("<b>x</b>", false).spans[0].text, "<b>x</b>");
}

// Odd input never throws, and the spans always add up to the plain text.
TEST(RichTextParse, OddInputKeepsSpansAndPlainTextInStep) {
  struct Case {
    const char* source;
    const char* plain;
  } cases[] = {
      {"<b>open", "open"},
      {"<size=>x", "<size=>x"},
      {"<size=99999999999>x", "<size=99999999999>x"},
      {"<size=-3>x", "<size=-3>x"},
      {"<color=#ff00>x", "<color=#ff00>x"},
      {"<", "<"},
      {"<<b>>", "<>"},
      {"</size>", "</size>"},
      {"<b></b>", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    RichText r;
    ASSERT_NO_THROW(r = parseRichText(c.source)) << c.source;
    EXPECT_EQ(r.plain, c.plain) << c.source;
    std::string joined;
    // A limit of -1 means no limit, so joining the spans must give back the plain text.
    for (auto& span : visibleSpans(r, -1)) joined += span.text;
    EXPECT_EQ(joined, r.plain) << c.source;
    // Characters equal bytes here only because each source in the table is ASCII; a case with
    // accented letters would fail this line.
    EXPECT_EQ(r.charCount, static_cast<int>(r.plain.size())) << c.source;
  }
}

TEST(RichTextParse, VisibleCountsCutSpansByCharactersNotBytes) {
  // Parses into four spans: "Hé ", "llo", " " and "wörld". The plain text has 12 characters but 14
  // bytes in UTF-8, as é and ö take two each.
  RichText r = parseRichText("Hé <b>llo</b> <color=#00ff00>wörld</color>");
  EXPECT_EQ(r.plain, "Hé llo wörld");
  EXPECT_EQ(r.charCount, 12);
  struct Case {
    int visible;
    std::string shown;
    size_t spans;
  } cases[] = {{0, "", 0}, {2, "Hé", 1}, {4, "Hé l", 2}, {9, "Hé llo wö", 4}, {12, "Hé llo wörld", 4}, {-1, "Hé llo wörld", 4}};
  for (const auto& c : cases) {
    auto spans = visibleSpans(r, c.visible);
    std::string shown;
    for (auto& s : spans) shown += s.text;
    EXPECT_EQ(shown, c.shown) << c.visible;
    EXPECT_EQ(spans.size(), c.spans) << c.visible;
  }
}

TEST_F(UiTest, TypeWriterCountKeepsTheFullTextInPlace) {
  // Made with makeRect, not box, so there is no Image and the text is the only possible draw item.
  Object* o = makeRect("Label", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 100});
  auto& text = o->addComponent<Text>();
  text.setText("<b>Level</b> complete");
  // Tags do not count: 5 for "Level" plus 9 for " complete", with its space.
  EXPECT_EQ(text.characterCount(), 14);
  text.setMaxVisibleCharacters(0);
  EXPECT_EQ(buildDrawList().itemCount(), 0u);  // nothing shown yet
  text.setMaxVisibleCharacters(7);
  DrawList list = buildDrawList();
  ASSERT_EQ(list.itemCount(), 1u);
  const DrawItem& item = list.layers[0].items[0];
  EXPECT_EQ(item.kind, DrawKind::Text);
  EXPECT_EQ(item.visibleCharacters, 7);
  ASSERT_EQ(item.spans.size(), 2u);  // full spans for layout
  EXPECT_EQ(item.spans[1].text, " complete");
  EXPECT_FLOAT_EQ(item.fontSize, 18.f);  // 36 canvas units at scale 0.5
  EXPECT_EQ(text.text(), "<b>Level</b> complete");
  // A limit beyond the end is cut to the 14 characters there are.
  text.setMaxVisibleCharacters(100);
  EXPECT_EQ(text.visibleCharacterCount(), 14);
}

TEST_F(UiTest, ImageFillIsClampedAndSlicedFillReachesTheDrawList) {
  Object* o = box("Bar", canvas, {0, 0}, {400, 40});
  auto* img = o->getComponent<Image>();
  img->type = ImageType::SlicedFilled;
  img->border = {10, 10, 10, 10};
  // Values outside 0 to 1 are clamped when set: 1.7 reads back as 1 and -0.2 as 0.
  img->setFillAmount(1.7f);
  EXPECT_EQ(img->fillAmount(), 1.f);
  img->setFillAmount(-0.2f);
  EXPECT_EQ(img->fillAmount(), 0.f);
  img->setFillAmount(0.25f);
  DrawList list = buildDrawList();
  ASSERT_EQ(list.itemCount(), 1u);
  const DrawItem& item = list.layers[0].items[0];
  EXPECT_TRUE(item.sliced);
  EXPECT_TRUE(item.filled);
  // Borders scale with the canvas: 10 units at scale 0.5 are 5 pixels.
  EXPECT_EQ(item.border, Vec4(5.f));
  EXPECT_FLOAT_EQ(item.fillAmount, 0.25f);
  // The bar is 200 × 20 pixels around (270, 480), so its top-left corner is at 270 - 100 and 480 -
  // 10.
  EXPECT_NEAR(item.bounds.min.x, 170.f, 1e-3f);
  EXPECT_NEAR(item.bounds.min.y, 470.f, 1e-3f);
}

}  // namespace
}  // namespace ui_test
