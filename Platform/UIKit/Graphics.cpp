/*
 * Models drawing without a screen: text gets measured by a fixed rule, images carry sizes and
 * optional pixels, and drawing calls become a list of items that can be printed. UTF-8 text goes
 * through one decoder, so measuring, UTF-16 counting and splitting agree on where characters
 * begin, even in malformed input. Font and image names are looked up in catalogues held by the
 * registry, so a name has to be registered before a lookup can find it. A graphics context keeps a
 * current state and copies it into each item as it is recorded, which means colours and line
 * settings must be set before the call that draws with them. The describe methods build on shared
 * number, point and rectangle formatters, and path equality rests on that text too.
 */
#include "Platform/UIKit/Graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <sstream>

#include "Platform/Foundation/Registry.h"

namespace platform::ui {

namespace {

// Prints up to six significant digits without trailing zeros. Values within 1e-9 of zero print as
// "0", so the residue of a sine or cosine, or a negative zero, doesn't show up as "6.12323e-17" or
// "-0" in the dumps.
std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", std::abs(v) < 1e-9 ? 0.0 : v);
    return buf;
}
std::string pt(Point p) {
    return "(" + num(p.x) + ", " + num(p.y) + ")";
}
std::string rc(const Rect& r) {
    return "(" + num(r.x()) + ", " + num(r.y()) + ", " + num(r.width()) + ", " + num(r.height()) + ")";
}

// Decodes one code point from UTF-8 at i (advancing i); invalid bytes read as U+FFFD.
char32_t nextCodePoint(const std::string& s, std::size_t& i) {
    // The lead byte gives the number of continuation bytes: 0xxxxxxx has none, 110xxxxx one,
    // 1110xxxx two, 11110xxx three. Anything else, such as a stray continuation byte, yields -1.
    auto c = static_cast<unsigned char>(s[i]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // Also rejects a sequence cut off by the end of the text, so the loop below can't read past
    // it. The added 1 for single-byte characters keeps the last byte of the text valid. Only one
    // byte is skipped on failure, so decoding resumes at the very next byte and callers' loops
    // still move forward.
    if (extra < 0 || i + extra >= s.size() + (extra == 0 ? 1 : 0)) {
        ++i;
        return 0xFFFD;
    }
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or three
    // extra bytes. Bytes E2 82 AC start as 0x2, become 0x82 and end as 0x20AC.
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        auto b = static_cast<unsigned char>(s[i + k]);
        // A byte that isn't a continuation ends the attempt, and again just the lead byte is
        // consumed, so a valid character following a broken one is not swallowed.
        if ((b & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    i += extra + 1;
    return cp;
}

// Decides which characters count as a full em in the text metrics. Both widthOf and sizeOf depend
// on it, so changing a range shifts measured layouts.
bool isWide(char32_t cp) {
    return (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) ||
           (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
           (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
           (cp >= 0xFFE0 && cp <= 0xFFE6) || cp >= 0x1F300;
}

struct FontCatalogue {
    std::set<std::string> names{Font::kSystemName,     Font::kBoldSystemName, "Helvetica",
                                "Helvetica-Bold",      "Roboto Condensed",    "RobotoCondensed-Regular",
                                "RobotoCondensed-Bold"};
};

struct ImageCatalogue {
    std::map<std::string, Size> sizes;
};

}  // namespace

// --- Colour ----------------------------------------------------------------------------------

Color Color::hex(std::uint32_t v, double alpha) {
    // The alpha comes from the argument alone; bits above the low 24 are masked away. 0xFF8000
    // gives red 1, green 128/255 and blue 0.
    return {((v >> 16) & 0xFF) / 255.0f, ((v >> 8) & 0xFF) / 255.0f, (v & 0xFF) / 255.0f, alpha};
}

Color Color::hexRGBA(std::uint32_t v) {
    return {((v >> 24) & 0xFF) / 255.0f, ((v >> 16) & 0xFF) / 255.0f, ((v >> 8) & 0xFF) / 255.0f,
            (v & 0xFF) / 255.0f};
}

std::string Color::hexString() const {
    // Components outside 0 to 1 are clamped before rounding, so each one fits in two hex digits.
    // For example 0.5 becomes 127.5, rounds to 128 and prints as 80.
    auto byte = [](double c) { return static_cast<unsigned>(std::lround(std::clamp(c, 0.0, 1.0) * 255)); };
    char buf[16];
    // Opacity is judged after rounding: an alpha of 0.999 gives 254.745, rounds to 255 and is
    // printed in the short form.
    if (byte(alpha) == 255)
        std::snprintf(buf, sizeof buf, "#%02X%02X%02X", byte(red), byte(green), byte(blue));
    else
        std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", byte(red), byte(green), byte(blue), byte(alpha));
    return buf;
}

// --- Font ------------------------------------------------------------------------------------

bool Font::isInstalled(const std::string& name) {
    return Registry::shared<FontCatalogue>()->names.count(name) != 0;
}

void Font::install(const std::string& name) {
    Registry::shared<FontCatalogue>()->names.insert(name);
}

std::optional<Font> Font::named(const std::string& name, double size) {
    if (!isInstalled(name)) return std::nullopt;
    return Font{name, size};
}

Font Font::withName(const std::string& name, double size) {
    return named(name, size).value_or(system(size));
}

// A newline adds no width and doesn't start a new line here, so text with several lines is
// measured as if they were joined. One narrow and one wide character at 20 points measure 1.5 em,
// or 30.
double Font::widthOf(const std::string& text) const {
    double em = 0;
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = nextCodePoint(text, i);
        if (cp == '\n') continue;
        em += isWide(cp) ? 1.0 : 0.5;
    }
    return em * pointSize;
}

// Fills each line greedily, one character at a time, with no regard for word boundaries. "abcd" at
// 10 points within 12 has characters 5 wide: "ab" takes 10, "c" would reach 15 and wraps, so the
// result is 10 by 24 (two lines of 12). Empty text has no height at all, while a trailing newline
// counts as a further line.
Size Font::sizeOf(const std::string& text, double maxWidth, int lines) const {
    if (text.empty()) return {};
    double widest = 0, line = 0;
    int count = 1;
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = nextCodePoint(text, i);
        if (cp == '\n') {
            widest = std::max(widest, line), line = 0, ++count;
            continue;
        }
        double w = (isWide(cp) ? 1.0 : 0.5) * pointSize;
        // A line that is still empty accepts any character, so one wider than maxWidth gets a line
        // of its own instead of leaving an empty line before it. The small tolerance keeps
        // rounding error from wrapping text that fits exactly.
        if (line > 0 && line + w > maxWidth + 1e-9) widest = std::max(widest, line), line = 0, ++count;
        line += w;
    }
    widest = std::max(widest, line);
    if (lines > 0) count = std::min(count, lines);
    // Subtracting 1e-9 before rounding up stops a result such as 24.0000000001 from growing to 25.
    // The width is capped at maxWidth first, which matters when a single character is wider than
    // that.
    return {std::ceil(std::min(widest, maxWidth) - 1e-9), std::ceil(count * lineHeight() - 1e-9)};
}

// --- Image -----------------------------------------------------------------------------------

void Image::registerNamed(const std::string& name, Size size) {
    Registry::shared<ImageCatalogue>()->sizes[name] = size;
}

std::shared_ptr<Image> Image::make(std::string name, Size size, double scale, Orientation orientation) {
    auto image = std::make_shared<Image>();
    image->name_ = std::move(name);
    image->size_ = size;
    image->scale_ = scale;
    image->orientation_ = orientation;
    return image;
}

// Every successful call builds a new image with the size copied in, so registering another size
// later doesn't affect images already handed out. An unknown name still yields an image, of size
// zero, rather than null.
std::shared_ptr<Image> Image::named(const std::string& name) {
    if (name.empty()) return nullptr;
    auto& sizes = Registry::shared<ImageCatalogue>()->sizes;
    auto it = sizes.find(name);
    return make(name, it == sizes.end() ? Size{} : it->second);
}

std::shared_ptr<Image> Image::filled(Color color, Size size, double scale) {
    auto image = make({}, size, scale);
    image->fill_ = color;
    return image;
}

// Reads the pixel size straight from the file header and then tries to decode the pixels. A failed
// decode still leaves an image with size and data, but without a bitmap.
std::shared_ptr<Image> Image::fromData(const std::string& b, double scale) {
    auto u = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(b[i])); };
    Size px;
    // The check for 24 bytes covers the signature, the IHDR tag at offset 12 and the two
    // big-endian 32-bit numbers that follow it, width before height.
    if (b.size() >= 24 && b.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0 && b.compare(12, 4, "IHDR") == 0) {
        px = {double(u(16) << 24 | u(17) << 16 | u(18) << 8 | u(19)),
              double(u(20) << 24 | u(21) << 16 | u(22) << 8 | u(23))};
    } else if (b.size() >= 4 && u(0) == 0xFF && u(1) == 0xD8) {
        std::size_t i = 2;
        // Walks the JPEG segments until a frame header turns up. The bound keeps every read, up to
        // i + 8, inside the data, and a byte other than 0xFF where a marker is due ends the walk.
        while (i + 9 < b.size() && u(i) == 0xFF) {
            std::uint32_t marker = u(i + 1), len = u(i + 2) << 8 | u(i + 3);
            // Markers C0 to CF are frame headers, which hold the picture size, except for C4, C8
            // and CC.
            if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
                // A frame header stores the height before the width, hence the swapped offsets.
                px = {double(u(i + 7) << 8 | u(i + 8)), double(u(i + 5) << 8 | u(i + 6))};
                break;
            }
            // The segment length includes its own two bytes but not the two of the marker. With
            // len 16 the next marker is 18 bytes on.
            i += 2 + len;
        }
        if (px.isEmpty()) return nullptr;
    } else {
        return nullptr;
    }
    if (scale <= 0) scale = 1;
    // The size is kept in points: 200 by 100 pixels at scale 2 become 100 by 50.
    auto image = make({}, {px.width / scale, px.height / scale}, scale);
    image->data_ = b;
    // Pixels are kept only when their dimensions match the header, so the bitmap can't contradict
    // the size worked out above.
    if (auto pixels = pixel_codec::decode(b);
        pixels && pixels->width == px.width && pixels->height == px.height)
        image->bitmap_ = std::make_shared<const Bitmap>(std::move(*pixels));
    return image;
}

