#pragma once
// Every text the panels show through the language table: key, the capitalisation its place
// asks for, and the English fallback used when the table lacks the key. The first six are the
// game's fixed keys; the rest name the panels' own labels. Every shipped language carries all
// of them (tests/progression/LanguageTest.cpp checks the table against this list).
#include "progression/Language.h"

#include <array>

namespace LangKeys {

// Fixed keys of the menu, result panels and upgrade buttons.
inline constexpr LangText level{"_level", StateCapText::FirstCap, "Level "};
inline constexpr LangText bonuslevel{"_bonuslevel", StateCapText::None, "Level Bonus"};
inline constexpr LangText nothanks{"_nothanks", StateCapText::AllCap, "NO,THANKS"};
inline constexpr LangText tryAgain{"_tryAgain", StateCapText::AllCap, "TRY AGAIN"};
inline constexpr LangText continueText{"_continue", StateCapText::AllCap, "CONTINUE"};
inline constexpr LangText freeText{"_free", StateCapText::AllCap, "FREE"};

// Labels of the panels.
inline constexpr LangText holdToRun{"_holdToRun", StateCapText::AllCap, "HOLD TO RUN"};
inline constexpr LangText attack{"_attack", StateCapText::AllCap, "ATTACK"};
inline constexpr LangText defence{"_defence", StateCapText::AllCap, "DEFENCE"};
inline constexpr LangText income{"_income", StateCapText::AllCap, "INCOME"};
inline constexpr LangText shop{"_shop", StateCapText::AllCap, "SHOP"};
inline constexpr LangText owned{"_owned", StateCapText::AllCap, "OWNED"};
inline constexpr LangText settings{"_settings", StateCapText::AllCap, "SETTINGS"};
inline constexpr LangText music{"_music", StateCapText::FirstCap, "Music"};
inline constexpr LangText vibration{"_vibration", StateCapText::FirstCap, "Vibration"};
inline constexpr LangText rate{"_rate", StateCapText::AllCap, "RATE US"};
inline constexpr LangText language{"_language", StateCapText::FirstCap, "Language"};
inline constexpr LangText levelComplete{"_levelComplete", StateCapText::AllCap, "LEVEL COMPLETE!"};
inline constexpr LangText levelFailed{"_levelFailed", StateCapText::AllCap, "LEVEL FAILED"};
inline constexpr LangText total{"_total", StateCapText::AllCap, "TOTAL"};
inline constexpr LangText bonusGift{"_bonusGift", StateCapText::AllCap, "BONUS GIFT"};
inline constexpr LangText surpriseGift{"_surpriseGift", StateCapText::AllCap, "SURPRISE GIFT"};
inline constexpr LangText openText{"_open", StateCapText::AllCap, "OPEN"};
inline constexpr LangText chestRoom{"_chestRoom", StateCapText::AllCap, "PICK 3 CHESTS"};
inline constexpr LangText bestPrize{"_bestPrize", StateCapText::FirstCap, "Best prize"};
inline constexpr LangText getMoreKeys{"_getMoreKeys", StateCapText::AllCap, "3 MORE KEYS"};
inline constexpr LangText update{"_update", StateCapText::AllCap, "UPDATE"};
// Shown by the browser page, not a panel: a phone held on its side.
inline constexpr LangText turnPhone{"_turnPhone", StateCapText::AllCap, "TURN YOUR PHONE UPRIGHT"};

// The simulated ads' creatives and the viewer around them.
inline constexpr LangText adTagline{"_adTagline", StateCapText::None, "Gather the crowd. Beat the boss!"};
inline constexpr LangText adPlay{"_adPlay", StateCapText::AllCap, "PLAY NOW"};
inline constexpr LangText adLabel{"_adLabel", StateCapText::FirstCap, "Ad"};
inline constexpr LangText advertisement{"_advertisement", StateCapText::AllCap, "ADVERTISEMENT"};
inline constexpr LangText rewardedAd{"_rewardedAd", StateCapText::AllCap, "REWARDED AD"};
// "{0}" stands for the seconds left.
inline constexpr LangText rewardIn{"_rewardIn", StateCapText::None, "Reward in {0} s"};
inline constexpr LangText adEndsIn{"_adEndsIn", StateCapText::None, "Ad ends in {0} s"};
inline constexpr LangText adOver{"_adOver", StateCapText::None, "Ad over"};
inline constexpr LangText rewardEarned{"_rewardEarned", StateCapText::None, "Reward earned"};
inline constexpr LangText closeToContinue{"_closeToContinue", StateCapText::None, "Close the ad to continue"};
inline constexpr LangText closeEarnsNothing{"_closeEarnsNothing", StateCapText::None, "Closing now earns nothing"};
// The pause panel, the battle-lost title, the keys line.
inline constexpr LangText paused{"_paused", StateCapText::AllCap, "PAUSED"};
inline constexpr LangText resume{"_resume", StateCapText::AllCap, "RESUME"};
inline constexpr LangText battleLost{"_battleLost", StateCapText::AllCap, "KNOCKED OUT!"};
inline constexpr LangText keys{"_keys", StateCapText::FirstCap, "Keys"};
// The battle's HUD.
inline constexpr LangText punch{"_punch", StateCapText::AllCap, "PUNCH!"};
inline constexpr LangText tapToPunch{"_tapToPunch", StateCapText::AllCap, "TAP TO PUNCH!"};
inline constexpr LangText you{"_you", StateCapText::AllCap, "YOU"};
inline constexpr LangText boss{"_boss", StateCapText::AllCap, "BOSS"};
inline constexpr LangText freeGold{"_freeGold", StateCapText::AllCap, "FREE GOLD"};
inline constexpr LangText bonusLevelTitle{"_bonusLevelTitle", StateCapText::AllCap, "BONUS LEVEL!"};

inline constexpr std::array kAll{level,     bonuslevel,    nothanks,     tryAgain,     continueText, freeText,
                                 holdToRun, attack,        defence,      income,       shop,         owned,
                                 settings,  music,         vibration,    rate,         language,     levelComplete,
                                 levelFailed, total,       bonusGift,    surpriseGift, openText,        chestRoom,
                                 bestPrize, getMoreKeys, update, turnPhone, adTagline,     adPlay,       adLabel,      advertisement,
                                 rewardedAd, rewardIn,     adEndsIn,     adOver,       rewardEarned, closeToContinue,
                                 closeEarnsNothing, paused, resume,      battleLost,   keys,         punch,
                                 tapToPunch, you,          boss,         bonusLevelTitle, freeGold};

}  // namespace LangKeys
