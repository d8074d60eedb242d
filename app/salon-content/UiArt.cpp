// The panels' art. Each texture is painted on a float canvas by filling shapes given as signed
// distances in pixels (negative inside), with one pixel of anti-aliasing, then stored as 8-bit RGBA.
//
// Sections: the canvas and the shapes, the palette, the textures, writing.
#include "app/salon-content/UiArt.h"

#include "app/salon-content/AtomicFile.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <glm/glm.hpp>
#include <ostream>

#include "platform/render/Color32.h"
#include "platform/render/PngCodec.h"
#include "platform/render/Texture2D.h"

namespace fs = std::filesystem;
using glm::vec2;
using glm::vec4;

namespace {

// ---- the canvas and the shapes ------------------------------------------------------------

// Signed distance of pixel centre p (pixels, y up) to a shape's edge.
using Shape = std::function<float(vec2 p)>;

// Holds straight-alpha float colours, clear at the start, with row 0 at the bottom so ToTexture
// copies rows without flipping them. Each Fill is laid over what is already there, so the order of
// the calls is the stacking order: rims and outlines come first, the faces on top of them
// afterwards.
class Canvas {
public:
    Canvas(int width, int height)
        : m_W(width), m_H(height), m_Pixels(static_cast<size_t>(width * height), vec4(0)) {}

    int width() const { return m_W; }
    int height() const { return m_H; }

    // Paints `colour` (straight alpha) over the shape, its alpha scaled by the edge coverage.
    void Fill(const Shape& shape, vec4 colour) {
        Fill(shape, [colour](vec2) { return colour; });
    }
    // The same with a colour per pixel (gradients).
    void Fill(const Shape& shape, const std::function<vec4(vec2)>& colour) {
        for (int y = 0; y < m_H; ++y)
            for (int x = 0; x < m_W; ++x) {
                const vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
                // Half a pixel inside the edge or deeper is full coverage, on the edge is half,
                // half a pixel outside is none. For a circle of radius 44 round (48, 48), the
                // pixel centre (91.5, 48.5) lies at about -0.497 and gets 0.997; the next one to
                // the right lies at about +0.503 and is skipped.
                const float coverage = std::clamp(0.5f - shape(p), 0.0f, 1.0f);
                if (coverage <= 0.0f) continue;
                vec4 c = colour(p);
                // Only alpha is scaled, since the colour is straight; Over does the weighting by
                // alpha.
                c.a *= coverage;
                Over(m_Pixels[static_cast<size_t>(y * m_W + x)], c);
            }
    }
    // Clear texels take the colour of a painted neighbour (their alpha stays 0), so a filtered edge
    // blends toward the shape's own colour instead of black.
    std::shared_ptr<platform::Texture2D> ToTexture(const std::string& name) const {
        auto texture = std::make_shared<platform::Texture2D>(m_W, m_H);
        texture->name = name;
        for (int y = 0; y < m_H; ++y)
            for (int x = 0; x < m_W; ++x) {
                vec4 c = At(x, y);
                // The limit is half an 8-bit step (about 0.002). Bleed reads the canvas, which
                // stays unchanged, and not the texture being filled, so the colour spreads exactly
                // one texel; clear texels further out stay black.
                if (c.a < 0.5f / 255.0f) c = vec4(Bleed(x, y), 0.0f);
                texture->SetPixel32(x, y, platform::Color32::FromColor(c));
            }
        texture->Apply();
        return texture;
    }

private:
    const vec4& At(int x, int y) const { return m_Pixels[static_cast<size_t>(y * m_W + x)]; }
    // The most opaque neighbour's colour; black when none is painted.
    glm::vec3 Bleed(int x, int y) const {
        // Starts at alpha 0 and is replaced only by a strictly greater alpha, so clear neighbours
        // never win and the first one in scan order wins a tie.
        vec4 best(0.0f);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx, ny = y + dy;
                // Neighbours past the border are ignored, not wrapped to the opposite side.
                if (nx < 0 || ny < 0 || nx >= m_W || ny >= m_H) continue;
                if (At(nx, ny).a > best.a) best = At(nx, ny);
            }
        return glm::vec3(best);
    }