std::shared_ptr<Image> Image::fromBitmap(Bitmap bitmap, double scale) {
    if (bitmap.width <= 0 || bitmap.height <= 0) return nullptr;
    if (scale <= 0) scale = 1;
    auto image = make({}, {bitmap.width / scale, bitmap.height / scale}, scale);
    image->bitmap_ = std::make_shared<const Bitmap>(std::move(bitmap));
    return image;
}

namespace {

// These four orientations involve a quarter turn, so the shown width is the stored height.
bool isSideways(Image::Orientation o) {
    using O = Image::Orientation;
    return o == O::Left || o == O::Right || o == O::LeftMirrored || o == O::RightMirrored;
}

}  // namespace

// Changes only the tag and the reported size; the copy shares the stored pixels. The size is
// swapped only when the image goes from level to sideways or back: 40 by 30 tagged Up becomes 30
// by 40 as Right, and stays so when Right is changed to Left.
std::shared_ptr<Image> Image::oriented(Orientation orientation) const {
    auto image = std::make_shared<Image>(*this);
    if (isSideways(orientation) != isSideways(orientation_)) image->size_ = {size_.height, size_.width};
    image->orientation_ = orientation;
    return image;
}

std::shared_ptr<Image> Image::upright(const std::shared_ptr<Image>& image) {
    if (!image || image->orientation_ == Orientation::Up) return image;
    auto turned = std::make_shared<Image>(*image);
    turned->orientation_ = Orientation::Up;
    // The encoded bytes describe the pixels before turning, so they are dropped rather than left
    // to disagree with the new image. The size stays, because it already is the shown one.
    turned->data_.clear();
    if (!image->bitmap_) return turned;
    const Bitmap& from = *image->bitmap_;
    const bool side = isSideways(image->orientation_);
    Bitmap to;
    to.width = side ? from.height : from.width;
    to.height = side ? from.width : from.height;
    to.rgba.resize(from.rgba.size());
    const int w = from.width, h = from.height;
    for (int y = 0; y < to.height; ++y) {
        for (int x = 0; x < to.width; ++x) {
            // The stored pixel that shows at (x, y) once the orientation is applied.
            int sx = x, sy = y;
            // Each case maps a target pixel back to its stored one, so every target pixel is
            // written exactly once. With a stored 3 by 2 image tagged Right, the target is 2 by 3
            // and its top left pixel (0, 0) reads (0, 1), the stored bottom left: a clockwise
            // quarter turn. In the sideways cases x runs over the stored height and y over the
            // stored width, which keeps both indices in range.
            switch (image->orientation_) {
                case Orientation::Up:
                    break;
                case Orientation::Down:
                    sx = w - 1 - x, sy = h - 1 - y;
                    break;
                case Orientation::Left:
                    sx = w - 1 - y, sy = x;
                    break;
                case Orientation::Right:
                    sx = y, sy = h - 1 - x;
                    break;
                case Orientation::UpMirrored:
                    sx = w - 1 - x;
                    break;
                case Orientation::DownMirrored:
                    sy = h - 1 - y;
                    break;
                case Orientation::LeftMirrored:
                    sx = y, sy = x;
                    break;
                case Orientation::RightMirrored:
                    sx = w - 1 - y, sy = h - 1 - x;
                    break;
            }
            const auto* p = &from.rgba[(static_cast<std::size_t>(sy) * w + sx) * 4];
            std::copy(p, p + 4, &to.rgba[(static_cast<std::size_t>(y) * to.width + x) * 4]);
        }
    }
    turned->bitmap_ = std::make_shared<const Bitmap>(std::move(to));
    return turned;
}

