/*
 * Turns named progress values into reads and writes of one shared key/value store, and keeps lists
 * of item names inside a single stored string. A static accessor pairs a key constant with a
 * default, passes both to the instance's typed call, and that call goes on to pf::store(). No
 * value is kept here, so a getter called after a setter asks the store again instead of a copy.
 * The list helpers work only on strings: a caller reads a list through an accessor, changes it
 * with packItem and must write the result back through the matching setter. Reading a list goes
 * through unpackItems, which packItem also uses to look for duplicates.
 */
#include "progression/PlayerPrefsUtil.h"

#include "platform/core/Log.h"
#include "platform/store/KeyValueStore.h"
#include "progression/StoreKeys.h"

#include <algorithm>

// The static pointer is set up once, on the first call, and the language makes that step
// thread-safe. Because the object is on the heap and is not deleted, a call made while other
// statics are being destroyed at exit still finds a live instance.
PlayerPrefsUtil& PlayerPrefsUtil::Instance() {
  static PlayerPrefsUtil* instance = new PlayerPrefsUtil();  // never destroyed
  return *instance;
}

// valdef is handed to the store with the key and is not written back by this class. A default
// therefore belongs to the call, not to the key: two callers passing different defaults for an
// unset key can see different values.
int PlayerPrefsUtil::getInt(std::string_view key, int valdef) const { return pf::store().getInt(key, valdef); }
void PlayerPrefsUtil::setInt(std::string_view key, int val) { pf::store().setInt(key, val); }
float PlayerPrefsUtil::getFloat(std::string_view key, float valdef) const { return pf::store().getFloat(key, valdef); }
void PlayerPrefsUtil::setFloat(std::string_view key, float val) { pf::store().setFloat(key, val); }
// The result is an owned std::string, so it stays valid after the key is written again; the views
// passed in need to live only for the call.
std::string PlayerPrefsUtil::getString(std::string_view key, std::string_view valdef) const {
  return pf::store().getString(key, valdef);
}
void PlayerPrefsUtil::setString(std::string_view key, std::string_view val) { pf::store().setString(key, val); }

// A stored -5 becomes 0 and INT_MAX becomes 1,000,000, while values between the bounds pass
// unchanged. The upper bound leaves room to add to a level in an int, but not to multiply two of
// them: 1,000,000 times 1,000,000 does not fit in 32 bits, so such a product needs a wider type.
int PlayerPrefsUtil::strengthLevel(int stored) { return std::clamp(stored, 0, MAX_STRENGTH_LEVEL); }

// Cuts the string into fields by position and ends each name at its first '+'. For "head7+head12"
// (12 characters) the first field "head7+" gives "head7", the second "head12" has no padding and
// is kept whole, and the third would end at 18, so the loop stops. Names come back in stored
// order, and duplicates already in the string are kept.
std::vector<std::string> PlayerPrefsUtil::unpackItems(const std::string& packed) {
  std::vector<std::string> items;
  // The test uses the end of the field, not its start, so a partial tail is not read as a name:
  // with 8 characters only the field ending at 6 qualifies. Writing it without a subtraction also
  // keeps the unsigned arithmetic from wrapping when the string is empty.
  for (size_t i = 0; ITEM_FIELD * (i + 1) <= packed.size(); ++i) {
    std::string field = packed.substr(ITEM_FIELD * i, ITEM_FIELD);
    // A name that fills its field has no '+', so find returns npos. The check must stay, because
    // resizing to npos would throw.
    size_t plus = field.find('+');
    if (plus != std::string::npos) field.resize(plus);
    items.push_back(std::move(field));
  }
  return items;
}

