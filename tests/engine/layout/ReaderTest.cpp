// The layout reader: every node type and its properties, percentages against the parent,
// sprite sheets, embedded layouts, lookups, and the errors of broken files.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "LayoutTestSupport.h"
#include "MakePicture.h"
#include "engine/base/Log.h"
#include "engine/image/Image.h"
#include "engine/ui/Text.h"
#include "engine/layout/LayoutReader.h"
#include "engine/scene/Scene.h"
#include "engine/text/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/PageView.h"
#include "engine/ui/Panel.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextField.h"

using namespace eng;
using layout_test::addFrame;
using layout_test::addPicture;

// Feeds JSON layouts written in the tests to LayoutReader and checks the node tree, or the error,
// that comes back. document() wraps child nodes in a fixed 400 x 300 root and loadText() reads the
// text from memory; where file lookup matters, a test first writes files through the fixture,
// whose directory is the search path. Pictures and sprite frames must be in the shared caches
// before the load, because a name that cannot be resolved fails the whole layout. Two tests run
// tables of cases and use SCOPED_TRACE to tell which case failed.
class ReaderTest : public layout_test::LayoutTest {};

namespace {

// A document whose root holds the given nodes.
std::string document(const std::string& children, const std::string& extra = "") {
    // The pieces are joined as plain text, so extra has to be complete top-level members with a
    // trailing comma, such as "sheets": ["gone.json"], and it lands between the version and the
    // root. An empty children string gives an empty array, which is still a valid layout. Several
    // nodes can be passed at once if commas separate them.
    return R"({"version": 1, )" + extra + R"("root": {"type": "Node", "name": "root", "size": [400, 300], "children": [)" +
           children + "]}}";
}

// Reads a layout without touching the disk. The name Test.csb is only a label, and error messages
// begin with it, so the expected fragments further down depend on it. The result is a RefPtr: keep
// it in a variable for as long as raw pointers to its children are in use.
RefPtr<Node> loadText(const std::string& text, std::string* error = nullptr) {
    return LayoutReader::loadFromText(text, "Test.csb", {400, 300}, error);
}

} // namespace

// Lengths may be plain numbers, percentages, or a percentage with an offset, and each is measured
// against the parent's size on the same axis. Loading one file at two screen heights shows which
// values follow the screen and which stay fixed.
TEST_F(ReaderTest, CommonPropertiesAndPercentagesOfTheParent) {
    write("Bars.csb", R"({
      "version": 1,
      "root": {"type": "Node", "name": "root", "size": ["100%", "100%"], "children": [
        {"type": "Node", "name": "bar", "position": ["50%", "100%-60"], "anchor": [0.5, 1], "size": ["100%", 120],
         "scale": [2, 3], "rotation": 45, "z": 4, "visible": false, "opacity": 128, "color": "#03DAC5", "tag": 7,
         "children": [{"type": "Node", "name": "half", "size": ["50%", "25%"], "position": ["100% - 8", "50%+2.5"]}]},
        {"type": "Sprite", "name": "centred"},
        {"type": "Node", "name": "plain"}
      ]}
    })");
    // The same file on a 9:16 and on a taller screen: the bar keeps to the top edge.
    for (Size screen : {Size(1080, 1920), Size(1080, 2340)}) {
        SCOPED_TRACE(screen.height);
        std::string error;
        auto root = LayoutReader::load("Bars.csb", screen, &error);
        ASSERT_TRUE(root) << error;
        // The root has no parent, so its 100% is taken from the screen size handed to load().
        EXPECT_EQ(root->getContentSize(), screen);
        Node* bar = root->getChildByName("bar");
        ASSERT_TRUE(bar);
        // x is 50% of 1080, which is 540. y is the full height less 60: 1860 on the first screen
        // and 2280 on the second.
        EXPECT_EQ(bar->getPosition(), Vec2(540, screen.height - 60));
        EXPECT_EQ(bar->getAnchorPoint(), Vec2(0.5f, 1));
        // The two axes can mix forms: the width is 100% of 1080, while the height is the plain
        // number 120 on both screens.
        EXPECT_EQ(bar->getContentSize(), Size(1080, 120));
        EXPECT_EQ(bar->getScaleX(), 2);
        EXPECT_EQ(bar->getScaleY(), 3);
        EXPECT_EQ(bar->getRotation(), 45);
        EXPECT_EQ(bar->getLocalZOrder(), 4);
        EXPECT_FALSE(bar->isVisible());
        EXPECT_EQ(bar->getOpacity(), 128);
        // The hex digits are read in pairs as red, green and blue: 03 is 3, DA is 218 and C5 is
        // 197.
        EXPECT_EQ(bar->getColor(), (Color3B{3, 218, 197}));
        EXPECT_EQ(bar->getTag(), 7);
        Node* half = bar->getChildByName("half");
        ASSERT_TRUE(half);
        // Percentages use the bar's content size of 1080 x 120 and ignore its scale of 2 and 3:
        // 50% of 1080 is 540 and 25% of 120 is 30. With the scale counted in, the result would be
        // 1080 x 90.
        EXPECT_EQ(half->getContentSize(), Size(540, 30));
        // 1080 less 8 is 1072, and half of 120 plus 2.5 is 62.5. One length has spaces around its
        // sign and the other has none, so both spellings have to parse.
        EXPECT_EQ(half->getPosition(), Vec2(1072, 62.5f));
        // Default anchors: centred for pictures and texts, the corner for containers.
        EXPECT_EQ(root->getChildByName("centred")->getAnchorPoint(), Vec2(0.5f, 0.5f));
        EXPECT_EQ(root->getChildByName("plain")->getAnchorPoint(), Vec2(0, 0));
        EXPECT_TRUE(root->getChildByName("plain")->isVisible());
    }
}