// Turns the image upright first, so the requested size applies to the picture as shown. The size
// is rounded to whole pixels before the check, so a side of 0.4 counts as empty and gives null.
std::shared_ptr<Image> Image::redrawn(const std::shared_ptr<Image>& image, Size size) {
    if (!image) return nullptr;
    const int width = static_cast<int>(std::lround(size.width));
    const int height = static_cast<int>(std::lround(size.height));
    if (width <= 0 || height <= 0) return nullptr;
    const auto upright = Image::upright(image);
    // With no pixels to resample, only the fill carries over; the copy has no name and scale 1.
    if (!upright->bitmap_) {
        auto copy = make({}, {double(width), double(height)});
        copy->fill_ = upright->fill_;
        return copy;
    }
    const Bitmap& from = *upright->bitmap_;
    Bitmap to;
    to.width = width;
    to.height = height;
    to.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        // Target row y covers the source rows from y0 up to, but not including, y1. Shrinking 5
        // rows to 2 gives 0 to 2 and 2 to 5, with no gap or overlap. When enlarging, the range
        // could be empty, so y1 is at least y0 + 1 and source rows repeat. The 64-bit product
        // avoids overflow on large images; columns work the same way.
        const int y0 = static_cast<int>(std::int64_t(y) * from.height / height);
        const int y1 = std::max(y0 + 1, static_cast<int>(std::int64_t(y + 1) * from.height / height));
        for (int x = 0; x < width; ++x) {
            const int x0 = static_cast<int>(std::int64_t(x) * from.width / width);
            const int x1 = std::max(x0 + 1, static_cast<int>(std::int64_t(x + 1) * from.width / width));
            std::uint64_t sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx)
                    for (int c = 0; c < 4; ++c)
                        sum[c] += from.rgba[(static_cast<std::size_t>(sy) * from.width + sx) * 4 + c];
            const std::uint64_t n = static_cast<std::uint64_t>(y1 - y0) * (x1 - x0);
            for (int c = 0; c < 4; ++c)
                to.rgba[(static_cast<std::size_t>(y) * width + x) * 4 + c] =
                    static_cast<std::uint8_t>((sum[c] + n / 2) / n);
        }
    }
    return fromBitmap(std::move(to));
}

