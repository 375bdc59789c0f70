/*
 * Holds the plain value types that positions, sizes and transforms are computed with; their
 * methods return new values and change nothing in place. A Rect may carry a negative size: its min
 * and max edges put the sides in order, while isEmpty() takes it as empty. Both transform types
 * treat a point as a row vector, so concat reads from left to right: the transform it is called on
 * acts first, its argument second. Comparisons are exact, with no tolerance for rounding.
 */
#pragma once
// Points, sizes, rectangles, insets and transforms, in points with the origin at the top left.

#include <algorithm>
#include <cmath>
#include <ostream>

namespace platform::ui {

struct Point {
    double x = 0, y = 0;
    bool operator==(const Point&) const = default;
    Point operator+(Point o) const { return {x + o.x, y + o.y}; }
    Point operator-(Point o) const { return {x - o.x, y - o.y}; }
};

struct Size {
    double width = 0, height = 0;
    bool operator==(const Size&) const = default;
    bool isEmpty() const { return width <= 0 || height <= 0; }
};

struct EdgeInsets {
    double top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const EdgeInsets&) const = default;
};

struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
    Rect(Point o, Size s) : origin(o), size(s) {}
    bool operator==(const Rect&) const = default;

    double x() const { return origin.x; }
    double y() const { return origin.y; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    // The edges are put in order: with x 10 and width -4, minX() is 6 and maxX() is 10, while x()
    // and width() still give 10 and -4.
    double minX() const { return std::min(origin.x, origin.x + size.width); }
    double minY() const { return std::min(origin.y, origin.y + size.height); }
    double maxX() const { return std::max(origin.x, origin.x + size.width); }
    double maxY() const { return std::max(origin.y, origin.y + size.height); }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    Point center() const { return {midX(), midY()}; }
    bool isEmpty() const { return size.isEmpty(); }
    // Half open: the left and top edges belong to the rectangle, the right and bottom ones do not,
    // so a point on the border between two adjoining rectangles lies in one of them alone.
    bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    bool intersects(const Rect& o) const { return !intersection(o).isEmpty(); }
    Rect intersection(const Rect& o) const {
        double x0 = std::max(minX(), o.minX()), y0 = std::max(minY(), o.minY());
        double x1 = std::min(maxX(), o.maxX()), y1 = std::min(maxY(), o.maxY());
        // Rectangles that merely touch share no area: (0, 0, 10, 10) and (10, 0, 5, 5) give x0 =
        // x1 = 10, hence the zero rectangle, and intersects() is false.
        if (x1 <= x0 || y1 <= y0) return {};
        return {x0, y0, x1 - x0, y1 - y0};
    }
    Rect unionWith(const Rect& o) const {
        // An empty rectangle adds nothing, not even its origin; otherwise a union begun from a
        // default Rect would stretch to (0, 0). With both empty the result is `o`.
        if (isEmpty()) return o;
        if (o.isEmpty()) return *this;
        double x0 = std::min(minX(), o.minX()), y0 = std::min(minY(), o.minY());
        return {x0, y0, std::max(maxX(), o.maxX()) - x0, std::max(maxY(), o.maxY()) - y0};
    }
    Rect offsetBy(double dx, double dy) const {
        return {origin.x + dx, origin.y + dy, size.width, size.height};
    }
    Rect insetBy(double dx, double dy) const {
        // The margin comes off both sides, and a negative one grows the rectangle. The size is not
        // clamped: a width of 10 inset by 6 becomes -2, which isEmpty() reports as empty.
        return {origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy};
    }
    Rect inset(const EdgeInsets& i) const {
        return {origin.x + i.left, origin.y + i.top, size.width - i.left - i.right,
                size.height - i.top - i.bottom};
    }
};

