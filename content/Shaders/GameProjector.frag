#version 300 es
// A body part with an injection target: "_MainTex" x "_Color", and inside the rectangle centred at
// "_PaintUV".xy, "_AreaWight" wide and "_AreaHeight" high in texture coordinates (borders excluded,
// as the game's own test is), the "_SubTex" texture over it with a light frame. Both sizes 0 hide it.
precision highp float;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST;
uniform vec4 _Color;
uniform vec4 _PaintUV;
uniform float _AreaWight;
uniform float _AreaHeight;
uniform sampler2D _SubTex;
uniform vec3 uLightDir;
uniform float uAmbient;
in vec3 vNormal;
in vec2 vUV;
out vec4 fragColor;
void main() {
    vec4 base = texture(_MainTex, vUV * _MainTex_ST.xy + _MainTex_ST.zw) * _Color;
    vec3 c = base.rgb;
    vec2 d = abs(vUV - _PaintUV.xy);
    vec2 halfSize = vec2(_AreaWight, _AreaHeight) * 0.5;
    if (d.x < halfSize.x && d.y < halfSize.y) {
        vec4 sub = texture(_SubTex, vUV);
        c = mix(c, sub.rgb, sub.a);
        vec2 edge = (halfSize - d) / max(halfSize, vec2(1e-6));
        if (min(edge.x, edge.y) < 0.1) c = mix(c, vec3(1.0, 1.0, 0.85), 0.75);
    }
    float light = dot(vNormal, vNormal) < 1e-6 ? 1.0 : uAmbient + (1.0 - uAmbient) * max(dot(normalize(vNormal), uLightDir), 0.0);
    fragColor = vec4(c * light, base.a);
}
