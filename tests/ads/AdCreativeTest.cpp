// The simulated ads look like the house ads a player would meet: the game's title, a pitch and
// a call to action in the player's language, the network named only in the small print, and
// no debugging text anywhere.
#include "ads/AdsHelper.h"
#include "ads/AdsOverlay.h"
#include "ads/AdsSetup.h"
#include "ads/AdsTestSupport.h"
#include "platform/runner/HeadlessRunner.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/UIText.h"
#include "progression/GameRes.h"
#include "progression/Language.h"
#include "progression/LanguageKeys.h"
#include "progression/PlayerPrefsUtil.h"
#include "progression/StoreKeys.h"
#include "services/FIRhelper.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

namespace K = StoreKeys;

// Every text the overlay shows now, by the name of its object (first one of a name wins).
std::multimap<std::string, std::string> shownTexts(pf::GameObject& o) {
  std::multimap<std::string, std::string> out;
  if (!o.activeInHierarchy()) return out;
  if (const auto* t = o.getComponent<pf::UIText>(); t && !t->text.empty()) out.emplace(o.name, t->text);
  for (size_t i = 0; i < o.childCount(); ++i) out.merge(shownTexts(*o.child(i)));
  return out;
}

TEST(AdCreative, BannerAndFullScreenAdSpeakThePlayersLanguageAndNameTheNetworkInSmallPrintOnly) {
  const std::string before = languages().currentCode();
  for (const char* code : {"en", "es"}) {
    SCOPED_TRACE(code);
    adstest::FreshStore fs;
    languages().setLanguage(code);
    FIRhelper::listWaitLog.clear();
    PlayerPrefsUtil::Instance().setInt(K::cf_fullDeltatime, 0);
    GameRes::Level(5);
    auto nets = AdNetworks::create({.settingsJson = "", .seed = 11});
    pf::HeadlessRunner runner;
    AdsObjects o = addAdsObjects(runner.scene(), *nets);
    o.ads->showBanner(0, 0);
    runner.runFrames(180);
    ASSERT_TRUE(o.ads->showFull(true, 5, "EndBattle", false, nullptr));
    runner.runFrames(60);
    ASSERT_TRUE(o.overlay->fullScreenShown());

    const auto texts = shownTexts(o.overlay->gameObject());
    int actions = 0, smallPrints = 0;
    for (const auto& [name, text] : texts) {
      EXPECT_EQ(text.find("banner"), std::string::npos) << name << ": " << text;
      EXPECT_EQ(text.find("AD -"), std::string::npos) << name << ": " << text;
      EXPECT_EQ(text.find('('), std::string::npos) << name << ": " << text;
      const bool namesNetwork = text.find("max") != std::string::npos || text.find("admob") != std::string::npos;
      if (name == "SmallPrint") {
        ++smallPrints;
        EXPECT_TRUE(namesNetwork) << text;
        EXPECT_EQ(text.rfind(langText(LangKeys::adLabel), 0), 0u) << text;
      } else {
        EXPECT_FALSE(namesNetwork) << name << ": " << text;
      }
      if (name == "Label" && text == langText(LangKeys::adPlay)) ++actions;
    }
    EXPECT_EQ(actions, 2) << "the banner's and the card's call to action";
    EXPECT_EQ(smallPrints, 2);
    EXPECT_EQ(texts.count("Title"), 3u) << "the viewer's title, the banner's and the card's";
    // The viewer's own words are the player's language too.
    bool countdown = false;
    for (const auto& [name, text] : texts)
      countdown = countdown || (name == "Countdown" && text.rfind(langText(LangKeys::adEndsIn).substr(0, 6), 0) == 0);
    EXPECT_TRUE(countdown);
  }
  adstest::FreshStore fs;  // the choice is stored: not in the shared default store
  languages().setLanguage(before);
}

}  // namespace
