#pragma once
// ItemMapModel: the record every track-module template carries on its root. Designers set the
// values in the template; LevelController reads them to generate and lay the track.
//
// The values live in ItemMapRecord so the generator can keep plain copies (the module lists,
// listCurr) without a scene; the component adds nothing but its place on a scene object.
#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"

#include <string>

// Module kind. The numbers are part of the saved map string (code = kind * 1000 + index).
enum class Map_item_type : int {
  Module_empty2 = 0,
  Jumping = 1,
  Module = 2,
  Speed = 3,
  Turning = 4,
};

struct ItemMapRecord {
  Map_item_type type = Map_item_type::Module;  // must match the list that holds the template
  int idxinList = 0;                           // position in its list, written at load
  float length = 0.0f;                         // along the track, world units
  bool isOverBegin = false;      // hazards reach over the start: a spacer may precede it
  bool isEmptyEnd = true;        // far end is clear: a following overhang needs no spacer
  bool isUse4StartLevel = false; // allowed on levels below 16 and as an early end module
  int hardlevel = 1;             // difficulty class 1..4 (anything but 2, 3, 4 counts as 1)
  int posStart = 4;              // on a track's first module: boxLength units of start area
  // Designer annotations; nothing reads them.
  int numAlly = 0;
  int perAllyGetAble = 0;
  int perAllyPass = 0;
  int numEnemy = 0;
  std::string pathRes = "Modules/";  // resource path of the module's template
  // Where a key or gift may go. In a template: a path inside it; on a placed module: the
  // instance's anchor object.
  pf::ObjectRef itemAnchor;
};

class ItemMapModel : public pf::Component, public ItemMapRecord {
public:
  ItemMapRecord record() const { return static_cast<const ItemMapRecord&>(*this); }
};
