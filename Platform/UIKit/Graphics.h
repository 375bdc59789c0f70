#pragma once
// Colours, fonts, images, paths and the display list that custom drawing records into.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Platform/UIKit/Geometry.h"
#include "Platform/UIKit/PixelCodec.h"

namespace platform::ui {

// An RGBA colour, each component 0…1.
struct Color {
    double red = 0, green = 0, blue = 0, alpha = 0;
    bool operator==(const Color&) const = default;

    static Color rgb(double r, double g, double b, double a = 1) { return {r, g, b, a}; }
    // 0xRRGGBB (higher bits ignored), alpha 1.
    static Color hex(std::uint32_t rrggbb, double alpha = 1);
    // 0xRRGGBBAA.
    static Color hexRGBA(std::uint32_t rrggbbaa);
    static Color white(double level = 1, double alpha = 1) { return {level, level, level, alpha}; }
    static Color clear() { return {}; }
    static Color black() { return {0, 0, 0, 1}; }
    static Color lightGray() { return white(2.0 / 3); }
    static Color gray() { return white(0.5); }
    static Color darkGray() { return white(1.0 / 3); }
    // The system's blue (buttons, alert actions).
    static Color systemBlue() { return rgb(0, 122 / 255.0, 1); }
    Color withAlpha(double a) const { return {red, green, blue, a}; }
    // "#RRGGBB" or "#RRGGBBAA" when not opaque.
    std::string hexString() const;
};

// A font: a name and a point size. Names come from a registry of installed fonts; a font of an
// unknown name falls back to the system font (`named` tells whether the name is installed).
struct Font {
    static constexpr const char* kSystemName = "System";
    static constexpr const char* kBoldSystemName = "System-Bold";

    std::string name = kSystemName;
    double pointSize = 17;
    bool operator==(const Font&) const = default;

    static Font system(double size) { return {kSystemName, size}; }
    static Font boldSystem(double size) { return {kBoldSystemName, size}; }
    // The font of that name, or none when no installed font has that name.
    static std::optional<Font> named(const std::string& name, double size);
    // The font of that name, else the system font of that size.
    static Font withName(const std::string& name, double size);
    static bool isInstalled(const std::string& name);
    // Installs a font name (the program's own fonts, "Roboto Condensed" among them, are installed
    // at start; tests may add more).
    static void install(const std::string& name);
    Font withSize(double size) const { return {name, size}; }

    double lineHeight() const { return pointSize * 1.2; }
    // The width of a single line of text. Text metrics are a fixed model (a wide glyph is one em,
    // any other half an em), the same on every machine, so layouts and tests are stable.
    double widthOf(const std::string& text) const;
    // The bounding size of text laid out within `maxWidth` (breaking at characters), with at most
    // `lines` lines (0: any number). Sizes are rounded up to whole points.
    Size sizeOf(const std::string& text, double maxWidth = 1e9, int lines = 0) const;
};

// An image: a name and a size, or decoded bytes with their pixels. Named images are looked up in a
// catalogue of known sizes; an image of an unknown name has size zero. The size is the one shown:
// for the side orientations the stored pixels are turned, so width and height are swapped.
class Image {
  public:
    enum class Orientation { Up, Down, Left, Right, UpMirrored, DownMirrored, LeftMirrored, RightMirrored };

    // None for an empty name.
    static std::shared_ptr<Image> named(const std::string& name);
    // Decodes PNG or JPEG data: its size, and its pixels when they decode whole; none when the data
    // is neither.
    static std::shared_ptr<Image> fromData(const std::string& bytes, double scale = 1);
    // The pixels as an image at that scale (none for an empty bitmap).
    static std::shared_ptr<Image> fromBitmap(Bitmap bitmap, double scale = 1);
    static std::shared_ptr<Image> filled(Color color, Size size, double scale = 1);
    static std::shared_ptr<Image> make(std::string name, Size size, double scale = 1,
                                       Orientation orientation = Orientation::Up);
    // Registers the size of a named image (in points).
    static void registerNamed(const std::string& name, Size size);

    const std::string& name() const { return name_; }
    Size size() const { return size_; }
    double scale() const { return scale_; }
    Orientation orientation() const { return orientation_; }
    const std::string& data() const { return data_; }
    // The stored pixels (before the orientation); none for an image without them.
    const std::shared_ptr<const Bitmap>& bitmap() const { return bitmap_; }
    std::optional<Color> fillColor() const { return fill_; }

    // The same image reported in that orientation (as the camera tags a photo).
    std::shared_ptr<Image> oriented(Orientation orientation) const;
    // The image redrawn upright: its pixels turned, orientation Up; the image itself when it is
    // upright already or none. An image without pixels keeps its size and only loses the orientation.
    static std::shared_ptr<Image> upright(const std::shared_ptr<Image>& image);
    // The image redrawn into a new bitmap of that size in pixels at scale 1 (each pixel the mean of the
    // pixels it covers); none for none or an empty size. Without pixels only the size changes.
    static std::shared_ptr<Image> redrawn(const std::shared_ptr<Image>& image, Size size);
    // JPEG data of the pixels at a quality from 0 to 1; empty for an image without pixels.
    std::string jpegData(double quality) const;
    // A short text for dumps: the name, else "WxH".
    std::string describe() const;

