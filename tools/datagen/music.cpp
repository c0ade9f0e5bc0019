// The music: nineteen pieces composed from fixed chord progressions and seeded melodies, played
// offline through FluidSynth with the General MIDI soundfont and encoded as MP3. A track with a
// loop point has an intro exactly that long, then whole bars to the end, so the loop is seamless.
#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "tools/datagen/art.h"
#include "tools/datagen/audio.h"

namespace datagen {

namespace {

struct TrackSpec {
  int bpm;
  int root;            // MIDI note of the key's tonic (around middle C)
  int mode;            // 0 major, 1 natural minor, 2 dorian, 3 harmonic minor
  int progA[8];        // chord roots as scale degrees, one per bar
  int progB[8];
  int lead, pad, bass, arp;  // General MIDI programs (-1: none)
  int drums;           // 0 none, 1 soft, 2 rock, 3 driving, 4 half time
  int density;         // melody rhythm: 0 slow, 1 medium, 2 busy
};

// Track 0 title, then stage and boss pairs, the stage 4 boss twice, stage 7 three times, the endings.
const TrackSpec kTracks[19] = {
    {108, 62, 0, {0, 4, 5, 3, 0, 4, 3, 4}, {5, 3, 0, 4, 5, 3, 4, 4}, 62, 48, 33, 46, 1, 1},
    {140, 64, 0, {0, 0, 3, 4, 0, 0, 3, 4}, {5, 3, 4, 0, 5, 3, 1, 4}, 80, 89, 38, -1, 2, 2},
    {160, 57, 3, {0, 5, 3, 4, 0, 5, 3, 4}, {3, 4, 0, 0, 5, 3, 4, 4}, 30, 48, 33, 81, 3, 2},
    {128, 65, 2, {0, 3, 0, 3, 6, 3, 0, 4}, {3, 6, 0, 4, 3, 6, 4, 4}, 73, 50, 34, 24, 2, 1},
    {150, 62, 1, {0, 6, 5, 4, 0, 6, 5, 4}, {3, 4, 0, 5, 3, 4, 5, 4}, 81, 48, 38, 46, 3, 2},
    {120, 67, 0, {0, 3, 4, 3, 0, 3, 4, 4}, {5, 4, 3, 4, 5, 4, 1, 4}, 11, 89, 33, 8, 1, 1},
    {155, 59, 3, {0, 0, 5, 5, 3, 3, 4, 4}, {5, 3, 0, 4, 5, 3, 4, 4}, 29, 48, 34, 81, 3, 2},
    {132, 60, 1, {0, 5, 6, 0, 0, 5, 6, 4}, {3, 6, 2, 5, 3, 6, 4, 4}, 56, 61, 33, 4, 2, 1},
    {146, 62, 3, {0, 5, 0, 5, 3, 4, 0, 4}, {5, 5, 3, 3, 1, 1, 4, 4}, 30, 48, 38, 81, 3, 2},
    {138, 64, 1, {0, 3, 6, 2, 5, 1, 4, 4}, {0, 6, 5, 4, 0, 6, 5, 4}, 81, 50, 38, 46, 3, 2},
    {116, 63, 0, {0, 5, 1, 4, 0, 5, 1, 4}, {3, 4, 2, 5, 3, 4, 1, 4}, 65, 88, 32, 4, 4, 1},
    {152, 58, 1, {0, 0, 6, 6, 5, 5, 4, 4}, {0, 3, 0, 3, 5, 6, 4, 4}, 40, 48, 33, 46, 3, 2},
    {124, 66, 2, {0, 4, 0, 4, 3, 6, 3, 4}, {5, 6, 0, 3, 5, 6, 4, 4}, 72, 89, 34, 8, 2, 1},
    {158, 61, 3, {0, 5, 3, 4, 0, 5, 1, 4}, {5, 3, 5, 4, 5, 3, 4, 4}, 62, 48, 38, 81, 3, 2},
    {136, 60, 2, {0, 6, 3, 0, 0, 6, 3, 4}, {3, 4, 6, 0, 3, 4, 5, 4}, 80, 50, 33, 46, 2, 2},
    {164, 55, 3, {0, 0, 5, 4, 0, 0, 3, 4}, {5, 5, 3, 3, 1, 4, 0, 4}, 30, 48, 38, 81, 3, 2},
    {170, 62, 1, {0, 6, 5, 6, 0, 6, 5, 4}, {3, 0, 4, 5, 3, 0, 4, 4}, 81, 48, 38, 30, 3, 2},
    {84, 65, 0, {0, 5, 3, 4, 0, 5, 3, 4}, {3, 4, 2, 5, 3, 4, 0, 0}, 73, 48, 32, 46, 0, 0},
    {96, 60, 0, {0, 3, 4, 0, 5, 3, 1, 4}, {3, 4, 0, 5, 3, 4, 0, 0}, 0, 49, 32, 46, 1, 0},
};

// Loop points of the game's track table, in samples at 44100 Hz (0: none, or loop from the start).
const int64_t kLoopPoints[19] = {0, 44100, 529200, 0, 0, 0, 498330, 0, 97461, 425124,
                                 0, 90404, 0, 88200, 0, 639450, 238140, 0, 0};

const char* const kTrackFiles[19] = {"M001", "M002", "M003", "M004", "M005", "M006", "M007",
                                     "M008", "M009a", "M009b", "M010", "M011", "M012", "M013",
                                     "M014", "M015", "M016", "M017", "M018"};

int ScaleNote(const TrackSpec& t, int degree) {
  static const int scales[4][7] = {{0, 2, 4, 5, 7, 9, 11}, {0, 2, 3, 5, 7, 8, 10}, {0, 2, 3, 5, 7, 9, 10},
                                   {0, 2, 3, 5, 7, 8, 11}};
  int octave = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
  int step = degree - octave * 7;
  return t.root + scales[t.mode][step] + 12 * octave;
}

struct Event {
  int64_t at;   // sample
  int order;    // 0 off, 1 program, 2 on: offs first at the same sample
  int channel, key, velocity;
};

class Score {
 public:
  Score(double beatSamples, int64_t bodyStart) : beat_(beatSamples), start_(bodyStart) {}
  int64_t At(double beats) const { return start_ + static_cast<int64_t>(std::llround(beats * beat_)); }
  void Note(int channel, int key, int velocity, double beatStart, double beatLength) {
    if (key < 0 || key > 127) return;
    events.push_back({At(beatStart), 2, channel, key, velocity});
    events.push_back({At(beatStart + beatLength) - 1, 0, channel, key, 0});
  }
  void NoteAtSample(int channel, int key, int velocity, int64_t from, int64_t to) {
    events.push_back({from, 2, channel, key, velocity});
    events.push_back({to - 1, 0, channel, key, 0});
  }
  std::vector<Event> events;

