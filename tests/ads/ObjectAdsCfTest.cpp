// The placement rules' text forms and their round trip through the store.
#include "ads/AdsStepText.h"
#include "ads/ObjectAdsCf.h"
#include "ads/AdsTestSupport.h"
#include "platform/core/Log.h"
#include "progression/PlayerPrefsUtil.h"
#include "progression/StoreKeys.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using Ids = std::vector<int>;

// One row for applyStepText(), which edits both lists in place. A row therefore gives the lists
// before the call and after it, and a list the text does not name must come out equal to its
// "before" value.
struct StepCase {
  const char* text;
  Ids circleBefore, reBefore;
  Ids circle, re;
};

TEST(AdsStepText, StepListsReplaceOnlyTheListsTheyName) {
  // In the out-of-range row, -4294967296 is exactly -2^32 and would wrap to 0 in 32 bits. That
  // would make re {0, 0}, so the expected single 0 tells skipping from wrapping.
  const StepCase cases[] = {
      {"cir:6,0#re:0", {}, {}, {6, 0}, {0}},
      {"re:0", {4}, {}, {4}, {0}},                 // the circle list stays as it was
      {"cir:6#foo:1", {}, {3}, {6}, {3}},          // unknown prefix ignored
      {"cir:6,x,0", {}, {}, {6, 0}, {}},           // a piece that is not an id is skipped
      {"cir:6,,0,#re:", {}, {1}, {6, 0}, {}},      // empty ids dropped; "re:" empties re
      {"##cir:1##", {}, {}, {1}, {}},
      {"cir:99999999999,6#re:-4294967296,0", {}, {}, {6}, {0}},  // out of range: skipped, not wrapped
      {"cir: 6 ,+0", {}, {}, {6, 0}, {}},
      {"CIR:6", {2}, {}, {2}, {}},                 // prefixes are case-sensitive
      {"", {5}, {5}, {5}, {5}},                    // an empty text changes nothing
  };
  for (const StepCase& c : cases) {
    // The call writes to its arguments, so it gets copies and the rows stay unchanged.
    Ids circle = c.circleBefore, re = c.reBefore;
    applyStepText(c.text, circle, re);
    EXPECT_EQ(circle, c.circle) << c.text;
    EXPECT_EQ(re, c.re) << c.text;
  }
}

// An empty list writes neither its prefix nor the "#" between sections. Since a section that is
// not named leaves its list alone on reading, such text gives the empty list back only when the
// reader starts from empty lists.
TEST(AdsStepText, WritingBackGivesTheTextThatReadsTheSame) {
  EXPECT_EQ(formatStepText({6, 0}, {0}), "cir:6,0#re:0");
  EXPECT_EQ(formatStepText({}, {0}), "re:0");
  EXPECT_EQ(formatStepText({6}, {}), "cir:6");
  EXPECT_EQ(formatStepText({}, {}), "");
}

