#version 300 es
// The syringe's liquid. The barrel mesh runs from -1 (the needle's end) to 1 (the plunger's end)
// along "_Axis" in its own space; the liquid fills it from the needle's end up to "_Height"
// (1: full, at dose fraction 0; -1: empty, at dose fraction 1). "_Fade" fades it out.
precision highp float;
uniform vec4 _Color;
uniform float _Height;
uniform vec4 _Axis;
uniform float _Fade;
uniform vec3 uLightDir;
uniform float uAmbient;
in vec3 vObjectPos;
in vec3 vNormal;
out vec4 fragColor;
void main() {
    vec3 axis = dot(_Axis.xyz, _Axis.xyz) > 1e-8 ? normalize(_Axis.xyz) : vec3(0.0, 1.0, 0.0);
    float level = dot(vObjectPos, axis);
    if (level > _Height) discard;
    float light = dot(vNormal, vNormal) < 1e-6 ? 1.0 : uAmbient + (1.0 - uAmbient) * max(dot(normalize(vNormal), uLightDir), 0.0);
    // A lighter meniscus at the surface of the liquid.
    vec3 c = _Color.rgb * light;
    if (_Height - level < 0.04) c = mix(c, vec3(1.0), 0.35);
    fragColor = vec4(c, _Color.a * clamp(_Fade, 0.0, 1.0));
}
