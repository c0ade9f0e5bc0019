// The one shader pair of the 3D device: pre-transformed vertices in render-target pixels, and a
// fragment stage that interprets up to four texture stages, the colour key and the alpha test.
#pragma once

namespace d3d {

inline constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec4 aPos;
layout(location = 1) in vec4 aDiffuse;
layout(location = 2) in vec4 aSpecular;
layout(location = 3) in vec2 aTex0;
layout(location = 4) in vec2 aTex1;
uniform vec2 uTarget;
out vec4 vDiffuse;
flat out vec4 vDiffuseFlat;
out vec4 vSpecular;
flat out vec4 vSpecularFlat;
out vec2 vTex0;
out vec2 vTex1;
void main() {
    // Pixel centres lie on whole numbers here and on halves in GL; the 1/64 nudge keeps edges
    // that fall on pixel centres off the centres, so coverage never depends on a tie rule.
    vec2 p = aPos.xy + vec2(0.5 - 1.0 / 64.0);
    float w = aPos.w > 0.0 ? 1.0 / aPos.w : 1.0;
    gl_Position = vec4((p / uTarget * 2.0 - 1.0) * w, (aPos.z * 2.0 - 1.0) * w, w);
    vDiffuse = aDiffuse;
    vDiffuseFlat = aDiffuse;
    vSpecular = aSpecular;
    vSpecularFlat = aSpecular;
    vTex0 = aTex0;
    vTex1 = aTex1;
}
)";

inline constexpr const char* kFragmentShader = R"(#version 330 core
in vec4 vDiffuse;
flat in vec4 vDiffuseFlat;
in vec4 vSpecular;
flat in vec4 vSpecularFlat;
in vec2 vTex0;
in vec2 vTex1;
uniform sampler2D uTex0;
uniform sampler2D uTex1;
uniform sampler2D uTex2;
uniform sampler2D uTex3;
uniform int uColorOp[4];
uniform int uColorArg1[4];
uniform int uColorArg2[4];
uniform int uAlphaOp[4];
uniform int uAlphaArg1[4];
uniform int uAlphaArg2[4];
uniform int uCoord[4];
uniform int uHasTex[4];
uniform int uKeyMode[4];
uniform int uRgbOnly[4];
uniform vec4 uKey[4];
uniform vec4 uFactor;
uniform int uFlat;
uniform int uColorKey;
uniform int uAlphaTest;
uniform int uAlphaFunc;
uniform int uAlphaRef;
out vec4 oColor;

// Each stage's result is held in 8 bits, as in a fixed-function pipeline.
vec4 q(vec4 v) { return floor(clamp(v, 0.0, 1.0) * 255.0 + 0.5) / 255.0; }

vec4 sampleStage(int i, vec2 tc) {
    if (i == 0) return texture(uTex0, tc);
    if (i == 1) return texture(uTex1, tc);
    if (i == 2) return texture(uTex2, tc);
    return texture(uTex3, tc);
}

vec4 pick(int a, vec4 cur, vec4 tex, bool hasTex, vec4 dif, vec4 spec) {
    int sel = a & 15;
    vec4 v = cur;
    if (sel == 0) v = dif;
    else if (sel == 2) v = hasTex ? tex : cur;
    else if (sel == 3) v = uFactor;
    else if (sel == 4) v = spec;
    if ((a & 32) != 0) v = vec4(v.a);
    if ((a & 16) != 0) v = vec4(1.0) - v;
    return v;
}

vec4 op(int o, vec4 a, vec4 b) {
    if (o == 2) return a;
    if (o == 3) return b;
    if (o == 4) return a * b;
    if (o == 5) return clamp(a * b * 2.0, 0.0, 1.0);
    if (o == 6) return clamp(a * b * 4.0, 0.0, 1.0);
    if (o == 7) return clamp(a + b, 0.0, 1.0);
    if (o == 10) return clamp(a - b, 0.0, 1.0);
    return a;
}

bool cmp(int f, int a, int ref) {
    if (f == 1) return false;
    if (f == 2) return a < ref;
    if (f == 3) return a == ref;
    if (f == 4) return a <= ref;
    if (f == 5) return a > ref;
    if (f == 6) return a != ref;
    if (f == 7) return a >= ref;
    return true;
}

void main() {
    vec4 dif = uFlat != 0 ? vDiffuseFlat : vDiffuse;
    vec4 spec = uFlat != 0 ? vSpecularFlat : vSpecular;
    vec4 t[4];
    for (int i = 0; i < 4; ++i) {
        t[i] = vec4(0.0);
        if (uHasTex[i] == 0) continue;
        vec2 tc = uCoord[i] == 0 ? vTex0 : (uCoord[i] == 1 ? vTex1 : vec2(0.0));
        vec4 s = sampleStage(i, tc);
        bool keyed = false;
        if (uKeyMode[i] == 1) keyed = s.a < 0.5;
        else if (uKeyMode[i] == 2) keyed = all(lessThan(abs(s - uKey[i]), vec4(0.5 / 255.0)));
        if (uColorKey != 0 && keyed) discard;
        if (uRgbOnly[i] != 0) s.a = 1.0;
        t[i] = s;
    }
    vec4 cur = dif;
    for (int i = 0; i < 4; ++i) {
        if (uColorOp[i] == 1) break;
        bool has = uHasTex[i] != 0;
        vec4 c = op(uColorOp[i], pick(uColorArg1[i], cur, t[i], has, dif, spec),
                    pick(uColorArg2[i], cur, t[i], has, dif, spec));
        float a = cur.a;
        if (uAlphaOp[i] != 1)
            a = op(uAlphaOp[i], pick(uAlphaArg1[i], cur, t[i], has, dif, spec),
                   pick(uAlphaArg2[i], cur, t[i], has, dif, spec)).a;
        cur = q(vec4(c.rgb, a));
    }
    if (uAlphaTest != 0 && !cmp(uAlphaFunc, int(floor(cur.a * 255.0 + 0.5)), uAlphaRef)) discard;
    oColor = cur;
}
)";

}  // namespace d3d