std::string Image::jpegData(double quality) const {
    if (!bitmap_) return {};
    // The encoder receives only pixels and a quality, so the orientation has to be applied to the
    // pixels beforehand or it would be lost. The temporary copy exists because upright takes a
    // shared pointer; it shares the bitmap.
    const auto upright = Image::upright(std::make_shared<Image>(*this));
    return pixel_codec::encodeJpeg(*upright->bitmap_, static_cast<int>(std::lround(quality * 100)));
}

// A filled image without a name also shows its colour, as in "#FF0000 10x20".
std::string Image::describe() const {
    if (!name_.empty()) return name_;
    if (fill_) return fill_->hexString() + " " + num(size_.width) + "x" + num(size_.height);
    return num(size_.width) + "x" + num(size_.height);
}

// --- Path ------------------------------------------------------------------------------------

Path Path::rect(const Rect& r) {
    Path p;
    p.addRect(r);
    return p;
}

Path Path::roundedRect(const Rect& r, double radius) {
    if (radius <= 0) return rect(r);
    // Limits the radius to half the shorter side so that neighbouring corners can't overlap: a 100
    // by 40 rectangle with radius 30 gets 20.
    radius = std::min({radius, r.width() / 2, r.height() / 2});
    Path p;
    const double pi = M_PI;
    p.moveTo({r.minX() + radius, r.minY()});
    // The arcs run from the top right corner round to the top left, with y growing downwards. The
    // straight sides aren't recorded as lines, so whoever draws the path has to join each arc to
    // the end of the one before.
    p.addArc({r.maxX() - radius, r.minY() + radius}, radius, -pi / 2, 0, true);
    p.addArc({r.maxX() - radius, r.maxY() - radius}, radius, 0, pi / 2, true);
    p.addArc({r.minX() + radius, r.maxY() - radius}, radius, pi / 2, pi, true);
    p.addArc({r.minX() + radius, r.minY() + radius}, radius, pi, 3 * pi / 2, true);
    p.close();
    return p;
}

