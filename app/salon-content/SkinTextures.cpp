// Procedural drawing of the customer's textures. Every shape is placed in the physical coordinates
// of its part (angles on the head, centimetres on the back of the hand, the top's azimuth and
// height) and mapped to texels through RoleLayout, the same mapping the model's texture
// coordinates use.
//
// Sections: drawing helpers; the parts' textures; face shapes; hand shapes; the treatment files.
#include "app/salon-content/SkinTextures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "app/salon-content/ContentGenerator.h"
#include "app/salon-content/RoleLayout.h"

namespace {

using platform::Color32;
using namespace role;

// ---- drawing helpers ----

// Colour at texture coordinate (u, v) (texel centres, v = 0 at the bottom row).
using Painter = std::function<Color32(float u, float v)>;

std::shared_ptr<platform::Texture2D> Paint(const std::string& name, int size, const Painter& painter,
                                           platform::TextureWrapMode wrap = platform::TextureWrapMode::Repeat) {
    auto texture = std::make_shared<platform::Texture2D>(size, size);
    texture->name = name;
    texture->wrapMode = wrap;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            texture->SetPixel32(x, y, painter((static_cast<float>(x) + 0.5f) / static_cast<float>(size),
                                              (static_cast<float>(y) + 0.5f) / static_cast<float>(size)));
    texture->Apply();
    return texture;
}

// A repeatable value noise in 0..1 (integer hashing, so every machine draws the same).
float Hash(int x, int y, int seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xffffu) / 65535.0f;
}
float Noise(float u, float v, float scale, int seed) {
    const float x = u * scale, y = v * scale;
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float a = Hash(x0, y0, seed), b = Hash(x0 + 1, y0, seed), c = Hash(x0, y0 + 1, seed), d = Hash(x0 + 1, y0 + 1, seed);
    return a + (b - a) * sx + (c - a) * sy + (a - b - c + d) * sx * sy;
}

