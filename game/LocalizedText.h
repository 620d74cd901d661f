#pragma once
// LocalizedText: keeps the UIText on its object showing one text of the language table,
// refreshed when the player switches language. `prefix`/`suffix` frame it ("+", a number).
#include "progression/Language.h"

#include "platform/scene/Component.h"

#include <string>

class LocalizedText : public pf::Component {
public:
  std::string key;
  StateCapText stateCap = StateCapText::None;
  std::string defaulttxt;
  std::string suffix;

  void set(const LangText& t) {
    key = std::string(t.key);
    stateCap = t.stateCap;
    defaulttxt = std::string(t.defaulttxt);
    refresh();
  }
  void refresh();

  uint32_t ticks() const override { return pf::TickUpdate; }
  void onEnable() override { refresh(); }
  void update() override;

private:
  int shownRevision_ = -1;
};
