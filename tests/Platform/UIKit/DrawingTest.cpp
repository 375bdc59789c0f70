/*
 * Checks drawing as data: a view's or shape layer's drawing is read back as a display list and
 * compared by text or field, so no pixels are rendered. The other tests pin down path bounds,
 * colour parsing and image loading. Each test builds its own objects, but an image registered by
 * name is looked up through a static call.
 */
#include "tests/Platform/UIKit/UIKitTest.h"

using namespace uikit_test;

namespace {
// A drawn control: a ring with a label, and a radial gradient behind it.
class Ring : public View {
  public:
    void draw(GraphicsContext& ctx, const Rect& r) override {
        // For a 50 wide view the radii are 12.5 and 50; alpha 0.18 * 255 = 45.9 is printed as 2E,
        // and 0.54 as 8A.
        ctx.drawRadialGradient({Color::white(0, 0.18), Color::white(0, 0.54)}, {0, 0.5}, r.center(),
                               r.width() / 4, r.center(), r.width());
        ctx.setStrokeColor(Color::hex(0xC81626));
        ctx.setLineWidth(4);
        ctx.strokePath(Path::arc(r.center(), 23, 0, 2 * M_PI, false));
        ctx.drawText("50%", {0, 20, r.width(), 10}, Font::system(10), Color::black(), TextAlignment::Center);
    }
};
}  // namespace

TEST(DrawingTest, AViewRecordsItsDrawing) {
    auto ring = View::make<Ring>({0, 0, 50, 50});
    EXPECT_EQ(GraphicsContext().describe(), "");
    std::string list;
    // Items are joined in drawing order, so swapping two calls in draw() fails the comparison.
    for (auto& item : ring->displayList()) list += item.describe() + "\n";
    EXPECT_EQ(list,
              "radial gradient (25, 25) r12.5->(25, 25) r50 #0000002E@0 #0000008A@0.5\n"
              "stroke path A(25, 25) r23 0..6.28319 ccw #C81626 width 4\n"
              "text \"50%\" (0, 20, 50, 10) System 10 #000000\n");
}

TEST(DrawingTest, ShapeLayersDrawTheirPath) {
    auto v = View::create({0, 0, 50, 50});
    auto ring = ShapeLayer::create();
    ring->path = Path::arc({25, 25}, 23, 0, 2 * M_PI, false);
    ring->strokeColor = Color::lightGray();
    // Without a fill the layer adds only its stroke between save and restore.
    ring->fillColor = std::nullopt;
    ring->lineWidth = 4;
    v->layer()->addSublayer(ring);
    auto& list = v->displayList();
    // Stops the test here on a wrong count, since the lines below index the list.
    ASSERT_EQ(list.size(), 3u);  // save, stroke, restore
    EXPECT_EQ(list[1].kind, DisplayItem::StrokePath);
    EXPECT_EQ(list[1].lineWidth, 4);
    // The bounds are the path's own, 25 - 23 = 2 to 48; the line width does not widen them.
    EXPECT_EQ(list[1].path.bounds(), (Rect{2, 2, 46, 46}));
}

TEST(DrawingTest, RoundedRectanglesAndColours) {
    EXPECT_EQ(Path::roundedRect({0, 0, 20, 10}, 3).bounds(), (Rect{0, 0, 20, 10}));
    EXPECT_EQ(Color::hex(0xFF323C46), Color::hex(0x323C46));  // bits above 23 are ignored
    // Alpha is the lowest byte here, red the highest: 0x80 gives 128 / 255, just over 0.5.
    EXPECT_EQ(Color::hexRGBA(0xC8162600).alpha, 0);
    EXPECT_GT(Color::hexRGBA(0x80000000).red, 0.5);
    EXPECT_EQ(Color::hex(0x323C46).hexString(), "#323C46");
}

TEST(DrawingTest, ImagesFromData) {
    // The length must be given, because the header holds zero bytes that would end a C string
    // early. These 24 bytes reach just to the end of the width and height.
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x50\0\0\0\x28", 24);
    auto image = Image::fromData(png, 2);
    ASSERT_TRUE(image);
    // 0x50 by 0x28 is 80 by 40 pixels, halved by the scale of 2.
    EXPECT_EQ(image->size(), (Size{40, 20}));
    EXPECT_FALSE(Image::fromData("not an image"));
    EXPECT_FALSE(Image::named(""));
    Image::registerNamed("tavelaRefresh1", {50, 50});
    EXPECT_EQ(Image::named("tavelaRefresh1")->size(), (Size{50, 50}));
}
