// The SDL machine's picture: the window, its renderer and the VGA card's calls.
#include <SDL.h>

#include <algorithm>
#include <string_view>

#include "platform/sdl/sanitizer_build.h"
#include "platform/sdl/sdl_machine.h"
#include "platform/sdl/window_icon.h"

namespace gubbos::platform::sdl {
namespace {

std::uint8_t Widen6(std::uint8_t v) { return static_cast<std::uint8_t>((v << 2) | (v >> 4)); }

bool IsSoftwareGl(std::string_view renderer) {
  for (std::string_view name : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast",
                                "GDI Generic", "Microsoft Basic Render"})
    if (renderer.find(name) != std::string_view::npos) return true;
  return false;
}

// Whether OpenGL here runs on a graphics card. Under a virtual X server or without a GPU it
// is a software rasteriser, and SDL's own software renderer is far cheaper than that.
bool HardwareOpenGl() {
#ifdef GUBBOS_ASAN
  // Mesa's driver keeps allocations only its own data reaches and is unloaded before the
  // leak checker looks; sanitizer runs take the software renderer without asking it.
  return false;
#endif
  SDL_Window* probe = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!probe) return false;
  bool hardware = false;
  if (SDL_GLContext context = SDL_GL_CreateContext(probe)) {
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int kGlRenderer = 0x1F01;
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    hardware = name != nullptr && !IsSoftwareGl(reinterpret_cast<const char*>(name));
    SDL_GL_DeleteContext(context);
  }
  SDL_DestroyWindow(probe);
  return hardware;
}

}  // namespace

ViewRect FitAspectView(int width, int height) {
  if (width <= 0 || height <= 0) return {};
  ViewRect view;
  if (static_cast<std::int64_t>(width) * 3 > static_cast<std::int64_t>(height) * 4) {
    view.h = height;
    view.w = static_cast<int>((static_cast<std::int64_t>(height) * 4 + 1) / 3);
  } else {
    view.w = width;
    view.h = static_cast<int>((static_cast<std::int64_t>(width) * 3 + 2) / 4);
  }
  view.w = std::min(view.w, width);
  view.h = std::min(view.h, height);
  view.x = (width - view.w) / 2;
  view.y = (height - view.h) / 2;
  return view;
}

std::array<std::uint8_t, 3> SdlMachine::Picture::at(int x, int y) const {
  const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
  return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

// ---------------------------------------------------------------- window and presentation

bool SdlMachine::openVideo(bool offscreen) {
  if (offscreen) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  videoReal_ = driver != "offscreen" && driver != "dummy" && driver != "evdev";
  // SDL falls back on a window nobody sees when there is no display; unless that is what
  // was asked for, it counts as no display at all.
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (!videoReal_ && !offscreen && (asked == nullptr || *asked == '\0')) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }

  // As large a whole multiple of 320 x 240 as fits comfortably on the desktop.
  SDL_Rect usable{0, 0, 1024, 768};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
  int scale = std::min(usable.w * 9 / 10 / 320, usable.h * 9 / 10 / 240);
  scale = std::max(scale, 1);
  window_ = SDL_CreateWindow("Gubbos", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 320 * scale,
                             240 * scale, SDL_WINDOW_RESIZABLE);
  if (!window_) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  SDL_SetWindowMinimumSize(window_, 320, 240);
  if (SDL_Surface* icon = MakeWindowIcon()) {
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
  }
  if (!createRenderer()) {
    closeVideo();
    return false;
  }
  SDL_ShowCursor(SDL_DISABLE);
  SDL_StartTextInput();
  windowEverOpened_ = true;
  hasFocus_ = (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
  // The lock keys as the system has them when we start.
  const SDL_Keymod mods = SDL_GetModState();
  capsLock_ = (mods & KMOD_CAPS) != 0;
  numLock_ = (mods & KMOD_NUM) != 0;
  scrollLock_ = (mods & KMOD_SCROLL) != 0;
  redraw_ = true;
  updatePointerConfinement();
  return true;
}

bool SdlMachine::createRenderer() {
  const char* forced = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  bool software = forced != nullptr && std::string_view(forced) == "software";
  if (forced == nullptr || *forced == '\0') {
    // Only where SDL would pick OpenGL first is there a software rasteriser to avoid.
    SDL_RendererInfo first{};
    const bool glFirst = SDL_GetRenderDriverInfo(0, &first) == 0 && first.name != nullptr &&
                         std::string_view(first.name).starts_with("opengl");
    software = !videoReal_ || (glFirst && !HardwareOpenGl());
  }
  if (software) {
    // The window's own surface, not one more OpenGL texture behind it.
    if (SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION) == nullptr)
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) return false;
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                               kScreenWidth, kScreenHeight);
  if (!texture_) return false;
  // Crisp pixels: nearest neighbour, whatever the scale.
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  return true;
}