 private:
  double beat_;
  int64_t start_;
};

// One two-bar melodic motif, in scale degrees relative to the chord root, with durations in beats.
struct Motif {
  std::vector<double> lengths;
  std::vector<int> degrees;
};

Motif MakeMotif(Rng& rng, int density) {
  static const std::vector<std::vector<double>> rhythms[3] = {
      {{2, 1, 1, 3, 1}, {1.5, 0.5, 2, 2, 2}, {3, 1, 2, 2}},
      {{1, 0.5, 0.5, 1, 1, 1.5, 0.5, 2}, {0.5, 0.5, 1, 1, 1, 1, 1, 2}, {1.5, 0.5, 1, 1, 1.5, 0.5, 2}},
      {{0.5, 0.5, 0.5, 0.5, 1, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 1, 1},
       {0.25, 0.25, 0.5, 0.5, 0.5, 1, 0.5, 0.5, 0.5, 0.5, 1, 1, 1},
       {0.5, 0.5, 1, 0.5, 0.5, 1, 0.5, 0.5, 0.5, 0.5, 2}}};
  Motif m;
  m.lengths = rhythms[density][rng.Int(3)];
  int d = rng.Int(3) * 2;  // start on a chord tone
  for (size_t i = 0; i < m.lengths.size(); ++i) {
    m.degrees.push_back(d);
    int step = rng.Int(5) - 2;
    if (step == 0) step = rng.Int(2) ? 1 : -1;
    d = std::max(-2, std::min(7, d + step));
  }
  m.degrees.back() = (m.degrees.back() / 2) * 2;  // end on a chord tone
  return m;
}

void AddDrums(Score& s, int style, double barBeat, bool fill, bool crash) {
  const int ch = 9;
  if (style == 0) return;
  if (crash) s.Note(ch, 49, 90, barBeat, 1);
  for (int e = 0; e < 8; ++e) {
    double b = barBeat + e * 0.5;
    bool onBeat = e % 2 == 0;
    if (style == 1) {
      if (e == 0 || e == 5) s.Note(ch, 36, 70, b, 0.5);
      if (e == 4) s.Note(ch, 37, 60, b, 0.5);
      if (onBeat) s.Note(ch, 51, 50, b, 0.5);
    } else if (style == 4) {
      if (e == 0 || e == 3) s.Note(ch, 36, 95, b, 0.5);
      if (e == 4) s.Note(ch, 38, 100, b, 0.5);
      s.Note(ch, 42, 55, b, 0.5);
    } else {
      // Rock: kicks on 1, the "and" of 2, 3 and 4; driving: four on the floor and a pickup.
      bool kick = style == 3 ? (e % 2 == 0 || e == 7) : (e == 0 || e == 3 || e == 4 || e == 6);
      if (kick) s.Note(ch, 36, e % 2 ? 85 : 100, b, 0.5);
      if (e == 2 || e == 6) s.Note(ch, 38, 105, b, 0.5);
      s.Note(ch, e == 7 && style == 3 ? 46 : 42, onBeat ? 75 : 55, b, 0.5);
    }
  }
  if (fill) {
    const int toms[4] = {50, 48, 45, 43};
    for (int k = 0; k < 4; ++k) s.Note(ch, toms[k], 90, barBeat + 3 + k * 0.25, 0.25);
  }
}

// Composes the track: intro (exactly the loop point long), then sections A B A' B' ...
std::vector<Event> Compose(int track, int64_t* totalSamples) {
  const TrackSpec& t = kTracks[track];
  const int64_t loop = kLoopPoints[track];
  double beat = 60.0 / t.bpm * kSampleRate;
  int introBeats = 0;
  if (loop > 0) {
    introBeats = std::max(1, static_cast<int>(std::lround(loop / beat)));
    beat = static_cast<double>(loop) / introBeats;  // the body starts on the loop point exactly
  }
  const double bar = 4 * beat;
  int bars = 16;
  while (loop + bars * bar < 32.0 * kSampleRate) bars += 8;
  *totalSamples = loop + static_cast<int64_t>(std::llround(bars * bar));

  Score s(beat, loop);
  Rng rng(0x5EED0000u + static_cast<uint32_t>(track) * 7919u);
  // Programs on their channels at sample 0.
  auto program = [&](int ch, int prog) {
    if (prog >= 0) s.events.push_back({0, 1, ch, prog, 0});
  };
  program(0, t.lead);
  program(1, t.pad);
  program(2, t.bass);
  program(3, t.arp);

  // Intro: the first chord swells on the pad and the bass holds the tonic.
  if (loop > 0) {
    int64_t from = 0, to = loop;
    for (int k = 0; k < 3; ++k) s.NoteAtSample(1, ScaleNote(t, 2 * k) - 12, 70, from, to);
    s.NoteAtSample(2, ScaleNote(t, 0) - 24, 80, from, to);
    // Long intros move: the tonic chord broken in quarters, and a soft ride.
    for (int k = 0; k + 4 < introBeats; ++k) {
      double b = k - introBeats;
      if (t.arp >= 0) s.Note(3, ScaleNote(t, (k % 3) * 2), 60, b, 1);
      if (t.drums > 0 && k >= introBeats / 2) s.Note(9, 51, 45 + 4 * (k % 2), b, 1);
    }
    // A pickup figure in the last bar of a longer intro, so the body's entry is heard.
    if (introBeats >= 4) {
      double last = -4;
      for (int k = 0; k < 4; ++k) s.Note(t.arp >= 0 ? 3 : 0, ScaleNote(t, k * 2), 75, last + k, 1);
    }
  }

  Motif a1 = MakeMotif(rng, t.density), a2 = MakeMotif(rng, t.density);
  Motif b1 = MakeMotif(rng, t.density), b2 = MakeMotif(rng, t.density);
  for (int barIndex = 0; barIndex < bars; ++barIndex) {
    int section = (barIndex / 8) % 2;  // 0 A, 1 B
    int inSection = barIndex % 8;
    bool variation = (barIndex / 16) % 2 == 1;
    const int* prog = section == 0 ? t.progA : t.progB;
    int chord = prog[inSection];
    double b0 = barIndex * 4.0;

    // Pad: the chord, held for the bar.
    if (t.pad >= 0)
      for (int k = 0; k < 3; ++k) s.Note(1, ScaleNote(t, chord + 2 * k) - 12, 58, b0, 4);
    // Bass: root pattern by drum style.
    int bassRoot = ScaleNote(t, chord) - 24;
    if (t.drums >= 3) {
      for (int e = 0; e < 8; ++e) s.Note(2, bassRoot + (e == 3 || e == 7 ? 12 : 0), 92, b0 + e * 0.5, 0.45);
    } else if (t.drums == 0) {
      s.Note(2, bassRoot, 80, b0, 2);
      s.Note(2, ScaleNote(t, chord + 4) - 24, 70, b0 + 2, 2);
    } else {
      s.Note(2, bassRoot, 90, b0, 1.5);
      s.Note(2, bassRoot, 80, b0 + 1.5, 0.5);
      s.Note(2, bassRoot + 7, 80, b0 + 2, 1);
      s.Note(2, bassRoot, 80, b0 + 3, 1);
    }
    // Arpeggio: chord tones in eighths (sixteenths for the fast pieces).
    if (t.arp >= 0) {
      double step = t.bpm >= 145 ? 0.25 : 0.5;
      int pattern[4] = {0, 2, 4, 2};
      for (int k = 0; k < static_cast<int>(4 / step); ++k)
        s.Note(3, ScaleNote(t, chord + pattern[k % 4] + (k % 8 >= 4 ? 7 : 0)), 62, b0 + k * step, step * 0.9);
    }
    // Melody: two-bar motifs; the second half of each section answers the first.
    if (inSection % 2 == 0) {
      const Motif& m = section == 0 ? (inSection < 4 ? a1 : a2) : (inSection < 4 ? b1 : b2);
      double pos = b0;
      int shift = variation ? 2 : 0;
      for (size_t i = 0; i < m.lengths.size(); ++i) {
        int chordHere = prog[std::min(7, inSection + static_cast<int>((pos - b0) / 4))];
        int degree = chordHere + m.degrees[i] + (i + 1 == m.lengths.size() && inSection == 6 ? 0 : shift % 2);
        int vel = 90 + ((i % 2) ? -10 : 5);
        s.Note(0, ScaleNote(t, degree) + (t.root < 62 ? 12 : 0), vel, pos, m.lengths[i] * 0.92);
        pos += m.lengths[i];
      }
    }
    AddDrums(s, t.drums, b0, inSection == 7, inSection == 0);
  }
  std::stable_sort(s.events.begin(), s.events.end(), [](const Event& x, const Event& y) {
    return x.at != y.at ? x.at < y.at : x.order < y.order;
  });
  return s.events;
}

void Silent(int, const char*, void*) {}

}  // namespace

int TrackOfMusicFile(const std::string& path) {
  if (path.find("Data/bgm/") != 0) return -1;
  std::string stem = Stem(path);
  for (int i = 0; i < 19; ++i)
    if (stem == kTrackFiles[i]) return i;
  return -1;
}

int64_t LoopPointOfTrack(int track) { return track >= 0 && track < 19 ? kLoopPoints[track] : 0; }

bool MakeMusicTrack(int track, const std::string& soundFont, std::vector<uint8_t>* file, std::string* error) {
  if (track < 0 || track >= 19) {
    *error = "no such track";
    return false;
  }
  static bool quiet = [] {
    for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level) fluid_set_log_function(level, Silent, nullptr);
    return true;
  }();
  (void)quiet;
  int64_t total = 0;
  std::vector<Event> events = Compose(track, &total);