Path Path::oval(const Rect& r) {
    Path p;
    p.addArc(r.center(), std::min(r.width(), r.height()) / 2, 0, 2 * M_PI, true);
    p.close();
    return p;
}

Path Path::arc(Point center, double radius, double start, double end, bool clockwise) {
    Path p;
    p.addArc(center, radius, start, end, clockwise);
    return p;
}

void Path::moveTo(Point p) {
    elements_.push_back({Element::Move, {p}});
    current_ = p;
}
void Path::lineTo(Point p) {
    elements_.push_back({Element::Line, {p}});
    current_ = p;
}
// The end point comes first in the arguments but last in the element, after the control point, as
// in curveTo. Code that reads elements relies on that order.
void Path::quadTo(Point p, Point c) {
    elements_.push_back({Element::Quad, {c, p}});
    current_ = p;
}
void Path::curveTo(Point p, Point c1, Point c2) {
    elements_.push_back({Element::Curve, {c1, c2, p}});
    current_ = p;
}
void Path::addArc(Point center, double radius, double start, double end, bool clockwise) {
    Element e{Element::Arc, {center}, radius, start, end, clockwise};
    elements_.push_back(e);
    // The current point is where the arc ends, whichever way round it runs. A radius of 10 about
    // (0, 0) ending at angle 0 leaves it at (10, 0).
    current_ = {center.x + radius * std::cos(end), center.y + radius * std::sin(end)};
}
void Path::addRect(const Rect& r) {
    moveTo(r.origin);
    lineTo({r.maxX(), r.minY()});
    lineTo({r.maxX(), r.maxY()});
    lineTo({r.minX(), r.maxY()});
    close();
}
void Path::close() {
    elements_.push_back({Element::Close, {}});
}
void Path::append(const Path& other) {
    elements_.insert(elements_.end(), other.elements_.begin(), other.elements_.end());
    current_ = other.current_;
}

// Control points count as well, so the box of a curve may be larger than the curve itself, and an
// arc counts as its full circle however short it is. An empty path gives a default rectangle.
Rect Path::bounds() const {
    Rect box;
    // Marks whether the box holds anything yet. Without it the default rectangle would take part
    // in the union and pull the origin into the box of every path.
    bool any = false;
    auto add = [&](const Rect& r) {
        if (!any)
            box = r, any = true;
        else {
            double x0 = std::min(box.minX(), r.minX()), y0 = std::min(box.minY(), r.minY());
            box = {x0, y0, std::max(box.maxX(), r.maxX()) - x0, std::max(box.maxY(), r.maxY()) - y0};
        }
    };
    for (auto& e : elements_) {
        if (e.kind == Element::Arc)
            add({e.points[0].x - e.radius, e.points[0].y - e.radius, 2 * e.radius, 2 * e.radius});
        else
            for (auto& p : e.points) add({p.x, p.y, 0, 0});
    }
    return box;
}

