/*
 * Fills the object's UIText from the language table and polls the table's revision each tick, so
 * switching language rewrites the text.
 */
#include "game/LocalizedText.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/UIText.h"

void LocalizedText::refresh() {
  const LanguageTable& table = languages();
  shownRevision_ = table.revision();
  if (auto* t = gameObject().getComponent<pf::UIText>()) t->text = table.getStringWithKey(key, stateCap, defaulttxt) + suffix;
}

void LocalizedText::update() {
  if (languages().revision() != shownRevision_) refresh();
}
