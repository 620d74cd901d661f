// Every PlayerPrefsUtil accessor against the key table (key string, type, default), then the
// packed item lists.
#include "platform/core/Log.h"
#include "platform/store/MemoryStore.h"
#include "progression/PlayerPrefsUtil.h"
#include "progression/StoreKeys.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

// The setters take strings by const reference and numbers by value. A function pointer's parameter
// types must match exactly, so without this alias the string rows could not bind to their setters.
template <typename T>
using SetArg = std::conditional_t<std::is_same_v<T, std::string>, const std::string&, T>;

// One accessor pair of PlayerPrefsUtil with the contract it must keep. The getter and setter share
// a name, so &PlayerPrefsUtil::ATKLevel names an overload set, and the types of get and set decide
// which overload each column takes. Both are plain function pointers, so the accessors have to
// stay static.
template <typename T>
struct Prop {
  // Used only in failure traces; nothing checks it against the function pointers in the same row.
  const char* property;
  // Spelled out as a literal rather than taken from the code under test, so renaming a stored key
  // there fails its row here.
  const char* key;
  T def;
  T (*get)();
  void (*set)(SetArg<T>);
};

// Two rows may name the same key: memIdxbonusMap and memBonus both use play_level_bonus with
// default -2. That works because the loop gives each row an empty store. Defaults must stay clear
// of the int limits, since the test computes def + 7 and def - 11.
const Prop<int> kIntProps[] = {
    {"ATKLevel", "ATK_Level", 1, &PlayerPrefsUtil::ATKLevel, &PlayerPrefsUtil::ATKLevel},
    {"DEFLevel", "DEF_Level", 1, &PlayerPrefsUtil::DEFLevel, &PlayerPrefsUtil::DEFLevel},
    {"CoinHavestLevel", "CoinHavestLevel", 1, &PlayerPrefsUtil::CoinHavestLevel, &PlayerPrefsUtil::CoinHavestLevel},
    {"TutorialUpgrade", "tutorial_upgrade", 0, &PlayerPrefsUtil::TutorialUpgrade, &PlayerPrefsUtil::TutorialUpgrade},
    {"CurrentKeyPlayer", "CurrentKeyPlayer", 0, &PlayerPrefsUtil::CurrentKeyPlayer, &PlayerPrefsUtil::CurrentKeyPlayer},
    {"countKeyGift", "countKeyGift", 0, &PlayerPrefsUtil::countKeyGift, &PlayerPrefsUtil::countKeyGift},
    {"PerGetKeyAndGift", "PerGetKeyAndGift", 30, &PlayerPrefsUtil::PerGetKeyAndGift, &PlayerPrefsUtil::PerGetKeyAndGift},
    {"PerGetOnlyKeyOrGift", "PerGetOnlyKeyOrGift", 10, &PlayerPrefsUtil::PerGetOnlyKeyOrGift, &PlayerPrefsUtil::PerGetOnlyKeyOrGift},
    {"CurrentBonusGift", "CurrentBonusGift", 1, &PlayerPrefsUtil::CurrentBonusGift, &PlayerPrefsUtil::CurrentBonusGift},
    {"ProcessGiftBonus", "ProcessGiftBonus", 0, &PlayerPrefsUtil::ProcessGiftBonus, &PlayerPrefsUtil::ProcessGiftBonus},
    {"memIdxbonusMap", "play_level_bonus", -2, &PlayerPrefsUtil::memIdxbonusMap, &PlayerPrefsUtil::memIdxbonusMap},
    {"NormalLevelBonusCount", "normal_level_bonus_count", 0, &PlayerPrefsUtil::NormalLevelBonusCount, &PlayerPrefsUtil::NormalLevelBonusCount},
    {"IsSecondPlay", "play_second", 0, &PlayerPrefsUtil::IsSecondPlay, &PlayerPrefsUtil::IsSecondPlay},
    {"memCastleCurr", "mem_CastleCurlv", -1, &PlayerPrefsUtil::memCastleCurr, &PlayerPrefsUtil::memCastleCurr},
    {"Count4Hard3", "Count4Hard3", 0, &PlayerPrefsUtil::Count4Hard3, &PlayerPrefsUtil::Count4Hard3},
    {"Count4Hard4", "Count4Hard4", 0, &PlayerPrefsUtil::Count4Hard4, &PlayerPrefsUtil::Count4Hard4},
    {"RunningPathType", "running_path_type", 0, &PlayerPrefsUtil::RunningPathType, &PlayerPrefsUtil::RunningPathType},
    {"EnemyLevelAttack", "enemy_level_attack", 0, &PlayerPrefsUtil::EnemyLevelAttack, &PlayerPrefsUtil::EnemyLevelAttack},
    {"EnemyLevelAttackDelta", "enemy_level_attack_delta", 0, &PlayerPrefsUtil::EnemyLevelAttackDelta, &PlayerPrefsUtil::EnemyLevelAttackDelta},
    {"EnemyLevelHealth", "enemy_level_health", 0, &PlayerPrefsUtil::EnemyLevelHealth, &PlayerPrefsUtil::EnemyLevelHealth},
    {"EnemyLevelHealthDelta", "enemy_level_health_delta", 0, &PlayerPrefsUtil::EnemyLevelHealthDelta, &PlayerPrefsUtil::EnemyLevelHealthDelta},
    {"maxCurrentDamageEnemy", "max_enemy_damage", -1, &PlayerPrefsUtil::maxCurrentDamageEnemy, &PlayerPrefsUtil::maxCurrentDamageEnemy},
    {"maxCurrentHealthEnemy", "max_enemy_health", -1, &PlayerPrefsUtil::maxCurrentHealthEnemy, &PlayerPrefsUtil::maxCurrentHealthEnemy},
    {"currentBossHeadSkin", "current_boss_skin", 1, &PlayerPrefsUtil::currentBossHeadSkin, &PlayerPrefsUtil::currentBossHeadSkin},
    {"enemyLvPower", "enemyLvPower", 1, &PlayerPrefsUtil::enemyLvPower, &PlayerPrefsUtil::enemyLvPower},
    {"enemyLvArmor", "enemyLvArmor", 1, &PlayerPrefsUtil::enemyLvArmor, &PlayerPrefsUtil::enemyLvArmor},
    {"TypeBattleFight", "cf_TypeBattleFight", 1, &PlayerPrefsUtil::TypeBattleFight, &PlayerPrefsUtil::TypeBattleFight},
    {"IsUpInfoAlly", "cf_IsUpInfoAlly", 1, &PlayerPrefsUtil::IsUpInfoAlly, &PlayerPrefsUtil::IsUpInfoAlly},
    {"IsMoveFollowATouch", "IsMoveFollowATouch", 0, &PlayerPrefsUtil::IsMoveFollowATouch, &PlayerPrefsUtil::IsMoveFollowATouch},
    {"minVelocityHoz", "cf_minVelocityHoz", 10, &PlayerPrefsUtil::minVelocityHoz, &PlayerPrefsUtil::minVelocityHoz},
    {"maxVelocityHoz", "cf_maxVelocityHoz", 16, &PlayerPrefsUtil::maxVelocityHoz, &PlayerPrefsUtil::maxVelocityHoz},
    {"sensitivity", "cf_sensitivity", 45, &PlayerPrefsUtil::sensitivity, &PlayerPrefsUtil::sensitivity},
    {"MusicSetting", "MusicSetting", 0, &PlayerPrefsUtil::MusicSetting, &PlayerPrefsUtil::MusicSetting},
    {"isShowRate", "is_show_rate", 0, &PlayerPrefsUtil::isShowRate, &PlayerPrefsUtil::isShowRate},
    {"levelShowRating1", "levelShowRating1", 10, &PlayerPrefsUtil::levelShowRating1, &PlayerPrefsUtil::levelShowRating1},
    {"levelShowRating2", "levelShowRating2", 30, &PlayerPrefsUtil::levelShowRating2, &PlayerPrefsUtil::levelShowRating2},
    {"memGunBoss", "memBossGun", -1, &PlayerPrefsUtil::memGunBoss, &PlayerPrefsUtil::memGunBoss},
    {"deltaShowAdDeath", "dt_show_ad_death", 1, &PlayerPrefsUtil::deltaShowAdDeath, &PlayerPrefsUtil::deltaShowAdDeath},
    {"isShowBtnCloseRatePn", "isShowBtnCloseRatePn", 1, &PlayerPrefsUtil::isShowBtnCloseRatePn, &PlayerPrefsUtil::isShowBtnCloseRatePn},
    {"CountForHasTurnRun", "CountForHasTurnRun", 0, &PlayerPrefsUtil::CountForHasTurnRun, &PlayerPrefsUtil::CountForHasTurnRun},
    {"memBonus", "play_level_bonus", -2, &PlayerPrefsUtil::memBonus, &PlayerPrefsUtil::memBonus},
    {"isSecondPlay", "second_play", 0, &PlayerPrefsUtil::isSecondPlay, &PlayerPrefsUtil::isSecondPlay},
    {"CurrentKey", "current_key", 0, &PlayerPrefsUtil::CurrentKey, &PlayerPrefsUtil::CurrentKey},
    {"CountLose", "count_lose", 0, &PlayerPrefsUtil::CountLose, &PlayerPrefsUtil::CountLose},
    {"CurrentEnemyEquip", "enemy_equip", 0, &PlayerPrefsUtil::CurrentEnemyEquip, &PlayerPrefsUtil::CurrentEnemyEquip},
    {"AudioSetting", "audio_setting", 0, &PlayerPrefsUtil::AudioSetting, &PlayerPrefsUtil::AudioSetting},
    {"LevelShowRate", "level_rating", 2, &PlayerPrefsUtil::LevelShowRate, &PlayerPrefsUtil::LevelShowRate},
    {"LevelSkill", "level_skill", 4, &PlayerPrefsUtil::LevelSkill, &PlayerPrefsUtil::LevelSkill},
    {"enemyLvPowerDeltaic", "enemyLvPowerDeltaic", 0, &PlayerPrefsUtil::enemyLvPowerDeltaic, &PlayerPrefsUtil::enemyLvPowerDeltaic},
    {"enemyLvArmorDeltaic", "enemyLvArmorDeltaic", 0, &PlayerPrefsUtil::enemyLvArmorDeltaic, &PlayerPrefsUtil::enemyLvArmorDeltaic},
    {"FirstPlayBonusLevel", "first_play_bonus_level", 0, &PlayerPrefsUtil::FirstPlayBonusLevel, &PlayerPrefsUtil::FirstPlayBonusLevel},
    {"OpenFightAfterGame", "open_fight_after_game", 0, &PlayerPrefsUtil::OpenFightAfterGame, &PlayerPrefsUtil::OpenFightAfterGame},
    {"FirstTimeOpenBuilding", "first_open_building", -1, &PlayerPrefsUtil::FirstTimeOpenBuilding, &PlayerPrefsUtil::FirstTimeOpenBuilding},
    {"OpenAppCount", "open_app_count", 0, &PlayerPrefsUtil::OpenAppCount, &PlayerPrefsUtil::OpenAppCount},
};