// Each case is a single node as JSON and a check that casts it to the expected class and reads its
// properties back. To cover a new property, add it to the JSON and to the check together, with a
// value that differs from the default; otherwise a property that was ignored would still pass.
TEST_F(ReaderTest, EveryNodeTypeWithItsProperties) {
    for (const char* f : {"n.png", "p.png", "d.png", "track.png", "fill.png", "ball.png", "ball_p.png", "off.png",
                          "on.png", "bar.png"})
        addFrame(f, 16, 8);
    // The pointer is kept so that the checks can compare textures by identity. A layout that names
    // pic.png as a file must end up with this very object from the cache, and the lambdas that
    // need the pointer capture it by value.
    Texture2D* file = addPicture("pic.png", 20, 10);
    addPicture("card.png", 24, 24);
    write("Item.csb", R"({"version": 1, "root": {"type": "Panel", "name": "panel_item", "size": [100, 50],
        "children": [{"type": "Text", "name": "text_name", "text": "Item"}]}})");

    // The check receives a plain Node pointer, so a wrong class shows up as a failed dynamic_cast.
    // An ASSERT inside a check leaves only that lambda, and the loop goes on to the next case.
    struct Case {
        const char* node;
        std::function<void(Node*)> check;
    };
    const std::vector<Case> cases = {
        {R"({"type": "Sprite", "image": "n.png", "flipX": true, "size": [30, 10], "blend": "additive"})",
         [](Node* n) {
             auto* s = dynamic_cast<Sprite*>(n);
             ASSERT_TRUE(s);
             // A bare string as the image names a sprite frame, while an object with "file" names
             // a picture, as the next case does. Each frame made by addFrame has a texture of its
             // own, so comparing textures is enough to tell the frames apart.
             EXPECT_EQ(s->getTexture(), SpriteFrameCache::getInstance().getSpriteFrame("n.png")->texture.get());
             EXPECT_TRUE(s->isFlippedX());
             EXPECT_FALSE(s->isFlippedY());
             // The size in the layout wins over the frame's own 16 x 8.
             EXPECT_EQ(s->getContentSize(), Size(30, 10));
         }},
        {R"({"type": "Sprite", "image": {"file": "pic.png"}})",
         [file](Node* n) {
             auto* s = dynamic_cast<Sprite*>(n);
             ASSERT_TRUE(s);
             EXPECT_EQ(s->getTexture(), file);
         }},
        {R"({"type": "LayerColor", "color": [10, 20, 30], "opacity": 200, "size": [50, 40]})",
         [](Node* n) {
             ASSERT_TRUE(dynamic_cast<LayerColor*>(n));
             EXPECT_EQ(n->getColor(), (Color3B{10, 20, 30}));
             EXPECT_EQ(n->getOpacity(), 200);
             EXPECT_EQ(n->getContentSize(), Size(50, 40));
         }},
        {R"({"type": "Text", "text": "Hello there", "font": "DejaVu Sans", "fontSize": 30, "hAlign": "right",
             "vAlign": "bottom", "size": [200, 0], "lineHeight": 40, "color": "#F2F2F2",
             "shadow": {"color": "#00000080", "offset": [2, -2]}})",
         [](Node* n) {
             auto* t = dynamic_cast<ui::Text*>(n);
             ASSERT_TRUE(t);
             EXPECT_FALSE(t->isTouchEnabled()) << "texts take touches only when asked to";
             Label* l = t->getLabel();
             EXPECT_EQ(l->getString(), "Hello there");
             EXPECT_EQ(l->getFontName(), "DejaVu Sans");
             EXPECT_EQ(l->getFontSize(), 30);
             EXPECT_EQ(l->getHorizontalAlignment(), TextHAlignment::Right);
             EXPECT_EQ(l->getVerticalAlignment(), TextVAlignment::Bottom);
             EXPECT_EQ(l->getDimensions().width, 200);
             EXPECT_EQ(l->getLineHeight(), 40);
             EXPECT_EQ(t->getColor(), (Color3B{242, 242, 242}));
             EXPECT_GT(t->getContentSize().height, 0) << "a zero height follows the wrapped text";
         }},
        {R"({"type": "Panel", "backgroundColor": "#2A2A2A", "cornerRadius": 12, "backgroundImage": {"file": "card.png"},
             "capInsets": [4, 5, 6, 7], "clipping": true, "touchEnabled": true, "swallowTouches": false})",
         [](Node* n) {
             auto* p = dynamic_cast<ui::Panel*>(n);
             ASSERT_TRUE(p);
             EXPECT_EQ(p->getBackgroundType(), ui::Panel::BackgroundType::Solid);
             EXPECT_EQ(p->getBackgroundColor(), (Color3B{42, 42, 42}));
             EXPECT_EQ(p->getCornerRadius(), 12);
             EXPECT_FALSE(p->getBackgroundImage().empty());
             EXPECT_TRUE(p->getBackgroundImage().isSliced());
             // The middle two numbers change places between the file and ui::Insets: [4, 5, 6, 7]
             // is read as {4, 6, 5, 7}. Four different numbers are used so that a mistake in the
             // order cannot go unnoticed.
             EXPECT_EQ(p->getBackgroundImage().getInsets(), (ui::Insets{4, 6, 5, 7}));
             EXPECT_TRUE(p->isClippingEnabled());
             EXPECT_TRUE(p->isTouchEnabled());
             EXPECT_FALSE(p->isSwallowTouches());
         }},
        {R"({"type": "Panel", "backgroundGradient": {"start": "#FF0000", "end": [0, 0, 255]}, "backgroundOpacity": 100})",
         [](Node* n) {
             auto* p = dynamic_cast<ui::Panel*>(n);
             ASSERT_TRUE(p);
             // The node gives no background type. A gradient member selects Gradient, just as a
             // plain colour selected Solid in the case before.
             EXPECT_EQ(p->getBackgroundType(), ui::Panel::BackgroundType::Gradient);
             EXPECT_EQ(p->getBackgroundOpacity(), 100);
             EXPECT_FALSE(p->isTouchEnabled());
         }},
        {R"({"type": "Button", "normal": "n.png", "pressed": "p.png", "disabled": "d.png", "capInsets": [2, 0, 2, 0],
             "title": "OK", "titleFont": "DejaVu Sans Bold", "titleSize": 40, "titleColor": "#0E3B37",
             "size": [360, 112], "enabled": false})",
         [](Node* n) {
             auto* b = dynamic_cast<ui::Button*>(n);
             ASSERT_TRUE(b);
             EXPECT_EQ(b->getNormalPicture().getFrame().texture.get(),
                       SpriteFrameCache::getInstance().getSpriteFrame("n.png")->texture.get());
             // Nothing in the node says "scale9"; giving capInsets is enough to switch it on for a
             // button. The ImageView case below does the reverse and asks for scale9 without any
             // insets.
             EXPECT_TRUE(b->isScale9Enabled());
             EXPECT_EQ(b->getTitleText(), "OK");
             EXPECT_EQ(b->getTitleColor(), (Color3B{14, 59, 55}));
             EXPECT_EQ(b->getTitleLabel()->getFontSize(), 40);
             EXPECT_FALSE(b->isEnabled());
             EXPECT_EQ(b->getContentSize(), Size(360, 112));
             EXPECT_EQ(b->getAnchorPoint(), Vec2(0.5f, 0.5f));
         }},
        {R"({"type": "ImageView", "image": {"file": "pic.png"}, "scale9": true, "size": [80, 80]})",
         [file](Node* n) {
             auto* v = dynamic_cast<ui::ImageView*>(n);
             ASSERT_TRUE(v);
             EXPECT_EQ(v->getPicture().getFrame().texture.get(), file);
             EXPECT_TRUE(v->isScale9Enabled());
             EXPECT_EQ(v->getContentSize(), Size(80, 80));
         }},
        {R"({"type": "Slider", "track": "track.png", "progress": "fill.png", "ball": "ball.png",
             "ballPressed": "ball_p.png", "maxPercent": 200, "percent": 150, "size": [300, 20]})",
         [](Node* n) {
             auto* s = dynamic_cast<ui::Slider*>(n);
             ASSERT_TRUE(s);
             EXPECT_EQ(s->getMaxPercent(), 200);
             // 150 is above 100 on purpose: it holds only if the maximum of 200 from the same node
             // applies to it.
             EXPECT_EQ(s->getPercent(), 150);
             EXPECT_EQ(s->getContentSize(), Size(300, 20));
         }},
        {R"({"type": "CheckBox", "background": "off.png", "cross": "on.png", "selected": true, "touchEnabled": true})",
         [](Node* n) {
             auto* c = dynamic_cast<ui::CheckBox*>(n);
             ASSERT_TRUE(c);
             EXPECT_TRUE(c->isSelected());
             EXPECT_TRUE(c->isTouchEnabled());
         }},
        {R"({"type": "LoadingBar", "image": "bar.png", "percent": 40, "direction": "right"})",
         [](Node* n) {
             auto* b = dynamic_cast<ui::LoadingBar*>(n);
             ASSERT_TRUE(b);
             EXPECT_EQ(b->getPercent(), 40);
             EXPECT_EQ(b->getDirection(), ui::LoadingBar::Direction::Right);
         }},
        {R"({"type": "TextField", "placeholder": "Name", "maxLength": 12, "text": "Ann", "fontSize": 34,
             "textColor": "#F2F2F2", "placeholderColor": "#6B6B6BFF", "cursorChar": "_"})",
         [](Node* n) {
             auto* f = dynamic_cast<ui::TextField*>(n);
             ASSERT_TRUE(f);
             EXPECT_EQ(f->getPlaceHolder(), "Name");
             // A single maxLength member has two effects: it turns the limit on and sets it to 12.
             EXPECT_TRUE(f->isMaxLengthEnabled());
             EXPECT_EQ(f->getMaxLength(), 12);
             EXPECT_EQ(f->getString(), "Ann");
             EXPECT_EQ(f->getFontSize(), 34);
             // Six hex digits leave the alpha at 255. The placeholder colour is written with
             // eight, where the last pair, FF, is the alpha.
             EXPECT_EQ(f->getTextColor(), (Color4B{242, 242, 242, 255}));
             EXPECT_EQ(f->getPlaceHolderColor(), (Color4B{107, 107, 107, 255}));
         }},
        {R"({"type": "ParticleSystem", "config": {"maxParticles": 5, "emissionRate": 3, "seed": 9}})",
         [](Node* n) {
             auto* p = dynamic_cast<ui::ParticleSystem*>(n);
             ASSERT_TRUE(p);
             EXPECT_EQ(p->getConfig().maxParticles, 5);
             EXPECT_EQ(p->getConfig().emissionRate, 3);
             EXPECT_EQ(p->getConfig().seed, 9u);
         }},
        // Children of a scroll view go into its inner container and measure it.
        {R"({"type": "ScrollView", "size": [200, 100], "direction": "both", "innerSize": ["200%", 300],
             "bounce": true, "scrollBar": false, "backgroundColor": "#383838",
             "children": [{"type": "Node", "name": "far", "position": ["100%-10", "50%"]}]})",
         [](Node* n) {
             auto* v = dynamic_cast<ui::ScrollView*>(n);
             ASSERT_TRUE(v);
             EXPECT_EQ(v->getDirection(), ui::ScrollView::Direction::Both);
             // The inner size is measured against the scroll view itself: 200% of its width of 200
             // is 400, and 300 is taken as it stands.
             EXPECT_EQ(v->getInnerContainerSize(), Size(400, 300));
             EXPECT_TRUE(v->isBounceEnabled());
             EXPECT_FALSE(v->isScrollBarEnabled());
             EXPECT_EQ(v->getBackgroundColor(), (Color3B{56, 56, 56}));
             Node* far = v->getInnerContainer()->getChildByName("far");
             ASSERT_TRUE(far);
             // The parent for lengths is the 400 x 300 inner container: 400 less 10 is 390, and
             // half of 300 is 150. Measured against the 200 x 100 view, the node would sit at
             // (190, 50) instead.
             EXPECT_EQ(far->getPosition(), Vec2(390, 150));
         }},
        {R"({"type": "ListView", "size": [300, 400], "direction": "horizontal", "itemsMargin": 16, "gravity": "top",
             "children": [{"type": "Panel", "name": "a", "size": [100, 50]},
                          {"type": "Button", "name": "b", "title": "B"}]})",
         [](Node* n) {
             auto* v = dynamic_cast<ui::ListView*>(n);
             ASSERT_TRUE(v);
             EXPECT_EQ(v->getDirection(), ui::ScrollView::Direction::Horizontal);
             EXPECT_EQ(v->getItemsMargin(), 16);
             EXPECT_EQ(v->getGravity(), ui::ListView::Gravity::Top);
             // This has to be an ASSERT, because the lines after it reach into the list by index.
             // Items keep the order of the file, so "a" is item 0 and "b" is item 1.
             ASSERT_EQ(v->getItemCount(), 2);
             EXPECT_EQ(v->getItem(0)->getName(), "a");
             EXPECT_EQ(v->getIndex(v->getItemByName("b")), 1);
         }},
        {R"({"type": "PageView", "size": [300, 200], "indicator": true, "currentPage": 1, "turnTime": 0.5,
             "children": [{"type": "Panel", "name": "p0"}, {"type": "Panel", "name": "p1"}, {"type": "Panel", "name": "p2"}]})",
         [](Node* n) {
             auto* v = dynamic_cast<ui::PageView*>(n);
             ASSERT_TRUE(v);
             ASSERT_EQ(v->getPageCount(), 3);
             EXPECT_EQ(v->getPage(2)->getName(), "p2");
             // The pages give no size of their own and take that of the PageView.
             EXPECT_EQ(v->getPage(2)->getContentSize(), Size(300, 200));
             // Page indices count from 0, so 1 is the second of the three pages. The index must
             // name a page that exists: the broken files below include a currentPage of 2 with one
             // page.
             EXPECT_EQ(v->getCurrentPageIndex(), 1);
             EXPECT_TRUE(v->isIndicatorEnabled());
             EXPECT_EQ(v->getPageTurnTime(), 0.5f);
         }},
        // An embedded layout: its root, renamed and moved by the embedding node.
        {R"({"type": "File", "file": "Item.csb", "name": "item", "position": [10, 20]})",
         [](Node* n) {
             // The File node leaves no wrapper behind: the embedded Panel itself stands in the
             // tree. The name and position come from the embedding node, while the size, which
             // that node does not give, stays the 100 x 50 from Item.csb.
             ASSERT_TRUE(dynamic_cast<ui::Panel*>(n));
             EXPECT_EQ(n->getName(), "item");
             EXPECT_EQ(n->getPosition(), Vec2(10, 20));
             EXPECT_EQ(n->getContentSize(), Size(100, 50));
             EXPECT_TRUE(dynamic_cast<ui::Text*>(n->getChildByName("text_name")));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.node);
        std::string error;
        auto root = loadText(document(c.node), &error);
        ASSERT_TRUE(root) << error;
        // Checked before the first child is taken, since indexing an empty list is undefined. An
        // ASSERT here ends the whole test, unlike one inside a check. The local root keeps the
        // node alive while the check runs.
        ASSERT_EQ(root->getChildren().size(), 1u);
        c.check(root->getChildren()[0].get());
    }
}