// Entries are split by ";" and need exactly three numbers: start, end and a count. Start must be
// below end, so "60,50,1" and "4,4,2" go, as do "5,6" with two numbers and "1,10,3,4" with four. A
// dropped entry does not stop the ones after it from being read.
TEST(AdsStepText, IntervalsKeepOnlyValidEntries) {
  using I = IntervalLevelShowfull;
  // Unlike the step lists, the intervals come back as a new vector, in text order. 2147483648 in
  // the table is one above the largest 32-bit int.
  struct Case {
    const char* text;
    std::vector<I> want;
  } cases[] = {
      {"1,10,3;11,50,2;60,50,1;;5,6", {I(1, 10, 3), I(11, 50, 2)}},
      {"4,4,2", {}},                                  // start == end is dropped
      {"1,10,x;2,9,2", {I(2, 9, 2)}},
      {"1,10,-3", {}},
      {"1,2147483648,3;1,5,99999999999;1,5,4", {I(1, 5, 4)}},  // out of range: skipped
      {"1,10,3,4", {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(parseIntervalText(c.text), c.want) << c.text;
  EXPECT_EQ(formatIntervalText({I(1, 10, 3), I(11, 50, 2)}), "1,10,3;11,50,2");
}

// The store must be in place before the ObjectAdsCf is built, because the constructor does the
// reading. The log capture must be open by then too, as the line checked at the end is written
// during construction.
TEST(ObjectAdsCf, AFreshStoreGivesTheDefaultRules) {
  adstest::FreshStore fs;
  pf::log::LogCapture log;
  const ObjectAdsCf cf("vn");
  EXPECT_EQ(cf.countrycode, "default");  // the stored name wins; nothing writes it
  EXPECT_EQ(cf.fullTotalOfday, 200);
  EXPECT_EQ(cf.giftTotalOfday, 200);
  // These gaps are in milliseconds, so 30000 is 30 seconds.
  EXPECT_EQ(cf.fullDeltatime, 30000);
  EXPECT_EQ(cf.giftDeltatime, 30000);
  EXPECT_EQ(cf.fullLevelStart, 2);
  EXPECT_EQ(cf.fullDefaultNumover, 1);
  EXPECT_EQ(cf.countWaitSplash, 6);
  for (const Ids* l : {&cf.bnStepShowCircle, &cf.fullStepShowCircle, &cf.giftStepShowCircle})
    EXPECT_EQ(*l, Ids{6});
  for (const Ids* l : {&cf.bnStepShowRe, &cf.fullStepShowRe, &cf.giftStepShowRe}) EXPECT_EQ(*l, Ids{0});
  // The native rule is one plain list, without the circle and re halves of the other three.
  EXPECT_EQ(cf.nativeStepShow, (Ids{0, 10}));
  EXPECT_TRUE(log.contains("mysdk: parSerStepFull=cir:6#re:0"));
}

// The default rule comes back for full and banner only because both lists of the pair end up
// empty: "cir:x,y" yields no id and names no re. The gift text shows that the sections may come in
// either order.
TEST(ObjectAdsCf, StoredListsThatComeOutEmptyFallBackToTheDefaultRule) {
  adstest::FreshStore fs;
  auto& p = PlayerPrefsUtil::Instance();
  p.setString(StoreKeys::cf_step_full, "cir:x,y");
  p.setString(StoreKeys::cf_step_gift, "re:3#cir:4");
  p.setString(StoreKeys::cf_step_banner, "foo:1");
  p.setString(StoreKeys::cf_step_native, "z");
  const ObjectAdsCf cf;
  EXPECT_EQ(cf.fullStepShowCircle, Ids{6});
  EXPECT_EQ(cf.fullStepShowRe, Ids{0});
  EXPECT_EQ(cf.giftStepShowCircle, Ids{4});
  EXPECT_EQ(cf.giftStepShowRe, Ids{3});
  EXPECT_EQ(cf.bnStepShowCircle, Ids{6});
  // Native has no such fallback: "z" holds no id and the list stays empty.
  EXPECT_TRUE(cf.nativeStepShow.empty());
}

// Sets the fields directly, saves, checks the raw text in the store, then builds a second object
// from the same store to stand for the next launch.
TEST(ObjectAdsCf, SaveAllConfigWritesWhatTheNextLaunchReads) {
  adstest::FreshStore fs;
  ObjectAdsCf cf;
  cf.fullStepShowCircle = {6, 0};
  cf.fullStepShowRe = {0};
  cf.giftStepShowCircle = {};
  cf.giftStepShowRe = {0};
  cf.fullTotalOfday = 7;
  cf.giftDeltatime = 5000;
  cf.countWaitSplash = 3;
  cf.typeBanner = 4;  // not written
  cf.listIntervalShow = {{1, 10, 3}};
  cf.saveAllConfig();
  auto& p = PlayerPrefsUtil::Instance();
  EXPECT_EQ(p.getString(StoreKeys::cf_step_full, ""), "cir:6,0#re:0");
  EXPECT_EQ(p.getString(StoreKeys::cf_step_gift, ""), "re:0");
  EXPECT_EQ(p.getString(StoreKeys::cf_fullNumover, ""), "1,10,3");
  // hasKey() is asked on the store itself because getString() with a default would look the same
  // for a key that was not written.
  EXPECT_FALSE(fs.store.hasKey(StoreKeys::cf_typeBanner));
  EXPECT_FALSE(fs.store.hasKey(StoreKeys::cf_step_native));

  const ObjectAdsCf again;
  EXPECT_EQ(again.fullStepShowCircle, (Ids{6, 0}));
  // "re:0" was stored for gift. One list of the pair has an id, so the default rule does not step
  // in and the circle list stays empty.
  EXPECT_TRUE(again.giftStepShowCircle.empty());
  EXPECT_EQ(again.giftStepShowRe, Ids{0});
  EXPECT_EQ(again.fullTotalOfday, 7);
  // The store keeps milliseconds, so 5000 comes back unscaled, unlike the region table, which is
  // in seconds.
  EXPECT_EQ(again.giftDeltatime, 5000);
  EXPECT_EQ(again.countWaitSplash, 3);
  // Level 5 lies inside the saved interval 1 to 10 and gets its count, 3. Level 11 lies outside
  // and gets fullDefaultNumover, which is 1.
  EXPECT_EQ(again.numOverFor(5), 3);
  EXPECT_EQ(again.numOverFor(11), 1);
}

// The phone must be set before the ObjectAdsCf is built, since the banner lists are already
// replaced when the constructor returns. With 2048 MB the stored "cir:6,1#re:0,3" gives way to
// circle {0} and an empty re, which here does not fall back to {0}.
TEST(ObjectAdsCf, ALowMemoryPhoneTakesBannersFromTheStaticNetworkAlone) {
  adstest::FreshStore fs;
  pf::DeviceInfo lowMemory;
  lowMemory.systemMemoryMb = 2048;
  adstest::Phone phone(lowMemory);
  pf::log::LogCapture log;
  PlayerPrefsUtil::Instance().setString(StoreKeys::cf_step_banner, "cir:6,1#re:0,3");
  ObjectAdsCf cf;
  EXPECT_EQ(cf.bnStepShowCircle, Ids{0});
  EXPECT_TRUE(cf.bnStepShowRe.empty());
  // A rule parsed later, after construction, is replaced in the same way.
  cf.parSerStepBN("cir:6#re:6");
  EXPECT_EQ(cf.bnStepShowCircle, Ids{0});
  EXPECT_TRUE(cf.bnStepShowRe.empty());
  EXPECT_EQ(cf.fullStepShowCircle, Ids{6});  // only banners
  EXPECT_TRUE(log.contains("mysdk: systemMemorySize=2048"));
  EXPECT_TRUE(log.contains("mysdk: Android changeTypeBanner to static banner"));
}

// Each region starts as an object read from the store, and the table's members are then laid over
// it. The fresh store therefore decides what a region holds for optional members it leaves out.
TEST(AdsRegionTable, RegionsStartFromTheStoreAndTakeTheirMembers) {
  adstest::FreshStore fs;
  std::map<std::string, ObjectAdsCf> regions;
  ASSERT_TRUE(parseAdsRegionTable(R"({
    "default": {"typeBanner":0,"fullTotalOfday":50,"fullLevelStart":3,"defaultFullNumover":2,
                "fullDeltatime":20,"giftTotalOfday":40,"giftDeltatime":10,
                "step_show_full":"cir:0#re:6","interval_showfull":"1,10,3"},
    "vn": {"typeBanner":1,"fullTotalOfday":5,"fullLevelStart":1,"defaultFullNumover":1,
           "fullDeltatime":0,"giftTotalOfday":6,"giftDeltatime":0,"cf_open_ad_level_show":7}})",
                                  regions));
  ASSERT_EQ(regions.size(), 2u);
  const ObjectAdsCf& d = regions.at("default");
  EXPECT_EQ(d.fullDeltatime, 20000);  // seconds in the table
  EXPECT_EQ(d.fullStepShowCircle, Ids{0});
  // Level 4 is inside "1,10,3". A missed interval would give 2, this region's defaultFullNumover.
  EXPECT_EQ(d.numOverFor(4), 3);
  const ObjectAdsCf& vn = regions.at("vn");
  EXPECT_EQ(vn.giftTotalOfday, 6);
  EXPECT_EQ(vn.fullStepShowCircle, Ids{6});  // absent member: the store's rule
  // This member goes to the store rather than into the region, so parsing a table has a side
  // effect there. The default of 3 passed here differs from 7, which proves the write.
  EXPECT_EQ(PlayerPrefsUtil::Instance().getInt(StoreKeys::cf_open_ad_level_show, 3), 7);
}

// Regions are added one at a time, and a region enters the map only once its members have all been
// read. A false return can therefore still leave earlier regions behind: "a" stays when "b" is a
// number or lacks members.
TEST(AdsRegionTable, MalformedTablesLogAndKeepWhatCameBefore) {
  adstest::FreshStore fs;
  // The seven members a region needs; step lists and intervals may be left out. The last row
  // breaks only fullDeltatime: 9999999 seconds is 9999999000 ms, beyond a 32-bit int.
  const char* region = R"({"typeBanner":0,"fullTotalOfday":1,"fullLevelStart":1,"defaultFullNumover":1,
                           "fullDeltatime":1,"giftTotalOfday":1,"giftDeltatime":1})";
  struct Case {
    std::string text;
    size_t kept;
  } cases[] = {
      {"[1,2]", 0},
      {"not json", 0},
      {std::string(R"({"a":)") + region + R"(,"b":3})", 1},
      {std::string(R"({"a":)") + region + R"(,"b":{"typeBanner":0}})", 1},
      {R"({"a":{"typeBanner":"0","fullTotalOfday":1}})", 0},
      {R"({"a":{"typeBanner":0,"fullTotalOfday":1,"fullLevelStart":1,"defaultFullNumover":1,
               "fullDeltatime":9999999,"giftTotalOfday":1,"giftDeltatime":1}})", 0},
  };
  for (const Case& c : cases) {
    // A new capture and a new map for each row, so that one row's log line or regions cannot
    // satisfy the next.
    pf::log::LogCapture log;
    std::map<std::string, ObjectAdsCf> regions;
    EXPECT_FALSE(parseAdsRegionTable(c.text, regions)) << c.text;
    EXPECT_EQ(regions.size(), c.kept) << c.text;
    EXPECT_TRUE(log.contains("mysdk: ex=")) << c.text;
  }
}

}  // namespace
