// The sound player's effect gate, against the recording backend, at 60 frames per second.
#include "crowd/AudioManager.h"
#include "game/GameMaster.h"
#include "platform/audio/Audio.h"
#include "platform/runner/HeadlessRunner.h"
#include "platform/store/MemoryStore.h"

#include <gtest/gtest.h>

namespace {

// Drives the sound player through single effects, bursts and tracks, and checks its gate flag, its
// in-flight count and what reached the recording backend. A request lowers canPlay at once, joins
// the count on a later frame and starts after 0.05 s, which raises the flag again. Requests are
// dropped only while the flag is up and more than twenty effects are in flight. Each test
// therefore steps a chosen number of frames to land between two of these moments.
struct AudioGate : ::testing::Test {
  pf::MemoryStore store;
  pf::NullAudioBackend backend;
  pf::HeadlessRunner runner;
  GameMaster* gm = nullptr;
  AudioManager* audio = nullptr;

  // The store and backend go in before the components are created, so whatever those look up on
  // creation or in the first frame is the test's own.
  AudioGate() {
    pf::setStore(&store);
    pf::setAudioBackend(&backend);
    gm = &runner.scene().createObject("GameMaster").addComponent<GameMaster>();
    auto& obj = runner.scene().createObject("AudioManager");
    audio = &obj.addComponent<AudioManager>();
    audio->soundsFX = {"Punch2", "Death", "Jump"};
    audio->musics = {"BattleCrowd", "FillProgress"};
    runner.runFrames(1);
  }
  // This body runs before the members are destroyed, so both global pointers are cleared while the
  // store and backend still exist.
  ~AudioGate() override {
    pf::setAudioBackend(nullptr);
    pf::setStore(nullptr);
  }
  size_t oneShots() const {
    size_t n = 0;
    for (const auto& p : backend.plays()) n += p.oneShot ? 1 : 0;
    return n;
  }
};

TEST_F(AudioGate, WithSoundOffNothingIsAcceptedOrCounted) {
  gm->isTurnOnAudio = false;
  for (int i = 0; i < 5; ++i) audio->PlayOneShot("Punch2", 0.7f);
  audio->Play("BattleCrowd", false);
  // Half a second is ten times the start delay, so an effect that was merely late would show up
  // here.
  runner.runFrames(30);
  EXPECT_TRUE(audio->canPlay);
  EXPECT_EQ(audio->playing, 0);
  EXPECT_TRUE(backend.plays().empty());
}

TEST_F(AudioGate, AnEffectPlaysAfterItsStartDelayAtItsVolume) {
  audio->PlayOneShot("Death", 0.7f);
  EXPECT_FALSE(audio->canPlay);
  runner.runFrames(1);
  EXPECT_EQ(audio->playing, 1);
  EXPECT_EQ(oneShots(), 0u);  // not before 0.05 s
  // Four frames in all make 0.067 s, just past the delay.
  runner.runFrames(3);
  ASSERT_EQ(oneShots(), 1u);
  EXPECT_EQ(backend.plays().back().clip, "Death");
  EXPECT_FLOAT_EQ(backend.plays().back().volume, 0.7f);
  EXPECT_TRUE(audio->canPlay);
  runner.runFrames(13);  // 0.05 + 0.2 s after acceptance
  EXPECT_EQ(audio->playing, 0);
}

TEST_F(AudioGate, AnUnknownNameIsAcceptedButPlaysAndCountsNothing) {
  audio->PlayOneShot("NoSuchClip", 1.0f);
  runner.runFrames(30);
  EXPECT_EQ(audio->playing, 0);
  EXPECT_FALSE(audio->canPlay);  // stays lowered until another effect starts
  EXPECT_TRUE(backend.plays().empty());
  // A lowered flag does not refuse a request, so this one gets in and its start raises the flag
  // again.
  audio->PlayOneShot("Jump", 0.7f);
  runner.runFrames(4);
  EXPECT_TRUE(audio->canPlay);
  EXPECT_EQ(oneShots(), 1u);
}

TEST_F(AudioGate, ABurstInOneFrameIsNeverCutShort) {
  // The first call lowers the flag, and the other 24 pass on that account although the total
  // exceeds twenty.
  for (int i = 0; i < 25; ++i) audio->PlayOneShot("Punch2", 0.7f);
  runner.runFrames(1);
  EXPECT_EQ(audio->playing, 25);
  runner.runFrames(3);
  EXPECT_EQ(oneShots(), 25u);
}

TEST_F(AudioGate, MoreThanTwentyInFlightDropsRequestsUntilTheyFinish) {
  for (int i = 0; i < 21; ++i) audio->PlayOneShot("Punch2", 0.7f);
  runner.runFrames(4);  // all started: the gate is no longer held open
  ASSERT_TRUE(audio->canPlay);
  ASSERT_EQ(audio->playing, 21);
  audio->PlayOneShot("Death", 0.7f);
  EXPECT_TRUE(audio->canPlay);  // dropped: nothing lowered it
  runner.runFrames(15);
  EXPECT_EQ(audio->playing, 0);
  // The dropped request was not queued: the count is still 21 after the others have finished.
  EXPECT_EQ(oneShots(), 21u);
  audio->PlayOneShot("Death", 0.7f);
  runner.runFrames(4);
  EXPECT_EQ(oneShots(), 22u);
}

TEST_F(AudioGate, TracksReplaceEachOtherAndStopIgnoresTheName) {
  audio->Play("BattleCrowd", false);
  ASSERT_FALSE(backend.plays().empty());
  EXPECT_EQ(backend.plays().back().clip, "BattleCrowd");
  EXPECT_TRUE(backend.plays().back().music);
  audio->Play("FillProgress", false);
  EXPECT_EQ(backend.plays().back().clip, "FillProgress");
  audio->Play("Punch2", false);  // an effect is not a track
  EXPECT_EQ(backend.plays().back().clip, "FillProgress");
  audio->Stop("FireworksApplause");
  EXPECT_FALSE(audio->musicSource->isPlaying());
}

}  // namespace