TEST_F(ReaderTest, SpriteSheetsFromTheSearchPathsOrBesideTheLayout) {
    // A two-frame sheet: red on the left, blue on the right.
    const Image sheet = testing_support::makePicture(
        8, 4, [](int x, int) { return x < 4 ? Color4B{255, 0, 0, 255} : Color4B{0, 0, 255, 255}; });
    // The index names its texture without a folder, and sheet.png exists only in screens, so it
    // too has to be found beside the files that refer to it.
    const std::string index =
        R"({"texture": "sheet.png", "frames": {"red.png": {"x": 0, "y": 0, "w": 4, "h": 4},
                                               "blue.png": {"x": 4, "y": 0, "w": 4, "h": 4}}})";
    ASSERT_TRUE(FileUtils::getInstance().createDirectory(dir / "screens"));
    ASSERT_TRUE(FileUtils::getInstance().writeDataToFile(encodePNG(sheet), dir / "screens/sheet.png"));
    write("screens/sheet.json", index);
    write("screens/Screen.csb", document(R"({"type": "Sprite", "name": "s", "image": "blue.png"})",
                                         R"("sheets": ["sheet.json"], )"));

    // Not on the search path: the sheet is found beside the layout.
    std::string error;
    auto root = LayoutReader::load(dir / "screens/Screen.csb", &error);
    ASSERT_TRUE(root) << error;
    const SpriteFrame* blue = SpriteFrameCache::getInstance().getSpriteFrame("blue.png");
    ASSERT_TRUE(blue);
    // Blue starts at x = 4, halfway across the 8 x 4 sheet. Loading the layout registers the whole
    // sheet, so red.png is in the cache as well although no node uses it.
    EXPECT_EQ(blue->rect, Rect(4, 0, 4, 4));
    EXPECT_TRUE(SpriteFrameCache::getInstance().getSpriteFrame("red.png"));
    auto* s = dynamic_cast<Sprite*>(root->getChildByName("s"));
    ASSERT_TRUE(s);
    // The sprite shows just its frame's part of the shared texture, not all 8 x 4 pixels.
    EXPECT_EQ(s->getTextureRect(), Rect(4, 0, 4, 4));
}