  private:
    std::string name_;
    Size size_;
    double scale_ = 1;
    Orientation orientation_ = Orientation::Up;
    std::string data_;
    std::shared_ptr<const Bitmap> bitmap_;
    std::optional<Color> fill_;
};
using ImagePtr = std::shared_ptr<Image>;

// A path of lines, arcs and curves (as the phone's Bezier paths).
class Path {
  public:
    struct Element {
        enum Kind { Move, Line, Quad, Curve, Arc, Close } kind;
        std::vector<Point> points;  // end point last
        double radius = 0, start = 0, end = 0;
        bool clockwise = true;
    };
    static Path rect(const Rect& r);
    static Path roundedRect(const Rect& r, double radius);
    static Path oval(const Rect& r);
    static Path arc(Point center, double radius, double start, double end, bool clockwise);

    void moveTo(Point p);
    void lineTo(Point p);
    void quadTo(Point p, Point control);
    void curveTo(Point p, Point c1, Point c2);
    void addArc(Point center, double radius, double start, double end, bool clockwise);
    void addRect(const Rect& r);
    void close();
    void append(const Path& other);

    const std::vector<Element>& elements() const { return elements_; }
    bool isEmpty() const { return elements_.empty(); }
    Point currentPoint() const { return current_; }
    // The box around the points of the path (arcs by their circle's box).
    Rect bounds() const;
    // Whether a point lies inside the path's bounds (enough for hit tests of drawn controls).
    bool contains(Point p) const { return bounds().contains(p); }
    std::string describe() const;
    bool operator==(const Path& o) const { return describe() == o.describe(); }

  private:
    std::vector<Element> elements_;
    Point current_;
};

enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };
enum class TextAlignment { Left, Center, Right, Justified, Natural };

// One recorded drawing operation with the state it was drawn with.
struct DisplayItem {
    enum Kind {
        FillPath,
        StrokePath,
        FillRect,
        StrokeRect,
        ClearRect,
        Text,
        DrawImage,
        LinearGradient,
        RadialGradient,
        Clip,
        Save,
        Restore,
        Transform
    } kind = FillRect;
    Path path;           // FillPath, StrokePath, Clip
    Rect rect;           // rectangles, text and image boxes
    Color fill, stroke;  // the state's colours
    double lineWidth = 1;
    LineCap lineCap = LineCap::Butt;
    LineJoin lineJoin = LineJoin::Miter;
    std::string text;
    Font font;
    TextAlignment alignment = TextAlignment::Left;
    ImagePtr image;
    std::vector<Color> colors;  // gradients
    std::vector<double> locations;
    Point start, end;  // gradients: start and end points (centres for radial ones)
    double startRadius = 0, endRadius = 0;
    AffineTransform transform;  // Transform
    // One line: "fill rect(0, 0, 10, 10) #FF0000".
    std::string describe() const;
};

// Records drawing into a list that tests assert on and a renderer could replay.
class GraphicsContext {
  public:
    void setFillColor(Color c) { state_.fill = c; }
    void setStrokeColor(Color c) { state_.stroke = c; }
    void setLineWidth(double w) { state_.lineWidth = w; }
    void setLineCap(LineCap c) { state_.cap = c; }
    void setLineJoin(LineJoin j) { state_.join = j; }
    void save();
    void restore();
    void concat(const AffineTransform& t);

    void fillRect(const Rect& r);
    void strokeRect(const Rect& r);
    void clearRect(const Rect& r);
    void fillPath(const Path& p);
    void strokePath(const Path& p);
    void clip(const Path& p);
    void drawText(const std::string& text, const Rect& box, const Font& font, Color color,
                  TextAlignment alignment = TextAlignment::Left);
    void drawImage(const ImagePtr& image, const Rect& box);
    void drawLinearGradient(std::vector<Color> colors, std::vector<double> locations, Point start, Point end);
    void drawRadialGradient(std::vector<Color> colors, std::vector<double> locations, Point startCenter,
                            double startRadius, Point endCenter, double endRadius);

    const std::vector<DisplayItem>& items() const { return items_; }
    // The items one per line.
    std::string describe() const;

  private:
    struct State {
        Color fill = Color::black();
        Color stroke = Color::black();
        double lineWidth = 1;
        LineCap cap = LineCap::Butt;
        LineJoin join = LineJoin::Miter;
    };
    DisplayItem& add(DisplayItem::Kind kind);
    State state_;
    std::vector<State> saved_;
    std::vector<DisplayItem> items_;
};
using DisplayList = std::vector<DisplayItem>;

// UTF-16 helpers: lengths and ranges of text as the user sees it are counted in UTF-16 units.
struct TextRange {
    std::size_t location = 0, length = 0;
    bool operator==(const TextRange&) const = default;
};
std::size_t utf16Length(const std::string& utf8);
// Replaces a range given in UTF-16 units; a range beyond the end is clipped to it.
std::string replaceUtf16(const std::string& utf8, TextRange range, const std::string& replacement);
// The UTF-8 characters of a text, one per element.
std::vector<std::string> utf8Characters(const std::string& utf8);

}  // namespace platform::ui