// Path equality compares this text, so a change of format changes which paths are equal.
// Coordinates that print alike count as the same: 100.0001 and 100.0002 both read "100".
std::string Path::describe() const {
    std::string out;
    for (auto& e : elements_) {
        if (!out.empty()) out += ' ';
        switch (e.kind) {
            case Element::Move:
                out += "M" + pt(e.points[0]);
                break;
            case Element::Line:
                out += "L" + pt(e.points[0]);
                break;
            case Element::Quad:
                out += "Q" + pt(e.points[0]) + pt(e.points[1]);
                break;
            case Element::Curve:
                out += "C" + pt(e.points[0]) + pt(e.points[1]) + pt(e.points[2]);
                break;
            case Element::Arc:
                out += "A" + pt(e.points[0]) + " r" + num(e.radius) + " " + num(e.start) + ".." + num(e.end) +
                       (e.clockwise ? " cw" : " ccw");
                break;
            case Element::Close:
                out += "Z";
                break;
        }
    }
    return out;
}

// --- Display list ----------------------------------------------------------------------------

std::string DisplayItem::describe() const {
    auto colours = [&] {
        std::string s;
        // A colour without a matching location is printed without the "@" part, so the two lists
        // may differ in length.
        for (std::size_t i = 0; i < colors.size(); ++i)
            s += " " + colors[i].hexString() + (i < locations.size() ? "@" + num(locations[i]) : "");
        return s;
    };
    switch (kind) {
        case FillPath:
            return "fill path " + path.describe() + " " + fill.hexString();
        case StrokePath:
            return "stroke path " + path.describe() + " " + stroke.hexString() + " width " + num(lineWidth);
        case FillRect:
            return "fill rect" + rc(rect) + " " + fill.hexString();
        case StrokeRect:
            return "stroke rect" + rc(rect) + " " + stroke.hexString() + " width " + num(lineWidth);
        case ClearRect:
            return "clear rect" + rc(rect);
        case Text:
            return "text \"" + text + "\" " + rc(rect) + " " + font.name + " " + num(font.pointSize) + " " +
                   fill.hexString();
        case DrawImage:
            return "image " + (image ? image->describe() : std::string("none")) + " " + rc(rect);
        case LinearGradient:
            return "linear gradient " + pt(start) + "->" + pt(end) + colours();
        case RadialGradient:
            return "radial gradient " + pt(start) + " r" + num(startRadius) + "->" + pt(end) + " r" +
                   num(endRadius) + colours();
        case Clip:
            return "clip " + path.describe();
        case Save:
            return "save";
        case Restore:
            return "restore";
        case Transform:
            return "transform [" + num(transform.a) + " " + num(transform.b) + " " + num(transform.c) + " " +
                   num(transform.d) + " " + num(transform.tx) + " " + num(transform.ty) + "]";
    }
    return {};
}

// Appends an item drawn with the current state and returns it for its own fields.
DisplayItem& GraphicsContext::add(DisplayItem::Kind kind) {
    DisplayItem& it = items_.emplace_back();
    it.kind = kind;
    it.fill = state_.fill;
    it.stroke = state_.stroke;
    it.lineWidth = state_.lineWidth;
    it.lineCap = state_.cap;
    it.lineJoin = state_.join;
    return it;
}