// Builds and returns a new list without touching the store, so the caller has to save the result.
// A returned list equal to the input means either a refused name or one already present; only the
// refusal is logged.
std::string PlayerPrefsUtil::packItem(const std::string& packed, const std::string& name) {
  // Each condition guards the round trip through unpackItems. An empty name would become six '+'
  // and read back as an empty item, a longer one would be cut by the resize below, and "a+b" would
  // read back as "a". The size is counted in bytes, so an accented letter in UTF-8 takes more than
  // one place.
  if (name.empty() || name.size() > ITEM_FIELD || name.find('+') != std::string::npos) {
    pf::log::warn("checkplay: item name '{}' cannot be packed; list unchanged", name);
    return packed;
  }
  std::vector<std::string> items = unpackItems(packed);
  // The comparison is on whole unpadded names, so "head1" is not mistaken for "head12", as a
  // substring search in the packed text would do. This return comes before the tail handling, so a
  // list that already holds the name comes back with its incomplete tail still in place.
  if (std::find(items.begin(), items.end(), name) != items.end()) return packed;
  std::string field = name;
  // Pads on the right to the exact field width: "head7" becomes "head7+", while "head12" is
  // already six long and stays as it is.
  field.resize(ITEM_FIELD, '+');
  // A stored string whose length is not a multiple of the field would misalign the new
  // field and every later one; its incomplete tail is unreadable anyway, so drop it.
  size_t whole = packed.size() - packed.size() % ITEM_FIELD;
  if (whole != packed.size())
    pf::log::warn("checkplay: packed list '{}' has an incomplete tail; dropped it", packed);
  // whole is a multiple of the field width, so the new field starts on a boundary. Adding "head12"
  // to "head7+he" gives 8 - 8 % 6 = 6, keeps "head7+" and returns "head7+head12".
  return packed.substr(0, whole) + field;
}

