/*
 * Checks audio sources against a backend that makes no sound but records each accepted request and
 * works out from clip lengths and the clock what would still be heard. The fixture installs a
 * manual clock and this backend as globals, then puts an effects source and a music source on one
 * object. Tests start sounds, move the clock by hand and ask whether a source is playing, so no
 * real time passes.
 */
#include "platform/audio/Audio.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/resource/Resources.h"
#include "platform/scene/Scene.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Audio : ::testing::Test {
  pf::ManualClock clock{1'000'000};
  pf::Resources resources{std::string(STAMPEDE_SOURCE_DIR) + "/assets"};
  pf::NullAudioBackend backend{&resources};
  pf::Scene scene;
  pf::AudioSource& effects = scene.createObject("AudioManager").addComponent<pf::AudioSource>();
  pf::AudioSource& musicSource = effects.gameObject().addComponent<pf::AudioSource>();

  Audio() {
    pf::setClock(&clock);
    pf::setAudioBackend(&backend);
    musicSource.music = true;
  }
  // This body runs before the members are destroyed, so the globals let go of the clock and the
  // backend while both still exist.
  ~Audio() override {
    pf::setAudioBackend(nullptr);
    pf::setClock(nullptr);
  }
  // The clip must exist, since its info is dereferenced at once. The cast drops the fraction of a
  // millisecond, which is why tests add 1 ms to get past the end of a sound.
  int64_t lengthMs(const std::string& clip) {
    return static_cast<int64_t>(backend.clipInfo(backend.loadClip(clip))->lengthSec * 1000.0f);
  }
};

TEST_F(Audio, NullBackendRecordsWhatWasPlayed) {
  effects.playOneShot("Sounds/Punch2", 0.7f);
  clock.advance(50);
  musicSource.clip = "Sounds/BattleCrowd";
  musicSource.loop = false;
  musicSource.play();
  ASSERT_EQ(backend.plays().size(), 2u);
  const auto& shot = backend.plays()[0];
  // The record holds the clip's name without its folder, while requests use the path below the
  // asset root.
  EXPECT_EQ(shot.clip, "Punch2");
  EXPECT_FLOAT_EQ(shot.volume, 0.7f);
  EXPECT_TRUE(shot.oneShot);
  EXPECT_FALSE(shot.music);
  EXPECT_EQ(shot.timeMs, 1'000'000);
  const auto& track = backend.plays()[1];
  EXPECT_EQ(track.clip, "BattleCrowd");
  EXPECT_TRUE(track.music);
  EXPECT_FALSE(track.loop);
  EXPECT_EQ(track.timeMs, 1'000'050);
  EXPECT_NE(shot.source, track.source) << "two sources, two channels";
}

TEST_F(Audio, OneShotsOverlapAndPlayingIsEstimatedFromClipLength) {
  const int64_t punch = lengthMs("Sounds/Punch2"), crowd = lengthMs("Sounds/CrowdCheer");
  ASSERT_GT(punch, 0);
  ASSERT_GT(crowd, punch);
  effects.playOneShot("Sounds/CrowdCheer", 0.7f);
  effects.playOneShot("Sounds/Punch2", 0.7f);
  EXPECT_TRUE(effects.isPlaying());
  // The two steps add up to the longer clip's length plus 1 ms: (punch + 1) + (crowd - punch) =
  // crowd + 1. A source counts as playing until its last voice ends.
  clock.advance(punch + 1);
  EXPECT_TRUE(effects.isPlaying()) << "the longer one still sounds: the second did not cut it";
  clock.advance(crowd - punch);
  EXPECT_FALSE(effects.isPlaying());
}