  // FluidSynth fills shared tables when the first synth is made: make synths one at a time.
  static std::mutex creation;
  std::unique_lock<std::mutex> hold(creation);
  fluid_settings_t* settings = new_fluid_settings();
  fluid_settings_setnum(settings, "synth.sample-rate", kSampleRate);
  fluid_settings_setint(settings, "synth.cpu-cores", 1);
  fluid_settings_setint(settings, "synth.chorus.active", 0);
  fluid_settings_setint(settings, "synth.reverb.active", 1);
  fluid_settings_setnum(settings, "synth.gain", 0.5);
  fluid_settings_setint(settings, "synth.polyphony", 128);
  fluid_synth_t* synth = new_fluid_synth(settings);
  hold.unlock();  // loading goes through FluidSynth's own locked sample cache
  if (!synth || fluid_synth_sfload(synth, soundFont.c_str(), 1) == FLUID_FAILED) {
    if (synth) delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    *error = "cannot load the soundfont " + soundFont;
    return false;
  }
  std::vector<float> left(static_cast<size_t>(total)), right(static_cast<size_t>(total));
  int64_t pos = 0;
  size_t next = 0;
  while (pos < total) {
    while (next < events.size() && events[next].at <= pos) {
      const Event& e = events[next++];
      if (e.order == 1) fluid_synth_program_change(synth, e.channel, e.key);
      else if (e.order == 2) fluid_synth_noteon(synth, e.channel, e.key, e.velocity);
      else fluid_synth_noteoff(synth, e.channel, e.key);
    }
    int64_t until = next < events.size() ? std::min(total, events[next].at) : total;
    until = std::min(until, pos + 4096);
    if (until <= pos) until = pos + 1;
    int n = static_cast<int>(until - pos);
    fluid_synth_write_float(synth, n, left.data() + pos, 0, 1, right.data() + pos, 0, 1);
    pos = until;
  }
  delete_fluid_synth(synth);
  delete_fluid_settings(settings);

  float peak = 1e-6f;
  for (int64_t i = 0; i < total; ++i) peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
  float scale = 0.89f / peak * 32767;
  std::vector<int16_t> pcm(static_cast<size_t>(total) * 2);
  for (int64_t i = 0; i < total; ++i) {
    pcm[2 * i] = static_cast<int16_t>(std::lround(left[i] * scale));
    pcm[2 * i + 1] = static_cast<int16_t>(std::lround(right[i] * scale));
  }
  return EncodeMp3(pcm, 2, kSampleRate, 128, file, error);
}

}  // namespace datagen
