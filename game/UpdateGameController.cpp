/*
 * Shows a modal update prompt and opens a store link from it. addUpdatePrompt builds the object
 * tree, hands its refs to the component and leaves the panel hidden; start then wires the two
 * buttons. showUpdate settles the link, fills the texts and activates the panel, and the update
 * button later opens that stored link. The component sits on the holder and only the child panel
 * is switched on and off, so hiding the prompt does not deactivate its controller.
 */
#include "game/UpdateGameController.h"

#include "game/ButtonController.h"
#include "game/HudStyle.h"
#include "game/LocalizedText.h"
#include "platform/core/Log.h"
#include "platform/native/NativePlugin.h"
#include "platform/net/HttpClient.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instance.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UIText.h"
#include "progression/LanguageKeys.h"

namespace {

pf::GameObject& rectOf(pf::GameObject& parent, const char* name, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size) {
  return pf::addUIRect(parent, name, anchor, pos, size).gameObject();
}

}  // namespace

void UpdateGameController::awake() { pf::claimInstance(Instance, this); }

void UpdateGameController::start() {
  // The button refs must be filled before this runs: addUpdatePrompt assigns them after
  // addComponent returns. A ref that resolves to nothing, or to an object without a
  // ButtonController, is skipped.
  auto bind = [this](pf::ObjectRef r, std::function<void()> fn) {
    if (pf::GameObject* o = scene().get(r))
      if (auto* b = o->getComponent<ButtonController>()) b->CallFunc = std::move(fn);
  };
  bind(updateButton, [this] { openLink(); });
  bind(closeButton, [this] { close(); });
}

void UpdateGameController::onDestroy() { pf::releaseInstance(Instance, this); }

std::string UpdateGameController::safeUpdateLink(const std::string& gameid, const std::string& link) {
  if (link.size() >= 11 && pf::url::isSafeRemoteLink(link)) return link;
  const std::string page = gameid.size() > 3 ? "market://details?id=" + pf::url::escape(gameid) : std::string();
  return pf::url::isSafeRemoteLink(page) ? page : std::string();
}

void UpdateGameController::showUpdate(int version, int status, const std::string& gameid, const std::string& link,
                                      const std::string& title, const std::string& des) {
  // Replaced on every call, so a prompt without a usable link also clears the one before it. The
  // panel still opens in that case.
  link_ = safeUpdateLink(gameid, link);
  if (link_.empty()) pf::log::info("checkplay: update prompt for version {} has no safe link", version);
  auto setText = [this](pf::ObjectRef r, const std::string& t) {
    if (pf::GameObject* o = scene().get(r))
      if (auto* text = o->getComponent<pf::UIText>()) text->text = t;
  };
  setText(titleText, title.substr(0, MAX_TITLE));
  setText(desText, des.substr(0, MAX_DES));
  // Set in both directions, so a prompt with another status brings back the close button that
  // status 2 had hidden.
  if (pf::GameObject* c = scene().get(closeButton)) c->setActive(status != 2);
  if (pf::GameObject* p = scene().get(panel)) p->setActive(true);
}

void UpdateGameController::close() {
  if (pf::GameObject* p = scene().get(panel)) p->setActive(false);
}

bool UpdateGameController::isOpen() const {
  // The panel's own active flag is the only record of being open; a panel that no longer resolves
  // counts as closed.
  const pf::GameObject* p = scene().get(panel);
  return p && p->activeSelf();
}

void UpdateGameController::openLink() {
  if (link_.empty()) return;
  pf::nativePlugin().openUrl(link_);
}

UpdateGameController& addUpdatePrompt(pf::GameObject& safe) {
  pf::Scene& scene = safe.scene();
  pf::GameObject& holder = scene.createObject("UpdateGame", &safe);
  holder.addComponent<pf::UIRect>().stretch();

  // Full screen, dimming the game and taking every tap that misses its buttons.
  pf::GameObject& root = scene.createObject("Panel", &holder);
  auto& r = root.addComponent<pf::UIRect>();
  r.stretch();
  // The holder stretches over the safe area, so the extra size carries the dimming and the tap
  // area past its edges.
  r.sizeDelta = {600, 600};
  r.raycastTarget = true;
  root.addComponent<pf::UIImage>().color = {0.02f, 0.04f, 0.12f, 0.7f};

  pf::GameObject& card = rectOf(root, "Card", {0.5f, 0.5f}, {0, 0}, {900, 900});
  hud::addSliced(card, "UI/Panel", 90.0f);
  pf::GameObject& title = rectOf(card, "Title", {0.5f, 1.0f}, {0, -130}, {780, 120});
  hud::addText(title, 76, {0.98f, 0.58f, 0.16f, 1.0f});
  pf::GameObject& des = rectOf(card, "Description", {0.5f, 1.0f}, {0, -330}, {780, 200});
  hud::addText(des, 48, {0.32f, 0.22f, 0.16f, 1.0f});  // dark on the light card
  // Both buttons are placed from the card's bottom edge, independently of each other, so hiding
  // Close leaves Update where it is.
  pf::GameObject& update = hud::addButton(card, {.name = "Update", .anchor = {0.5f, 0.0f}, .position = {0, 330},
                                                 .size = {560, 170}, .color = hud::ButtonColor::Green,
                                                 .label = LangKeys::update, .fontSize = 72});
  pf::GameObject& closeB = hud::addButton(card, {.name = "Close", .anchor = {0.5f, 0.0f}, .position = {0, 130},
                                                 .size = {480, 150}, .color = hud::ButtonColor::Grey,
                                                 .label = LangKeys::nothanks, .fontSize = 60});

  auto& prompt = holder.addComponent<UpdateGameController>();
  prompt.panel = root.ref();
  prompt.titleText = title.ref();
  prompt.desText = des.ref();
  prompt.updateButton = update.ref();
  prompt.closeButton = closeB.ref();
  root.setActive(false);
  return prompt;
}