    static void Over(vec4& dst, const vec4& src) {
        // Source-over for straight alpha. Half-transparent white over opaque black gives a = 0.5 +
        // 1 * 0.5 = 1 and a mid grey; over a clear pixel the source's colour and alpha come
        // through unchanged.
        const float a = src.a + dst.a * (1.0f - src.a);
        // Both alphas can be 0 when a colour function returns a clear colour; the division below
        // would then be 0 / 0.
        if (a <= 0.0f) {
            dst = vec4(0);
            return;
        }
        const glm::vec3 rgb = (glm::vec3(src) * src.a + glm::vec3(dst) * dst.a * (1.0f - src.a)) / a;
        dst = vec4(rgb, a);
    }

    int m_W, m_H;
    std::vector<vec4> m_Pixels;
};

Shape Circle(vec2 c, float r) {
    return [=](vec2 p) { return glm::length(p - c) - r; };
}
// `r` is the middle of the band, not its outer edge: Ring(m, 26, 3) covers radii 23 to 29.
Shape Ring(vec2 c, float r, float halfWidth) {
    return [=](vec2 p) { return std::fabs(glm::length(p - c) - r) - halfWidth; };
}
// `half` is the full half extent, corners included, and `radius` must not exceed the smaller of
// its two sides, or the ends fall short of `half`. With both equal the ends are semicircles, which
// is how the pills are made.
Shape RoundRect(vec2 c, vec2 half, float radius) {
    return [=](vec2 p) {
        // Measured from the rectangle left after taking `radius` off each side. The length term
        // serves points beyond it, the min term points within it. With half (42, 28) and radius 8
        // the centre gives q = (-34, -20), so -20 - 8 = -28, the distance to the nearest edge.
        const vec2 q = glm::abs(p - c) - (half - vec2(radius));
        return glm::length(glm::max(q, vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
    };
}
Shape Segment(vec2 a, vec2 b, float halfWidth) {
    return [=](vec2 p) {
        const vec2 pa = p - a, ba = b - a;
        // Clamping the projection to the two ends makes round caps, which reach `halfWidth` beyond
        // `a` and `b`. The ends must differ, as equal ones make this 0 / 0.
        const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
        return glm::length(pa - ba * h) - halfWidth;
    };
}
// Any simple polygon (convex or not), vertices in order.
Shape Polygon(std::vector<vec2> v) {
    // The closure owns the vertices, so the shape outlives the caller's list. There must be at
    // least one vertex, because v[0] is read at once, and neighbouring vertices must differ,
    // because each edge's squared length is a divisor.
    return [v = std::move(v)](vec2 p) {
        float d = glm::dot(p - v[0], p - v[0]);
        float s = 1.0f;
        for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
            const vec2 e = v[j] - v[i], w = p - v[i];
            // The vector from the nearest point of the edge to p. Squared lengths are compared, so
            // a single root at the end is enough.
            const vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
            d = std::min(d, glm::dot(b, b));
            // Even-odd test: the sign flips at each edge crossed on one side of p, so either
            // winding works. One end of the height range is inclusive and the other exclusive, so
            // a vertex level with p is not counted twice.
            const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
            if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
        }
        return s * std::sqrt(d);
    };
}
Shape Star(vec2 c, float outer, float inner, int points = 5) {
    std::vector<vec2> v;
    const float pi = 3.14159265358979f;
    for (int i = 0; i < points * 2; ++i) {
        // Starting at 90 degrees puts a tip at the top. Five points make ten vertices 36 degrees
        // apart, outer and inner in turn.
        const float angle = pi / 2.0f + static_cast<float>(i) * pi / static_cast<float>(points);
        const float r = i % 2 == 0 ? outer : inner;
        v.emplace_back(c.x + r * std::cos(angle), c.y + r * std::sin(angle));
    }
    return Polygon(std::move(v));
}
// The operands are captured by value, so a shape can be extended in a loop (teeth = Union(teeth,
// ...)) without referring to itself.
Shape Union(Shape a, Shape b) {
    return [=](vec2 p) { return std::min(a(p), b(p)); };
}
Shape Subtract(Shape a, Shape b) {
    // The part inside `a` and outside `b`. Negating b's distance turns its outside into an inside,
    // and max keeps the points that are inside both.
    return [=](vec2 p) { return std::max(a(p), -b(p)); };
}
// The shape grown (positive) or shrunk (negative) by `by` pixels.
Shape Offset(Shape a, float by) {
    // On a Subtract the cut moves as well: shrinking the body by 5 widens the hole by 5, so a rim
    // drawn this way also follows the notches.
    return [=](vec2 p) { return a(p) - by; };
}

// A colour from 8-bit channels.
vec4 Rgb(int r, int g, int b, int a = 255) {
    return vec4(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), static_cast<float>(a)) /
           255.0f;
}
// A vertical gradient from `bottom` at y0 to `top` at y1.
std::function<vec4(vec2)> Vertical(vec4 bottom, vec4 top, float y0, float y1) {
    // Beyond y0 and y1 the end colours continue. The two heights must differ, since their
    // difference is the divisor.
    return [=](vec2 p) { return glm::mix(bottom, top, std::clamp((p.y - y0) / (y1 - y0), 0.0f, 1.0f)); };
}

