#pragma once
// PlayerPrefsUtil: the typed gateway to the game's progress keys in the local key/value store.
// One accessor pair per key: the getter reads the key with its fixed default, the setter
// writes it straight to the store. Plain pass-throughs: no cache, no validation, no clamps
// (callers that need bounds apply them). Level, gold and crystal live in GameRes.
//
// Accessors that look alike but differ on purpose:
//   memBonus and memIdxbonusMap are the same key, "play_level_bonus";
//   isSecondPlay is "second_play", IsSecondPlay is "play_second".
#include "platform/store/KeyValueStore.h"

#include <string>
#include <string_view>
#include <vector>

class PlayerPrefsUtil {
public:
  // The writes of one outcome (a win, a loss, a bonus end, a purchase, a chest) commit
  // together, so a kill leaves either the old progress or the new, never a mix:
  //   { PlayerPrefsUtil::Transaction tx; GameRes::Level(n + 1); MemMapgen(""); ... }
  // Scopes nest: an inner one joins the outer, so an outcome may call helpers that group
  // their own writes. Reads inside see the scope's writes. Main loop only.
  using Transaction = pf::StoreTransaction;

  // The accessors return what is stored. Readers that do arithmetic on a stored number bring
  // it into its meaningful range first (a damaged or edited store can hold INT_MAX):
  // upgrade and enemy strength levels with strengthLevel, counters with std::clamp.
  static constexpr int MAX_STRENGTH_LEVEL = 1'000'000;
  static int strengthLevel(int stored);  // within [0, MAX_STRENGTH_LEVEL]

  // Created on first use, never destroyed; it holds no state, the store does.
  static PlayerPrefsUtil& Instance();

  // Straight through to pf::store().
  int getInt(std::string_view key, int valdef) const;
  void setInt(std::string_view key, int val);
  float getFloat(std::string_view key, float valdef) const;
  void setFloat(std::string_view key, float val);
  std::string getString(std::string_view key, std::string_view valdef) const;
  void setString(std::string_view key, std::string_view val);

  // Packed item lists ("ItemOwned", "ItemOpenned"): each name fills a 6-character field,
  // padded on the right with '+', fields concatenated in the order added ("head7+head12").
  static constexpr size_t ITEM_FIELD = 6;
  // Names in stored order; an incomplete trailing field is dropped.
  static std::vector<std::string> unpackItems(const std::string& packed);
  // The list with name appended, or the list unchanged when it already holds the name (an
  // incomplete trailing field is dropped before appending so later fields stay aligned). A name
  // that cannot be packed (empty, longer than a field, or containing '+') would corrupt
  // every later field, so it is refused with a log line and the list is returned unchanged.
  static std::string packItem(const std::string& packed, const std::string& name);


