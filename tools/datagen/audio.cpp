// Sound effects synthesised from oscillators, noise and envelopes; WAV and MP3 encoding.
#include "tools/datagen/audio.h"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <mutex>

#include "tools/datagen/art.h"

namespace datagen {

namespace {

// Two pi, which turns a phase measured in cycles into radians for std::sin.
constexpr double kTwoPi = 6.283185307179586;

// Little-endian writer into a buffer sized up front.
struct Writer {
  // Writes go through operator[], so the caller must size the vector for every byte before
  // writing; at is the next index to write.
  std::vector<uint8_t>& v;
  size_t at = 0;
  // Low byte first, so 0x1234 is stored as 34 12.
  void U16(uint32_t x) {
    v[at++] = x & 0xFF;
    v[at++] = (x >> 8) & 0xFF;
  }
  // Low half first, so 0x00112233 is stored as 33 22 11 00.
  void U32(uint32_t x) {
    U16(x & 0xFFFF);
    U16(x >> 16);
  }
  // Copies exactly four characters and no terminator, so each tag must be at least four characters
  // long.
  void Tag(const char* tag) {
    for (int i = 0; i < 4; ++i) v[at++] = static_cast<uint8_t>(tag[i]);
  }
};

// One voice of an effect: a waveform with a pitch glide and an envelope.
struct Voice {
  enum Wave { Sine, Square, Saw, Triangle, Noise } wave = Sine;
  double start = 0, length = 0.2;          // seconds
  // Render computes f = freq0 * (freq1 / freq0)^t, so freq0 must be nonzero; equal values give a
  // steady pitch.
  double freq0 = 440, freq1 = 440;         // glide from freq0 to freq1 (exponential)
  double attack = 0.005, decayPower = 1;   // linear attack, then (1 - t)^decayPower
  double gain = 0.5;
  double vibratoHz = 0, vibratoDepth = 0;  // relative depth
  // Render filters every wave this way, not only noise, but only NoiseBurst sets a value other
  // than 1.
  double lowpass = 1.0;                    // one-pole coefficient for noise, 1 = none
};

// Mixes all voices into one double buffer that runs to the latest voice end plus 64 samples. It
// then clips to ±1 and scales to ±30000. For voices ending at 0.5 s the buffer is 22050 + 64 =
// 22114 samples.
std::vector<int16_t> Render(const std::vector<Voice>& voices, uint32_t seed) {
  double total = 0;
  for (const Voice& v : voices) total = std::max(total, v.start + v.length);
  size_t n = static_cast<size_t>(std::ceil(total * kSampleRate)) + 64;
  std::vector<double> mix(n, 0.0);
  // One generator is drawn from across all voices in order, so a voice's noise depends on the seed
  // and on every noise voice before it.
  Rng rng(seed);
  for (const Voice& v : voices) {
    // Start and length are truncated to whole samples.
    size_t first = static_cast<size_t>(v.start * kSampleRate);
    size_t count = static_cast<size_t>(v.length * kSampleRate);
    double phase = 0, filtered = 0;
    // The second bound stops a voice at the end of the mix buffer. A zero count skips the voice,
    // so the division by count below never sees zero.
    for (size_t i = 0; i < count && first + i < n; ++i) {
      // t is progress 0..1 through the voice and drives the glide and the decay. sec is the time
      // since the voice started and drives the attack and the vibrato.
      double t = static_cast<double>(i) / count;
      double sec = static_cast<double>(i) / kSampleRate;
      // For freq0 1400 and freq1 700 at t = 0.5: 1400 * 0.5^0.5 ≈ 990 Hz.
      double f = v.freq0 * std::pow(v.freq1 / v.freq0, t);
      if (v.vibratoHz > 0) f *= 1 + v.vibratoDepth * std::sin(kTwoPi * v.vibratoHz * sec);
      // Phase is kept in cycles and accumulated, so pitch changes never make the waveform jump.
      // Subtracting the floor keeps it in [0, 1).
      phase += f / kSampleRate;
      phase -= std::floor(phase);
      double s = 0;
      switch (v.wave) {
        case Voice::Sine: s = std::sin(kTwoPi * phase); break;
        // The square swings ±0.7, while saw and triangle swing ±1.
        case Voice::Square: s = phase < 0.5 ? 0.7 : -0.7; break;
        case Voice::Saw: s = 2 * phase - 1; break;
        // Phase 0 gives 1, phase 0.5 gives -1, and phase 1 gives 1 again.
        case Voice::Triangle: s = 4 * std::fabs(phase - 0.5) - 1; break;
        case Voice::Noise: s = rng.Uniform() * 2 - 1; break;
      }
      // One-pole low-pass: with lowpass 0.08 the output moves 8% of the way toward each new
      // sample, so smaller values give a duller sound.
      filtered += v.lowpass * (s - filtered);
      // A linear rise over attack seconds, then (1 - t)^decayPower. Because t counts from the
      // voice start, decay begins slightly below 1. With decayPower 2 at t = 0.5 the gain is 0.25.
      double env = sec < v.attack ? sec / v.attack : std::pow(1 - t, v.decayPower);
      // Voices add, so overlapping voices can exceed ±1 until the clip below.
      mix[first + i] += filtered * env * v.gain;
    }
  }
  std::vector<int16_t> out(n);
  for (size_t i = 0; i < n; ++i) {
    // Hard clip, then scaling to ±30000, which stays inside the int16 range.
    double s = std::max(-1.0, std::min(1.0, mix[i]));
    out[i] = static_cast<int16_t>(std::lround(s * 30000));
  }
  return out;
}

// Attack, vibrato and lowpass keep their Voice defaults.
Voice Tone(Voice::Wave w, double start, double len, double f0, double f1, double gain, double decay = 1) {
  Voice v;
  v.wave = w;
  v.start = start;
  v.length = len;
  v.freq0 = f0;
  v.freq1 = f1;
  v.gain = gain;
  v.decayPower = decay;
  return v;
}

// Noise samples ignore the 1000 Hz frequency, which only moves the unused phase. The lowpass
// coefficient sets how dark the noise sounds.
Voice NoiseBurst(double start, double len, double lowpass, double gain, double decay = 1.5) {
  Voice v = Tone(Voice::Noise, start, len, 1000, 1000, gain, decay);
  v.lowpass = lowpass;
  return v;
}

// The recipe of each effect, by folder and name: short, and each audibly different.
std::vector<Voice> Recipe(const std::string& folder, const std::string& name) {
  using V = Voice;
  // Folder names are compared case-sensitively: only "enemy" matches here, while the player and
  // others folders accept two spellings.
  if (folder == "enemy") {
    if (name == "shot") return {Tone(V::Square, 0, 0.07, 1400, 700, 0.35, 2)};
    if (name == "star") return {Tone(V::Triangle, 0, 0.12, 900, 2200, 0.45), Tone(V::Sine, 0.03, 0.1, 2600, 3200, 0.25)};
    if (name == "laser") {
      Voice v = Tone(V::Saw, 0, 0.35, 1800, 300, 0.35, 1.2);
      // 30 Hz vibrato with depth 0.05 swings the pitch by ±5% around the glide.
      v.vibratoHz = 30, v.vibratoDepth = 0.05;
      return {v};
    }
    if (name == "sword") return {NoiseBurst(0, 0.18, 0.6, 0.5, 2), Tone(V::Sine, 0, 0.18, 3000, 1500, 0.2)};
    if (name == "bomb") return {NoiseBurst(0, 0.6, 0.08, 0.9, 1.8), Tone(V::Sine, 0, 0.4, 120, 40, 0.6)};
    if (name == "death") return {NoiseBurst(0, 0.3, 0.2, 0.7, 2), Tone(V::Square, 0, 0.15, 500, 120, 0.25)};
    if (name == "bossdeath")
      return {NoiseBurst(0, 1.4, 0.05, 0.9, 1.3), Tone(V::Sine, 0, 1.2, 200, 30, 0.6), NoiseBurst(0.3, 0.8, 0.15, 0.5)};
    if (name == "burst") return {NoiseBurst(0, 0.45, 0.12, 0.8, 2.5), Tone(V::Triangle, 0, 0.3, 300, 60, 0.4)};
    // The second tone starts at 0.09 s, exactly when the first one ends.
    if (name == "bosslife") return {Tone(V::Square, 0, 0.09, 880, 880, 0.3), Tone(V::Square, 0.09, 0.09, 1320, 1320, 0.3)};
    if (name == "breathC") {
      Voice v = NoiseBurst(0, 0.8, 0.03, 0.5, 0.5);
      // A 0.3 s rise on a 0.8 s voice. After the rise the envelope becomes (1 - 0.375)^0.5 ≈ 0.79.
      v.attack = 0.3;
      return {v, Tone(V::Sine, 0, 0.8, 180, 260, 0.2, 0.5)};
    }
    if (name == "breath") {
      Voice v = NoiseBurst(0, 0.7, 0.25, 0.55, 0.7);
      v.attack = 0.05;
      return {v};
    }
  }
  if (folder == "Player" || folder == "player") {
    if (name == "shot") return {Tone(V::Square, 0, 0.05, 2200, 1500, 0.25, 2)};
    if (name == "death") return {Tone(V::Saw, 0, 0.7, 900, 60, 0.5, 0.8), NoiseBurst(0, 0.5, 0.3, 0.4)};
    if (name == "warning") {
      std::vector<Voice> v;
      // Beeps start at 0, 0.22 and 0.44 s and last 0.18 s each, leaving 0.04 s gaps.
      for (int k = 0; k < 3; ++k) v.push_back(Tone(V::Square, k * 0.22, 0.18, 740, 740, 0.35, 0.3));
      return v;
    }
    if (name == "graze") return {NoiseBurst(0, 0.05, 0.9, 0.3, 3), Tone(V::Sine, 0, 0.05, 4000, 5000, 0.15)};
    if (name == "powerup")
      return {Tone(V::Square, 0, 0.08, 523, 523, 0.3), Tone(V::Square, 0.08, 0.08, 659, 659, 0.3),
              Tone(V::Square, 0.16, 0.16, 784, 1046, 0.3)};
    if (name == "item") return {Tone(V::Sine, 0, 0.08, 1568, 2093, 0.4)};
    if (name == "bombup")
      return {Tone(V::Triangle, 0, 0.1, 392, 392, 0.5), Tone(V::Triangle, 0.1, 0.2, 587, 587, 0.5)};
    if (name == "getblue") return {Tone(V::Sine, 0, 0.12, 1046, 1318, 0.4), Tone(V::Sine, 0.05, 0.12, 1568, 1760, 0.25)};
    if (name == "bomb") return {Tone(V::Saw, 0, 1.0, 80, 800, 0.4, 0.6), NoiseBurst(0, 1.0, 0.1, 0.5, 0.8)};
    if (name == "weaponchange") return {Tone(V::Square, 0, 0.06, 660, 660, 0.3), Tone(V::Square, 0.07, 0.06, 990, 990, 0.3)};
    if (name == "bluechange") return {Tone(V::Triangle, 0, 0.15, 600, 1200, 0.45)};
    if (name == "lifeup") {
      std::vector<Voice> v;
      const double notes[] = {523.25, 659.25, 783.99, 1046.5, 783.99, 1046.5};
      // Notes start every 0.09 s. The first five last 0.12 s, so each overlaps the next by 0.03 s.
      // The last note rings for 0.5 s.
      for (int k = 0; k < 6; ++k) v.push_back(Tone(V::Square, k * 0.09, k == 5 ? 0.5 : 0.12, notes[k], notes[k], 0.3, 0.7));
      return v;
    }
  }
  if (folder == "others" || folder == "Others") {
    if (name == "gogo") {
      Voice v = Tone(V::Saw, 0, 0.9, 110, 55, 0.45, 0.5);
      v.vibratoHz = 8, v.vibratoDepth = 0.1;
      return {v, NoiseBurst(0, 0.9, 0.04, 0.4, 0.5)};
    }
    if (name == "kettei") return {Tone(V::Sine, 0, 0.07, 880, 880, 0.45), Tone(V::Sine, 0.07, 0.12, 1318, 1318, 0.45)};
    if (name == "cancel") return {Tone(V::Triangle, 0, 0.15, 660, 330, 0.45)};
    if (name == "move") return {Tone(V::Sine, 0, 0.04, 1200, 1200, 0.35, 2)};
    if (name == "eco") {
      std::vector<Voice> v;
      // Each repeat has half the gain of the one before: 0.4, 0.2, 0.1, 0.05.
      for (int k = 0; k < 4; ++k) v.push_back(Tone(V::Sine, k * 0.15, 0.12, 700, 700, 0.4 * std::pow(0.5, k)));
      return v;
    }
    if (name == "timecount") return {Tone(V::Square, 0, 0.05, 1760, 1760, 0.3, 3)};
  }
  // An unknown folder or name yields no voices, which MakeSoundEffect reports as an error.
  return {};
}

}  // namespace

// Writes a 44-byte header and then 2 bytes per sample. For 22114 samples the data is 44228 bytes
// and the RIFF size field is 36 + 44228. The byte rate is rate * 2 and the block align is 2.
std::vector<uint8_t> EncodeWav(const std::vector<int16_t>& mono, int rate) {
  uint32_t data = static_cast<uint32_t>(mono.size() * 2);
  std::vector<uint8_t> v(44 + data);
  Writer w{v};
  w.Tag("RIFF");
  w.U32(36 + data);
  w.Tag("WAVE");
  w.Tag("fmt ");
  w.U32(16);
  w.U16(1);  // PCM
  w.U16(1);  // mono
  w.U32(rate);
  w.U32(rate * 2);
  w.U16(2);
  w.U16(16);
  w.Tag("data");
  w.U32(data);
  // The cast keeps the two's-complement bits, so -1 is written as FF FF.
  for (int16_t s : mono) w.U16(static_cast<uint16_t>(s));
  return v;
}

bool EncodeMp3(const std::vector<int16_t>& samples, int channels, int rate, int kbps, std::vector<uint8_t>* out,
               std::string* error) {
  // LAME fills shared tables in its first set-up: set encoders up one at a time.
  static std::mutex setup;
  // The lock covers only lame_init through lame_init_params and is released before encoding, so
  // several encodes can run at once.
  std::unique_lock<std::mutex> hold(setup);
  lame_global_flags* gf = lame_init();
  if (!gf) {
    *error = "lame_init failed";
    return false;
  }
  lame_set_num_channels(gf, channels);
  lame_set_in_samplerate(gf, rate);
  lame_set_out_samplerate(gf, rate);
  lame_set_brate(gf, kbps);
  // MONO for one channel; any other count is encoded as joint stereo.
  lame_set_mode(gf, channels == 1 ? MONO : JOINT_STEREO);
  // LAME's quality scale runs from 0 (best, slowest) to 9; 7 favours speed.
  lame_set_quality(gf, 7);
  // Makes the encoder reserve the first frame for the Info tag that is copied in after the flush.
  lame_set_bWriteVbrTag(gf, 1);
  if (lame_init_params(gf) < 0) {
    lame_close(gf);
    *error = "lame_init_params failed";
    return false;
  }
  hold.unlock();
  out->clear();
  // Frames are samples per channel; with two channels, an odd trailing sample is dropped by the
  // integer division.
  const int frames = static_cast<int>(samples.size() / channels);
  const int chunk = 8192;
  // 1.25 * 8192 + 7200 = 17440 bytes per encode call; the flush reuses the same buffer.
  std::vector<unsigned char> buf(static_cast<size_t>(1.25 * chunk + 7200));
  std::vector<int16_t> left(chunk), right(chunk);
  for (int pos = 0; pos < frames; pos += chunk) {
    int n = std::min(chunk, frames - pos);
    int written;
    if (channels == 2) {
      written = lame_encode_buffer_interleaved(gf, const_cast<short*>(samples.data() + 2 * static_cast<size_t>(pos)), n,
                                               buf.data(), static_cast<int>(buf.size()));
    } else {
      // With one channel, the same samples are passed as both the left and the right input.
      written = lame_encode_buffer(gf, samples.data() + pos, samples.data() + pos, n, buf.data(),
                                   static_cast<int>(buf.size()));
    }
    // A negative count is an encoder error; the encoder is closed before returning.
    if (written < 0) {
      lame_close(gf);
      *error = "MP3 encoding failed";
      return false;
    }
    out->insert(out->end(), buf.begin(), buf.begin() + written);
  }
  // The flush emits the frames still buffered inside the encoder.
  int written = lame_encode_flush(gf, buf.data(), static_cast<int>(buf.size()));
  if (written > 0) out->insert(out->end(), buf.begin(), buf.begin() + written);
  // The Info tag (first frame) records the exact length, so decoders drop the encoder padding.
  unsigned char tag[4096];
  size_t tagSize = lame_get_lametag_frame(gf, tag, sizeof tag);
  // The tag overwrites the reserved first frame, and only when it fits inside the output produced.
  if (tagSize > 0 && tagSize <= out->size()) std::copy(tag, tag + tagSize, out->begin());
  lame_close(gf);
  return true;
}

// The folder is the path component just before the file name, so "a/enemy/shot.wav" gives folder
// "enemy". The path therefore needs at least two slashes. The name comes from Stem.
bool MakeSoundEffect(const Entry& e, std::vector<uint8_t>* file, std::string* error) {
  size_t slash = e.path.rfind('/');
  size_t prev = e.path.rfind('/', slash - 1);
  std::string folder = e.path.substr(prev + 1, slash - prev - 1);
  std::string name = Stem(e.path);
  std::vector<Voice> voices = Recipe(folder, name);
  if (voices.empty()) {
    *error = "no sound recipe for " + e.path;
    return false;
  }
  // The noise seed comes from the entry's path.
  std::vector<int16_t> pcm = Render(voices, HashName(e.path));
  // Wav entries become PCM WAV; every other kind becomes a 96 kbps mono MP3.
  if (e.kind == Kind::Wav) {
    *file = EncodeWav(pcm, kSampleRate);
    return true;
  }
  return EncodeMp3(pcm, 1, kSampleRate, 96, file, error);
}

}  // namespace datagen