// ---- the palette --------------------------------------------------------------------------

const vec4 kWhite = Rgb(255, 255, 255);
const vec4 kCream = Rgb(255, 248, 244);
const vec4 kPink = Rgb(236, 96, 140);
const vec4 kPinkDark = Rgb(206, 64, 112);
const vec4 kPinkLight = Rgb(250, 150, 184);
const vec4 kTeal = Rgb(52, 168, 160);
const vec4 kTealDark = Rgb(30, 130, 124);
const vec4 kGold = Rgb(250, 196, 60);
const vec4 kGoldDark = Rgb(214, 150, 30);
const vec4 kGreen = Rgb(96, 190, 110);
const vec4 kGreenDark = Rgb(60, 150, 80);
const vec4 kNavy = Rgb(40, 44, 72);
const vec4 kGrey = Rgb(176, 176, 190);
const vec4 kRed = Rgb(222, 56, 56);
const vec4 kBlue = Rgb(90, 170, 240);

// ---- the textures -------------------------------------------------------------------------

// A pill button filling the canvas: a vertical gradient inside a white rim, with a soft highlight.
// Textures are drawn at half the size they are shown, in the shown aspect, so the ends stay round.
void Pill(Canvas& c, vec4 bottom, vec4 top) {
    const float w = static_cast<float>(c.width()), h = static_cast<float>(c.height());
    const vec2 mid(w / 2, h / 2);
    // The 2-pixel minimum takes effect below a height of about 44; a 65-pixel button gets a rim of
    // about 2.9.
    const float rim = std::max(2.0f, h * 0.045f);
    // One pixel is left free on every side so the edge can fade out within the canvas.
    c.Fill(RoundRect(mid, vec2(w / 2 - 1, h / 2 - 1), h / 2 - 1), kWhite);
    c.Fill(RoundRect(mid, vec2(w / 2 - 1 - rim, h / 2 - 1 - rim), h / 2 - 1 - rim),
           Vertical(bottom, top, rim, h - rim));
    vec4 shine = kWhite;
    shine.a = 0.25f;
    // The highlight runs from 0.62 to 0.82 of the height, and is shortened by 0.4 of the height at
    // each end to stay clear of the round ends.
    c.Fill(RoundRect(vec2(w / 2, h * 0.72f), vec2(w / 2 - h * 0.4f, h * 0.1f), h * 0.1f), shine);
}

// A card filling the canvas: a rounded rectangle of `radius` pixels with a `border`-pixel rim.
void Card(Canvas& c, vec4 rim, vec4 fill, float radius, float border) {
    const float w = static_cast<float>(c.width()), h = static_cast<float>(c.height());
    const vec2 mid(w / 2, h / 2);
    c.Fill(RoundRect(mid, vec2(w / 2 - 1, h / 2 - 1), radius), rim);
    // Taking the border off the radius too keeps both corner arcs concentric, so the rim is
    // equally wide round the corners. `border` has to stay below `radius`.
    c.Fill(RoundRect(mid, vec2(w / 2 - 1 - border, h / 2 - 1 - border), radius - border), fill);
}