const Prop<float> kFloatProps[] = {
    {"maxMoveWhen1", "maxMoveWhen1", 0.8f, &PlayerPrefsUtil::maxMoveWhen1, &PlayerPrefsUtil::maxMoveWhen1},
    {"IncreasePowerBar", "increase_power_bar", 2.5f, &PlayerPrefsUtil::IncreasePowerBar, &PlayerPrefsUtil::IncreasePowerBar},
};

const Prop<std::string> kStringProps[] = {
    {"ItemOwned", "ItemOwned", "", &PlayerPrefsUtil::ItemOwned, &PlayerPrefsUtil::ItemOwned},
    {"ItemOpenned", "ItemOpenned", "", &PlayerPrefsUtil::ItemOpenned, &PlayerPrefsUtil::ItemOpenned},
    {"CurrentItemOutfit", "CurrentItemOutfit", "", &PlayerPrefsUtil::CurrentItemOutfit, &PlayerPrefsUtil::CurrentItemOutfit},
    {"MemMapgen", "mem_map_genlv", "", &PlayerPrefsUtil::MemMapgen, &PlayerPrefsUtil::MemMapgen},
    {"memdataenemy", "mem_data_enemylv", "", &PlayerPrefsUtil::memdataenemy, &PlayerPrefsUtil::memdataenemy},
    {"MemMapLevel", "mem_map", "", &PlayerPrefsUtil::MemMapLevel, &PlayerPrefsUtil::MemMapLevel},
    {"SkinOwned", "skin_owned", "", &PlayerPrefsUtil::SkinOwned, &PlayerPrefsUtil::SkinOwned},
    {"CurrentSkinUse", "current_skin_use", "", &PlayerPrefsUtil::CurrentSkinUse, &PlayerPrefsUtil::CurrentSkinUse},
    {"DefaultName", "default_name", "", &PlayerPrefsUtil::DefaultName, &PlayerPrefsUtil::DefaultName},
    {"DataBuildingPlayer", "data_building_player", "", &PlayerPrefsUtil::DataBuildingPlayer, &PlayerPrefsUtil::DataBuildingPlayer},
};
// Checks both directions of each row against the raw store. For LevelSkill the getter first gives
// its default 4, then 11 once the test puts 11 under level_skill, and the setter then leaves 4 -
// 11 = -7 there. A wrong key, a wrong default or a clamped write each breaks one of these steps.
TEST(PlayerPrefsTable, IntAccessorsUseTheirKeyTypeAndDefault) {
  for (const auto& p : kIntProps) {
    // A new store for each row keeps one row's entries from answering another row's reads, which
    // matters for the shared key and for the size check.
    pf::MemoryStore s;
    pf::setStore(&s);
    SCOPED_TRACE(std::string(p.property) + " / " + p.key);
    EXPECT_EQ(p.get(), p.def);
    s.setInt(p.key, p.def + 7);
    EXPECT_EQ(p.get(), p.def + 7);
    p.set(p.def - 11);
    EXPECT_EQ(s.get(p.key), pf::Value{p.def - 11});
    // One entry means the setter replaced the value under the row's key and neither accessor
    // touched a second key.
    EXPECT_EQ(s.size(), 1u);
  }
  // The last row's store ended with its loop pass, so the global pointer must not keep its
  // address.
  pf::setStore(nullptr);
}