glm::vec3 Rgb(Color32 c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f}; }
Color32 ToColor(const glm::vec3& rgb, uint8_t alpha = 255) {
    auto q = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return {q(rgb.r), q(rgb.g), q(rgb.b), alpha};
}
glm::vec3 Mix(const glm::vec3& a, const glm::vec3& b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

const Color32 kSkin{236, 196, 170, 255};
glm::vec3 SkinAt(float u, float v, int seed) {
    const float n = Noise(u, v, 48.0f, seed) * 0.6f + Noise(u, v, 140.0f, seed + 7) * 0.4f;
    return Rgb(kSkin) * (0.955f + 0.07f * n);
}

// A mark of a mask: full alpha where it is drawn (never faint: a mask texel counts as cleared only
// when the brush takes its alpha to 0.1 or less), clear elsewhere.
Color32 Mark(Color32 colour, bool inside) { return inside ? colour : Color32{0, 0, 0, 0}; }

// ---- face shapes ----
// The face is drawn on a flat chart around the front of the head: x in metres toward the viewer's
// right as the customer faces them, y in metres up from eye level.
struct FacePoint {
    float theta, phi, x, y;
};
FacePoint FaceAt(float u, float v) {
    const float theta = ThetaOfU(u), phi = PhiOfV(v);
    return {theta, phi, theta * 0.00118f, (kEyePhi - phi) * 0.00168f};
}
float EyeX() { return kEyeTheta * 0.00118f; }
float PhiToY(float phi) { return (kEyePhi - phi) * 0.00168f; }

float Ellipse(float x, float y, float cx, float cy, float rx, float ry) {
    const float dx = (x - cx) / rx, dy = (y - cy) / ry;
    return 1.0f - std::sqrt(dx * dx + dy * dy);  // > 0 inside
}

// Wavy forehead lines: three across the forehead above the brows.
bool ForeheadWrinkle(const FacePoint& p) {
    for (int i = 0; i < 3; ++i) {
        const float base = PhiToY(64.0f - 5.5f * static_cast<float>(i));
        const float half = 0.036f - 0.004f * static_cast<float>(i % 2);
        if (std::abs(p.x) > half) continue;
        const float wave = 0.0018f * std::sin(p.x * 260.0f + static_cast<float>(i)) * (1.0f - std::abs(p.x) / half * 0.3f);
        const float thick = 0.0013f * (1.0f - 0.7f * std::pow(std::abs(p.x) / half, 3.0f));
        if (std::abs(p.y - base - wave) < thick) return true;
    }
    return false;
}

// Smile lines: from beside the nose down round the corners of the mouth.
bool SmileLine(const FacePoint& p) {
    for (float side : {-1.0f, 1.0f}) {
        const float cx = side * 0.010f, cy = PhiToY(105.0f);
        const float r = 0.022f, dx = p.x - cx, dy = p.y - cy;
        const float d = std::sqrt(dx * dx + dy * dy);
        const float angle = std::atan2(dy, dx * side);  // 0 outward, -90 down
        if (angle > 0.6f || angle < -1.35f) continue;
        if (std::abs(d - r) < 0.0012f + 0.0004f * std::cos(angle)) return true;
    }
    return false;
}

// Eye bags: a crescent under each eye.
bool EyeBag(const FacePoint& p, float depth) {
    for (float side : {-1.0f, 1.0f}) {
        const float cx = side * EyeX(), cy = PhiToY(kEyePhi + 4.0f);
        const float outer = Ellipse(p.x, p.y, cx, cy - 0.004f, 0.0165f, 0.0115f + depth);
        const float inner = Ellipse(p.x, p.y, cx, cy, 0.0165f, 0.0105f);
        if (outer > 0.0f && inner < 0.0f && p.y < cy) return true;
    }
    return false;
}

// A five-pointed star on the viewer's right cheek.
bool CheekStar(const FacePoint& p) {
    const float cx = 0.046f, cy = PhiToY(101.0f), r = 0.014f;
    const float dx = p.x - cx, dy = p.y - cy;
    const float angle = std::atan2(dy, dx) - kPi / 2.0f;
    const float k = 0.5f + 0.5f * std::cos(5.0f * angle);
    return std::hypot(dx, dy) < r * (0.45f + 0.55f * std::pow(k, 2.0f));
}

float Glow(float distance, float radius) { return distance >= radius ? 0.0f : 1.0f - (distance / radius) * (distance / radius); }

// ---- hand shapes: on the back of the hand, `across` toward the thumb, `along` from the wrist ----
struct HandPoint {
    float across, along;
};
HandPoint HandAt(float u, float v) { return {AcrossOfU(u), AlongOfV(v)}; }
// The chart seen from the beautician's side of the table: x toward the thumb, y toward the wrist.
glm::vec2 HandChart(const HandPoint& p) { return {p.across, 0.052f - p.along}; }

// The rose: five petals around a spiral bud, two leaves and a stem toward the knuckles; red ink
// with dark outlines, green leaves.
Color32 Rose(const HandPoint& h) {
    const glm::vec2 q = HandChart(h);
    const glm::vec2 bud = q - glm::vec2(0.0f, 0.008f);
    const float r = glm::length(bud), a = std::atan2(bud.y, bud.x);
    const Color32 outline{40, 26, 48, 255}, red{196, 34, 52, 255}, deep{140, 20, 40, 255}, green{40, 120, 60, 255};
    // Petals: a scalloped disc.
    const float petalEdge = 0.0165f * (0.82f + 0.18f * std::abs(std::cos(2.5f * a)));
    if (r < petalEdge) {
        if (r > petalEdge - 0.0012f) return outline;
        // The spiral of the bud.
        const float spiral = std::fmod(r * 900.0f - a * 1.6f + 20.0f * kPi, 2.0f * kPi);
        if (r < 0.0095f && spiral < 0.55f) return outline;
        return r < 0.0065f ? deep : red;
    }
    // Stem toward the knuckles (negative chart y).
    if (q.y < -0.006f && q.y > -0.034f && std::abs(q.x - 0.002f * std::sin(q.y * 180.0f)) < 0.0013f) return outline;
    // Two leaves on the stem.
    for (float side : {-1.0f, 1.0f}) {
        const glm::vec2 c(side * 0.0085f, -0.021f + 0.004f * side);
        const glm::vec2 d = q - c;
        const float tilt = side * 0.6f;
        const glm::vec2 rd(d.x * std::cos(tilt) + d.y * std::sin(tilt), -d.x * std::sin(tilt) + d.y * std::cos(tilt));
        const float e = (rd.x / 0.0085f) * (rd.x / 0.0085f) + (rd.y / 0.0038f) * (rd.y / 0.0038f);
        if (e < 1.0f) return e > 0.7f ? outline : green;
    }
    return {0, 0, 0, 0};
}

Color32 Anchor(const HandPoint& h) {
    const glm::vec2 q = HandChart(h);
    const Color32 ink{34, 44, 96, 255};
    const bool shaft = std::abs(q.x) < 0.0022f && q.y < 0.017f && q.y > -0.020f;
    const bool bar = std::abs(q.y - 0.011f) < 0.0019f && std::abs(q.x) < 0.011f;
    const bool eye = std::abs(std::hypot(q.x, q.y - 0.021f) - 0.0040f) < 0.0014f;
    const float rr = std::hypot(q.x, q.y + 0.004f);
    const bool hook = q.y < -0.006f && std::abs(rr - 0.016f) < 0.0021f;
    const bool tips = (std::hypot(q.x - 0.0155f, q.y + 0.0045f) < 0.0032f) || (std::hypot(q.x + 0.0155f, q.y + 0.0045f) < 0.0032f);
    return Mark(ink, shaft || bar || eye || hook || tips);
}

// ---- the parts' textures ----

Color32 BodySkin(float u, float v) { return ToColor(SkinAt(u, v, 11)); }

Color32 FaceSkin(float u, float v) {
    if (v < kFaceSkinStripV) {
        // Eyelids get a touch of shadow; the ears are plain skin.
        glm::vec3 c = SkinAt(u, v, 3);
        if (u < 0.8f) c = Mix(c, {0.72f, 0.58f, 0.60f}, 0.25f);
        return ToColor(c);
    }
    const FacePoint p = FaceAt(u, v);
    glm::vec3 c = SkinAt(u, v, 5);
    // Cheeks.
    for (float side : {-1.0f, 1.0f}) {
        const float d = std::hypot(p.x - side * 0.040f, p.y - PhiToY(100.0f));
        c = Mix(c, {0.93f, 0.62f, 0.60f}, 0.35f * Glow(d, 0.022f));
    }
    // Brows: arcs above the eyes.
    for (float side : {-1.0f, 1.0f}) {
        const float dx = p.x - side * EyeX();
        const float arc = PhiToY(72.0f) + 0.004f * (1.0f - (dx / 0.02f) * (dx / 0.02f));
        if (std::abs(dx) < 0.019f && std::abs(p.y - arc) < 0.0021f * (1.0f - 0.5f * std::abs(dx) / 0.019f) + 0.0006f)
            c = Mix(c, {0.30f, 0.20f, 0.15f}, 0.9f);
    }
    // Lips.
    {
        const float dy = p.y - PhiToY(kMouthPhi);
        const float width = 0.021f * std::sqrt(std::max(0.0f, 1.0f - (dy / 0.007f) * (dy / 0.007f)));
        if (std::abs(p.x) < width && std::abs(dy) < 0.007f) {
            const bool line = std::abs(dy - 0.0004f * std::cos(p.x * 160.0f)) < 0.0006f;
            c = Mix(c, line ? glm::vec3(0.50f, 0.18f, 0.22f) : glm::vec3(0.80f, 0.34f, 0.38f), 0.85f);
        }
    }
    // Nostrils.
    for (float side : {-1.0f, 1.0f})
        if (Ellipse(p.x, p.y, side * 0.0055f, PhiToY(kNosePhi + 4.0f), 0.0028f, 0.0016f) > 0.0f) c = Mix(c, {0.45f, 0.28f, 0.26f}, 0.6f);
    // Around the eye sockets a soft shade.
    for (float side : {-1.0f, 1.0f}) {
        const float d = std::hypot(p.x - side * EyeX(), (p.y - PhiToY(kEyePhi)) * 1.4f);
        c = Mix(c, {0.78f, 0.60f, 0.56f}, 0.25f * Glow(d, 0.024f));
    }
    return ToColor(c);
}

Color32 HandSkin(float u, float v) {
    glm::vec3 c = SkinAt(u, v, 17);
    if (v < 0.11f) {
        // Fingers: a nail near each tip on the back (around 0) side.
        const float inColumn = std::fmod(u, 0.2f) / 0.2f;
        const bool back = inColumn < 0.12f || inColumn > 0.88f;
        if (back && v > 0.078f) c = Mix(c, {0.95f, 0.78f, 0.78f}, 0.8f);
    } else if (v >= 0.30f) {
        // Knuckles near the end of the back of the hand.
        const HandPoint h = HandAt(u, v);
        for (float k : {-0.030f, -0.010f, 0.010f, 0.0295f})
            c = Mix(c, {0.85f, 0.66f, 0.60f}, 0.3f * Glow(std::hypot(h.across - k, h.along - 0.088f), 0.007f));
    }
    return ToColor(c);
}

Color32 Top(float u, float v) {
    const glm::vec3 cloth{0.64f, 0.74f, 0.90f}, dots{0.95f, 0.96f, 1.0f}, trim{0.33f, 0.42f, 0.66f};
    float n = Noise(u, v, 90.0f, 23);
    glm::vec3 c = cloth * (0.93f + 0.1f * n);
    // A scatter of small dots.
    const float du = std::fmod(u * 24.0f + (std::fmod(std::floor(v * 24.0f), 2.0f) * 0.5f), 1.0f) - 0.5f;
    const float dv = std::fmod(v * 24.0f, 1.0f) - 0.5f;
    if (du * du + dv * dv < 0.035f) c = Mix(c, dots, 0.8f);
    // Collar at the top of the torso, hem at its bottom, cuffs at the sleeves' ends.
    if ((v > kShirtTorsoV1 - 0.025f && v <= kShirtTorsoV1) || v < 0.02f || v > 0.985f) c = trim;
    return ToColor(c);
}

Color32 Lower(float u, float v) {
    const float n = Noise(u, v, 160.0f, 31), weave = 0.5f + 0.5f * std::sin((u + v) * 900.0f);
    glm::vec3 c = glm::vec3(0.20f, 0.28f, 0.45f) * (0.88f + 0.12f * n + 0.05f * weave);
    const float seam = std::min(std::abs(std::fmod(u, 0.5f) - 0.25f), std::abs(std::fmod(u, 0.5f)));
    if (v < 0.74f && seam < 0.006f) c = {0.55f, 0.45f, 0.30f};
    if (v > 0.97f) c = {0.25f, 0.20f, 0.18f};  // the belt
    return ToColor(c);
}

Color32 Shoes(float, float v) {
    if (v < 0.12f) return {230, 226, 218, 255};  // soles
    return ToColor(glm::vec3(0.55f, 0.16f, 0.20f) * (0.9f + 0.1f * v));
}

Color32 Hair(float u, float v) {
    const float strands = 0.5f + 0.5f * std::sin(u * 2.0f * kPi * 60.0f + 3.0f * Noise(u, v, 12.0f, 41));
    const float n = Noise(u, v, 40.0f, 43);
    return ToColor(glm::vec3(0.25f, 0.15f, 0.09f) * (0.75f + 0.35f * strands * (0.6f + 0.4f * n)));
}

Color32 Eye(float u, float v) {
    const float d = std::hypot(u - 0.5f, v - 0.5f);
    if (std::hypot(u - 0.55f, v - 0.56f) < 0.035f) return {255, 255, 255, 255};  // the highlight
    if (d < 0.09f) return {18, 14, 12, 255};
    if (d < 0.22f) {
        const float ring = 0.5f + 0.5f * std::sin(std::atan2(v - 0.5f, u - 0.5f) * 14.0f);
        glm::vec3 iris = Mix({0.30f, 0.20f, 0.10f}, {0.45f, 0.55f, 0.30f}, (d - 0.09f) / 0.13f * 0.6f + 0.2f * ring);
        if (d > 0.205f) iris *= 0.6f;
        return ToColor(iris);
    }
    return ToColor(Mix({0.97f, 0.96f, 0.94f}, {0.85f, 0.80f, 0.80f}, (d - 0.22f) / 0.3f));
}

}  // namespace