// The three settings buttons: a teal pill with an icon in its left end.
void SettingsPill(Canvas& c, const std::function<void(Canvas&, vec2, float)>& icon) {
    Pill(c, kTealDark, kTeal);
    const float h = static_cast<float>(c.height());
    // An icon receives its centre and a scale and sizes everything from that scale. On a 62-pixel
    // pill these are about (38.4, 31) and 21.
    icon(c, vec2(h * 0.62f, h / 2), h * 0.34f);
}

void Coin(Canvas& c) {
    const vec2 m(48, 48);
    c.Fill(Circle(m, 44), kGoldDark);
    c.Fill(Circle(m, 38), kGold);
    c.Fill(Ring(m, 26, 3), kGoldDark);
    c.Fill(Segment(vec2(48, 30), vec2(48, 66), 4), kGoldDark);
}

void Coupon(Canvas& c) {
    Shape ticket = RoundRect(vec2(48, 48), vec2(42, 28), 8);
    // The notches are centred on the ticket's left and right edges, x = 48 - 42 = 6 and 48 + 42 =
    // 90, so half of each circle bites in.
    ticket = Subtract(ticket, Circle(vec2(6, 48), 10));
    ticket = Subtract(ticket, Circle(vec2(90, 48), 10));
    c.Fill(ticket, kGreenDark);
    c.Fill(Offset(ticket, -5), kGreen);
    for (float y : {32.0f, 42.0f, 52.0f, 62.0f}) c.Fill(Segment(vec2(60, y), vec2(64, y), 2.5f), kGreenDark);
}

void StarIcon(Canvas& c) {
    const Shape star = Star(vec2(48, 46), 44, 19);
    c.Fill(star, kGoldDark);
    c.Fill(Offset(star, -5), kGold);
}

void Gear(Canvas& c) {
    const vec2 m(64, 64);
    c.Fill(Circle(m, 60), kPink);
    Shape teeth = Circle(m, 30);
    const float pi = 3.14159265358979f;
    for (int i = 0; i < 8; ++i) {
        const float a = static_cast<float>(i) * pi / 4.0f;
        const vec2 d(std::cos(a), std::sin(a));
        // Each tooth starts at radius 26, inside the body's 30, so it joins without a gap, and its
        // cap ends at 42 + 8 = 50, within the pink disc's 60.
        teeth = Union(teeth, Segment(m + d * 26.0f, m + d * 42.0f, 8));
    }
    // The hub is left unpainted, so the pink disc shows through it.
    c.Fill(Subtract(teeth, Circle(m, 13)), kWhite);
}

void VibrateIcon(Canvas& c, vec2 m, float s) {
    c.Fill(Subtract(RoundRect(m, vec2(s * 0.42f, s * 0.75f), s * 0.12f),
                    RoundRect(m, vec2(s * 0.28f, s * 0.58f), s * 0.05f)),
           kWhite);
    for (float side : {-1.0f, 1.0f}) {
        c.Fill(
            Segment(m + vec2(side * s * 0.62f, -s * 0.35f), m + vec2(side * s * 0.62f, s * 0.35f), s * 0.07f),
            kWhite);
        c.Fill(
            Segment(m + vec2(side * s * 0.85f, -s * 0.22f), m + vec2(side * s * 0.85f, s * 0.22f), s * 0.07f),
            kWhite);
    }
}

