#pragma once
// GLSL ES 3.00 sources of the renderer's programs. ES 3.0 only: nothing here needs a desktop
// GL or an extension, so the same sources run on Android.

namespace pf::shaders {

// Instanced lit meshes: per-vertex position/normal, per-instance model matrix and colour.
inline constexpr const char* kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iModel0;
layout(location = 3) in vec4 iModel1;
layout(location = 4) in vec4 iModel2;
layout(location = 5) in vec4 iModel3;
layout(location = 6) in vec4 iColor;
uniform mat4 uViewProj;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vColor;
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  // Inverse transpose keeps normals right under the non-uniform stretch of primitives.
  vNormal = transpose(inverse(mat3(model))) * aNormal;
  vColor = iColor;
  gl_Position = uViewProj * world;
}
)";

inline constexpr const char* kMeshFragment = R"(#version 300 es
precision highp float;
in vec3 vNormal;
in vec3 vWorld;
in vec4 vColor;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uEmissive;
uniform float uUnlit;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
out vec4 fragColor;
void main() {
  vec3 n = normalize(vNormal);
  vec3 toEye = normalize(uCameraPos - vWorld);
  float diffuse = max(dot(n, -uLightDir), 0.0);
  // A soft rim on round shapes reads as the glossy "jelly" look of the characters.
  float rim = pow(1.0 - max(dot(n, toEye), 0.0), 3.0) * 0.22;
  vec3 lit = vColor.rgb * (uAmbient + uLightColor * diffuse) + vec3(rim);
  vec3 c = mix(lit, vColor.rgb, uUnlit) + uEmissive;
  float d = distance(vWorld, uCameraPos);
  float fog = clamp((d - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
  fragColor = vec4(mix(c, uFogColor, fog), vColor.a);
}
)";

// Soft round shadow blobs: a unit quad on the ground per instance (centre, radius, alpha).
inline constexpr const char* kShadowVertex = R"(#version 300 es
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iCentreRadius;
layout(location = 2) in float iAlpha;
uniform mat4 uViewProj;
out vec2 vCorner;
out float vAlpha;
out vec3 vWorld;
void main() {
  vec3 world = iCentreRadius.xyz + vec3(aCorner.x, 0.0, aCorner.y) * iCentreRadius.w;
  world.y += 0.02;
  vCorner = aCorner;
  vAlpha = iAlpha;
  vWorld = world;
  gl_Position = uViewProj * vec4(world, 1.0);
}
)";

inline constexpr const char* kShadowFragment = R"(#version 300 es
precision highp float;
in vec2 vCorner;
in float vAlpha;
in vec3 vWorld;
uniform float uStrength;
uniform vec3 uCameraPos;
uniform vec2 uFogRange;
out vec4 fragColor;
void main() {
  float r = length(vCorner);
  float a = (1.0 - smoothstep(0.35, 1.0, r)) * vAlpha * uStrength;
  float d = distance(vWorld, uCameraPos);
  a *= 1.0 - clamp((d - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
  if (a <= 0.003) discard;
  fragColor = vec4(0.0, 0.0, 0.05, a);
}
)";

// Background: a full-screen triangle shaded from the horizon colour (at and below the horizon,
// where the fogged track ends) to the sky colour at the top edge of the view.
inline constexpr const char* kSkyVertex = R"(#version 300 es
layout(location = 0) in vec2 aNdc;
out vec2 vNdc;
void main() {
  vNdc = aNdc;
  gl_Position = vec4(aNdc, 0.9999, 1.0);
}
)";

inline constexpr const char* kSkyFragment = R"(#version 300 es
precision highp float;
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uCameraPos;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform float uTopElevation;
out vec4 fragColor;
void main() {
  vec4 p = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(p.xyz / p.w - uCameraPos);
  float t = clamp(dir.y / max(uTopElevation, 0.05), 0.0, 1.0);
  fragColor = vec4(mix(uHorizon, uTop, sqrt(t)), 1.0);
}
)";

// Camera-facing particle quads: centre, size, rotation and colour per instance.
inline constexpr const char* kParticleVertex = R"(#version 300 es
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iCentreSize;
layout(location = 2) in vec4 iColor;
layout(location = 3) in float iRotation;
uniform mat4 uViewProj;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec2 vCorner;
out vec4 vColor;
void main() {
  float c = cos(iRotation), s = sin(iRotation);
  vec2 k = vec2(c * aCorner.x - s * aCorner.y, s * aCorner.x + c * aCorner.y) * 0.5 * iCentreSize.w;
  vec3 world = iCentreSize.xyz + uCameraRight * k.x + uCameraUp * k.y;
  vCorner = aCorner;
  vColor = iColor;
  gl_Position = uViewProj * vec4(world, 1.0);
}
)";

inline constexpr const char* kParticleFragment = R"(#version 300 es
precision mediump float;
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
  float a = 1.0 - smoothstep(0.6, 1.0, length(vCorner));
  if (a <= 0.003) discard;
  fragColor = vec4(vColor.rgb, vColor.a * a);
}
)";

// Text standing in the world: the unit quad placed by uModel, the rasterised line as its
// texture, tinted, fading into the fog like the meshes around it.
inline constexpr const char* kWorldTextVertex = R"(#version 300 es
layout(location = 0) in vec2 aCorner;
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform vec3 uCameraPos;
out vec2 vUv;
out float vDist;
void main() {
  vec4 world = uModel * vec4(aCorner * 0.5, 0.0, 1.0);
  vUv = vec2(aCorner.x * 0.5 + 0.5, 0.5 - aCorner.y * 0.5);
  vDist = distance(world.xyz, uCameraPos);
  gl_Position = uViewProj * world;
}
)";

inline constexpr const char* kWorldTextFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in float vDist;
uniform sampler2D uTexture;
uniform vec4 uColor;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
out vec4 fragColor;
void main() {
  vec4 t = texture(uTexture, vUv) * uColor;
  if (t.a <= 0.01) discard;
  float fog = clamp((vDist - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
  fragColor = vec4(mix(t.rgb, uFogColor, fog), t.a * (1.0 - fog));
}
)";

// Screen-space UI: pixel positions (origin bottom-left), texture coordinates, tint.
inline constexpr const char* kUiVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

inline constexpr const char* kUiFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
  fragColor = texture(uTexture, vUv) * vColor;
}
)";

}  // namespace pf::shaders
