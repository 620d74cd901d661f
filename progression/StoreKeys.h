#pragma once
// Every key of the local key/value store, as named constants. The constant's name is the key
// string itself so that a grep for a key finds both its definition and its users. Types and
// defaults of the PlayerPrefsUtil keys live with their accessors (PlayerPrefsUtil.h); keys
// read directly carry their default in a comment, and the reader passes it.
#include <string>
#include <string_view>

namespace StoreKeys {

// Game progress: the three GameRes balances, then the PlayerPrefsUtil accessor keys.
inline constexpr std::string_view game_res_level = "game_res_level";
inline constexpr std::string_view game_res_gold = "game_res_gold";
inline constexpr std::string_view game_res_crystal = "game_res_crystal";
inline constexpr std::string_view ATK_Level = "ATK_Level";
inline constexpr std::string_view DEF_Level = "DEF_Level";
inline constexpr std::string_view CoinHavestLevel = "CoinHavestLevel";
inline constexpr std::string_view tutorial_upgrade = "tutorial_upgrade";
inline constexpr std::string_view CurrentKeyPlayer = "CurrentKeyPlayer";
inline constexpr std::string_view countKeyGift = "countKeyGift";
inline constexpr std::string_view PerGetKeyAndGift = "PerGetKeyAndGift";
inline constexpr std::string_view PerGetOnlyKeyOrGift = "PerGetOnlyKeyOrGift";
inline constexpr std::string_view CurrentBonusGift = "CurrentBonusGift";
inline constexpr std::string_view ProcessGiftBonus = "ProcessGiftBonus";
inline constexpr std::string_view ItemOwned = "ItemOwned";
inline constexpr std::string_view ItemOpenned = "ItemOpenned";
inline constexpr std::string_view CurrentItemOutfit = "CurrentItemOutfit";
inline constexpr std::string_view play_level_bonus = "play_level_bonus";
inline constexpr std::string_view normal_level_bonus_count = "normal_level_bonus_count";
inline constexpr std::string_view play_second = "play_second";
inline constexpr std::string_view mem_map_genlv = "mem_map_genlv";
inline constexpr std::string_view mem_CastleCurlv = "mem_CastleCurlv";
inline constexpr std::string_view mem_data_enemylv = "mem_data_enemylv";
inline constexpr std::string_view Count4Hard3 = "Count4Hard3";
inline constexpr std::string_view Count4Hard4 = "Count4Hard4";
inline constexpr std::string_view running_path_type = "running_path_type";
inline constexpr std::string_view enemy_level_attack = "enemy_level_attack";
inline constexpr std::string_view enemy_level_attack_delta = "enemy_level_attack_delta";
inline constexpr std::string_view enemy_level_health = "enemy_level_health";
inline constexpr std::string_view enemy_level_health_delta = "enemy_level_health_delta";
inline constexpr std::string_view max_enemy_damage = "max_enemy_damage";
inline constexpr std::string_view max_enemy_health = "max_enemy_health";
inline constexpr std::string_view current_boss_skin = "current_boss_skin";
inline constexpr std::string_view enemyLvPower = "enemyLvPower";
inline constexpr std::string_view enemyLvArmor = "enemyLvArmor";
inline constexpr std::string_view cf_TypeBattleFight = "cf_TypeBattleFight";
inline constexpr std::string_view cf_IsUpInfoAlly = "cf_IsUpInfoAlly";
inline constexpr std::string_view IsMoveFollowATouch = "IsMoveFollowATouch";
inline constexpr std::string_view maxMoveWhen1 = "maxMoveWhen1";
inline constexpr std::string_view cf_minVelocityHoz = "cf_minVelocityHoz";
inline constexpr std::string_view cf_maxVelocityHoz = "cf_maxVelocityHoz";
inline constexpr std::string_view cf_sensitivity = "cf_sensitivity";
inline constexpr std::string_view increase_power_bar = "increase_power_bar";
inline constexpr std::string_view MusicSetting = "MusicSetting";
inline constexpr std::string_view is_show_rate = "is_show_rate";
inline constexpr std::string_view levelShowRating1 = "levelShowRating1";
inline constexpr std::string_view levelShowRating2 = "levelShowRating2";

// Written but never read, or only for values nothing uses.
inline constexpr std::string_view memBossGun = "memBossGun";
inline constexpr std::string_view dt_show_ad_death = "dt_show_ad_death";
inline constexpr std::string_view isShowBtnCloseRatePn = "isShowBtnCloseRatePn";
inline constexpr std::string_view CountForHasTurnRun = "CountForHasTurnRun";

// Reserved by accessors that nothing calls. "play_level_bonus" (memBonus) is above.
inline constexpr std::string_view mem_map = "mem_map";
inline constexpr std::string_view second_play = "second_play";
inline constexpr std::string_view current_key = "current_key";
inline constexpr std::string_view count_lose = "count_lose";
inline constexpr std::string_view enemy_equip = "enemy_equip";
inline constexpr std::string_view skin_owned = "skin_owned";
inline constexpr std::string_view current_skin_use = "current_skin_use";
inline constexpr std::string_view audio_setting = "audio_setting";
inline constexpr std::string_view level_rating = "level_rating";
inline constexpr std::string_view level_skill = "level_skill";
inline constexpr std::string_view default_name = "default_name";
inline constexpr std::string_view enemyLvPowerDeltaic = "enemyLvPowerDeltaic";
inline constexpr std::string_view enemyLvArmorDeltaic = "enemyLvArmorDeltaic";
inline constexpr std::string_view first_play_bonus_level = "first_play_bonus_level";
inline constexpr std::string_view open_fight_after_game = "open_fight_after_game";
inline constexpr std::string_view first_open_building = "first_open_building";
inline constexpr std::string_view data_building_player = "data_building_player";
inline constexpr std::string_view open_app_count = "open_app_count";

// Game keys read and written directly.
inline constexpr std::string_view key_config_vibrate = "key_config_vibrate";  // int, default 1
// The language the player chose in the settings ("" until then: the device's language).
inline constexpr std::string_view key_config_language = "key_config_language";  // string, default ""
inline constexpr std::string_view cf_map_level_ = "cf_map_level_";  // + level: string, missing = no text
inline constexpr std::string_view cf_army_level_ = "cf_army_level_";  // + level: string, default ""

// "cf_map_level_" + level number in decimal ("cf_map_level_12").
inline std::string cfMapLevel(int level) { return std::string(cf_map_level_) + std::to_string(level); }
// "cf_army_level_" + level number in decimal.
inline std::string cfArmyLevel(int level) { return std::string(cf_army_level_) + std::to_string(level); }

// Services layer; each is owned by the class that reads it.
inline constexpr std::string_view mem_ads_count_showFull = "mem_ads_count_showFull";  // int, default: the configured daily interstitial total
inline constexpr std::string_view mem_ads_count_showGift = "mem_ads_count_showGift";  // int, default: the configured daily rewarded total
inline constexpr std::string_view mem_ads_day_showGift = "mem_ads_day_showGift";  // int, default 0
inline constexpr std::string_view mem_ads_month_showGift = "mem_ads_month_showGift";  // int, default 0
inline constexpr std::string_view mem_ads_year_showGift = "mem_ads_year_showGift";  // int, default 0
inline constexpr std::string_view count_full_4_point = "count_full_4_point";  // int, default 0
inline constexpr std::string_view count_gift_4_point = "count_gift_4_point";  // int, default 0
inline constexpr std::string_view point_last_log_vipads = "point_last_log_vipads";  // int, default 0
inline constexpr std::string_view android_build_ver_show_bn = "android_build_ver_show_bn";  // int, default 0
inline constexpr std::string_view cf_use_vessa_main_cb = "cf_use_vessa_main_cb";  // int, default 1
inline constexpr std::string_view cf_countrycode = "cf_countrycode";  // string, default "default"
inline constexpr std::string_view cf_wait_splash = "cf_wait_splash";  // int, default 6
inline constexpr std::string_view cf_typeBanner = "cf_typeBanner";  // int, default 0
inline constexpr std::string_view cf_step_banner = "cf_step_banner";  // string, default "cir:6#re:0"
inline constexpr std::string_view cf_step_native = "cf_step_native";  // string, default "0,10"
inline constexpr std::string_view cf_fullTotalOfday = "cf_fullTotalOfday";  // int, default 200
inline constexpr std::string_view cf_fullLevelStart = "cf_fullLevelStart";  // int, default 2
inline constexpr std::string_view cf_fulldefaultnumover = "cf_fulldefaultnumover";  // int, default 1
inline constexpr std::string_view cf_fullNumover = "cf_fullNumover";  // string, default ""
inline constexpr std::string_view cf_fullDeltatime = "cf_fullDeltatime";  // int, default 30000
inline constexpr std::string_view cf_type_full_start = "cf_type_full_start";  // int, default 1
inline constexpr std::string_view cf_step_full = "cf_step_full";  // string, default "cir:6#re:0"
inline constexpr std::string_view cf_giftTotalOfday = "cf_giftTotalOfday";  // int, default 200
inline constexpr std::string_view cf_giftDeltatime = "cf_giftDeltatime";  // int, default 30000
inline constexpr std::string_view cf_step_gift = "cf_step_gift";  // string, default "cir:6#re:0"
inline constexpr std::string_view cf_count_open_show_ads_open = "cf_count_open_show_ads_open";  // int, default -1
inline constexpr std::string_view count_open_show_ads_open = "count_open_show_ads_open";  // int, default 0
inline constexpr std::string_view cf_open_ad_level_show = "cf_open_ad_level_show";  // int, default 3
inline constexpr std::string_view cf_open_ad_type = "cf_open_ad_type";  // int, default: the app-open type set on the services object
inline constexpr std::string_view mem_gl_count_play = "mem_gl_count_play";  // int, default 0
inline constexpr std::string_view cf_PFS_And_High = "cf_PFS_And_High";  // int, default 40
inline constexpr std::string_view analy_pr_countShowAdsFull = "analy_pr_countShowAdsFull";  // int, default 0
inline constexpr std::string_view analy_pr_countShowAdsGift = "analy_pr_countShowAdsGift";  // int, default 0
inline constexpr std::string_view analy_pr_spendMoneyBuySkin = "analy_pr_spendMoneyBuySkin";  // int, default 0
inline constexpr std::string_view analy_pr_selectCurrentGun = "analy_pr_selectCurrentGun";  // int, default 0
inline constexpr std::string_view analy_pr_spendMoneyBuyGun = "analy_pr_spendMoneyBuyGun";  // int, default 0
inline constexpr std::string_view analy_pr_totalEarnMoney = "analy_pr_totalEarnMoney";  // int, default 0
inline constexpr std::string_view gameResCountAds = "gameResCountAds";  // int, default 1
inline constexpr std::string_view get_gcm_id = "get_gcm_id";  // string, default ""
inline constexpr std::string_view mem_verapp = "mem_verapp";  // int, default 101
inline constexpr std::string_view mem_post_data = "mem_post_data";  // int, default 0
inline constexpr std::string_view lv_show_request_idfa = "lv_show_request_idfa";  // int, default 2
inline constexpr std::string_view mem_countryCode = "mem_countryCode";  // string, default ""
inline constexpr std::string_view mem_languageCode = "mem_languageCode";  // string, default "default"
inline constexpr std::string_view key_ads_identify = "key_ads_identify";  // string, default ""
inline constexpr std::string_view time_start_noads_fi = "time_start_noads_fi";  // int, default 0
inline constexpr std::string_view key_my_banner = "key_my_banner";  // string, default ""
inline constexpr std::string_view Bonus_Gold_First = "Bonus_Gold_First";  // int, no reader
inline constexpr std::string_view update_ver = "update_ver";  // int, default 101
inline constexpr std::string_view update_status = "update_status";  // int, default 0
inline constexpr std::string_view update_gameid = "update_gameid";  // string, default ""
inline constexpr std::string_view update_link = "update_link";  // string, default ""
inline constexpr std::string_view update_title = "update_title";  // string, default ""
inline constexpr std::string_view update_des = "update_des";  // string, default ""
inline constexpr std::string_view update_ver_show = "update_ver_show";  // int, default 0
inline constexpr std::string_view update_memtime_show = "update_memtime_show";  // int, minutes since the epoch
inline constexpr std::string_view cf_my_game_promo = "cf_my_game_promo";  // string
inline constexpr std::string_view mem_game_will_promo = "mem_game_will_promo";  // string
inline constexpr std::string_view mem_game_promo_click = "mem_game_promo_click";  // string
// The won level's end-panel gold, committed with the win and cleared when the panel pays it (a
// game closed in between pays it at the next start). int, default 0.
inline constexpr std::string_view pending_end_reward = "pending_end_reward";

}  // namespace StoreKeys