void SoundIcon(Canvas& c, vec2 m, float s) {
    const float x0 = m.x - s * 0.8f;
    c.Fill(Polygon({vec2(x0, m.y - s * 0.25f), vec2(x0 + s * 0.35f, m.y - s * 0.25f),
                    vec2(x0 + s * 0.8f, m.y - s * 0.7f), vec2(x0 + s * 0.8f, m.y + s * 0.7f),
                    vec2(x0 + s * 0.35f, m.y + s * 0.25f), vec2(x0, m.y + s * 0.25f)}),
           kWhite);
    const vec2 centre(x0 + s * 0.8f, m.y);
    Shape right = [centre](vec2 p) { return centre.x + 2.0f - p.x; };  // only the right half of the arcs
    // The maximum of two distances is their intersection: the ring is kept only where `right` is
    // negative, more than 2 pixels right of the speaker's edge.
    c.Fill([=](vec2 p) { return std::max(Ring(centre, s * 0.45f, s * 0.07f)(p), right(p)); }, kWhite);
    c.Fill([=](vec2 p) { return std::max(Ring(centre, s * 0.8f, s * 0.07f)(p), right(p)); }, kWhite);
}

void AdsIcon(Canvas& c, vec2 m, float s) {
    c.Fill(Subtract(RoundRect(m, vec2(s * 0.85f, s * 0.6f), s * 0.12f),
                    RoundRect(m, vec2(s * 0.7f, s * 0.45f), s * 0.05f)),
           kWhite);
    c.Fill(Polygon({m + vec2(-s * 0.22f, -s * 0.3f), m + vec2(s * 0.32f, 0), m + vec2(-s * 0.22f, s * 0.3f)}),
           kWhite);
}

// A red "not" sign: ring and slash, clear inside.
void Off(Canvas& c) {
    const vec2 m(48, 48);
    // The slash ends about 36.8 from the centre, inside the ring's band of 32 to 44, so the two
    // merge into one outline.
    const Shape sign = Union(Ring(m, 38, 6), Segment(vec2(22, 74), vec2(74, 22), 6));
    c.Fill(Offset(sign, 3), kWhite);
    c.Fill(sign, kRed);
}

// The finger marker: a white ring with a soft pink glow.
void Marker(Canvas& c) {
    const vec2 m(64, 64);
    vec4 glow = kPinkLight;
    glow.a = 0.35f;
    c.Fill(Circle(m, 58), glow);
    c.Fill(Ring(m, 44, 6), kWhite);
    c.Fill(Circle(m, 7), kWhite);
}

void EyeMarker(Canvas& c) {
    const vec2 m(32, 32);
    c.Fill(Ring(m, 24, 4), kBlue);
    c.Fill(Circle(m, 5), kBlue);
}

// The dose gauge's tube: a rounded outline with a faint inside.
void GaugeTube(Canvas& c) {
    const vec2 m(32, 128);
    vec4 inside = kNavy;
    inside.a = 0.55f;
    c.Fill(RoundRect(m, vec2(30, 126), 28), kWhite);
    c.Fill(RoundRect(m, vec2(24, 120), 22), inside);
}

// The level marker: an arrow pointing right.
void GaugeLevel(Canvas& c) {
    const Shape arrow = Polygon({vec2(4, 4), vec2(60, 16), vec2(4, 28)});
    c.Fill(Offset(arrow, 2), kWhite);
    c.Fill(arrow, kGold);
}

void GaugeTarget(Canvas& c) {
    c.Fill(RoundRect(vec2(64, 8), vec2(62, 6), 5), kWhite);
    c.Fill(RoundRect(vec2(64, 8), vec2(59, 3), 3), kRed);
}

// A pointing hand (the injection panel's hints).
void Hand(Canvas& c) {
    Shape hand = RoundRect(vec2(64, 44), vec2(34, 30), 18);
    hand = Union(hand, Segment(vec2(56, 60), vec2(56, 116), 11));  // index finger
    hand = Union(hand, Segment(vec2(34, 44), vec2(22, 68), 10));   // thumb
    hand = Union(hand, Segment(vec2(76, 60), vec2(78, 78), 10));
    hand = Union(hand, Segment(vec2(92, 56), vec2(92, 72), 9));
    // The outline is grown from the finished union. Outlining each finger by itself would draw
    // navy seams across the palm.
    c.Fill(Offset(hand, 4), kNavy);
    c.Fill(hand, kWhite);
}

void StripBack(Canvas& c) {
    vec4 back = kWhite;
    back.a = 0.78f;
    c.Fill(RoundRect(vec2(250, 45), vec2(249, 44), 44), back);
}