PartTextures MakePartTextures() {
    PartTextures t;
    t.body = Paint("Role0_Body", 128, BodySkin);
    t.face = Paint("Role0_Face", 512, FaceSkin);
    t.rightHand = Paint("Role0_RightHand", 256, HandSkin);
    t.top = Paint("Role0_TopClothing", 256, Top);
    t.lower = Paint("Role0_LowerClothing", 128, Lower);
    t.shoes = Paint("Role0_Shoes", 32, Shoes);
    t.hair = Paint("Role0_Hair", 128, Hair);
    t.eye = Paint("Role0_Eye", 128, Eye, platform::TextureWrapMode::Clamp);
    t.eyelash = Paint("Role0_Eyelash", 8, [](float, float) { return Color32{28, 20, 18, 255}; });
    return t;
}

// ---- the treatment files ----

std::vector<SkinTextureFile> MakeTreatmentTextures() {
    std::vector<SkinTextureFile> files;
    auto add = [&](const std::string& path, const Painter& painter) {
        const std::string name = path.substr(path.find_last_of('/') + 1, path.size() - path.find_last_of('/') - 5);
        files.push_back({path, Paint(name, kTreatmentTextureSize, painter)});
    };
    const Color32 ink{40, 52, 120, 255}, wrinkle{150, 105, 90, 255}, bag{120, 90, 110, 255};
    auto onFace = [](float v) { return v >= kFaceSkinStripV; };
    auto onBack = [](float v) { return v >= 0.30f; };

    // Masks: the mark's colour where it is, clear elsewhere.
    add("Texture/Mask/Tattoo_RightHand_Rose.png", [=](float u, float v) { return onBack(v) ? Rose(HandAt(u, v)) : Color32{0, 0, 0, 0}; });
    add("Texture/Mask/Tattoo_RightHand_Anchor.png", [=](float u, float v) { return onBack(v) ? Anchor(HandAt(u, v)) : Color32{0, 0, 0, 0}; });
    add("Texture/Mask/Tattoo_Face_Star.png", [=](float u, float v) { return Mark(ink, onFace(v) && CheekStar(FaceAt(u, v))); });
    add("Texture/Mask/Wrinkle_Face_Forehead.png", [=](float u, float v) { return Mark(wrinkle, onFace(v) && ForeheadWrinkle(FaceAt(u, v))); });
    add("Texture/Mask/Wrinkle_Face_Smile.png", [=](float u, float v) { return Mark(wrinkle, onFace(v) && SmileLine(FaceAt(u, v))); });
    add("Texture/Mask/EyeBag_Face_Soft.png", [=](float u, float v) { return Mark(bag, onFace(v) && EyeBag(FaceAt(u, v), 0.004f)); });
    add("Texture/Mask/EyeBag_Face_Deep.png", [=](float u, float v) { return Mark(bag, onFace(v) && EyeBag(FaceAt(u, v), 0.007f)); });

    // Blood: spots of exactly the configured colour on the back of the hand, nothing else opaque.
    auto spots = [=](std::vector<std::array<float, 3>> discs) {
        return [=](float u, float v) {
            if (!onBack(v)) return Color32{0, 0, 0, 0};
            const HandPoint h = HandAt(u, v);
            for (const auto& d : discs)
                if (std::hypot(h.across - d[0], h.along - d[1]) <= d[2]) return kBloodSpotColor;
            return Color32{0, 0, 0, 0};
        };
    };
    add("Texture/Blood/Blood_RightHand_A.png", spots({{-0.006f, 0.048f, 0.0075f}}));
    add("Texture/Blood/Blood_RightHand_B.png", spots({{0.012f, 0.036f, 0.0060f}, {-0.014f, 0.062f, 0.0065f}}));

    // Hints: a soft glow where the work is.
    auto glowColour = [](Color32 c, float amount) {
        c.a = static_cast<uint8_t>(std::lround(200.0f * std::clamp(amount, 0.0f, 1.0f)));
        return amount > 0.0f ? c : Color32{0, 0, 0, 0};
    };
    add("Texture/Hint/Face_Wrinkle.png", [=](float u, float v) {
        if (!onFace(v)) return Color32{0, 0, 0, 0};
        const FacePoint p = FaceAt(u, v);
        const float forehead = Glow(std::hypot(p.x / 1.6f, p.y - PhiToY(59.0f)), 0.028f);
        const float smile = std::max(Glow(std::hypot(p.x + 0.022f, p.y - PhiToY(110.0f)), 0.02f),
                                     Glow(std::hypot(p.x - 0.022f, p.y - PhiToY(110.0f)), 0.02f));
        const float cheek = Glow(std::hypot(p.x - 0.046f, p.y - PhiToY(101.0f)), 0.024f);
        return glowColour({255, 240, 120, 255}, std::max({forehead, smile, cheek}));
    });
    add("Texture/Hint/Face_EyeBag.png", [=](float u, float v) {
        if (!onFace(v)) return Color32{0, 0, 0, 0};
        const FacePoint p = FaceAt(u, v);
        float g = 0.0f;
        for (float side : {-1.0f, 1.0f}) g = std::max(g, Glow(std::hypot((p.x - side * EyeX()) / 1.5f, p.y - PhiToY(kEyePhi + 10.0f)), 0.016f));
        return glowColour({160, 230, 255, 255}, g);
    });
    add("Texture/Hint/RightHand_Injection.png", [=](float u, float v) {
        if (!onBack(v)) return Color32{0, 0, 0, 0};
        const HandPoint h = HandAt(u, v);
        return glowColour({120, 255, 160, 255}, Glow(std::hypot(h.across, (h.along - 0.05f) / 1.3f), 0.04f));
    });
    add("Texture/Hint/RightHand_Tattoo.png", [=](float u, float v) {
        if (!onBack(v)) return Color32{0, 0, 0, 0};
        const HandPoint h = HandAt(u, v);
        return glowColour({255, 200, 120, 255}, Glow(std::hypot(h.across, h.along - 0.052f), 0.042f));
    });

    // The top's mask while shaving: opaque cloth, clear (cut away) over the right armpit: the
    // torso's side under the arm and the underside of the right sleeve's root.
    add("Texture/Cloth/ClothMask_RightArmpit.png", [](float u, float v) {
        bool hole = false;
        if (v < kShirtTorsoV1) {
            const float alpha = u * 360.0f - 180.0f, y = kShirtY0 + (kShirtY1 - kShirtY0) * v / kShirtTorsoV1;
            const float da = (alpha - 90.0f) / 30.0f, dy = (y - 0.5f * (kArmpitY0 + kArmpitY1)) / (0.5f * (kArmpitY1 - kArmpitY0));
            hole = da * da + dy * dy < 1.0f;
        } else if (v >= 0.74f && u < 0.5f) {
            const float around = u / 0.5f * 360.0f, along = (v - 0.74f) / 0.26f;
            const float da = (around - 180.0f) / 60.0f, dl = (along - 0.25f) / 0.32f;
            hole = da * da + dl * dl < 1.0f;
        }
        return hole ? Color32{0, 0, 0, 0} : Color32{255, 255, 255, 255};
    });
    return files;
}
