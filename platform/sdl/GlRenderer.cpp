#include "platform/sdl/GlRenderer.h"

#include "platform/sdl/GlShaders.h"

#include "platform/core/Log.h"
#include "platform/render/Primitives.h"
#include "platform/render/Text3D.h"
#include "platform/render/UiLayout.h"
#include "platform/scene/Scene.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace pf {

namespace {

// With a buffer bound, GL reads the pointer argument as a byte offset into it, hence the cast from
// a number.
void* offsetPtr(size_t bytes) { return reinterpret_cast<void*>(bytes); }

// Points an attribute of the bound vertex array at the bound array buffer, from `base` on.
void attribute(GLuint index, GLint floats, GLsizei stride, size_t base, size_t offset, GLuint divisor) {
  // The vertex array remembers the buffer bound at the glVertexAttribPointer call, so stream() has
  // to come just before. Divisor 1 advances the attribute once per instance, 0 once per vertex.
  glEnableVertexAttribArray(index);
  glVertexAttribPointer(index, floats, GL_FLOAT, GL_FALSE, stride, offsetPtr(base + offset));
  glVertexAttribDivisor(index, divisor);
}

// The per-instance model matrix (4 columns) and colour of MeshInstance.
void bindMeshInstanceAttributes(size_t base) {
  // Columns take locations 2 to 5 and the colour 6, after position 0 and normal 1 set in
  // buildMeshes. The matrix has to sit at the start of MeshInstance.
  const GLsizei stride = sizeof(MeshInstance);
  for (GLuint col = 0; col < 4; ++col) attribute(2 + col, 4, stride, base, sizeof(glm::vec4) * col, 1);
  attribute(6, 4, stride, base, offsetof(MeshInstance, color), 1);
}

// Shadow blobs: centre+radius, alpha.
void bindShadowAttributes(size_t base) {
  // Location 0 stays with the corner quad, so instance data starts at 1.
  attribute(1, 4, sizeof(ShadowBlob), base, 0, 1);
  attribute(2, 1, sizeof(ShadowBlob), base, offsetof(ShadowBlob, alpha), 1);
}

// Particles: centre+size, colour, rotation = 9 floats per instance (ParticleInstance).
void bindParticleAttributes(size_t base) {
  // The offsets below are written by hand as 0, 16 and 32 bytes in a stride of 36. Padding or an
  // added field would shift them, and this stops the build when the size changes.
  static_assert(sizeof(ParticleInstance) == 9 * sizeof(float));
  const GLsizei stride = sizeof(ParticleInstance);
  attribute(1, 4, stride, base, 0, 1);
  attribute(2, 4, stride, base, 4 * sizeof(float), 1);
  attribute(3, 1, stride, base, 8 * sizeof(float), 1);
}

// UI vertices: position, texture coordinate, colour (GlRenderer::UiVertex).
void bindUiAttributes(size_t base, GLsizei stride) {
  // The fields start at bytes 0, 8 and 16. Divisor 0 gives each vertex its own values.
  attribute(0, 2, stride, base, 0, 0);
  attribute(1, 2, stride, base, 2 * sizeof(float), 0);
  attribute(2, 4, stride, base, 4 * sizeof(float), 0);
}

}  // namespace

GlRenderer::~GlRenderer() {
  if (!ready_) return;
  for (auto& levels : meshes_)
    for (GpuMesh& m : levels) {
      if (!m.vao) continue;
      glDeleteVertexArrays(1, &m.vao);
      GLuint bufs[2] = {m.vertices, m.indices};
      glDeleteBuffers(2, bufs);
    }
  GLuint vaos[4] = {skyVao_, quadVao_, particleVao_, uiVao_};
  glDeleteVertexArrays(4, vaos);
  GLuint bufs[2] = {skyVbo_, quadVbo_};
  glDeleteBuffers(2, bufs);
  for (StreamSlot& slot : slots_) {
    if (slot.fence) glDeleteSync(slot.fence);
    glDeleteBuffers(1, &slot.buffer);
  }
  glDeleteTextures(1, &whiteTexture_);
  for (auto& [path, tex] : sprites_)
    if (tex) glDeleteTextures(1, &tex);
}