void SdlMachine::closeVideo() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_ResetHint(SDL_HINT_VIDEODRIVER);
}

bool SdlMachine::openDisplay() {
  if (!videoTried_) {
    videoTried_ = true;
    if (!openVideo(false)) {
      videoReal_ = false;
      // No display to show a window on: the answers to the display test's question come
      // from the terminal.
      keysFromStdin_ = true;
    }
  }
  return window_ != nullptr;
}

std::string SdlMachine::videoDriver() const {
  const char* name = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
  return name ? name : "";
}

std::string SdlMachine::rendererName() const {
  SDL_RendererInfo info{};
  if (!renderer_ || SDL_GetRendererInfo(renderer_, &info) != 0 || !info.name) return "";
  return info.name;
}

ViewRect SdlMachine::viewRect() const {
  if (!renderer_) return {};
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return FitAspectView(w, h);
}

void SdlMachine::setWindowSize(int width, int height) {
  if (!window_) return;
  SDL_SetWindowSize(window_, width, height);
  redraw_ = true;
  updatePointerConfinement();
}

bool SdlMachine::fullscreen() const {
  return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SdlMachine::toggleFullscreen() {
  if (!window_) return;
  SDL_SetWindowFullscreen(window_, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  redraw_ = true;
  updatePointerConfinement();
}

void SdlMachine::present(bool capture, Picture* picture) {
  if (!renderer_) return;
  const bool graphics = mode_ == kModeGraphics;
  if (graphics) {
    composed_ = screen_;
    if (mouse_.visible()) mouse_.drawCursor(composed_);
  }
  const bool same =
      shownMode_ == mode_ && (!graphics || (composed_ == shownFrame_ && dac_ == shownDac_));
  if (same && !redraw_ && !capture) return;

  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (graphics) {
    if (dac_ != shownDac_ || shownMode_ != mode_) {
      for (int i = 0; i < 256; ++i) {
        colours_[i] = 0xFF000000u | (Widen6(dac_[i * 3]) << 16) | (Widen6(dac_[i * 3 + 1]) << 8) |
                      Widen6(dac_[i * 3 + 2]);
      }
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
      for (int y = 0; y < kScreenHeight; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) +
                                                     static_cast<std::ptrdiff_t>(y) * pitch);
        const std::uint8_t* src = composed_.data() + y * kScreenWidth;
        for (int x = 0; x < kScreenWidth; ++x) row[x] = colours_[src[x]];
      }
      SDL_UnlockTexture(texture_);
    }
    const ViewRect view = FitAspectView(outW, outH);
    const SDL_Rect dst{view.x, view.y, view.w, view.h};
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
    shownFrame_ = composed_;
    shownDac_ = dac_;
  }
  shownMode_ = mode_;
  if (capture && picture) {
    picture->width = outW;
    picture->height = outH;
    picture->rgb.assign(static_cast<std::size_t>(outW) * outH * 3, 0);
    SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, picture->rgb.data(), outW * 3);
  }
  SDL_RenderPresent(renderer_);
  redraw_ = false;
  ++framesDrawn_;
}

SdlMachine::Picture SdlMachine::capture() {
  Picture picture;
  present(true, &picture);
  return picture;
}

void SdlMachine::setVideoMode(std::uint8_t mode) {
  if (mode == kModeGraphics) {
    if (!openDisplay()) {
      // The player went on without a display: the game still runs, on an invisible one.
      if (!SDL_WasInit(SDL_INIT_VIDEO)) openVideo(true);
    }
    screen_.fill(0);
  } else {
    exitText_.clear();
  }
  mode_ = mode;
  redraw_ = true;
  updatePointerConfinement();
  present(false, nullptr);
}

DisplayCombination SdlMachine::readDisplayCombination() {
  // 08h: VGA with an analogue colour display; 04h: an EGA, which the game does not take.
  return {0x1A, static_cast<std::uint8_t>(openDisplay() ? 0x08 : 0x04)};
}

void SdlMachine::dacWriteIndex(std::uint8_t index) { dacPort_.setIndex(index); }

void SdlMachine::dacWriteData(std::uint8_t value) { dacPort_.write(dac_, value); }

void SdlMachine::dacReadAll(std::span<std::uint8_t, kDacBytes> out) {
  std::copy(dac_.begin(), dac_.end(), out.begin());
}

}  // namespace gubbos::platform::sdl
