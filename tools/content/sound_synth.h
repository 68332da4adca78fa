// Sound effects made from short descriptions of tones, as 8-bit mono samples.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zintaro::content {

// The game plays its sounds sample for sample in this format.
constexpr int32_t kSampleRate = 8000;

enum class Wave { Sine, Triangle, Square, Saw, Noise };

// One tone of a sound. Its pitch glides from one frequency to the other, its loudness rises
// over the attack and dies away over the release on a smooth curve, so that nothing clicks.
struct Tone {
  int32_t startMs = 0;
  int32_t lengthMs = 100;
  double fromHz = 440;
  double toHz = 440;
  Wave wave = Wave::Sine;
  int32_t volume = 50;  // percent of full scale
  int32_t attackMs = 2;
  int32_t releaseMs = 40;
};

struct SoundSpec {
  std::string name;
  std::vector<Tone> tones;
};

// "sound NAME" starts a sound; each "tone" line after it adds a tone from key and value pairs:
// start, length, attack and release in milliseconds, from and to in hertz, wave (sine,
// triangle, square, saw or noise) and volume in percent. Lines starting with ';' are comments.
bool ParseSounds(std::string_view fileName, std::string_view text, std::vector<SoundSpec>& sounds,
                 std::string& error);

// The sound's unsigned 8-bit samples, silence at 128, as long as its last tone lasts.
std::vector<uint8_t> Synthesize(const SoundSpec& sound);

}  // namespace zintaro::content