TEST(PlayerPrefsTable, FloatAccessorsDefaultToTheirValueNeverZero) {
  ASSERT_EQ(std::size(kFloatProps), 2u);
  for (const auto& p : kFloatProps) {
    pf::MemoryStore s;
    pf::setStore(&s);
    SCOPED_TRACE(std::string(p.property) + " / " + p.key);
    EXPECT_EQ(p.get(), p.def);
    p.set(1.25f);
    EXPECT_EQ(s.get(p.key), pf::Value{1.25f});
    EXPECT_EQ(p.get(), 1.25f);
  }
  pf::setStore(nullptr);
}

TEST(PlayerPrefsTable, StringAccessorsUseTheirKeyAndEmptyDefault) {
  for (const auto& p : kStringProps) {
    pf::MemoryStore s;
    pf::setStore(&s);
    SCOPED_TRACE(std::string(p.property) + " / " + p.key);
    EXPECT_EQ(p.get(), p.def);
    p.set("head7+");
    // The trailing + must come back untouched: these accessors store text as given and leave
    // packing to packItem and unpackItems.
    EXPECT_EQ(s.get(p.key), pf::Value{std::string("head7+")});
    EXPECT_EQ(p.get(), "head7+");
  }
  pf::setStore(nullptr);
}

// Gives each test an empty store as the current one. The store is a member, so it is still alive
// when TearDown unhooks it.
class PlayerPrefs : public ::testing::Test {
protected:
  void SetUp() override { pf::setStore(&store); }
  void TearDown() override { pf::setStore(nullptr); }
  pf::MemoryStore store;
};

