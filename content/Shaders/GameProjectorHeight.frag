#version 300 es
// A height-map projector surface: "_MainTex" x "_Color", lit inside the box of extent "_BoxSize"
// in the space "area" maps world positions into, with a bright spot within a fifth of the box's
// width of the world point "_PaintUV".xyz. A box of size zero shows nothing.
precision highp float;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST;
uniform vec4 _Color;
uniform vec4 _PaintUV;
uniform vec4 _BoxSize;
uniform mat4 area;
uniform vec3 uLightDir;
uniform float uAmbient;
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUV;
out vec4 fragColor;
void main() {
    vec4 base = texture(_MainTex, vUV * _MainTex_ST.xy + _MainTex_ST.zw) * _Color;
    vec3 c = base.rgb;
    vec3 p = (area * vec4(vWorldPos, 1.0)).xyz;
    vec3 halfSize = abs(_BoxSize.xyz) * 0.5;
    if (all(lessThan(abs(p), halfSize))) {
        c = mix(c, vec3(0.65, 0.9, 1.0), 0.3);
        if (distance(vWorldPos, _PaintUV.xyz) < 0.2 * max(halfSize.x, halfSize.z) * 2.0) c = mix(c, vec3(1.0), 0.6);
    }
    float light = dot(vNormal, vNormal) < 1e-6 ? 1.0 : uAmbient + (1.0 - uAmbient) * max(dot(normalize(vNormal), uLightDir), 0.0);
    fragColor = vec4(c * light, base.a);
}
