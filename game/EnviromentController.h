#pragma once
// EnviromentController: the world around the track. It shows the backdrop of the track's
// surface variant and, on variant 1, lines both sides of the track with scenery pieces from a
// pool built once when it is first enabled: two pieces per 25 units of track, one facing
// forward and its 180-degree-turned twin for the other side. Rebuilding a level only moves,
// shows and hides pieces; it creates none.
#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"
#include "platform/template/TemplateRef.h"

#include <vector>

class EnviromentController : public pf::Component {
public:
  static inline EnviromentController* Instance = nullptr;

  std::vector<pf::ObjectRef> enviromentType;     // one backdrop per surface variant (0, 1)
  std::vector<pf::TemplateRef> pieceTemplates;   // scenery pieces, 10 copies each in the pool
  std::vector<pf::ObjectRef> free;               // inactive pieces
  std::vector<pf::ObjectRef> use;                // pieces shown along the current track

  static constexpr int kCopiesPerTemplate = 10;
  static constexpr float kPieceSpacing = 25.0f;  // world units of track per pair of pieces

  // Called by track assembly after every build with the track length in world units.
  void DisplayEnvironment(float mapLength);

  void awake() override;
  void onEnable() override;
  void onDestroy() override;

private:
  void fillPool();
  // Moves a random free piece to (0, 0, z), turned by yawDeg, and shows it. False when the
  // pool is empty (a track longer than the pool was built for: the rest stays bare).
  bool placeRandomPiece(float z, float yawDeg);
  bool filled_ = false;
};