TEST_F(ReaderTest, BrokenFilesFailWithTheFileAndNodeNamed) {
    addFrame("ok.png", 8, 8);
    // Loop.csb embeds itself, so the reader has to notice the cycle and report it instead of
    // recursing without end.
    write("Loop.csb", document(R"({"type": "File", "name": "again", "file": "Loop.csb"})"));
    // The misspelt property sits one file down. The expected message gives the whole way to it:
    // the outer file, the embedding node with the inner file's name in brackets, then the path
    // inside that file.
    write("Inner.csb", document(R"({"type": "Button", "name": "ok", "titel": "OK"})"));
    struct Case {
        const char* label;
        std::string text; // empty: load the file "Missing.csb"
        // Each fragment must occur somewhere in the message. The rest of the wording is free to
        // change, but the file, the node path and the offending value should stay in it.
        std::vector<std::string> fragments;
    };
    // A node without a name appears in the path as its index and type, as in [0 Buton]. The
    // timeline cases go through loadText() too, so a faulty timeline makes the load of the node
    // tree fail: with 10 frames, a key at 11 is refused, and so is a key at 2 after one at 5.
    const std::vector<Case> cases = {
        {"missing file", "", {"Missing.csb", "not found"}},
        {"malformed JSON", R"({"version": 1, "root": {"type": "Node",)", {"Test.csb", "malformed JSON at byte"}},
        {"not an object", "[1, 2]", {"a layout is a JSON object"}},
        {"no version", R"({"root": {"type": "Node"}})", {"no \"version\""}},
        {"newer version", R"({"version": 2, "root": {"type": "Node"}})", {"format version 2"}},
        {"unknown top member", R"({"version": 1, "rooot": {}, "root": {"type": "Node"}})", {"unknown member \"rooot\""}},
        {"no root", R"({"version": 1})", {"no \"root\""}},
        {"unknown type",
         document(R"({"type": "Panel", "name": "panel", "children": [{"type": "Buton"}]})"),
         {"Test.csb: root/panel/[0 Buton]: unknown type \"Buton\"", "known: Node, Sprite"}},
        {"node without type", document(R"({"name": "x"})"), {"root/x: a node without a \"type\""}},
        {"unknown property", document(R"({"type": "Button", "name": "button_ok", "titel": "OK"})"),
         {"root/button_ok: unknown property \"titel\" for a Button"}},
        {"widget property on a plain node", document(R"({"type": "Node", "name": "n", "touchEnabled": true})"),
         {"root/n: unknown property \"touchEnabled\" for a Node"}},
        {"bad colour", document(R"({"type": "Node", "name": "n", "color": "#12345"})"), {"root/n: \"color\""}},
        {"opacity out of range", document(R"({"type": "Node", "name": "n", "opacity": 300})"),
         {"\"opacity\": 300 is outside 0 to 255"}},
        {"bad length", document(R"({"type": "Node", "name": "n", "position": ["abc%", 0]})"),
         {"\"position\": not a length: \"abc%\""}},
        {"negative size", document(R"({"type": "Node", "name": "n", "size": [-1, 5]})"), {"cannot be negative"}},
        {"wrong kind of value", document(R"({"type": "Node", "name": "n", "visible": "yes"})"),
         {"\"visible\": expected true or false"}},
        {"unknown choice", document(R"({"type": "Text", "name": "t", "hAlign": "middle"})"),
         {"\"hAlign\": expected one of \"left\", \"center\", \"right\""}},
        {"missing sprite frame", document(R"({"type": "Sprite", "name": "s", "image": "nope.png"})"),
         {"root/s: \"image\": no sprite frame \"nope.png\""}},
        {"missing picture file", document(R"({"type": "ImageView", "name": "i", "image": {"file": "nope.png"}})"),
         {"picture file \"nope.png\" not found"}},
        {"missing sheet", document("", R"("sheets": ["gone.json"], )"), {"sprite sheet gone.json"}},
        {"children of a text", document(R"({"type": "Text", "name": "t", "children": []})"),
         {"root/t: \"children\": a Text holds no children"}},
        {"list item that is no widget",
         document(R"({"type": "ListView", "name": "list", "children": [{"type": "Sprite", "name": "t"}]})"),
         {"root/list/t: the items of a ListView are widgets", "not a Sprite"}},
        {"page that is no panel",
         document(R"({"type": "PageView", "name": "pages", "children": [{"type": "Button", "name": "b"}]})"),
         {"root/pages/b: the pages of a PageView are Panels, not a Button"}},
        {"current page past the pages",
         document(R"({"type": "PageView", "name": "pages", "currentPage": 2, "children": [{"type": "Panel"}]})"),
         {"\"currentPage\": there are only 1 pages"}},
        {"missing embedded file", document(R"({"type": "File", "name": "f", "file": "Gone.csb"})"),
         {"root/f: embedded layout \"Gone.csb\" not found"}},
        {"self-embedding", document(R"({"type": "File", "name": "f", "file": "Loop.csb"})"), {"contains itself"}},
        {"fault inside an embedded file", document(R"({"type": "File", "name": "f", "file": "Inner.csb"})"),
         {"Test.csb: root/f (Inner.csb): root/ok: unknown property \"titel\""}},
        {"timeline of a missing node",
         document("", R"("timelines": [{"name": "a", "frames": 10, "tracks": [
             {"node": "ghost", "property": "opacity", "keys": [{"frame": 0, "value": 0}]}]}], )"),
         {"timeline \"a\"", "no node \"ghost\""}},
        {"keys out of order",
         document(R"({"type": "Node", "name": "n"})", R"("timelines": [{"name": "a", "frames": 10, "tracks": [
             {"node": "n", "property": "rotation", "keys": [{"frame": 5, "value": 0}, {"frame": 2, "value": 9}]}]}], )"),
         {"rising frame numbers (5 then 2)"}},
        {"key past the end",
         document(R"({"type": "Node", "name": "n"})", R"("timelines": [{"name": "a", "frames": 10, "tracks": [
             {"node": "n", "property": "rotation", "keys": [{"frame": 11, "value": 0}]}]}], )"),
         {"\"frame\": 11 is outside 0 to 10"}},
        {"bad key value",
         document(R"({"type": "Node", "name": "n"})", R"("timelines": [{"name": "a", "frames": 10, "tracks": [
             {"node": "n", "property": "visible", "keys": [{"frame": 0, "value": 1}]}]}], )"),
         {"\"value\" should be true or false"}},
        {"unknown easing",
         document(R"({"type": "Node", "name": "n"})", R"("timelines": [{"name": "a", "frames": 10, "tracks": [
             {"node": "n", "property": "opacity", "keys": [{"frame": 0, "value": 0, "ease": "bounce"}]}]}], )"),
         {"unknown easing \"bounce\""}},
    };
    // Every case below logs an error on purpose. Quiet mode must still record the lines, because
    // the loop reads them back.
    log::setQuiet(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::string error;
        RefPtr<Node> root = c.text.empty() ? LayoutReader::load("Missing.csb", &error) : loadText(c.text, &error);
        // A fault anywhere means no tree at all, not one that is partly built.
        EXPECT_FALSE(root);
        for (const auto& f : c.fragments) EXPECT_NE(error.find(f), std::string::npos) << error;
        ASSERT_FALSE(log::lines().empty());
        // The same message goes to the caller and, with "error: " in front, to the log, where it
        // has to be the last line. A caller that passes no error string can still find the reason
        // there.
        EXPECT_EQ(log::lines().back(), "error: " + error);
    }
    // A timeline of a broken file is refused the same way.
    std::string error;
    EXPECT_FALSE(LayoutReader::createTimeline("Missing.csb", &error));
    EXPECT_NE(error.find("not found"), std::string::npos);
}