TEST_F(Audio, LoopingVoicePlaysUntilStopped) {
  effects.clip = "Sounds/Boost";
  effects.loop = true;
  effects.play();
  clock.advance(60'000);
  EXPECT_TRUE(effects.isPlaying());
  effects.stop();
  EXPECT_FALSE(effects.isPlaying());
}

TEST_F(Audio, OneMusicTrackReplacesThePrevious) {
  auto& other = scene.createObject("Music2").addComponent<pf::AudioSource>();
  other.music = true;
  musicSource.clip = "Sounds/BattleCrowd";
  musicSource.play();
  // Source ids start above 0; 0 stands for no source, so it has no voice to name.
  EXPECT_EQ(backend.voiceClip(0), std::nullopt);
  other.clip = "Sounds/FillProgress";
  other.play();
  EXPECT_FALSE(musicSource.isPlaying()) << "music on another source ends this one";
  EXPECT_TRUE(other.isPlaying());
  other.clip = "Sounds/CrowdCheer";
  other.play();  // the same source: its voice is replaced
  ASSERT_EQ(backend.plays().size(), 3u);
  EXPECT_EQ(backend.plays().back().clip, "CrowdCheer");
  EXPECT_TRUE(other.isPlaying());

  effects.clip = "Sounds/Boost";
  effects.play();  // an effect voice is not music and leaves the track alone
  EXPECT_TRUE(other.isPlaying());
}

TEST_F(Audio, PauseAllFreezesEverySoundUntilResumed) {
  const int64_t len = lengthMs("Sounds/Punch3");
  effects.playOneShot("Sounds/Punch3");
  clock.advance(len / 2);
  backend.pauseAll();
  EXPECT_TRUE(backend.isPausedAll());
  clock.advance(60'000);  // an ad plays for a minute
  backend.resumeAll();
  EXPECT_TRUE(effects.isPlaying()) << "the paused minute does not count";
  // Time outside the pause adds up to len + 1. For a length of 401 ms that is 200 before and 202
  // after; writing len - len / 2 keeps the odd millisecond that integer division drops.
  clock.advance(len - len / 2 + 1);
  EXPECT_FALSE(effects.isPlaying());
}

TEST_F(Audio, PausedSourceIsNotPlayingAndResumesWhereItStopped) {
  const int64_t len = lengthMs("Sounds/Upgrade");
  effects.clip = "Sounds/Upgrade";
  effects.play();
  clock.advance(len / 2);
  effects.pause();
  EXPECT_FALSE(effects.isPlaying());
  // The wait is meant to outlast the clip, so a source that kept counting while paused would have
  // finished by the time it resumes.
  clock.advance(10'000);
  effects.unPause();
  EXPECT_TRUE(effects.isPlaying());
  clock.advance(len - len / 2 + 1);
  EXPECT_FALSE(effects.isPlaying());
}

TEST_F(Audio, VolumesAreClampedAndScaled) {
  effects.volume = 0.5f;
  effects.playOneShot("Sounds/Punch2", 0.6f);
  // The source volume and the request's own volume multiply: 0.5 * 0.6 = 0.3. Below, both factors
  // are above 1 and the recorded result must still stop at 1.
  EXPECT_FLOAT_EQ(backend.plays().back().volume, 0.3f);
  effects.setVolume(4.0f);
  effects.playOneShot("Sounds/Punch2", 2.0f);
  EXPECT_FLOAT_EQ(backend.plays().back().volume, 1.0f);
}

TEST_F(Audio, MissingOrUnsafeClipIsLoggedOnceAndPlaysNothing) {
  pf::log::LogCapture log;
  // A path that climbs out of the asset folder gets the same answer as a missing clip. Six
  // requests for two names leave two log lines.
  for (int i = 0; i < 3; ++i) {
    effects.playOneShot("Sounds/NoSuchSound");
    effects.playOneShot("../../etc/passwd");
  }
  EXPECT_TRUE(backend.plays().empty());
  EXPECT_EQ(log.count("no sound clip 'Sounds/NoSuchSound'"), 1u);
  EXPECT_EQ(log.count("no sound clip '../../etc/passwd'"), 1u);
}

TEST_F(Audio, DisablingOrDestroyingASourceStopsIt) {
  effects.clip = "Sounds/Boost";
  effects.loop = true;
  effects.play();
  effects.setEnabled(false);
  EXPECT_FALSE(effects.isPlaying());

  musicSource.clip = "Sounds/BattleCrowd";
  musicSource.loop = true;
  musicSource.play();
  // Both sources sit on this object, so neither reference may be used once the frame has run; the
  // backend is asked instead, and 0 means that no music source is left.
  scene.destroy(musicSource.gameObject());
  scene.frame(0.016f);
  EXPECT_EQ(backend.musicSource(), 0u);
}

TEST_F(Audio, PlayOnAwakeStartsWhenEnabled) {
  auto& obj = scene.createObject("Ambience");
  // The object is inactive while the component is added, which leaves time to set clip and
  // playOnAwake before it wakes. Activation alone then starts the sound, without a frame.
  obj.setActive(false);
  auto& src = obj.addComponent<pf::AudioSource>();
  src.clip = "Sounds/Boost";
  src.playOnAwake = true;
  EXPECT_TRUE(backend.plays().empty());
  obj.setActive(true);
  ASSERT_EQ(backend.plays().size(), 1u);
  EXPECT_EQ(backend.plays()[0].clip, "Boost");
}

// A clock that counts its readings, to see how often the backend looks at the time.
struct CountingClock final : pf::Clock {
  int64_t now = 5'000;
  // Mutable because nowMs() is const in the interface.
  mutable int reads = 0;
  int64_t nowMs() const override {
    ++reads;
    return now;
  }
};

TEST_F(Audio, EachPlayReadsTheClockOnceHoweverManyVoicesSound) {
  CountingClock counting;
  pf::setClock(&counting);
  const pf::AudioSourceId source = backend.createSource();
  const pf::AudioClipId crowd = backend.loadClip("Sounds/CrowdCheer");
  // This clock stands still, so none of the 200 voices can end. If the backend read the time once
  // per voice, the next call would count about 200 readings instead of one.
  for (int i = 0; i < 200; ++i) backend.playOneShot(source, crowd, 1.0f);  // all still sounding
  counting.reads = 0;
  backend.playOneShot(source, crowd, 1.0f);
  EXPECT_EQ(counting.reads, 1);
  counting.reads = 0;
  backend.play(source, crowd, 1.0f, false, false);
  EXPECT_EQ(counting.reads, 1);
  EXPECT_TRUE(backend.isPlaying(source));
  // The counting clock is a local, so the fixture's clock must be back in place before it goes out
  // of scope.
  pf::setClock(&clock);
}

TEST_F(Audio, TheRecordOfPlaysKeepsTheLatestOnly) {
  const pf::AudioSourceId source = backend.createSource();
  const pf::AudioClipId punch = backend.loadClip("Sounds/Punch2");
  // Well past twice the kept number, so old records must have been dropped several times. The size
  // may lie anywhere between one and two times that number, which leaves room for trimming in
  // batches.
  const size_t total = 5 * pf::NullAudioBackend::kPlayRecordsKept + 7;
  for (size_t i = 0; i < total; ++i) {
    clock.advance(1);
    backend.playOneShot(source, punch, 0.5f);
  }
  const auto& plays = backend.plays();
  EXPECT_EQ(backend.playCount(), total);
  EXPECT_GE(plays.size(), pf::NullAudioBackend::kPlayRecordsKept);
  EXPECT_LE(plays.size(), 2 * pf::NullAudioBackend::kPlayRecordsKept);
  // The kept ones are the latest, in order, ending with the last request.
  EXPECT_EQ(plays.back().timeMs, clock.nowMs());
  // Requests are 1 ms apart, so a list without gaps spans size - 1 ms: three records ending at 100
  // begin at 98.
  EXPECT_EQ(plays.front().timeMs, clock.nowMs() - static_cast<int64_t>(plays.size()) + 1);
  backend.clearPlays();
  EXPECT_TRUE(backend.plays().empty());
  EXPECT_EQ(backend.playCount(), 0u);
}

TEST(WavLength, ReadsTheDataChunkAgainstTheByteRate) {
  auto file = std::string(STAMPEDE_SOURCE_DIR) + "/assets/Sounds/Punch2.wav";
  auto len = pf::wavLengthSec(file);
  ASSERT_TRUE(len.has_value());
  // The bounds are loose on purpose: they catch a wrong unit or scale without tying the test to
  // the exact recording.
  EXPECT_GT(*len, 0.05f);
  EXPECT_LT(*len, 2.0f);
  EXPECT_FALSE(pf::wavLengthSec(std::string(STAMPEDE_SOURCE_DIR) + "/assets/Animators/Hero.json").has_value());
}

}  // namespace
