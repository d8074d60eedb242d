#version 300 es
// The customer's skin and clothes. On top of "_MainTex" x "_Color", in this order:
//   blood ("Injection"): the injection step's blood mask, faint everywhere and full inside the
//     scan box as "_InjectionFade" rises (0.8 when the box's light is on);
//   tattoo, wrinkles, eye bags ("Tattoo", "Wrinkle", "EyeBag"): each mask's colour over the skin
//     by its alpha, so an erased texel shows the skin again;
//   the hint ("Hint", "_HintTex"): a slow pulse of the hint texture;
//   the scan box ("_AreaSize", "AreaMatrix"): a cool light inside the box with a bright rim;
//   the outline ("Outline", "_OutlineColor"): a rim at grazing angles.
// "_Mask" cuts the surface away where its alpha is below one half (the top clothing while shaving);
// "_Fade" fades everything towards transparent.
// Each block under HAS_<property> does nothing while that property is off (zero, or the texture
// unbound: "_Mask" then reads opaque white); the renderer leaves such blocks out of the program, so
// a surface pays only for the layers it shows.
precision highp float;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST;
uniform vec4 _Color;
uniform float Injection;
uniform float Tattoo;
uniform float Wrinkle;
uniform float EyeBag;
uniform sampler2D _BloodTex;
uniform sampler2D _TattooTex;
uniform sampler2D _WrinkleTex;
uniform sampler2D _EyeBagTex;
uniform float Hint;
uniform sampler2D _HintTex;
uniform float Outline;
uniform vec4 _OutlineColor;
uniform vec4 _AreaSize;
uniform mat4 AreaMatrix;
uniform float _InjectionFade;
uniform sampler2D _Mask;
uniform float _Fade;
uniform vec3 uLightDir;
uniform vec3 uCameraPos;
uniform float uAmbient;
uniform float uTime;
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUV;
out vec4 fragColor;

const float kBloodOutside = 0.35;  // how much of the blood mark shows outside the scan light

vec3 Over(vec3 base, vec4 layer, float amount) { return mix(base, layer.rgb, clamp(layer.a * amount, 0.0, 1.0)); }

void main() {
#ifdef HAS_Mask
    if (texture(_Mask, vUV).a < 0.5) discard;
#endif
    vec4 skin = texture(_MainTex, vUV * _MainTex_ST.xy + _MainTex_ST.zw) * _Color;
    vec3 c = skin.rgb;

    // Where the scan box is: inside when the point lies within half the box's extent on every axis
    // of the box's space (a box of size zero holds nothing).
#ifdef HAS_AreaSize
    vec3 boxPoint = (AreaMatrix * vec4(vWorldPos, 1.0)).xyz;
    vec3 halfExtent = abs(_AreaSize.xyz) * 0.5;
    vec3 inner = halfExtent - abs(boxPoint);
    bool inBox = all(greaterThan(inner, vec3(0.0)));
#else
    const bool inBox = false;
#endif

#ifdef HAS_Injection
    float blood = clamp(Injection, 0.0, 1.0) * max(kBloodOutside, inBox ? clamp(_InjectionFade / 0.8, 0.0, 1.0) : 0.0);
    if (blood > 0.0) c = Over(c, texture(_BloodTex, vUV), blood);
#endif
#ifdef HAS_Tattoo
    if (Tattoo > 0.0) c = Over(c, texture(_TattooTex, vUV), Tattoo);
#endif
#ifdef HAS_Wrinkle
    if (Wrinkle > 0.0) c = Over(c, texture(_WrinkleTex, vUV), Wrinkle);
#endif
#ifdef HAS_EyeBag
    if (EyeBag > 0.0) c = Over(c, texture(_EyeBagTex, vUV), EyeBag);
#endif

    vec3 n = dot(vNormal, vNormal) > 1e-6 ? normalize(vNormal) : vec3(0.0);
    float light = n == vec3(0.0) ? 1.0 : uAmbient + (1.0 - uAmbient) * max(dot(n, uLightDir), 0.0);
    c *= light;

#ifdef HAS_Hint
    if (Hint > 0.0) {
        float pulse = 0.55 + 0.45 * sin(uTime * 4.0);
        c = Over(c, texture(_HintTex, vUV), clamp(Hint, 0.0, 1.0) * pulse);
    }
#endif

#ifdef HAS_AreaSize
    if (inBox) {
        float rim = min(inner.x / max(halfExtent.x, 1e-6), inner.z / max(halfExtent.z, 1e-6));
        c = mix(c, vec3(0.65, 0.9, 1.0), 0.25);
        if (rim < 0.08) c = mix(c, vec3(0.85, 1.0, 1.0), 0.7);
    }
#endif

#ifdef HAS_Outline
    if (Outline > 0.5 && n != vec3(0.0)) {
        float facing = abs(dot(n, normalize(uCameraPos - vWorldPos)));
        if (facing < 0.28) c = mix(c, _OutlineColor.rgb, _OutlineColor.a);
    }
#endif
    fragColor = vec4(c, skin.a * clamp(_Fade, 0.0, 1.0));
}