// A 2-D affine transform: x' = a x + c y + tx, y' = b x + d y + ty.
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    bool operator==(const AffineTransform&) const = default;

    static AffineTransform identity() { return {}; }
    static AffineTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static AffineTransform rotation(double angle) {
        // The angle is in radians. As y grows downward, a positive one turns clockwise on the
        // screen: a quarter turn takes (1, 0) to (0, 1).
        double s = std::sin(angle), co = std::cos(angle);
        return {co, s, -s, co, 0, 0};
    }
    // A rotation by a full turn does not pass, since its computed sine is a tiny nonzero number.
    bool isIdentity() const { return *this == AffineTransform{}; }
    // This transform followed by `t`.
    AffineTransform concat(const AffineTransform& t) const {
        return {a * t.a + b * t.c, a * t.b + b * t.d,          c * t.a + d * t.c,
                c * t.b + d * t.d, tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
    }
    // These three put the new step before this transform, so it works in coordinates not yet
    // scaled or turned: scale(2, 2).translated(10, 0) takes (1, 0) to (11, 0), then to (22, 0).
    // Concatenating the translation after the scale would give (12, 0).
    AffineTransform translated(double x, double y) const { return translation(x, y).concat(*this); }
    AffineTransform scaled(double sx, double sy) const { return scale(sx, sy).concat(*this); }
    AffineTransform rotated(double angle) const { return rotation(angle).concat(*this); }
    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    AffineTransform inverted() const {
        double det = a * d - b * c;
        // A transform that flattens the plane, such as a scale by 0, has no inverse and comes back
        // unchanged.
        if (det == 0) return *this;
        return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
    }
    // The bounding box of the transformed rectangle.
    Rect apply(const Rect& r) const {
        // Turning changes which corner is outermost, so four are mapped and the extremes taken: a
        // quarter turn sends (0, 0, 10, 20) to (-20, 0, 20, 10), up to rounding. At a slant the
        // box is larger than the turned shape, so the inverse does not bring the original
        // rectangle back.
        Point p[4] = {apply(r.origin), apply(Point{r.maxX(), r.minY()}), apply(Point{r.minX(), r.maxY()}),
                      apply(Point{r.maxX(), r.maxY()})};
        double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
        for (auto& q : p) {
            x0 = std::min(x0, q.x), x1 = std::max(x1, q.x), y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }
};

// A layer's 3-D transform (row vectors, as the phone's layers had them).
struct Transform3D {
    double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    bool operator==(const Transform3D& o) const {
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                if (m[i][j] != o.m[i][j]) return false;
        return true;
    }
    static Transform3D identity() { return {}; }
    static Transform3D translation(double x, double y, double z) {
        Transform3D t;
        t.m[3][0] = x, t.m[3][1] = y, t.m[3][2] = z;
        return t;
    }
    static Transform3D scale(double x, double y, double z) {
        Transform3D t;
        t.m[0][0] = x, t.m[1][1] = y, t.m[2][2] = z;
        return t;
    }
    // A rotation by `angle` about the axis (x, y, z).
    static Transform3D rotation(double angle, double x, double y, double z) {
        double len = std::sqrt(x * x + y * y + z * z);
        Transform3D t;
        // An axis of no length gives no direction; returning the identity also avoids the division
        // by zero below.
        if (len == 0) return t;
        // The formula needs a unit axis. After this (0, 0, 5) turns as (0, 0, 1) does, and its
        // upper left 2 x 2 block equals that of AffineTransform::rotation.
        x /= len, y /= len, z /= len;
        double s = std::sin(angle), c = std::cos(angle), k = 1 - c;
        t.m[0][0] = x * x * k + c, t.m[0][1] = x * y * k + z * s, t.m[0][2] = x * z * k - y * s;
        t.m[1][0] = y * x * k - z * s, t.m[1][1] = y * y * k + c, t.m[1][2] = y * z * k + x * s;
        t.m[2][0] = z * x * k + y * s, t.m[2][1] = z * y * k - x * s, t.m[2][2] = z * z * k + c;
        return t;
    }
    static Transform3D fromAffine(const AffineTransform& a) {
        Transform3D t;
        // The translation goes to row 3, where translation() puts it; the row and column of z stay
        // those of the identity, so z passes through unchanged.
        t.m[0][0] = a.a, t.m[0][1] = a.b, t.m[1][0] = a.c, t.m[1][1] = a.d, t.m[3][0] = a.tx,
        t.m[3][1] = a.ty;
        return t;
    }
    bool isIdentity() const { return *this == Transform3D{}; }
    Transform3D concat(const Transform3D& o) const {
        Transform3D r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                // `r` starts as the identity, so each cell is cleared before summing; otherwise
                // the diagonal would come out 1 too large.
                r.m[i][j] = 0;
                for (int k = 0; k < 4; ++k) r.m[i][j] += m[i][k] * o.m[k][j];
            }
        return r;
    }
};

inline std::ostream& operator<<(std::ostream& os, Point p) {
    return os << "(" << p.x << ", " << p.y << ")";
}
inline std::ostream& operator<<(std::ostream& os, Size s) {
    return os << "(" << s.width << " x " << s.height << ")";
}
inline std::ostream& operator<<(std::ostream& os, const Rect& r) {
    return os << "(" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ")";
}

}  // namespace platform::ui