bool GlRenderer::init(const GlRendererDef& def) {
  def_ = def;
#if defined(__GLIBC__) && !defined(__EMSCRIPTEN__)
  // A software rasteriser (Mesa's llvmpipe) allocates a frame's binned triangles as it draws
  // and frees them once the frame is done: left to its default, glibc hands the top of the heap
  // back to the kernel each frame and takes page faults to get it again on the next (an eighth
  // of a crowd frame). Keeping up to 64 MB free at the top costs no more than the frame's peak.
  mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
  bool ok = meshProgram_.build("mesh", shaders::kMeshVertex, shaders::kMeshFragment);
  ok = shadowProgram_.build("shadow", shaders::kShadowVertex, shaders::kShadowFragment) && ok;
  ok = skyProgram_.build("sky", shaders::kSkyVertex, shaders::kSkyFragment) && ok;
  ok = particleProgram_.build("particle", shaders::kParticleVertex, shaders::kParticleFragment) && ok;
  ok = uiProgram_.build("ui", shaders::kUiVertex, shaders::kUiFragment) && ok;
  ok = worldTextProgram_.build("worldText", shaders::kWorldTextVertex, shaders::kWorldTextFragment) && ok;
  if (!ok) return false;
  buildMeshes();
  text_.init(def_.fontPath);  // texts are optional: a missing font is logged and skipped
  ready_ = true;
  return true;
}

void GlRenderer::buildMeshes() {
  for (int k = 0; k < kMeshKindCount; ++k)
    for (int lod = 0; lod < (hasMeshLods(static_cast<MeshKind>(k)) ? kMeshLodCount : 1); ++lod) {
      const MeshData data = buildPrimitive(static_cast<MeshKind>(k), lod);
      GpuMesh& m = meshes_[k][lod];
      glGenVertexArrays(1, &m.vao);
      glBindVertexArray(m.vao);
      glGenBuffers(1, &m.vertices);
      glBindBuffer(GL_ARRAY_BUFFER, m.vertices);
      glBufferData(GL_ARRAY_BUFFER, data.vertices.size() * sizeof(MeshVertex), data.vertices.data(),
                   GL_STATIC_DRAW);
      glEnableVertexAttribArray(0);
      glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), offsetPtr(offsetof(MeshVertex, position)));
      glEnableVertexAttribArray(1);
      glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), offsetPtr(offsetof(MeshVertex, normal)));
      glGenBuffers(1, &m.indices);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, data.indices.size() * sizeof(uint16_t), data.indices.data(),
                   GL_STATIC_DRAW);
      m.indexCount = static_cast<GLsizei>(data.indices.size());
    }
  for (StreamSlot& slot : slots_) glGenBuffers(1, &slot.buffer);

  // Full-screen triangle for the sky.
  const float sky[6] = {-1.0f, -1.0f, 3.0f, -1.0f, -1.0f, 3.0f};
  glGenVertexArrays(1, &skyVao_);
  glBindVertexArray(skyVao_);
  glGenBuffers(1, &skyVbo_);
  glBindBuffer(GL_ARRAY_BUFFER, skyVbo_);
  glBufferData(GL_ARRAY_BUFFER, sizeof(sky), sky, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);

  // Unit corner quad (-1..1) shared by shadow blobs and particles, drawn as a strip.
  const float quad[8] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
  glGenBuffers(1, &quadVbo_);
  glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
  glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);

  glGenVertexArrays(1, &quadVao_);
  glBindVertexArray(quadVao_);
  glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  // Blob instances come from the stream buffer, pointed at per draw.
  glGenVertexArrays(1, &particleVao_);
  glBindVertexArray(particleVao_);
  glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);

  // UI: a stream of textured, tinted triangles, also from the stream buffer.
  glGenVertexArrays(1, &uiVao_);
  glBindVertexArray(0);

  const uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &whiteTexture_);
  glBindTexture(GL_TEXTURE_2D, whiteTexture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

// Appends data to this frame's buffer and returns its byte offset. The buffer stays bound to
// GL_ARRAY_BUFFER, which the bind...Attributes helpers need right afterwards.
size_t GlRenderer::stream(const void* data, size_t bytes, size_t align) {
  StreamSlot& slot = slots_[static_cast<size_t>(slot_)];
  // Rounds up to a multiple of align: with 100 bytes used and align 16, (100 + 15) / 16 * 16 gives
  // 112.
  const size_t at = (streamUsed_ + align - 1) / align * align;
  glBindBuffer(GL_ARRAY_BUFFER, slot.buffer);
  if (at + bytes > slot.capacity) {
    // Rare: the buffer grows to the largest frame seen. Draws already issued keep the data
    // they were given; the rest of this frame writes into the new storage.
    slot.capacity = std::max({slot.capacity * 2, at + bytes, size_t{256} * 1024});
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(slot.capacity), nullptr, GL_STREAM_DRAW);
  }
  if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(bytes), data);
  // Offsets keep counting after a growth too, so the front of the new storage stays unused for the
  // rest of this frame.
  streamUsed_ = at + bytes;
  return at;
}

