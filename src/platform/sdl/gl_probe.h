// Whether OpenGL here runs on a graphics card. Asking means loading the system's GL driver,
// and without a card that is a software rasteriser of some 50 MB and a dozen threads that
// would stay for the whole run; so the question is put to a short-lived copy of the process,
// and only where a graphics device exists at all.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace gubbos::platform::sdl {

// Renderer names of the software rasterisers GL drivers fall back on.
bool IsSoftwareGl(std::string_view renderer);

// A machine can have hardware GL only with a render device node.
bool HaveGraphicsDevice();
// Whether SDL, left to itself, would draw with OpenGL.
bool OpenGlFirst();

class GlProbe {
 public:
  GlProbe() = default;
  ~GlProbe();
  GlProbe(const GlProbe&) = delete;
  GlProbe& operator=(const GlProbe&) = delete;

  // Puts the question while the process is still a plain one (before its video starts, with
  // no threads of its own), so the copy can open a display of its own.
  void start();
  bool started() const { return pid_ > 0 || answer_.has_value(); }
  // The answer, waiting for it at most this long; no answer counts as no.
  bool hardware(std::chrono::milliseconds wait);

 private:
  void finish(bool answer);

  int pid_ = -1;
  int fd_ = -1;
  std::optional<bool> answer_;
};

}  // namespace gubbos::platform::sdl