void StateDisc(Canvas& c, vec4 rim, vec4 fill) {
    const vec2 m(48, 48);
    c.Fill(Circle(m, 46), rim);
    c.Fill(Circle(m, 40), fill);
}

void StateDone(Canvas& c) {
    StateDisc(c, kWhite, kGreen);
    // Both strokes end at (42, 34) with the same width, so their round caps form a smooth corner.
    c.Fill(Union(Segment(vec2(28, 50), vec2(42, 34), 6), Segment(vec2(42, 34), vec2(70, 64), 6)), kWhite);
}

void BarFrame(Canvas& c) {
    // The middle stays clear. BarFill has the same canvas size and centre, and its half extent of
    // 158 x 10 exceeds this opening's 156 x 8, so the two overlap without a gap when laid on each
    // other.
    c.Fill(Subtract(RoundRect(vec2(160, 12), vec2(159, 11), 11), RoundRect(vec2(160, 12), vec2(156, 8), 8)),
           kPinkDark);
}

void Gift(Canvas& c) {
    c.Fill(RoundRect(vec2(64, 50), vec2(46, 40), 8), kPink);
    c.Fill(RoundRect(vec2(64, 96), vec2(52, 12), 6), kPinkDark);
    c.Fill(RoundRect(vec2(64, 64), vec2(9, 50), 3), kGold);
    c.Fill(Ring(vec2(48, 114), 12, 4), kGold);
    c.Fill(Ring(vec2(80, 114), 12, 4), kGold);
}

void Mirror(Canvas& c) {
    c.Fill(RoundRect(vec2(64, 28), vec2(10, 26), 8), kGoldDark);
    // Drawn after the handle, whose top at y = 54 is hidden behind the frame, which begins at y =
    // 40.
    c.Fill(Circle(vec2(64, 82), 42), kGold);
    c.Fill(Circle(vec2(64, 82), 34), kBlue);
    vec4 shine = kWhite;
    shine.a = 0.6f;
    c.Fill(Segment(vec2(48, 90), vec2(62, 106), 5), shine);
}

void Lipstick(Canvas& c) {
    c.Fill(RoundRect(vec2(64, 34), vec2(26, 30), 5), kNavy);
    c.Fill(RoundRect(vec2(64, 70), vec2(20, 8), 3), kGold);
    c.Fill(Polygon({vec2(46, 78), vec2(82, 78), vec2(82, 108), vec2(46, 124)}), kRed);
}

void Banner(Canvas& c) {
    for (float side : {-1.0f, 1.0f}) {
        const float x = 256 + side * 220;
        // The ribbon's tails, notched at the outer end.
        const float outer = x + side * 36, inner = x - side * 36;
        // The left tail spans x = 0 to 72 with its notch point at 18. The band painted next begins
        // at x = 56 and covers the inner end, so the tails have to come first.
        c.Fill(Polygon({vec2(inner, 20), vec2(outer, 20), vec2(outer - side * 18, 52), vec2(outer, 84),
                        vec2(inner, 84)}),
               kPinkDark);
    }
    c.Fill(RoundRect(vec2(256, 68), vec2(200, 52), 16), Vertical(kPinkDark, kPink, 16, 120));
    vec4 shine = kWhite;
    shine.a = 0.22f;
    c.Fill(RoundRect(vec2(256, 96), vec2(180, 12), 10), shine);
}

struct Art {
    const char* name;
    int width, height;
    std::function<void(Canvas&)> draw;
};

