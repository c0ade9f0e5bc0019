// The shaders of the 3D device: pre-transformed vertices in render-target pixels, and a fragment
// stage that interprets up to four texture stages, the colour key and the alpha test. The fixed
// part below is completed per combination of stage operations (device.cpp), so the compiled code
// holds no branches on settings that are constant over a batch.
#pragma once

namespace d3d {

inline constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec4 aPos;
layout(location = 1) in vec4 aDiffuse;
layout(location = 2) in vec4 aSpecular;
layout(location = 3) in vec2 aTex0;
layout(location = 4) in vec2 aTex1;
layout(location = 5) in uint aDraw;
layout(location = 6) in ivec4 aClip;
uniform vec2 uTarget;
out vec4 vDiffuse;
flat out vec4 vDiffuseFlat;
out vec4 vSpecular;
flat out vec4 vSpecularFlat;
out vec2 vTex0;
out vec2 vTex1;
flat out uint vDraw;
flat out ivec4 vClip;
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
    vDraw = aDraw;
    vClip = aClip;
}
)";

// Texture units: stage 0 has one unit per texture of the batch (units 0..7, the vertex's slot names
// its unit; uSlot0 is pointed at each run's unit), stages 1 to 3 have uStage1..3 on units 8..10.
// The per-unit texture facts are indexed by unit.
inline constexpr int kSlotCount = 8;
inline constexpr int kUnitCount = kSlotCount + 3;

// vDraw: bits 0-3 the stage-0 slot; bit 4 the source factor is the source alpha (else one); bits
// 5-6 the destination factor 0 zero, 1 one, 2 one minus the source alpha. The factors are used
// when the batch blends with (one, one minus source alpha) for all of them.
inline constexpr const char* kFragmentCommon = R"(#version 330 core
in vec4 vDiffuse;
flat in vec4 vDiffuseFlat;
in vec4 vSpecular;
flat in vec4 vSpecularFlat;
in vec2 vTex0;
in vec2 vTex1;
flat in uint vDraw;
flat in ivec4 vClip;
uniform sampler2D uSlot0;
uniform sampler2D uStage1, uStage2, uStage3;
uniform int uKeyMode[11];
uniform int uRgbOnly[11];
uniform vec4 uKey[11];
uniform vec4 uFactor;
uniform int uAlphaRef;
out vec4 oColor;

// Each stage's result is held in 8 bits, as in a fixed-function pipeline.
vec4 q(vec4 v) { return floor(clamp(v, 0.0, 1.0) * 255.0 + 0.5) / 255.0; }

// A sampled texel: keyed texels end the fragment when the colour key is on; formats without
// alpha read as opaque (their texture's alpha holds a key mark or nothing of meaning).
vec4 texel(vec4 s, int unit, bool colorKey) {
    bool rgbOnly = uRgbOnly[unit] != 0;
    if (colorKey) {
        bool keyed = false;
        if (uKeyMode[unit] == 1) keyed = s.a < 0.5;
        else if (uKeyMode[unit] == 2)
            keyed = all(lessThan(abs(vec4(s.rgb, rgbOnly ? 1.0 : s.a) - uKey[unit]), vec4(0.5 / 255.0)));
        if (keyed) discard;
    }
    if (rgbOnly) s.a = 1.0;
    return s;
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

vec4 stage(int cop, int ca1, int ca2, int aop, int aa1, int aa2, vec4 cur, vec4 t, bool has, vec4 dif, vec4 spec) {
    vec4 c = op(cop, pick(ca1, cur, t, has, dif, spec), pick(ca2, cur, t, has, dif, spec));
    float a = cur.a;
    if (aop != 1) a = op(aop, pick(aa1, cur, t, has, dif, spec), pick(aa2, cur, t, has, dif, spec)).a;
    return q(vec4(c.rgb, a));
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

vec4 premultiplied(vec4 c) {
    uint src = (vDraw >> 4u) & 1u, dst = (vDraw >> 5u) & 3u;
    return vec4(src != 0u ? c.rgb * c.a : c.rgb, dst == 0u ? 1.0 : (dst == 1u ? 0.0 : c.a));
}
)";

}  // namespace d3d