  // Game progress keys in use.
  static int ATKLevel();
  static void ATKLevel(int v);
  static int DEFLevel();
  static void DEFLevel(int v);
  static int CoinHavestLevel();
  static void CoinHavestLevel(int v);
  static int TutorialUpgrade();
  static void TutorialUpgrade(int v);
  static int CurrentKeyPlayer();
  static void CurrentKeyPlayer(int v);
  static int countKeyGift();
  static void countKeyGift(int v);
  static int PerGetKeyAndGift();
  static void PerGetKeyAndGift(int v);
  static int PerGetOnlyKeyOrGift();
  static void PerGetOnlyKeyOrGift(int v);
  static int CurrentBonusGift();
  static void CurrentBonusGift(int v);
  static int ProcessGiftBonus();
  static void ProcessGiftBonus(int v);
  static std::string ItemOwned();
  static void ItemOwned(const std::string& v);
  static std::string ItemOpenned();
  static void ItemOpenned(const std::string& v);
  static std::string CurrentItemOutfit();
  static void CurrentItemOutfit(const std::string& v);
  static int memIdxbonusMap();
  static void memIdxbonusMap(int v);
  static int NormalLevelBonusCount();
  static void NormalLevelBonusCount(int v);
  static int IsSecondPlay();
  static void IsSecondPlay(int v);
  static std::string MemMapgen();
  static void MemMapgen(const std::string& v);
  static int memCastleCurr();
  static void memCastleCurr(int v);
  static std::string memdataenemy();
  static void memdataenemy(const std::string& v);
  static int Count4Hard3();
  static void Count4Hard3(int v);
  static int Count4Hard4();
  static void Count4Hard4(int v);
  static int RunningPathType();
  static void RunningPathType(int v);
  static int EnemyLevelAttack();
  static void EnemyLevelAttack(int v);
  static int EnemyLevelAttackDelta();
  static void EnemyLevelAttackDelta(int v);
  static int EnemyLevelHealth();
  static void EnemyLevelHealth(int v);
  static int EnemyLevelHealthDelta();
  static void EnemyLevelHealthDelta(int v);
  static int maxCurrentDamageEnemy();
  static void maxCurrentDamageEnemy(int v);
  static int maxCurrentHealthEnemy();
  static void maxCurrentHealthEnemy(int v);
  static int pendingEndReward();
  static void pendingEndReward(int v);
  static int currentBossHeadSkin();
  static void currentBossHeadSkin(int v);
  static int enemyLvPower();
  static void enemyLvPower(int v);
  static int enemyLvArmor();
  static void enemyLvArmor(int v);
  static int TypeBattleFight();
  static void TypeBattleFight(int v);
  static int IsUpInfoAlly();
  static void IsUpInfoAlly(int v);
  static int IsMoveFollowATouch();
  static void IsMoveFollowATouch(int v);
  static float maxMoveWhen1();
  static void maxMoveWhen1(float v);
  static int minVelocityHoz();
  static void minVelocityHoz(int v);
  static int maxVelocityHoz();
  static void maxVelocityHoz(int v);
  static int sensitivity();
  static void sensitivity(int v);
  static float IncreasePowerBar();
  static void IncreasePowerBar(float v);
  static int MusicSetting();
  static void MusicSetting(int v);
  static int isShowRate();
  static void isShowRate(int v);
  static int levelShowRating1();
  static void levelShowRating1(int v);
  static int levelShowRating2();
  static void levelShowRating2(int v);

  // Written but never read for any effect; remote configuration and the level bookkeeping
  // still write them.
  static int memGunBoss();
  static void memGunBoss(int v);
  static int deltaShowAdDeath();
  static void deltaShowAdDeath(int v);
  static int isShowBtnCloseRatePn();
  static void isShowBtnCloseRatePn(int v);
  static int CountForHasTurnRun();
  static void CountForHasTurnRun(int v);

  // Reserved: no reader or writer in the game.
  static int memBonus();
  static void memBonus(int v);
  static std::string MemMapLevel();
  static void MemMapLevel(const std::string& v);
  static int isSecondPlay();
  static void isSecondPlay(int v);
  static int CurrentKey();
  static void CurrentKey(int v);
  static int CountLose();
  static void CountLose(int v);
  static int CurrentEnemyEquip();
  static void CurrentEnemyEquip(int v);
  static std::string SkinOwned();
  static void SkinOwned(const std::string& v);
  static std::string CurrentSkinUse();
  static void CurrentSkinUse(const std::string& v);
  static int AudioSetting();
  static void AudioSetting(int v);
  static int LevelShowRate();
  static void LevelShowRate(int v);
  static int LevelSkill();
  static void LevelSkill(int v);
  static std::string DefaultName();
  static void DefaultName(const std::string& v);
  static int enemyLvPowerDeltaic();
  static void enemyLvPowerDeltaic(int v);
  static int enemyLvArmorDeltaic();
  static void enemyLvArmorDeltaic(int v);
  static int FirstPlayBonusLevel();
  static void FirstPlayBonusLevel(int v);
  static int OpenFightAfterGame();
  static void OpenFightAfterGame(int v);
  static int FirstTimeOpenBuilding();
  static void FirstTimeOpenBuilding(int v);
  static std::string DataBuildingPlayer();
  static void DataBuildingPlayer(const std::string& v);
  static int OpenAppCount();
  static void OpenAppCount(int v);

private:
  PlayerPrefsUtil() = default;
};
