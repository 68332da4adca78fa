// Making the sound effects from their descriptions.
#include "sound_synth.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "source_text.h"

namespace zintaro::content {

namespace {

// Harmonics stop below the highest frequency 8000 samples a second can carry, so square and
// saw waves stay free of the whistles that aliasing would add.
constexpr double kHighestPartial = 3600.0;

bool ParseWave(std::string_view word, Wave& wave) {
  if (word == "sine") wave = Wave::Sine;
  else if (word == "triangle") wave = Wave::Triangle;
  else if (word == "square") wave = Wave::Square;
  else if (word == "saw") wave = Wave::Saw;
  else if (word == "noise") wave = Wave::Noise;
  else return false;
  return true;
}

// The whole word must be a number: strtod has to consume something and stop at the terminating
// zero, so "12ms" fails. strtod also takes "inf" and "nan", which isfinite turns away.
bool ParseNumber(const std::string& word, double& value) {
  char* end = nullptr;
  value = std::strtod(word.c_str(), &end);
  return end != word.c_str() && *end == '\0' && std::isfinite(value);
}

// Word 0 is "tone" itself, so the list must not be empty and the pairs start at word 1. A repeated
// key takes its last value, and a key left out keeps its default from Tone.
bool ParseTone(const std::vector<std::string>& words, Tone& tone, std::string& problem) {
  if ((words.size() - 1) % 2 != 0) {
    problem = "a tone is made of key and value pairs";
    return false;
  }
  for (size_t i = 1; i + 1 < words.size(); i += 2) {
    const std::string& key = words[i];
    const std::string& word = words[i + 1];
    if (key == "wave") {
      if (!ParseWave(word, tone.wave)) {
        problem = "no wave is called '" + word + "'";
        return false;
      }
      continue;
    }
    double value = 0;
    if (!ParseNumber(word, value) || value < 0) {
      problem = "'" + key + "' needs a number of at least 0, not '" + word + "'";
      return false;
    }
    const auto whole = static_cast<int32_t>(std::lround(value));
    if (key == "start") tone.startMs = whole;
    else if (key == "length") tone.lengthMs = whole;
    else if (key == "attack") tone.attackMs = whole;
    else if (key == "release") tone.releaseMs = whole;
    else if (key == "from") tone.fromHz = value;
    else if (key == "to") tone.toHz = value;
    else if (key == "volume") tone.volume = std::min(whole, 100);
    else {
      problem = "a tone has no '" + key + "'";
      return false;
    }
  }
  // Checked after the last pair, because the keys come in any order and defaults count too:
  // "length 30" alone is refused, since the default attack of 2 and release of 40 need 42 ms.
  if (tone.lengthMs <= 0 || tone.attackMs + tone.releaseMs > tone.lengthMs) {
    problem = "a tone's attack and release must fit in its length";
    return false;
  }
  return true;
}

// One period of the wave at phase 0 to 1, from -1 to 1.
double WaveAt(Wave wave, double phase, double hz) {
  switch (wave) {
    case Wave::Sine:
      return std::sin(2 * std::numbers::pi * phase);
    case Wave::Triangle:
      return phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
    case Wave::Square:
    case Wave::Saw: {
      double sum = 0;
      // At 1000 Hz k runs over 1, 2 and 3: the square keeps 1 and 3, the saw keeps all three with
      // the second negated. From 3600 Hz up no partial is left and the result is 0.
      for (int32_t k = 1; k * hz < kHighestPartial; ++k) {
        if (wave == Wave::Square && k % 2 == 0) continue;
        const double sign = (wave == Wave::Saw && k % 2 == 0) ? -1.0 : 1.0;
        sum += sign * std::sin(2 * std::numbers::pi * k * phase) / k;
      }
      // These factors bring the two Fourier sums to waves of height 1.
      return sum * (wave == Wave::Square ? 4 / std::numbers::pi : 2 / std::numbers::pi);
    }
    case Wave::Noise:
      // Noise needs state carried from one sample to the next, so Synthesize makes it itself
      // instead of calling here.
      return 0;
  }
  return 0;
}

// The sample is counted from the tone's own start. With length 100 and release 40 the release
// begins at 60 ms; at 80 ms r is 0.5 and the level is 0.5. ParseTone's length check keeps the
// attack and the release from overlapping.
double Envelope(const Tone& tone, int32_t sample) {
  const double t = sample * 1000.0 / kSampleRate;
  const double length = tone.lengthMs;
  double level = 1;
  if (tone.attackMs > 0 && t < tone.attackMs) level = t / tone.attackMs;
  const double releaseStart = length - tone.releaseMs;
  if (tone.releaseMs > 0 && t > releaseStart) {
    // A raised cosine: the level leaves the sustain and reaches silence with no corner.
    const double r = std::min((t - releaseStart) / tone.releaseMs, 1.0);
    level *= 0.5 * (1 + std::cos(std::numbers::pi * r));
  }
  return t >= length ? 0 : level;
}

}  // namespace

bool ParseSounds(std::string_view fileName, std::string_view text, std::vector<SoundSpec>& sounds,
                 std::string& error) {
  sounds.clear();
  for (const SourceLine& line : SplitLines(text)) {
    const std::vector<std::string> words = Words(line.text);
    // Words returns no empty word, so its first character can be read; leading blanks are already
    // gone, so an indented ';' also starts a comment.
    if (words.empty() || words[0][0] == ';') continue;
    if (words[0] == "sound") {
      if (words.size() != 2) {
        error = Where(fileName, line.number, "'sound' takes the sound's name");
        return false;
      }
      sounds.push_back(SoundSpec{words[1], {}});
      continue;
    }
    if (words[0] != "tone") {
      error = Where(fileName, line.number, "expected 'sound' or 'tone'");
      return false;
    }
    if (sounds.empty()) {
      error =
          Where(fileName, line.number, "a tone belongs to a sound; start one with 'sound NAME'");
      return false;
    }
    Tone tone;
    std::string problem;
    if (!ParseTone(words, tone, problem)) {
      error = Where(fileName, line.number, problem);
      return false;
    }
    sounds.back().tones.push_back(tone);
  }
  return true;
}

std::vector<uint8_t> Synthesize(const SoundSpec& sound) {
  int32_t endMs = 0;
  for (const Tone& tone : sound.tones) endMs = std::max(endMs, tone.startMs + tone.lengthMs);
  const auto count = static_cast<size_t>(endMs) * kSampleRate / 1000;
  std::vector<double> mix(count, 0.0);
  // The noise is the same on every build: a fixed linear congruential sequence.
  uint32_t seed = 0x2545F491u;
  for (const Tone& tone : sound.tones) {
    const auto first = static_cast<size_t>(tone.startMs) * kSampleRate / 1000;
    const auto samples =
        static_cast<int32_t>(static_cast<int64_t>(tone.lengthMs) * kSampleRate / 1000);
    double phase = 0;
    double smooth = 0;
    for (int32_t i = 0; i < samples && first + static_cast<size_t>(i) < count; ++i) {
      // Reaches exactly 1 on the last sample, where the pitch arrives at toHz; a single sample
      // would divide by zero. From 440 to 880 Hz, progress 0.5 gives about 622 Hz.
      const double progress = samples > 1 ? static_cast<double>(i) / (samples - 1) : 0;
      // The pitch glides evenly in musical steps: halfway in time is halfway in octaves.
      const double hz = tone.fromHz * std::pow(tone.toHz / std::max(tone.fromHz, 1.0), progress);
      double value;
      if (tone.wave == Wave::Noise) {
        // The unsigned product wraps, which the sequence relies on. The seed lives outside the
        // tone loop, so a second noise tone continues the sequence instead of repeating it.
        seed = seed * 1664525u + 1013904223u;
        // The upper 24 bits divided by 2^23 give 0 to just under 2, hence -1 to just under 1.
        const double white = static_cast<double>(seed >> 8) / 8388608.0 - 1.0;
        // A one-pole low-pass whose corner follows the tone's frequency dulls the hiss.
        const double k = 1 - std::exp(-2 * std::numbers::pi * hz / kSampleRate);
        smooth += k * (white - smooth);
        value = smooth * 1.6;
      } else {
        value = WaveAt(tone.wave, phase, hz);
      }
      // Phase is accumulated rather than computed from i, so a gliding pitch bends the wave
      // without a jump. At 440 Hz each sample adds 0.055; dropping the whole part keeps the phase
      // in the range WaveAt expects.
      phase += hz / kSampleRate;
      phase -= std::floor(phase);
      mix[first + static_cast<size_t>(i)] += value * Envelope(tone, i) * tone.volume / 100.0;
    }
  }
  std::vector<uint8_t> out(count);
  for (size_t i = 0; i < count; ++i) {
    // Overlapping tones can add up past full scale. A mix of -1, 0 or 1 becomes 1, 128 or 255, and
    // clamping before the cast keeps louder sums from wrapping round.
    const double v = std::clamp(128.0 + 127.0 * mix[i], 0.0, 255.0);
    out[i] = static_cast<uint8_t>(std::lround(v));
  }
  return out;
}

}  // namespace zintaro::content
