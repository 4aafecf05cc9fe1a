#include "sound/voice.h"

namespace gubbos::sound {

const std::array<std::uint8_t, 1033> VoiceFileTemplate{};
SoundBlock TemplateBlock() { return {}; }
Voice::Voice(platform::Machine& m) : machine(m) {}
void Voice::InitVoiceOutput() {}
std::uint16_t Voice::VoiceInit() { return 0xFFFF; }
void Voice::VoiceSetStatusAddress(std::uint16_t*) {}
void Voice::VoiceOutput(const SoundBlock&) {}
void Voice::VoiceStop() {}
void Voice::VoiceTerminate() {}
void Voice::CloseVoiceDriver() {}
void Voice::VoiceFatal(std::string_view) { throw platform::ProgramExit{1}; }

}  // namespace gubbos::sound
