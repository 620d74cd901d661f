#pragma once
// KeyDisplay: one key slot picture, showing a held key or an empty slot. The key display rule
// shared by the menu's key counter and the chest room: with k keys (0 to 3), slots 0 to k-1
// show a key and the rest of the three are empty.
#include "platform/scene/Component.h"

#include <string>

namespace pf {
class GameObject;
}

class KeyDisplay : public pf::Component {
public:
  std::string key = "UI/Key";          // picture of a held key
  std::string hideKey = "UI/KeyEmpty";  // picture of an empty slot
  bool isEmpty = true;

  void SetImageKey();
  void SetEmpty();
};

// Applies the rule to the KeyDisplay children of `keysDisplay`, in child order. k outside 0..3
// changes nothing and returns false.
bool displayKeys(pf::GameObject& keysDisplay, int k);
