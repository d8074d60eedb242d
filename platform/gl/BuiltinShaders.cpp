// GLSL ES 3.00 sources of the built-in programs.
#include "platform/gl/BuiltinShaders.h"

namespace platform::builtin {

// CanvasDrawer has already moved the positions to world space, so there is no model matrix. aLocal
// carries the place within the rectangle, which the fragment stage needs for radial fills. The
// #version line must come first in the source, so the literal opens with it.
const char* const kUIVertex = R"(#version 300 es
uniform mat4 uViewProj;
in vec3 aPosition;
in vec4 aColor;
in vec2 aUV;
in vec2 aLocal;
out vec4 vColor;
out vec2 vUV;
out vec2 vLocal;
void main() {
    vColor = aColor;
    vUV = aUV;
    vLocal = aLocal;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// Radial fills: a texel shows when its angle around uFillPivot, measured from uFillStart in the
// fill's direction, is within uFillAmount of the sweep uFillSpan.
const char* const kUIFragment = R"(#version 300 es
precision highp float;
uniform sampler2D uTexture;
uniform int uCoverage;      // 1: the texture is a glyph coverage map (red channel)
uniform int uRadial;        // 1: mask by the radial fill below
uniform vec2 uFillPivot;
uniform vec2 uFillStart;
uniform float uFillSpan;
uniform float uFillAmount;
uniform int uFillClockwise;
in vec4 vColor;
in vec2 vUV;
in vec2 vLocal;
out vec4 fragColor;
const float kTau = 6.28318530718;
void main() {
    if (uRadial == 1) {
        vec2 p = vLocal - uFillPivot;
        float ccw = atan(uFillStart.x * p.y - uFillStart.y * p.x, dot(uFillStart, p));
        if (ccw < 0.0) ccw += kTau;
        float angle = uFillClockwise == 1 ? (ccw > 0.0 ? kTau - ccw : 0.0) : ccw;
        if (uFillAmount <= 0.0 || angle > uFillAmount * uFillSpan + 1e-4) discard;
    }
    vec4 t = texture(uTexture, vUV);
    vec4 c = uCoverage == 1 ? vec4(vColor.rgb, vColor.a * t.r) : vColor * t;
    if (c.a <= 0.0) discard;
    fragColor = c;
}
)";

// The normal has its own matrix and is not normalized here, since interpolation would change its
// length again; the fragment stage does that.
const char* const kFallbackVertex = R"(#version 300 es
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
in vec3 aPosition;
in vec3 aNormal;
in vec2 aUV;
out vec3 vNormal;
out vec2 vUV;
void main() {
    vNormal = uNormalMatrix * aNormal;
    vUV = aUV;
    gl_Position = uViewProj * uModel * vec4(aPosition, 1.0);
}
)";

// Light runs from uAmbient to 1: with ambient 0.4 and a cosine of 0.5 it is 0.4 + 0.6 * 0.5 = 0.7.
// uLightDir must be a unit vector pointing toward the light. A zero normal cannot be normalized,
// so such a surface is drawn fully lit. Alpha is not lit.
const char* const kFallbackFragment = R"(#version 300 es
precision highp float;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST;
uniform vec4 _Color;
uniform vec3 uLightDir;
uniform float uAmbient;
in vec3 vNormal;
in vec2 vUV;
out vec4 fragColor;
void main() {
    vec4 c = texture(_MainTex, vUV * _MainTex_ST.xy + _MainTex_ST.zw) * _Color;
    float light = 1.0;
    if (dot(vNormal, vNormal) > 1e-6) light = uAmbient + (1.0 - uAmbient) * max(dot(normalize(vNormal), uLightDir), 0.0);
    fragColor = vec4(c.rgb * light, c.a);
}
)";

}  // namespace platform::builtin