// Upgrade levels start at 1 when nothing is stored, but strengthLevel allows 0, so a stored 0
// remains 0 after clamping.
int PlayerPrefsUtil::ATKLevel() { return Instance().getInt(StoreKeys::ATK_Level, 1); }
void PlayerPrefsUtil::ATKLevel(int v) { Instance().setInt(StoreKeys::ATK_Level, v); }
int PlayerPrefsUtil::DEFLevel() { return Instance().getInt(StoreKeys::DEF_Level, 1); }
void PlayerPrefsUtil::DEFLevel(int v) { Instance().setInt(StoreKeys::DEF_Level, v); }
int PlayerPrefsUtil::CoinHavestLevel() { return Instance().getInt(StoreKeys::CoinHavestLevel, 1); }
void PlayerPrefsUtil::CoinHavestLevel(int v) { Instance().setInt(StoreKeys::CoinHavestLevel, v); }
int PlayerPrefsUtil::TutorialUpgrade() { return Instance().getInt(StoreKeys::tutorial_upgrade, 0); }
void PlayerPrefsUtil::TutorialUpgrade(int v) { Instance().setInt(StoreKeys::tutorial_upgrade, v); }
int PlayerPrefsUtil::CurrentKeyPlayer() { return Instance().getInt(StoreKeys::CurrentKeyPlayer, 0); }
void PlayerPrefsUtil::CurrentKeyPlayer(int v) { Instance().setInt(StoreKeys::CurrentKeyPlayer, v); }
int PlayerPrefsUtil::countKeyGift() { return Instance().getInt(StoreKeys::countKeyGift, 0); }
void PlayerPrefsUtil::countKeyGift(int v) { Instance().setInt(StoreKeys::countKeyGift, v); }
// A default applies only while the key is unset. Changing the 30 here does not affect a store that
// already holds a value for this key.
int PlayerPrefsUtil::PerGetKeyAndGift() { return Instance().getInt(StoreKeys::PerGetKeyAndGift, 30); }
void PlayerPrefsUtil::PerGetKeyAndGift(int v) { Instance().setInt(StoreKeys::PerGetKeyAndGift, v); }
int PlayerPrefsUtil::PerGetOnlyKeyOrGift() { return Instance().getInt(StoreKeys::PerGetOnlyKeyOrGift, 10); }
void PlayerPrefsUtil::PerGetOnlyKeyOrGift(int v) { Instance().setInt(StoreKeys::PerGetOnlyKeyOrGift, v); }
int PlayerPrefsUtil::CurrentBonusGift() { return Instance().getInt(StoreKeys::CurrentBonusGift, 1); }
void PlayerPrefsUtil::CurrentBonusGift(int v) { Instance().setInt(StoreKeys::CurrentBonusGift, v); }
int PlayerPrefsUtil::ProcessGiftBonus() { return Instance().getInt(StoreKeys::ProcessGiftBonus, 0); }
void PlayerPrefsUtil::ProcessGiftBonus(int v) { Instance().setInt(StoreKeys::ProcessGiftBonus, v); }
// Returns the packed form, not a single name. Split it with unpackItems, and build the new value
// with packItem before calling the setter, which stores whatever string it is given.
std::string PlayerPrefsUtil::ItemOwned() { return Instance().getString(StoreKeys::ItemOwned, ""); }
void PlayerPrefsUtil::ItemOwned(const std::string& v) { Instance().setString(StoreKeys::ItemOwned, v); }
std::string PlayerPrefsUtil::ItemOpenned() { return Instance().getString(StoreKeys::ItemOpenned, ""); }
void PlayerPrefsUtil::ItemOpenned(const std::string& v) { Instance().setString(StoreKeys::ItemOpenned, v); }
std::string PlayerPrefsUtil::CurrentItemOutfit() { return Instance().getString(StoreKeys::CurrentItemOutfit, ""); }
void PlayerPrefsUtil::CurrentItemOutfit(const std::string& v) { Instance().setString(StoreKeys::CurrentItemOutfit, v); }
// Shares both key and default with memBonus further down, so a write through one shows in the
// other. Keep the two defaults equal, or an unset key would read differently depending on the
// accessor used.
int PlayerPrefsUtil::memIdxbonusMap() { return Instance().getInt(StoreKeys::play_level_bonus, -2); }
void PlayerPrefsUtil::memIdxbonusMap(int v) { Instance().setInt(StoreKeys::play_level_bonus, v); }
int PlayerPrefsUtil::NormalLevelBonusCount() { return Instance().getInt(StoreKeys::normal_level_bonus_count, 0); }
void PlayerPrefsUtil::NormalLevelBonusCount(int v) { Instance().setInt(StoreKeys::normal_level_bonus_count, v); }
int PlayerPrefsUtil::IsSecondPlay() { return Instance().getInt(StoreKeys::play_second, 0); }
void PlayerPrefsUtil::IsSecondPlay(int v) { Instance().setInt(StoreKeys::play_second, v); }
std::string PlayerPrefsUtil::MemMapgen() { return Instance().getString(StoreKeys::mem_map_genlv, ""); }
void PlayerPrefsUtil::MemMapgen(const std::string& v) { Instance().setString(StoreKeys::mem_map_genlv, v); }
// The default -1 lets a reader tell an unset key from a stored 0, though not from a stored -1.
int PlayerPrefsUtil::memCastleCurr() { return Instance().getInt(StoreKeys::mem_CastleCurlv, -1); }
void PlayerPrefsUtil::memCastleCurr(int v) { Instance().setInt(StoreKeys::mem_CastleCurlv, v); }
std::string PlayerPrefsUtil::memdataenemy() { return Instance().getString(StoreKeys::mem_data_enemylv, ""); }
void PlayerPrefsUtil::memdataenemy(const std::string& v) { Instance().setString(StoreKeys::mem_data_enemylv, v); }
int PlayerPrefsUtil::Count4Hard3() { return Instance().getInt(StoreKeys::Count4Hard3, 0); }
void PlayerPrefsUtil::Count4Hard3(int v) { Instance().setInt(StoreKeys::Count4Hard3, v); }
int PlayerPrefsUtil::Count4Hard4() { return Instance().getInt(StoreKeys::Count4Hard4, 0); }
void PlayerPrefsUtil::Count4Hard4(int v) { Instance().setInt(StoreKeys::Count4Hard4, v); }
int PlayerPrefsUtil::RunningPathType() { return Instance().getInt(StoreKeys::running_path_type, 0); }
void PlayerPrefsUtil::RunningPathType(int v) { Instance().setInt(StoreKeys::running_path_type, v); }
// This value and the three after it use different key constants from enemyLvPower and
// enemyLvArmor, and they start at 0 where those start at 1.
int PlayerPrefsUtil::EnemyLevelAttack() { return Instance().getInt(StoreKeys::enemy_level_attack, 0); }
void PlayerPrefsUtil::EnemyLevelAttack(int v) { Instance().setInt(StoreKeys::enemy_level_attack, v); }
int PlayerPrefsUtil::EnemyLevelAttackDelta() { return Instance().getInt(StoreKeys::enemy_level_attack_delta, 0); }
void PlayerPrefsUtil::EnemyLevelAttackDelta(int v) { Instance().setInt(StoreKeys::enemy_level_attack_delta, v); }
int PlayerPrefsUtil::EnemyLevelHealth() { return Instance().getInt(StoreKeys::enemy_level_health, 0); }
void PlayerPrefsUtil::EnemyLevelHealth(int v) { Instance().setInt(StoreKeys::enemy_level_health, v); }
int PlayerPrefsUtil::EnemyLevelHealthDelta() { return Instance().getInt(StoreKeys::enemy_level_health_delta, 0); }
void PlayerPrefsUtil::EnemyLevelHealthDelta(int v) { Instance().setInt(StoreKeys::enemy_level_health_delta, v); }
int PlayerPrefsUtil::maxCurrentDamageEnemy() { return Instance().getInt(StoreKeys::max_enemy_damage, -1); }
void PlayerPrefsUtil::maxCurrentDamageEnemy(int v) { Instance().setInt(StoreKeys::max_enemy_damage, v); }
int PlayerPrefsUtil::maxCurrentHealthEnemy() { return Instance().getInt(StoreKeys::max_enemy_health, -1); }
void PlayerPrefsUtil::maxCurrentHealthEnemy(int v) { Instance().setInt(StoreKeys::max_enemy_health, v); }
int PlayerPrefsUtil::pendingEndReward() { return Instance().getInt(StoreKeys::pending_end_reward, 0); }
void PlayerPrefsUtil::pendingEndReward(int v) { Instance().setInt(StoreKeys::pending_end_reward, v); }
int PlayerPrefsUtil::currentBossHeadSkin() { return Instance().getInt(StoreKeys::current_boss_skin, 1); }
void PlayerPrefsUtil::currentBossHeadSkin(int v) { Instance().setInt(StoreKeys::current_boss_skin, v); }
int PlayerPrefsUtil::enemyLvPower() { return Instance().getInt(StoreKeys::enemyLvPower, 1); }
void PlayerPrefsUtil::enemyLvPower(int v) { Instance().setInt(StoreKeys::enemyLvPower, v); }
int PlayerPrefsUtil::enemyLvArmor() { return Instance().getInt(StoreKeys::enemyLvArmor, 1); }
void PlayerPrefsUtil::enemyLvArmor(int v) { Instance().setInt(StoreKeys::enemyLvArmor, v); }
int PlayerPrefsUtil::TypeBattleFight() { return Instance().getInt(StoreKeys::cf_TypeBattleFight, 1); }
void PlayerPrefsUtil::TypeBattleFight(int v) { Instance().setInt(StoreKeys::cf_TypeBattleFight, v); }
int PlayerPrefsUtil::IsUpInfoAlly() { return Instance().getInt(StoreKeys::cf_IsUpInfoAlly, 1); }
void PlayerPrefsUtil::IsUpInfoAlly(int v) { Instance().setInt(StoreKeys::cf_IsUpInfoAlly, v); }
int PlayerPrefsUtil::IsMoveFollowATouch() { return Instance().getInt(StoreKeys::IsMoveFollowATouch, 0); }
void PlayerPrefsUtil::IsMoveFollowATouch(int v) { Instance().setInt(StoreKeys::IsMoveFollowATouch, v); }
// One of two fractional settings here, with IncreasePowerBar. Getter and setter must both use the
// float calls, since going through an int would turn 0.8 into 0.
float PlayerPrefsUtil::maxMoveWhen1() { return Instance().getFloat(StoreKeys::maxMoveWhen1, 0.8f); }
void PlayerPrefsUtil::maxMoveWhen1(float v) { Instance().setFloat(StoreKeys::maxMoveWhen1, v); }
// The lower and upper values are stored separately and nothing here orders them. Storing a minimum
// of 20 while the maximum is unset gives 20 and 16, so code that needs an ordered range, such as
// std::clamp, must establish it first.
int PlayerPrefsUtil::minVelocityHoz() { return Instance().getInt(StoreKeys::cf_minVelocityHoz, 10); }
void PlayerPrefsUtil::minVelocityHoz(int v) { Instance().setInt(StoreKeys::cf_minVelocityHoz, v); }
int PlayerPrefsUtil::maxVelocityHoz() { return Instance().getInt(StoreKeys::cf_maxVelocityHoz, 16); }
void PlayerPrefsUtil::maxVelocityHoz(int v) { Instance().setInt(StoreKeys::cf_maxVelocityHoz, v); }
int PlayerPrefsUtil::sensitivity() { return Instance().getInt(StoreKeys::cf_sensitivity, 45); }
void PlayerPrefsUtil::sensitivity(int v) { Instance().setInt(StoreKeys::cf_sensitivity, v); }
float PlayerPrefsUtil::IncreasePowerBar() { return Instance().getFloat(StoreKeys::increase_power_bar, 2.5f); }
void PlayerPrefsUtil::IncreasePowerBar(float v) { Instance().setFloat(StoreKeys::increase_power_bar, v); }
// An unset key reads as 0, the same as a stored 0, so whatever meaning the reader gives to 0 is
// also the state before any choice is saved.
int PlayerPrefsUtil::MusicSetting() { return Instance().getInt(StoreKeys::MusicSetting, 0); }
void PlayerPrefsUtil::MusicSetting(int v) { Instance().setInt(StoreKeys::MusicSetting, v); }
int PlayerPrefsUtil::isShowRate() { return Instance().getInt(StoreKeys::is_show_rate, 0); }
void PlayerPrefsUtil::isShowRate(int v) { Instance().setInt(StoreKeys::is_show_rate, v); }
int PlayerPrefsUtil::levelShowRating1() { return Instance().getInt(StoreKeys::levelShowRating1, 10); }
void PlayerPrefsUtil::levelShowRating1(int v) { Instance().setInt(StoreKeys::levelShowRating1, v); }
int PlayerPrefsUtil::levelShowRating2() { return Instance().getInt(StoreKeys::levelShowRating2, 30); }
void PlayerPrefsUtil::levelShowRating2(int v) { Instance().setInt(StoreKeys::levelShowRating2, v); }
int PlayerPrefsUtil::memGunBoss() { return Instance().getInt(StoreKeys::memBossGun, -1); }
void PlayerPrefsUtil::memGunBoss(int v) { Instance().setInt(StoreKeys::memBossGun, v); }
int PlayerPrefsUtil::deltaShowAdDeath() { return Instance().getInt(StoreKeys::dt_show_ad_death, 1); }
void PlayerPrefsUtil::deltaShowAdDeath(int v) { Instance().setInt(StoreKeys::dt_show_ad_death, v); }
int PlayerPrefsUtil::isShowBtnCloseRatePn() { return Instance().getInt(StoreKeys::isShowBtnCloseRatePn, 1); }
void PlayerPrefsUtil::isShowBtnCloseRatePn(int v) { Instance().setInt(StoreKeys::isShowBtnCloseRatePn, v); }
int PlayerPrefsUtil::CountForHasTurnRun() { return Instance().getInt(StoreKeys::CountForHasTurnRun, 0); }
void PlayerPrefsUtil::CountForHasTurnRun(int v) { Instance().setInt(StoreKeys::CountForHasTurnRun, v); }
int PlayerPrefsUtil::memBonus() { return Instance().getInt(StoreKeys::play_level_bonus, -2); }
void PlayerPrefsUtil::memBonus(int v) { Instance().setInt(StoreKeys::play_level_bonus, v); }
std::string PlayerPrefsUtil::MemMapLevel() { return Instance().getString(StoreKeys::mem_map, ""); }
void PlayerPrefsUtil::MemMapLevel(const std::string& v) { Instance().setString(StoreKeys::mem_map, v); }
int PlayerPrefsUtil::isSecondPlay() { return Instance().getInt(StoreKeys::second_play, 0); }
void PlayerPrefsUtil::isSecondPlay(int v) { Instance().setInt(StoreKeys::second_play, v); }
// Uses a different key constant from CurrentKeyPlayer, so the two must not be swapped for each
// other.
int PlayerPrefsUtil::CurrentKey() { return Instance().getInt(StoreKeys::current_key, 0); }
void PlayerPrefsUtil::CurrentKey(int v) { Instance().setInt(StoreKeys::current_key, v); }
int PlayerPrefsUtil::CountLose() { return Instance().getInt(StoreKeys::count_lose, 0); }
void PlayerPrefsUtil::CountLose(int v) { Instance().setInt(StoreKeys::count_lose, v); }
int PlayerPrefsUtil::CurrentEnemyEquip() { return Instance().getInt(StoreKeys::enemy_equip, 0); }
void PlayerPrefsUtil::CurrentEnemyEquip(int v) { Instance().setInt(StoreKeys::enemy_equip, v); }
std::string PlayerPrefsUtil::SkinOwned() { return Instance().getString(StoreKeys::skin_owned, ""); }
void PlayerPrefsUtil::SkinOwned(const std::string& v) { Instance().setString(StoreKeys::skin_owned, v); }
std::string PlayerPrefsUtil::CurrentSkinUse() { return Instance().getString(StoreKeys::current_skin_use, ""); }
void PlayerPrefsUtil::CurrentSkinUse(const std::string& v) { Instance().setString(StoreKeys::current_skin_use, v); }
int PlayerPrefsUtil::AudioSetting() { return Instance().getInt(StoreKeys::audio_setting, 0); }
void PlayerPrefsUtil::AudioSetting(int v) { Instance().setInt(StoreKeys::audio_setting, v); }
// Has its own key and a default of 2; it is not a fallback for levelShowRating1 or
// levelShowRating2, which start at 10 and 30.
int PlayerPrefsUtil::LevelShowRate() { return Instance().getInt(StoreKeys::level_rating, 2); }
void PlayerPrefsUtil::LevelShowRate(int v) { Instance().setInt(StoreKeys::level_rating, v); }
int PlayerPrefsUtil::LevelSkill() { return Instance().getInt(StoreKeys::level_skill, 4); }
void PlayerPrefsUtil::LevelSkill(int v) { Instance().setInt(StoreKeys::level_skill, v); }
std::string PlayerPrefsUtil::DefaultName() { return Instance().getString(StoreKeys::default_name, ""); }
void PlayerPrefsUtil::DefaultName(const std::string& v) { Instance().setString(StoreKeys::default_name, v); }
int PlayerPrefsUtil::enemyLvPowerDeltaic() { return Instance().getInt(StoreKeys::enemyLvPowerDeltaic, 0); }
void PlayerPrefsUtil::enemyLvPowerDeltaic(int v) { Instance().setInt(StoreKeys::enemyLvPowerDeltaic, v); }
int PlayerPrefsUtil::enemyLvArmorDeltaic() { return Instance().getInt(StoreKeys::enemyLvArmorDeltaic, 0); }
void PlayerPrefsUtil::enemyLvArmorDeltaic(int v) { Instance().setInt(StoreKeys::enemyLvArmorDeltaic, v); }
int PlayerPrefsUtil::FirstPlayBonusLevel() { return Instance().getInt(StoreKeys::first_play_bonus_level, 0); }
void PlayerPrefsUtil::FirstPlayBonusLevel(int v) { Instance().setInt(StoreKeys::first_play_bonus_level, v); }
int PlayerPrefsUtil::OpenFightAfterGame() { return Instance().getInt(StoreKeys::open_fight_after_game, 0); }
void PlayerPrefsUtil::OpenFightAfterGame(int v) { Instance().setInt(StoreKeys::open_fight_after_game, v); }
int PlayerPrefsUtil::FirstTimeOpenBuilding() { return Instance().getInt(StoreKeys::first_open_building, -1); }
void PlayerPrefsUtil::FirstTimeOpenBuilding(int v) { Instance().setInt(StoreKeys::first_open_building, v); }
std::string PlayerPrefsUtil::DataBuildingPlayer() { return Instance().getString(StoreKeys::data_building_player, ""); }
void PlayerPrefsUtil::DataBuildingPlayer(const std::string& v) { Instance().setString(StoreKeys::data_building_player, v); }
// Nothing is counted here: adding one takes a read, an addition and a write by the caller. Clamp
// the value read before adding, because a stored INT_MAX plus 1 overflows a signed int, which is
// undefined behaviour.
int PlayerPrefsUtil::OpenAppCount() { return Instance().getInt(StoreKeys::open_app_count, 0); }
void PlayerPrefsUtil::OpenAppCount(int v) { Instance().setInt(StoreKeys::open_app_count, v); }
