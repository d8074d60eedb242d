#version 300 es
// Lit diffuse: the room, the tools, hair strands and the eyes (whose "_MainTex" scale and offset
// move the pupils). "_Fade" fades the whole surface towards transparent.
precision highp float;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST;
uniform vec4 _Color;
uniform float _Fade;
uniform vec3 uLightDir;
uniform float uAmbient;
in vec3 vNormal;
in vec2 vUV;
out vec4 fragColor;
float Light() {
    if (dot(vNormal, vNormal) < 1e-6) return 1.0;  // a mesh without normals is drawn unlit
    return uAmbient + (1.0 - uAmbient) * max(dot(normalize(vNormal), uLightDir), 0.0);
}
void main() {
    vec4 c = texture(_MainTex, vUV * _MainTex_ST.xy + _MainTex_ST.zw) * _Color;
    fragColor = vec4(c.rgb * Light(), c.a * clamp(_Fade, 0.0, 1.0));
}