// Names are no guide to sharing here. memBonus and memIdxbonusMap are two views of one entry, so a
// write through either shows in the other, while IsSecondPlay and isSecondPlay differ only in the
// case of one letter and keep separate entries. Merging or splitting either pair would change what
// existing saves read as.
TEST_F(PlayerPrefs, LookAlikeAccessorsShareOrSplitKeysAsListed) {
  PlayerPrefsUtil::memBonus(3);
  EXPECT_EQ(PlayerPrefsUtil::memIdxbonusMap(), 3);
  PlayerPrefsUtil::memIdxbonusMap(-1);
  EXPECT_EQ(PlayerPrefsUtil::memBonus(), -1);

  PlayerPrefsUtil::IsSecondPlay(1);
  // Still the default 0: the write above went to play_second, and this getter reads second_play.
  EXPECT_EQ(PlayerPrefsUtil::isSecondPlay(), 0);
  EXPECT_EQ(store.getInt("play_second", 0), 1);
  PlayerPrefsUtil::isSecondPlay(1);
  EXPECT_EQ(store.getInt("second_play", 0), 1);
}

TEST_F(PlayerPrefs, FreshStoreReadsAsANewPlayer) {
  EXPECT_EQ(PlayerPrefsUtil::ATKLevel(), 1);
  EXPECT_EQ(PlayerPrefsUtil::DEFLevel(), 1);
  EXPECT_EQ(PlayerPrefsUtil::CoinHavestLevel(), 1);
  EXPECT_EQ(PlayerPrefsUtil::CurrentKeyPlayer(), 0);
  // The empty default must pass through unpackItems as no items, not as one item with an empty
  // name.
  EXPECT_TRUE(PlayerPrefsUtil::unpackItems(PlayerPrefsUtil::ItemOwned()).empty());
  EXPECT_EQ(PlayerPrefsUtil::memIdxbonusMap(), -2);
  EXPECT_EQ(store.size(), 0u);  // reading writes nothing
}