void GraphicsContext::save() {
    saved_.push_back(state_);
    add(DisplayItem::Save);
}
// A restore without a matching save is ignored and not recorded, so the list never holds more
// Restore items than Save items before them. The state is put back before the item is added, so
// the Restore item itself carries the restored colours and line settings.
void GraphicsContext::restore() {
    if (saved_.empty()) return;
    state_ = saved_.back();
    saved_.pop_back();
    add(DisplayItem::Restore);
}
// The transform is recorded but not kept in the state, and later rectangles and paths stay in the
// coordinates they were given in. Replaying the list means applying transforms in order and
// undoing them at Restore; clips work the same way.
void GraphicsContext::concat(const AffineTransform& t) {
    add(DisplayItem::Transform).transform = t;
}
void GraphicsContext::fillRect(const Rect& r) {
    add(DisplayItem::FillRect).rect = r;
}
void GraphicsContext::strokeRect(const Rect& r) {
    add(DisplayItem::StrokeRect).rect = r;
}
void GraphicsContext::clearRect(const Rect& r) {
    add(DisplayItem::ClearRect).rect = r;
}
void GraphicsContext::fillPath(const Path& p) {
    add(DisplayItem::FillPath).path = p;
}
void GraphicsContext::strokePath(const Path& p) {
    add(DisplayItem::StrokePath).path = p;
}
void GraphicsContext::clip(const Path& p) {
    add(DisplayItem::Clip).path = p;
}
void GraphicsContext::drawText(const std::string& text, const Rect& box, const Font& font, Color color,
                               TextAlignment alignment) {
    auto& it = add(DisplayItem::Text);
    it.text = text;
    it.rect = box;
    it.font = font;
    // The given colour replaces the fill in this item only; the context's fill colour stays as it
    // was for later drawing.
    it.fill = color;
    it.alignment = alignment;
}
void GraphicsContext::drawImage(const ImagePtr& image, const Rect& box) {
    auto& it = add(DisplayItem::DrawImage);
    it.image = image;
    it.rect = box;
}
void GraphicsContext::drawLinearGradient(std::vector<Color> colors, std::vector<double> locations,
                                         Point start, Point end) {
    auto& it = add(DisplayItem::LinearGradient);
    it.colors = std::move(colors);
    it.locations = std::move(locations);
    it.start = start;
    it.end = end;
}
void GraphicsContext::drawRadialGradient(std::vector<Color> colors, std::vector<double> locations,
                                         Point startCenter, double startRadius, Point endCenter,
                                         double endRadius) {
    auto& it = add(DisplayItem::RadialGradient);
    it.colors = std::move(colors);
    it.locations = std::move(locations);
    it.start = startCenter;
    it.end = endCenter;
    it.startRadius = startRadius;
    it.endRadius = endRadius;
}

std::string GraphicsContext::describe() const {
    std::string out;
    for (auto& it : items_) out += it.describe() + "\n";
    return out;
}

// --- UTF-16 ----------------------------------------------------------------------------------

std::size_t utf16Length(const std::string& s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size();) n += nextCodePoint(s, i) >= 0x10000 ? 2 : 1;
    return n;
}

// Walks the text once, tracking bytes and UTF-16 units together. In "a", an emoji of four bytes
// and "b", the range at 1 of length 2 starts at byte 1 and ends at byte 5, so exactly the emoji is
// replaced. A boundary inside a surrogate pair moves forward to the next character, so UTF-8
// sequences aren't cut in two.
std::string replaceUtf16(const std::string& s, TextRange range, const std::string& replacement) {
    // Byte offsets of the UTF-16 positions `location` and `location + length`.
    std::size_t units = 0, begin = s.size(), end = s.size();
    const std::size_t from = range.location, to = range.location + range.length;
    // Runs once more at the end of the text, so that a boundary lying exactly there is seen.
    // Positions beyond it keep the initial value s.size(), which turns the replacement into an
    // append.
    for (std::size_t i = 0; i <= s.size();) {
        if (units >= from && begin == s.size()) begin = i;
        if (units >= to) {
            end = i;
            break;
        }
        if (i == s.size()) break;
        units += nextCodePoint(s, i) >= 0x10000 ? 2 : 1;
    }
    if (begin > end) begin = end;
    return s.substr(0, begin) + replacement + s.substr(end);
}

// Splits by code point, so a combining accent becomes an element of its own. An invalid byte is
// kept raw as one element, and joining the elements gives back the original text.
std::vector<std::string> utf8Characters(const std::string& s) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < s.size();) {
        std::size_t start = i;
        nextCodePoint(s, i);
        out.push_back(s.substr(start, i - start));
    }
    return out;
}

}  // namespace platform::ui