TEST_F(ReaderTest, LookupByNameAndPath) {
    auto root = loadText(document(R"(
        {"type": "Node", "name": "dup"},
        {"type": "Panel", "name": "panel", "children": [
          {"type": "Panel", "name": "panel_dialog", "children": [
            {"type": "Node", "name": "box", "children": [{"type": "Text", "name": "text_title", "text": "deep"}]},
            {"type": "Text", "name": "text_title", "text": "shallow"}
          ]},
          {"type": "Node", "name": "other", "children": [{"type": "Node", "name": "dup"}]}
        ]})"));
    ASSERT_TRUE(root);
    // The shallowest match wins, whatever the child order.
    auto* title = findNodeByName<ui::Text>(root, "text_title");
    ASSERT_TRUE(title);
    // The "deep" title comes first in the file but lies one level further down, inside box. A
    // depth-first search would return it; going level by level reaches "shallow" first.
    EXPECT_EQ(title->getString(), "shallow");
    EXPECT_EQ(findNodeByName(root, "dup"), root->getChildByName("dup"));
    EXPECT_EQ(findNodeByPath(root, "panel/panel_dialog/text_title"), title);
    // A step in a path need not be a direct child: box lies under panel_dialog, not directly under
    // panel, and is still found. Each step searches below the node found by the step before, so a
    // path can leave levels out.
    EXPECT_EQ(findNodeByPath<ui::Text>(root, "panel/box/text_title")->getString(), "deep");
    // The search by name alone returned the other "dup", directly under the root. Starting from
    // "other" picks out the nested one.
    EXPECT_EQ(findNodeByPath(root, "panel/other/dup")->getParent()->getName(), "other");
    EXPECT_TRUE(findNodeByPath<ui::Panel>(root, "panel/panel_dialog"));
    // The typed form returns null when the node exists but is of another class, so callers must
    // test the result.
    EXPECT_FALSE(findNodeByPath<ui::Button>(root, "panel/panel_dialog"));
    // An empty step matches nothing, which rules out the empty path, a doubled slash and a
    // trailing slash, even where the names around them exist. "root" fails because the search
    // starts below the node it is given and does not consider that node itself.
    for (const char* missing : {"panel/nothing", "", "panel//text_title", "panel/", "root"})
        EXPECT_FALSE(findNodeByPath(root, missing)) << missing;
    // A null starting node is allowed and simply finds nothing.
    EXPECT_FALSE(findNodeByName(nullptr, "panel"));
}