TEST_F(PlayerPrefs, PrimitivesPassStraightThroughToTheCurrentStore) {
  // Instance gives the same object on each call while the store is swapped from test to test, so
  // the object has to look up the current store instead of keeping one.
  auto& prefs = PlayerPrefsUtil::Instance();
  EXPECT_EQ(&prefs, &PlayerPrefsUtil::Instance());
  prefs.setInt("key_config_vibrate", 0);
  prefs.setFloat("f", 0.5f);
  prefs.setString(StoreKeys::cfMapLevel(12), "1,2,3");
  // The fallback 1 differs from the stored 0, so a lost write cannot pass for a success.
  EXPECT_EQ(store.getInt("key_config_vibrate", 1), 0);
  EXPECT_EQ(prefs.getFloat("f", 0), 0.5f);
  EXPECT_EQ(store.getString("cf_map_level_12", ""), "1,2,3");
  EXPECT_EQ(prefs.getString(StoreKeys::cfArmyLevel(3), ""), "");
  EXPECT_EQ(StoreKeys::cfArmyLevel(3), "cf_army_level_3");
  EXPECT_EQ(prefs.getInt("missing", -4), -4);
}

// A packed list has no separators: each item fills a field of six characters, with + as padding
// after shorter names. unpackItems cuts the text every six characters and keeps whole fields only.
// From the 17 characters of head7+head12head3 it takes head7 and head12 and leaves the last five.
TEST(PackedItems, Unpack) {
  struct Case {
    std::string stored;
    std::vector<std::string> items;
  };
  const Case cases[] = {
      {"", {}},
      {"head7", {}},  // shorter than one field
      {"head7+", {"head7"}},
      {"head7+head12", {"head7", "head12"}},
      {"head7+head1", {"head7"}},        // incomplete tail dropped
      {"head7+head12head3", {"head7", "head12"}},
      {"hea+d7", {"hea"}},                // everything from the first '+' goes
  };
  for (const auto& c : cases)
    EXPECT_EQ(PlayerPrefsUtil::unpackItems(c.stored), c.items) << '"' << c.stored << '"';
}

// packItem returns the new list and leaves saving to the caller. It compares whole fields, so
// head1 is not found inside head12 although the text contains it. With head7+head1 it cuts back to
// head7+ and adds head1+, twelve characters in all; appended after the tail, the second field
// would read head1h.
TEST(PackedItems, Pack) {
  struct Case {
    std::string stored, name, expected;
  };
  const Case cases[] = {
      {"", "head7", "head7+"},
      {"head7+", "head12", "head7+head12"},
      {"head7+head12", "head7", "head7+head12"},   // already there
      {"head7+head12", "head12", "head7+head12"},
      // An incomplete tail is dropped before appending, or every later field would shift.
      {"head7+head1", "head1", "head7+head1+"},
      {"head12", "head1", "head12head1+"},           // head1 is not head12
  };
  for (const auto& c : cases)
    EXPECT_EQ(PlayerPrefsUtil::packItem(c.stored, c.name), c.expected) << c.stored << " + " << c.name;
}

// A refused name leaves the list as it was. The empty name would add a field of nothing but
// padding, head123 has seven characters for a field of six, and he+d would read back as he,
// because unpacking ends a name at its first +.
TEST(PackedItems, NamesThatWouldShiftLaterFieldsAreRefused) {
  pf::log::LogCapture logs;
  for (const char* bad : {"", "head123", "he+d"}) {
    EXPECT_EQ(PlayerPrefsUtil::packItem("head7+", bad), "head7+") << bad;
  }
  EXPECT_EQ(logs.count("cannot be packed"), 3u);
}

// Adding an item is a read, a pack and a write of the whole string. The stored text goes from
// empty to head7+, then to head7+head12, and the second head7 leaves it there.
TEST_F(PlayerPrefs, OwnedListGrowsThroughTheAccessor) {
  for (const char* name : {"head7", "head12", "head7"})
    PlayerPrefsUtil::ItemOwned(PlayerPrefsUtil::packItem(PlayerPrefsUtil::ItemOwned(), name));
  EXPECT_EQ(store.getString("ItemOwned", ""), "head7+head12");
  EXPECT_EQ(PlayerPrefsUtil::unpackItems(PlayerPrefsUtil::ItemOwned()),
            (std::vector<std::string>{"head7", "head12"}));
}

}  // namespace