// A name serves as both file name and texture name, so it must be unique. Cards and pills adapt to
// the canvas size, but most icons use fixed pixel positions (Coin is centred on (48, 48) for 96 x
// 96), so changing a size here means changing the drawing function too.
std::vector<Art> Arts() {
    return {
        // Cards and fields at half the size the templates show them.
        {"CardMenu", 240, 250, [](Canvas& c) { Card(c, kPinkLight, kCream, 22, 3); }},
        {"CardDebug", 480, 730, [](Canvas& c) { Card(c, kPinkLight, kCream, 26, 4); }},
        {"CardEnd", 470, 540, [](Canvas& c) { Card(c, kPinkLight, kCream, 26, 4); }},
        {"CardSmall", 450, 200, [](Canvas& c) { Card(c, kPinkLight, kCream, 24, 4); }},
        {"Field", 210, 65, [](Canvas& c) { Card(c, kPinkLight, kWhite, 16, 3); }},
        // Buttons: "Button" 420 x 130, "ButtonBig" 640 x 200 (and 620 x 180), "ButtonTeal" 440 x 150
        // (and 420 x 130), "ButtonWide" 880 x 130.
        {"Button", 210, 65, [](Canvas& c) { Pill(c, kPinkDark, kPink); }},
        {"ButtonBig", 320, 100, [](Canvas& c) { Pill(c, kPinkDark, kPink); }},
        {"ButtonTeal", 220, 75, [](Canvas& c) { Pill(c, kTealDark, kTeal); }},
        {"ButtonWide", 440, 65, [](Canvas& c) { Pill(c, kTealDark, kTeal); }},
        {"Chip", 140, 55,
         [](Canvas& c) {
             vec4 back = kNavy;
             back.a = 0.85f;
             c.Fill(RoundRect(vec2(70, 27.5f), vec2(69, 26.5f), 26.5f), back);
         }},
        {"Coin", 96, 96, Coin},
        {"Coupon", 96, 96, Coupon},
        {"Star", 96, 96, StarIcon},
        {"Gear", 128, 128, Gear},
        {"SetVibrate", 210, 62, [](Canvas& c) { SettingsPill(c, VibrateIcon); }},
        {"SetSound", 210, 62, [](Canvas& c) { SettingsPill(c, SoundIcon); }},
        {"SetAds", 210, 62, [](Canvas& c) { SettingsPill(c, AdsIcon); }},
        {"Off", 96, 96, Off},
        {"Marker", 128, 128, Marker},
        {"EyeMarker", 64, 64, EyeMarker},
        {"GaugeTube", 64, 256, GaugeTube},
        {"GaugeLevel", 64, 32, GaugeLevel},
        {"GaugeTarget", 128, 16, GaugeTarget},
        {"Hand", 128, 128, Hand},
        {"StripBack", 500, 90, StripBack},
        {"StateUpcoming", 96, 96, [](Canvas& c) { StateDisc(c, kWhite, kGrey); }},
        {"StateCurrent", 96, 96, [](Canvas& c) { StateDisc(c, kGold, kPink); }},
        {"StateDone", 96, 96, StateDone},
        {"BarFrame", 320, 24, BarFrame},
        {"BarFill", 320, 24, [](Canvas& c) { c.Fill(RoundRect(vec2(160, 12), vec2(158, 10), 10), kPink); }},
        {"Unlock0", 128, 128, Gift},
        {"Unlock1", 128, 128, Mirror},
        {"Unlock2", 128, 128, Lipstick},
        {"Banner", 512, 128, Banner},
    };
}

}  // namespace

std::vector<UiArtFile> DrawUiArt() {
    std::vector<UiArtFile> files;
    for (const Art& art : Arts()) {
        Canvas canvas(art.width, art.height);
        art.draw(canvas);
        files.push_back({std::string("Texture/UI/") + art.name + ".png", canvas.ToTexture(art.name)});
    }
    return files;
}

// `ok` is only ever cleared here, so the caller must set it to true beforehand. A file that fails
// is reported to `err` and skipped while the rest are still written; the result counts the
// successes.
int WriteUiArt(const std::string& contentRoot, std::ostream& err, bool& ok) {
    int written = 0;
    for (const UiArtFile& file : DrawUiArt()) {
        const fs::path path = fs::path(contentRoot) / file.path;
        std::vector<uint8_t> png;
        std::string error;
        // If encoding fails, the write is not attempted, so no file is written from incomplete
        // data and `error` comes from the step that failed.
        if (!platform::EncodePng(*file.texture, png, &error) || !content_tool::AtomicFile::Write(path.string(), png, &error)) {
            err << "salon-content: " << path.string() << ": cannot be written: " << error << "\n";
            ok = false;
            continue;
        }
        ++written;
    }
    return written;
}