void GlRenderer::beginFrame(int width, int height) {
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  stats_ = {};
  // This frame's buffer was last written kFramesInFlight frames ago: wait until the GPU is done
  // with it. That also keeps at most kFramesInFlight frames queued whatever the swap does.
  slot_ = (slot_ + 1) % kFramesInFlight;
  streamUsed_ = 0;
  StreamSlot& slot = slots_[static_cast<size_t>(slot_)];
  if (slot.fence) {
#ifdef __EMSCRIPTEN__
    // A browser never blocks on the GPU: WebGL refuses any client wait with a timeout (its
    // limit is 0) and orders buffer writes after the draws that read them by itself.
    glDeleteSync(slot.fence);
#else
    constexpr GLuint64 kSecondNs = 1'000'000'000;
    GLenum waited = glClientWaitSync(slot.fence, GL_SYNC_FLUSH_COMMANDS_BIT, kSecondNs);
    while (waited == GL_TIMEOUT_EXPIRED) waited = glClientWaitSync(slot.fence, 0, kSecondNs);
    glDeleteSync(slot.fence);
#endif
    slot.fence = nullptr;
  }
  glViewport(0, 0, width_, height_);
  glDepthMask(GL_TRUE);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GlRenderer::drawScene(const Scene& scene, const CameraView& camera) {
  if (!ready_) return;
  list_.build(scene, camera);
  lighting_ = list_.lighting();
  stats_.instances = static_cast<int>(list_.instanceCount());
  stats_.culled = static_cast<int>(list_.culledCount());

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // The view mirrors z (see CameraView), which turns counter-clockwise triangles clockwise.
  glFrontFace(GL_CW);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  drawBatches(camera, false);
  // The sky lies behind everything: drawn after the opaque meshes, it is shaded only where
  // they left the cleared depth.
  drawSky(camera, lighting_);

  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  drawShadows(camera);
  drawWorldTexts(scene, camera);
  drawBatches(camera, true);
  drawParticles(camera);
  glDepthMask(GL_TRUE);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
}

void GlRenderer::drawSky(const CameraView& camera, const FrameLighting& light) {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  skyProgram_.use();
  const glm::mat4 invViewProj = glm::inverse(camera.projection * camera.view);
  // Elevation of the view ray through the top-centre of the screen: the gradient spans from
  // the horizon up to there, whatever the pitch and field of view.
  glm::vec4 top = invViewProj * glm::vec4(0.0f, 1.0f, 1.0f, 1.0f);
  const glm::vec3 topDir = glm::normalize(glm::vec3(top) / top.w - camera.position);
  glUniformMatrix4fv(skyProgram_.uniform("uInvViewProj"), 1, GL_FALSE, glm::value_ptr(invViewProj));
  glUniform3fv(skyProgram_.uniform("uCameraPos"), 1, glm::value_ptr(camera.position));
  glUniform3fv(skyProgram_.uniform("uTop"), 1, glm::value_ptr(glm::vec3(light.skyTop)));
  glUniform3fv(skyProgram_.uniform("uHorizon"), 1, glm::value_ptr(glm::vec3(light.skyHorizon)));
  glUniform1f(skyProgram_.uniform("uTopElevation"), topDir.y);
  glBindVertexArray(skyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats_.drawCalls;
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
}

void GlRenderer::drawBatches(const CameraView& camera, bool blended) {
  meshProgram_.use();
  const glm::mat4 viewProj = camera.projection * camera.view;
  glUniformMatrix4fv(meshProgram_.uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
  glUniform3fv(meshProgram_.uniform("uLightDir"), 1, glm::value_ptr(lighting_.lightDir));
  glUniform3fv(meshProgram_.uniform("uLightColor"), 1, glm::value_ptr(lighting_.lightColor));
  glUniform3fv(meshProgram_.uniform("uAmbient"), 1, glm::value_ptr(lighting_.ambient));
  glUniform3fv(meshProgram_.uniform("uCameraPos"), 1, glm::value_ptr(camera.position));
  glUniform3fv(meshProgram_.uniform("uFogColor"), 1, glm::value_ptr(glm::vec3(lighting_.skyHorizon)));
  glUniform2f(meshProgram_.uniform("uFogRange"), lighting_.fogStartDistance, lighting_.fogEndDistance);
  const GLint emissive = meshProgram_.uniform("uEmissive");
  const GLint unlit = meshProgram_.uniform("uUnlit");
  auto draw = [&](const RenderBatch* b, const MeshInstance* instances) {
    const GpuMesh& m = meshes_[static_cast<int>(b->mesh)][hasMeshLods(b->mesh) ? b->lod : 0];
    const glm::vec3 e = b->material ? b->material->emissive : glm::vec3(0.0f);
    glUniform3fv(emissive, 1, glm::value_ptr(e));
    glUniform1f(unlit, b->material && b->material->unlit ? 1.0f : 0.0f);
    const size_t base = stream(instances, b->instances.size() * sizeof(MeshInstance), alignof(glm::vec4));
    glBindVertexArray(m.vao);
    bindMeshInstanceAttributes(base);
    glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_SHORT, nullptr,
                            static_cast<GLsizei>(b->instances.size()));
    ++stats_.drawCalls;
    ++stats_.sceneDrawCalls;
    stats_.triangles += static_cast<int64_t>(m.indexCount / 3) * static_cast<int64_t>(b->instances.size());
  };
  if (blended) {
    for (const RenderBatch* b : list_.batches())
      if (b->blended) draw(b, b->instances.data());
    return;
  }
  order_.order(list_.batches(), camera.position);
  for (const FrontToBack::Draw& d : order_.draws()) draw(d.batch, d.instances);
}

void GlRenderer::drawShadows(const CameraView& camera) {
  const auto& blobs = list_.shadows();
  // Counted before the early return, so the statistics also hold for a scene without shadows.
  stats_.shadowBlobs = static_cast<int>(blobs.size());
  if (blobs.empty()) return;
  shadowProgram_.use();
  const glm::mat4 viewProj = camera.projection * camera.view;
  glUniformMatrix4fv(shadowProgram_.uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
  glUniform1f(shadowProgram_.uniform("uStrength"), def_.shadowStrength);
  glUniform3fv(shadowProgram_.uniform("uCameraPos"), 1, glm::value_ptr(camera.position));
  glUniform2f(shadowProgram_.uniform("uFogRange"), lighting_.fogStartDistance, lighting_.fogEndDistance);
  // Blobs lie on the ground: a small depth offset keeps them from fighting with it. Culling is
  // off because a flat quad has no back to hide.
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Negative values pull the blobs towards the camera in depth only; their place on screen does
  // not change.
  glPolygonOffset(-1.0f, -4.0f);
  const size_t base = stream(blobs.data(), blobs.size() * sizeof(ShadowBlob), alignof(glm::vec4));
  glBindVertexArray(quadVao_);
  bindShadowAttributes(base);
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(blobs.size()));
  ++stats_.drawCalls;
  glDisable(GL_POLYGON_OFFSET_FILL);
  // Back on for the blended meshes drawn later in the same scene. Every pass that turns culling
  // off restores it this way.
  glEnable(GL_CULL_FACE);
}

void GlRenderer::drawWorldTexts(const Scene& scene, const CameraView& camera) {
  const auto& texts = Text3D::activeIn(scene);
  if (texts.empty() || !text_.isReady()) return;
  worldTextProgram_.use();
  const glm::mat4 viewProj = camera.projection * camera.view;
  glUniformMatrix4fv(worldTextProgram_.uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
  glUniform3fv(worldTextProgram_.uniform("uCameraPos"), 1, glm::value_ptr(camera.position));
  glUniform3fv(worldTextProgram_.uniform("uFogColor"), 1, glm::value_ptr(glm::vec3(lighting_.skyHorizon)));
  glUniform2f(worldTextProgram_.uniform("uFogRange"), lighting_.fogStartDistance, lighting_.fogEndDistance);
  // Sampler 0 means texture unit 0, which is the unit made active below and used by each
  // glBindTexture in the loop.
  glUniform1i(worldTextProgram_.uniform("uTexture"), 0);
  const GLint model = worldTextProgram_.uniform("uModel");
  const GLint colour = worldTextProgram_.uniform("uColor");
  glActiveTexture(GL_TEXTURE0);
  // Painted on surfaces: a small depth offset keeps a number lying on a plane from fighting
  // with it; culling is off so a flat text shows from either side.
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-1.0f, -8.0f);
  // Borrows the corner quad of the shadows. Each text is a plain draw of four vertices with its
  // own matrix, so nothing is streamed.
  glBindVertexArray(quadVao_);
  const float cull = lighting_.fogEndDistance;
  for (const Text3D* t : texts) {
    if (!t->visible || t->text.empty() || t->color.a <= 0.0f) continue;
    const glm::vec3 at = t->transform().position();
    // Beyond the end of the fog a text is skipped before it is rasterised. An end distance of 0
    // turns this test off.
    if (cull > 0.0f && glm::distance(at, camera.position) > cull) continue;
    // Rasterised tall enough to stay sharp on a phone; the quad sets the world size.
    const TextTexture& tex = text_.get(t->text, 96);
    if (!tex.texture || tex.height <= 0) continue;
    // The quad takes the texture's proportions: 192 by 96 pixels gives an aspect of 2.
    const glm::mat4 m = t->quadMatrix(static_cast<float>(tex.width) / static_cast<float>(tex.height));
    glUniformMatrix4fv(model, 1, GL_FALSE, glm::value_ptr(m));
    glUniform4fv(colour, 1, glm::value_ptr(t->color));
    glBindTexture(GL_TEXTURE_2D, tex.texture);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    ++stats_.drawCalls;
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glEnable(GL_CULL_FACE);
}

void GlRenderer::drawParticles(const CameraView& camera) {
  const auto& parts = list_.particles();
  stats_.particles = static_cast<int>(parts.size());
  if (parts.empty()) return;
  particleProgram_.use();
  const glm::mat4 viewProj = camera.projection * camera.view;
  // The camera's right and up in world space are the first two rows of the view rotation; the
  // view mirrors z only, so they come out unmirrored.
  const glm::vec3 right(camera.view[0][0], camera.view[1][0], camera.view[2][0]);
  // glm indexes the column first, so a fixed second index of 1 walks along the second row.
  const glm::vec3 up(camera.view[0][1], camera.view[1][1], camera.view[2][1]);
  glUniformMatrix4fv(particleProgram_.uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
  glUniform3fv(particleProgram_.uniform("uCameraRight"), 1, glm::value_ptr(right));
  glUniform3fv(particleProgram_.uniform("uCameraUp"), 1, glm::value_ptr(up));
  // The corner quad is wound the other way from what GL_CW counts as front, so culling would drop
  // particles that face the camera.
  glDisable(GL_CULL_FACE);
  const size_t base = stream(parts.data(), parts.size() * sizeof(ParticleInstance), alignof(glm::vec4));
  glBindVertexArray(particleVao_);
  bindParticleAttributes(base);
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(parts.size()));
  ++stats_.drawCalls;
  glEnable(GL_CULL_FACE);
}

void GlRenderer::drawUI(const Scene& scene) {
  if (!ready_) return;
  buildUiDrawList(scene, uiList_);
  if (!overlayText.empty()) {
    // The frame-time display: white, font size 2/75 of the screen height, top-left aligned in a
    // band whose top edge is 50 px above the bottom of the screen, or higher on a tall screen
    // where the text is taller than that (the whole line stays on screen).
    const float h = static_cast<float>(height_);
    UiElement e;
    e.kind = UiElement::Kind::Text;
    e.text = overlayText;
    e.fontPx = 2.0f * h / 75.0f;
    const float top = std::max(50.0f, 1.4f * e.fontPx);
    e.min = {0.0f, top - 1.3f * e.fontPx};
    e.max = {static_cast<float>(width_), top};
    e.vertical = TextVertical::Top;
    e.shadow = true;
    uiList_.push_back(e);
  }
  drawUiList(uiList_);
}

// Queues one rectangle as two triangles. Quads are drawn together while the texture stays the
// same; a change first flushes what is queued, which keeps the painting order.
void GlRenderer::pushUiQuad(glm::vec2 min, glm::vec2 max, glm::vec2 uvMin, glm::vec2 uvMax,
                            glm::vec4 c, GLuint texture) {
  if (texture != uiTexture_) {
    flushUi(uiTexture_);
    uiTexture_ = texture;
  }
  // Screen y grows upwards but texture rows start at the top, so the lower edge takes uvMax.y.
  const UiVertex a{min.x, min.y, uvMin.x, uvMax.y, c.r, c.g, c.b, c.a};
  const UiVertex b{max.x, min.y, uvMax.x, uvMax.y, c.r, c.g, c.b, c.a};
  const UiVertex d{max.x, max.y, uvMax.x, uvMin.y, c.r, c.g, c.b, c.a};
  const UiVertex e{min.x, max.y, uvMin.x, uvMin.y, c.r, c.g, c.b, c.a};
  uiVertices_.insert(uiVertices_.end(), {a, b, d, a, d, e});
}

// Draws the queued vertices in one call and empties the queue. It relies on drawUiList having set
// the program, the vertex array and blending.
void GlRenderer::flushUi(GLuint texture) {
  if (uiVertices_.empty()) return;
  glBindTexture(GL_TEXTURE_2D, texture ? texture : whiteTexture_);
  const size_t base = stream(uiVertices_.data(), uiVertices_.size() * sizeof(UiVertex), alignof(glm::vec4));
  bindUiAttributes(base, sizeof(UiVertex));
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(uiVertices_.size()));
  ++stats_.drawCalls;
  uiVertices_.clear();
}

void GlRenderer::setUiClip(const UiElement& e) {
  const bool clipped = e.isClipped();
  // Two unclipped elements count as equal whatever their rectangles hold, so they do not break the
  // batch.
  if (clipped == uiClipped_ && (!clipped || (e.clipMin == uiClipMin_ && e.clipMax == uiClipMax_))) return;
  // Queued quads belong to the old clip, so they have to be drawn before the scissor changes.
  flushUi(uiTexture_);
  uiClipped_ = clipped;
  uiClipMin_ = e.clipMin;
  uiClipMax_ = e.clipMax;
  if (!clipped) {
    glDisable(GL_SCISSOR_TEST);
    return;
  }
  // Rounds outwards to whole pixels and keeps to the screen: a clip from 10.4 to 20.2 becomes 10
  // to 21, 11 pixels wide. Using lo as the lower bound of hi keeps the size from going negative,
  // which glScissor rejects.
  const glm::vec2 lo = glm::clamp(glm::floor(e.clipMin), glm::vec2(0.0f), glm::vec2(width_, height_));
  const glm::vec2 hi = glm::clamp(glm::ceil(e.clipMax), lo, glm::vec2(width_, height_));
  glEnable(GL_SCISSOR_TEST);
  glScissor(static_cast<GLint>(lo.x), static_cast<GLint>(lo.y), static_cast<GLsizei>(hi.x - lo.x),
            static_cast<GLsizei>(hi.y - lo.y));
}

// Nine cells: the corners keep the picture's border unscaled, edges stretch one way, the
// middle both. Texture rows run from the top (v = 0), screen rows from the bottom.
void GlRenderer::pushUiSliced(glm::vec2 min, glm::vec2 max, float border, float uvBorder, glm::vec4 color,
                              GLuint texture) {
  // Opposite borders may not overlap. A 100 by 20 box with border 16 uses 10, which leaves the
  // middle row without height.
  const float b = std::min({border, 0.5f * (max.x - min.x), 0.5f * (max.y - min.y)});
  const float xs[4] = {min.x, min.x + b, max.x - b, max.x};
  const float ys[4] = {min.y, min.y + b, max.y - b, max.y};
  const float us[4] = {0.0f, uvBorder, 1.0f - uvBorder, 1.0f};
  const float vs[4] = {1.0f, 1.0f - uvBorder, uvBorder, 0.0f};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      // Skips the cells that the limit on the border has left empty.
      if (xs[col + 1] <= xs[col] || ys[row + 1] <= ys[row]) continue;
      pushUiQuad({xs[col], ys[row]}, {xs[col + 1], ys[row + 1]}, {us[col], vs[row + 1]}, {us[col + 1], vs[row]},
                 color, texture);
    }
}

// Paints the list in order, later elements over earlier ones, since there is no depth test. The
// queue is empty on entry because each run ends with a flush.
void GlRenderer::drawUiList(const UiDrawList& list) {
  if (!ready_ || list.empty()) return;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  uiProgram_.use();
  glUniform2f(uiProgram_.uniform("uScreen"), static_cast<float>(width_), static_cast<float>(height_));
  glUniform1i(uiProgram_.uniform("uTexture"), 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(uiVao_);
  // Starts from a known texture and no clip, so the comparisons in pushUiQuad and setUiClip match
  // the real GL state.
  uiTexture_ = whiteTexture_;
  uiClipped_ = false;
  glDisable(GL_SCISSOR_TEST);
  for (const UiElement& e : list) {
    ++stats_.uiElements;
    // Before anything of this element is queued, so that a change of clip flushes only earlier
    // elements.
    setUiClip(e);
    switch (e.kind) {
      case UiElement::Kind::Rect:
      case UiElement::Kind::Sprite: {
        // Fills from the left. A quarter of a 200 px picture draws 50 px with u from 0 to 0.25, so
        // it is cropped and not squeezed.
        const float fill = std::clamp(e.fill, 0.0f, 1.0f);
        if (fill <= 0.0f || e.color.a <= 0.0f) break;
        GLuint tex = e.kind == UiElement::Kind::Sprite ? spriteTexture(e.sprite) : whiteTexture_;
        if (!tex) tex = whiteTexture_;
        const glm::vec2 max{e.min.x + (e.max.x - e.min.x) * fill, e.max.y};
        if (e.border > 0.0f && tex != whiteTexture_)
          pushUiSliced(e.min, max, e.border, e.uvBorder, e.color, tex);  // a sliced bar keeps its round ends
        else
          pushUiQuad(e.min, max, {0.0f, 0.0f}, {fill, 1.0f}, e.color, tex);
        break;
      }
      case UiElement::Kind::Mesh: {
        // The element's colour only decides by its alpha whether the mesh is drawn; the vertices
        // bring their own colours.
        if (e.color.a <= 0.0f || e.mesh.size() < 4) break;
        GLuint tex = e.sprite.empty() ? whiteTexture_ : spriteTexture(e.sprite);
        if (!tex) tex = whiteTexture_;
        // Mesh vertices go straight into the queue, so the texture change that pushUiQuad handles
        // for quads is repeated here.
        if (tex != uiTexture_) {
          flushUi(uiTexture_);
          uiTexture_ = tex;
        }
        auto vertex = [](const UiMeshVertex& v) {
          // Mesh coordinates count v from the bottom of the picture; textures from the top.
          return UiVertex{v.position.x, v.position.y, v.uv.x, 1.0f - v.uv.y, v.color.r, v.color.g, v.color.b, v.color.a};
        };
        // Four vertices, in order around the edge, make one quad of two triangles. One to three
        // left over at the end are ignored.
        for (size_t q = 0; q + 3 < e.mesh.size(); q += 4) {
          const UiVertex a = vertex(e.mesh[q]), b = vertex(e.mesh[q + 1]), c = vertex(e.mesh[q + 2]),
                         d = vertex(e.mesh[q + 3]);
          uiVertices_.insert(uiVertices_.end(), {a, b, c, a, c, d});
        }
        break;
      }
      case UiElement::Kind::Text: {
        // A pointer, because the shrinking below may switch to a texture of another size.
        const TextTexture* t = &text_.get(e.text, static_cast<int>(std::lround(e.fontPx)));
        if (!t->texture || e.color.a <= 0.0f) break;
        const glm::vec2 box = e.max - e.min;
        if (e.shrinkToFit && box.x > 0.0f && box.y > 0.0f && (t->width > box.x || t->height > box.y * 1.15f)) {
          // One smaller size that fits both ways; the line height has some air above the
          // capitals, so a line may be a little taller than its box.
          const float k = std::min(box.x / static_cast<float>(t->width), box.y * 1.15f / static_cast<float>(t->height));
          // A text of 200 by 22 at 24 px in a 100 by 20 box needs 0.5 for the width and 23/22 for
          // the height, so it is drawn at 12 px. Rounding down keeps it inside, but at the minimum
          // of 6 px it may still stick out.
          const int px = std::max(6, static_cast<int>(std::floor(e.fontPx * k)));
          t = &text_.get(e.text, px);
          if (!t->texture) break;
        }
        const glm::vec2 size{static_cast<float>(t->width), static_cast<float>(t->height)};
        glm::vec2 at;
        switch (e.align) {
          case TextAlign::Left: at.x = e.min.x; break;
          case TextAlign::Center: at.x = 0.5f * (e.min.x + e.max.x - size.x); break;
          case TextAlign::Right: at.x = e.max.x - size.x; break;
        }
        switch (e.vertical) {
          case TextVertical::Top: at.y = e.max.y - size.y; break;
          case TextVertical::Middle: at.y = 0.5f * (e.min.y + e.max.y - size.y); break;
          case TextVertical::Bottom: at.y = e.min.y; break;
        }
        at = glm::floor(at);  // whole pixels keep glyphs sharp
        if (e.shadow) {
          // A dark rim all round and a drop below: light text stays readable over sky and snow.
          const float px = static_cast<float>(t->height);
          const glm::vec4 rim{0.1f, 0.08f, 0.1f, 0.5f * e.color.a};
          // Rim and drop grow with the text: a height of 52 gives a rim of 2 px and a drop of 4.
          // Small texts keep at least 1 and 2 px.
          const float r = std::max(1.0f, std::round(px / 26.0f));
          const glm::vec2 drop = glm::vec2(0.0f, -1.0f) * std::max(2.0f, std::round(px / 12.0f));
          // The shadow copies come before the text so that it covers them. They share its texture,
          // so all ten quads fit in one batch.
          pushUiQuad(at + drop, at + drop + size, {0.0f, 0.0f}, {1.0f, 1.0f}, rim, t->texture);
          for (glm::vec2 d : {glm::vec2(-r, 0), glm::vec2(r, 0), glm::vec2(0, -r), glm::vec2(0, r), glm::vec2(-r, -r),
                              glm::vec2(r, -r), glm::vec2(-r, r), glm::vec2(r, r)})
            pushUiQuad(at + d, at + d + size, {0.0f, 0.0f}, {1.0f, 1.0f}, rim, t->texture);
        }
        pushUiQuad(at, at + size, {0.0f, 0.0f}, {1.0f, 1.0f}, e.color, t->texture);
        break;
      }
    }
  }
  // The last batch has no later change to trigger it. It has to be drawn before the scissor goes
  // off, or a clipped last element would spill over.
  flushUi(uiTexture_);
  // glClear obeys the scissor as well, so leaving it on would clear only part of the next frame.
  glDisable(GL_SCISSOR_TEST);
  uiClipped_ = false;
  glDisable(GL_BLEND);
}

GLuint GlRenderer::spriteTexture(const std::string& path) {
  auto it = sprites_.find(path);
  // Failures are stored as 0 too, so a missing picture is loaded and logged once and not in each
  // frame.
  if (it != sprites_.end()) return it->second;
  GLuint tex = 0;
  PixelBuffer pixels;
  const PixelBuffer* img = def_.loadSprite && def_.loadSprite(path, pixels) ? &pixels : nullptr;
  // The buffer must hold width * height * 4 bytes, because glTexImage2D would read past the end of
  // a shorter one.
  if (img && img->width > 0 && img->height > 0 &&
      img->rgba.size() >= static_cast<size_t>(img->width) * img->height * 4) {
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    // RGBA rows are whole multiples of four bytes, so this alignment adds no padding. It is global
    // GL state and is set here rather than assumed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, img->width, img->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 img->rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Restore the batch's texture binding for the next flush.
    glBindTexture(GL_TEXTURE_2D, uiTexture_);
  }
  if (!tex) log::warn("render: sprite {} cannot be loaded; drawn as a plain rectangle", path);
  sprites_[path] = tex;
  return tex;
}

void GlRenderer::endFrame() {
  glBindVertexArray(0);
  text_.endFrame();
  if (!ready_) return;
  // The fence follows the frame's last draw. Once it is signalled, the GPU has finished reading
  // this slot's buffer and beginFrame may write to it again.
  StreamSlot& slot = slots_[static_cast<size_t>(slot_)];
  if (slot.fence) glDeleteSync(slot.fence);  // a frame ended twice keeps the later fence
  slot.fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

// Copies the current frame into an image. On failure it returns false and leaves out empty.
bool GlRenderer::readPixels(PixelBuffer& out) {
  out = {};
  if (!ready_ || width_ <= 0 || height_ <= 0) return false;
  out.width = width_;
  out.height = height_;
  out.rgba.resize(static_cast<size_t>(width_) * height_ * 4);
  while (glGetError() != GL_NO_ERROR) {
  }  // earlier errors are not this read's
  // Rows are packed without gaps, which the size of out.rgba and the row arithmetic below both
  // expect.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
  if (glGetError() != GL_NO_ERROR) {
    out = {};
    return false;
  }
  // GL rows start at the bottom; images start at the top.
  const size_t row = static_cast<size_t>(width_) * 4;
  std::vector<uint8_t> tmp(row);
  // Swaps rows from both ends inwards. With five rows, 0 and 4 then 1 and 3 change places, and the
  // middle row stays.
  for (int y = 0; y < height_ / 2; ++y) {
    uint8_t* a = out.rgba.data() + row * y;
    uint8_t* b = out.rgba.data() + row * (height_ - 1 - y);
    std::copy(a, a + row, tmp.data());
    std::copy(b, b + row, a);
    std::copy(tmp.data(), tmp.data() + row, b);
  }
  return true;
}

}  // namespace pf
