#include "platform/sdl/sdl_machine.h"

#include <SDL.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>

#include "platform/sdl/dos_files.h"
#include "platform/sdl/window_icon.h"

#if defined(__SANITIZE_ADDRESS__)
#define GUBBOS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GUBBOS_ASAN 1
#endif
#endif

namespace gubbos::platform {
namespace sdl {
namespace {

constexpr std::int64_t kRetracePeriodUs = 1'000'000 / 70;
// Polls that find nothing new within one frame before each further one sleeps a little:
// a frame loop polls a few times per frame and must not be slowed, a busy wait polls
// thousands of times and must not burn a core.
constexpr int kPollsBeforeSleep = 4;
constexpr std::int64_t kIdleSleepUs = 1000;
// Audio: the callback's buffer, and what the schedule keeps in hand on top of it for the
// callers' wake-up jitter and the device's own buffering.
constexpr int kAudioBufferSamples = 128;
constexpr std::int64_t kAudioMarginSamples = 240;

// Set by Ctrl+C; the next machine call on the main thread turns it into a shutdown.
std::atomic<bool> gInterrupted{false};
struct sigaction gOldInt {};
struct sigaction gOldTerm {};

void OnInterrupt(int signal) {
  if (gInterrupted.exchange(true)) {
    // A second Ctrl+C while the first is still being handled ends the program at once.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
  }
}

void InstallSignalHandlers() {
  gInterrupted = false;
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &gOldInt);
  sigaction(SIGTERM, &action, &gOldTerm);
}

void RestoreSignalHandlers() {
  sigaction(SIGINT, &gOldInt, nullptr);
  sigaction(SIGTERM, &gOldTerm, nullptr);
}

std::uint8_t Widen6(std::uint8_t v) { return static_cast<std::uint8_t>((v << 2) | (v >> 4)); }

// The key a character typed on a terminal stands for, by its position on a US keyboard.
std::uint16_t KeyFromCharacter(unsigned char c) {
  if (c == '\n' || c == '\r') return 0x1C0D;
  if (c == 27) return 0x011B;
  if (c == 8 || c == 127) return 0x0E08;
  if (c == '\t') return 0x0F09;
  if (c == ' ') return 0x3920;
  struct Row {
    std::string_view plain, shifted;
    std::uint8_t firstScan;
  };
  static constexpr Row kRows[] = {
      {"1234567890-=", "!@#$%^&*()_+", 0x02},
      {"qwertyuiop[]", "QWERTYUIOP{}", 0x10},
      {"asdfghjkl;'`", "ASDFGHJKL:\"~", 0x1E},
      {"zxcvbnm,./", "ZXCVBNM<>?", 0x2C},
  };
  for (const auto& row : kRows) {
    auto pos = row.plain.find(static_cast<char>(c));
    if (pos == std::string_view::npos) pos = row.shifted.find(static_cast<char>(c));
    if (pos != std::string_view::npos)
      return static_cast<std::uint16_t>(((row.firstScan + pos) << 8) | c);
  }
  if (c == '\\' || c == '|') return static_cast<std::uint16_t>(0x2B00 | c);
  return c;
}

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

SdlMachine::SdlMachine()
    : mainThread_(std::this_thread::get_id()), epoch_(std::chrono::steady_clock::now()) {
  InstallSignalHandlers();
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_APP_NAME, "Gubbos");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
  SDL_Init(0);
  clock_.restart(0);
}

SdlMachine::~SdlMachine() {
  timer_.remove();
  voiceClose();
  closeVideo();
  SDL_Quit();
  RestoreSignalHandlers();
}

std::int64_t SdlMachine::nowUs() const {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                               epoch_)
      .count();
}

void SdlMachine::sleepUs(std::int64_t us) {
  if (us > 0) std::this_thread::sleep_for(std::chrono::microseconds(us));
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

bool SdlMachine::viewInWindow(float& x, float& y, float& w, float& h) const {
  if (!window_ || !renderer_) return false;
  int winW = 0, winH = 0, outW = 0, outH = 0;
  SDL_GetWindowSize(window_, &winW, &winH);
  SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  if (winW <= 0 || winH <= 0 || outW <= 0 || outH <= 0) return false;
  const ViewRect view = FitAspectView(outW, outH);
  const float sx = static_cast<float>(winW) / static_cast<float>(outW);
  const float sy = static_cast<float>(winH) / static_cast<float>(outH);
  x = view.x * sx;
  y = view.y * sy;
  w = view.w * sx;
  h = view.h * sy;
  return w > 0 && h > 0;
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

void SdlMachine::updatePointerConfinement() {
  if (!window_ || !videoReal_) return;
  float x, y, w, h;
  const bool confine =
      mode_ == kModeGraphics && hasFocus_ && !shutdownPending_ && viewInWindow(x, y, w, h);
  if (!confine) {
    SDL_SetWindowMouseRect(window_, nullptr);
    SDL_SetWindowMouseGrab(window_, SDL_FALSE);
    return;
  }
  // The pointer stops at the picture's edges, so columns 0 and 319 can be reached for
  // scrolling whether the window is small, large or the whole screen.
  const SDL_Rect rect{static_cast<int>(x + 0.5f), static_cast<int>(y + 0.5f),
                      std::max(1, static_cast<int>(w)), std::max(1, static_cast<int>(h))};
  if (SDL_SetWindowMouseRect(window_, &rect) != 0) SDL_SetWindowMouseGrab(window_, SDL_TRUE);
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

// ---------------------------------------------------------------- events

void SdlMachine::requestShutdown() {
  if (shutdownPending_) return;
  shutdownPending_ = true;
  // The player asked to leave: the window goes at once, the program's own shutdown follows.
  if (window_) {
    updatePointerConfinement();
    SDL_HideWindow(window_);
  }
}

void SdlMachine::pumpEvents() {
  if (std::this_thread::get_id() != mainThread_) return;
  if (SDL_WasInit(SDL_INIT_VIDEO)) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handleEvent(event);
  }
  if (gInterrupted.load()) requestShutdown();
  if (shutdownPending_ && !shutdownThrown_) {
    shutdownThrown_ = true;
    throw ShutdownRequest{};
  }
}

void SdlMachine::handleEvent(const SDL_Event& event) {
  if (event.type != SDL_TEXTINPUT && event.type != SDL_TEXTEDITING) {
    if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) textForLastKey_ = false;
  }
  switch (event.type) {
    case SDL_QUIT:
      requestShutdown();
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          requestShutdown();
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          hasFocus_ = true;
          if (mode_ == kModeGraphics && window_ && videoReal_) {
            // Bring the system pointer onto the game's own, so that confining it to the
            // picture does not make it jump.
            float x, y, w, h;
            int px = 0, py = 0, wx = 0, wy = 0;
            SDL_GetGlobalMouseState(&px, &py);
            SDL_GetWindowPosition(window_, &wx, &wy);
            if (viewInWindow(x, y, w, h)) {
              const float rx = static_cast<float>(px - wx), ry = static_cast<float>(py - wy);
              if (rx < x || ry < y || rx >= x + w || ry >= y + h) {
                warpX_ = static_cast<int>(x + (mouse_.x() + 0.5f) * w / kMouseUnitsX);
                warpY_ = static_cast<int>(y + (mouse_.y() + 0.5f) * h / kMouseUnitsY);
                warpPending_ = true;
                SDL_WarpMouseInWindow(window_, warpX_, warpY_);
              }
            }
          }
          updatePointerConfinement();
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          hasFocus_ = false;
          // Keys held when the focus went are not seen being let go.
          leftShift_ = rightShift_ = leftCtrl_ = rightCtrl_ = leftAlt_ = rightAlt_ = false;
          buttonsHeld_ = 0;
          updatePointerConfinement();
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
          redraw_ = true;
          updatePointerConfinement();
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
          redraw_ = true;
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN:
      handleKey(event, true);
      break;
    case SDL_KEYUP:
      handleKey(event, false);
      break;
    case SDL_TEXTINPUT:
      // The layout's own character for the key just pushed (Shift and Caps Lock applied by
      // the system), where it is one the PC has.
      if (textForLastKey_) {
        textForLastKey_ = false;
        const std::uint8_t c = TextCharacter(event.text.text);
        if (std::uint16_t* key = keys_.last(); key && c != 0)
          *key = static_cast<std::uint16_t>((*key & 0xFF00) | c);
      }
      break;
    case SDL_MOUSEMOTION:
      pointerToUnits(event.motion.x, event.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      std::uint16_t bit = 0;
      if (event.button.button == SDL_BUTTON_LEFT) bit = 1;
      if (event.button.button == SDL_BUTTON_RIGHT) bit = 2;
      if (event.button.button == SDL_BUTTON_MIDDLE) bit = 4;
      if (event.type == SDL_MOUSEBUTTONDOWN) {
        buttonsHeld_ |= bit;
        buttonsPressed_ |= bit;
      } else {
        buttonsHeld_ &= static_cast<std::uint16_t>(~bit);
      }
      pointerToUnits(event.button.x, event.button.y);
      break;
    }
    case SDL_AUDIODEVICEREMOVED:
      if (!event.adevice.iscapture && event.adevice.which == audioDevice_.load()) {
        // The output went away (unplugged): carry on with whatever device is there now.
        voiceClose();
        voiceOpen();
      }
      break;
    default:
      break;
  }
}

void SdlMachine::handleKey(const SDL_Event& event, bool down) {
  const SDL_Scancode sc = event.key.keysym.scancode;
  const auto mods = static_cast<SDL_Keymod>(event.key.keysym.mod);
  switch (sc) {
    case SDL_SCANCODE_LSHIFT:
      leftShift_ = down;
      return;
    case SDL_SCANCODE_RSHIFT:
      rightShift_ = down;
      return;
    case SDL_SCANCODE_LCTRL:
      leftCtrl_ = down;
      return;
    case SDL_SCANCODE_RCTRL:
      rightCtrl_ = down;
      return;
    case SDL_SCANCODE_LALT:
      leftAlt_ = down;
      return;
    case SDL_SCANCODE_RALT:
      rightAlt_ = down;
      return;
    default:
      break;
  }
  // The lock states as the system keeps them, which also knows about their lights.
  capsLock_ = (mods & KMOD_CAPS) != 0;
  numLock_ = (mods & KMOD_NUM) != 0;
  scrollLock_ = (mods & KMOD_SCROLL) != 0;
  if (!down) return;
  if (sc == SDL_SCANCODE_CAPSLOCK || sc == SDL_SCANCODE_NUMLOCKCLEAR ||
      sc == SDL_SCANCODE_SCROLLLOCK)
    return;
  const bool alt = leftAlt_ || rightAlt_ || (mods & KMOD_ALT) != 0;
  if ((sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER) && alt) {
    if (!event.key.repeat) toggleFullscreen();
    return;
  }
  if (sc == SDL_SCANCODE_INSERT && !event.key.repeat) insert_ = !insert_;
  const std::uint8_t scan = PcScanCode(sc);
  if (scan == 0) return;
  KeyModifiers keyMods;
  keyMods.shift = leftShift_ || rightShift_ || (mods & KMOD_SHIFT) != 0;
  keyMods.ctrl = leftCtrl_ || rightCtrl_ || (mods & KMOD_CTRL) != 0;
  keyMods.alt = alt;
  keyMods.capsLock = capsLock_;
  keyMods.numLock = numLock_;
  const std::uint8_t c = KeyCharacter(sc, event.key.keysym.sym, keyMods);
  // Repeats from holding the key are the BIOS's typematic repeat: more of the same key.
  // AltGr types the layout's third symbols; only the text it makes can tell which.
  const bool altGr = rightAlt_ && !leftAlt_;
  if (keys_.push(static_cast<std::uint16_t>((scan << 8) | c)))
    textForLastKey_ = !keyMods.ctrl && (altGr || (!keyMods.alt && c >= 32));
}

void SdlMachine::pointerToUnits(int windowX, int windowY) {
  if (warpPending_) {
    // The motion our own warp caused: the driver keeps the exact position it was given.
    if (windowX == warpX_ && windowY == warpY_) return;
    warpPending_ = false;
  }
  float x, y, w, h;
  if (!viewInWindow(x, y, w, h)) return;
  const float ux = (static_cast<float>(windowX) + 0.5f - x) * kMouseUnitsX / w;
  const float uy = (static_cast<float>(windowY) + 0.5f - y) * kMouseUnitsY / h;
  const int cx = std::clamp(static_cast<int>(std::floor(ux)), 0, kMouseUnitsX - 1);
  const int cy = std::clamp(static_cast<int>(std::floor(uy)), 0, kMouseUnitsY - 1);
  mouse_.moveTo(cx, cy);
}

bool SdlMachine::readStdinKey() {
  pollfd fd{STDIN_FILENO, POLLIN, 0};
  if (::poll(&fd, 1, 0) <= 0 || (fd.revents & (POLLIN | POLLHUP)) == 0) return false;
  unsigned char c = 0;
  const ssize_t got = ::read(STDIN_FILENO, &c, 1);
  if (got <= 0) {
    // The end of the input: once the keys typed before it are used up, a read that waits for
    // another ends the game as if the window had been closed.
    keysFromStdin_ = false;
    stdinEnded_ = true;
    return false;
  }
  keys_.push(KeyFromCharacter(c));
  return true;
}

// ---------------------------------------------------------------- the 70 Hz clock

void SdlMachine::passRetrace(std::int64_t now) {
  clock_.pass(now);
  ++retracesPassed_;
  emptyPolls_ = 0;
  present(false, nullptr);
}

void SdlMachine::service() {
  if (std::this_thread::get_id() != mainThread_) return;
  if (keysFromStdin_) readStdinKey();
  pumpEvents();
  const std::int64_t now = nowUs();
  if (clock_.due(now)) passRetrace(now);
}

void SdlMachine::idlePoll() {
  if (++emptyPolls_ > kPollsBeforeSleep) sleepUs(kIdleSleepUs);
}

void SdlMachine::waitRetrace() {
  if (keysFromStdin_) readStdinKey();
  pumpEvents();
  std::int64_t now = nowUs();
  if (shutdownPending_) {
    // Leaving: nothing is shown any more, so nothing is waited for.
    clock_.pass(clock_.next());
    ++retracesPassed_;
    waited_ = clock_.passed();
  } else {
    if (clock_.due(now)) passRetrace(now);
    std::int64_t target = waited_ + 1;
    if (target <= clock_.passed()) {
      // The retrace began while the frame was still being worked on: on a fixed schedule
      // the frame is owed, so it starts at once. Long gone ones are not made up.
      if (!clock_.onSchedule(target) || now - clock_.timeOf(target) > RetraceClock::kFarBehindUs)
        target = clock_.passed();
    } else {
      for (;;) {
        now = nowUs();
        const std::int64_t deadline = clock_.next();
        if (now >= deadline) break;
        sleepUs(std::min<std::int64_t>(deadline - now, 5000));
        pumpEvents();
      }
      passRetrace(now);
      target = clock_.passed();
    }
    waited_ = target;
  }
  retraceStampUs_.store(clock_.timeOf(waited_));
}

// ---------------------------------------------------------------- video calls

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

// ---------------------------------------------------------------- mouse driver

std::uint16_t SdlMachine::mouseReset() {
  mouse_.reset();
  buttonsHeld_ = buttonsPressed_ = 0;
  return 0xFFFF;
}

void SdlMachine::mouseShow() { mouse_.show(); }

void SdlMachine::mouseHide() { mouse_.hide(); }

MouseDriverState SdlMachine::mouseState() {
  service();
  const MouseDriverState state{static_cast<std::uint16_t>(buttonsHeld_ | buttonsPressed_),
                               mouse_.x(), mouse_.y()};
  buttonsPressed_ = 0;
  if (state.buttons == lastMouse_.buttons && state.x == lastMouse_.x && state.y == lastMouse_.y)
    idlePoll();
  lastMouse_ = state;
  return state;
}

void SdlMachine::mouseSetPosition(std::uint16_t x, std::uint16_t y) {
  mouse_.moveTo(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
  float vx, vy, vw, vh;
  if (window_ && videoReal_ && SDL_GetMouseFocus() == window_ && viewInWindow(vx, vy, vw, vh)) {
    warpX_ = static_cast<int>(vx + (mouse_.x() + 0.5f) * vw / kMouseUnitsX);
    warpY_ = static_cast<int>(vy + (mouse_.y() + 0.5f) * vh / kMouseUnitsY);
    warpPending_ = true;
    SDL_WarpMouseInWindow(window_, warpX_, warpY_);
  }
}

void SdlMachine::mouseSetRangeX(std::int16_t min, std::int16_t max) { mouse_.setRangeX(min, max); }

void SdlMachine::mouseSetRangeY(std::int16_t min, std::int16_t max) { mouse_.setRangeY(min, max); }

void SdlMachine::mouseSetGraphicsCursor(std::int16_t hotX, std::int16_t hotY,
                                        std::span<const std::uint16_t, 32> masks) {
  mouse_.setGraphicsCursor(hotX, hotY, masks);
}

void SdlMachine::mouseSetTextCursor(std::uint16_t, std::uint16_t, std::uint16_t) {
  // The text screen is not shown in the window, so there is no text cursor to draw.
}

// ---------------------------------------------------------------- keyboard BIOS

bool SdlMachine::keyWaiting() {
  service();
  if (keys_.empty()) {
    idlePoll();
    return false;
  }
  return true;
}

std::uint16_t SdlMachine::readKey() {
  for (;;) {
    service();
    if (!keys_.empty()) return keys_.pop();
    if (stdinEnded_ && !shutdownPending_) {
      requestShutdown();
      continue;  // the next service throws it
    }
    // Leaving, and nobody will type any more: the key that backs out of everything.
    if (shutdownPending_) return 0x011B;
    sleepUs(kIdleSleepUs);
  }
}

std::uint8_t SdlMachine::shiftFlags() {
  service();
  std::uint8_t bits = 0;
  if (rightShift_) bits |= 0x01;
  if (leftShift_) bits |= 0x02;
  if (leftCtrl_ || rightCtrl_) bits |= 0x04;
  if (leftAlt_ || rightAlt_) bits |= 0x08;
  if (scrollLock_) bits |= 0x10;
  if (numLock_) bits |= 0x20;
  if (capsLock_) bits |= 0x40;
  if (insert_) bits |= 0x80;
  if (bits == lastShift_) idlePoll();
  lastShift_ = bits;
  return bits;
}

void SdlMachine::flushKeys() {
  service();
  keys_.clear();
  textForLastKey_ = false;
}

// ---------------------------------------------------------------- timer

void SdlMachine::timerInstall(TickSink* sink) { timer_.install(sink); }

void SdlMachine::timerRemove() { timer_.remove(); }

void SdlMachine::tickLock() { timer_.lock(); }

void SdlMachine::tickUnlock() { timer_.unlock(); }

// ---------------------------------------------------------------- voice device

void SdlMachine::AudioCallback(void* self, std::uint8_t* stream, int length) {
  auto* machine = static_cast<SdlMachine*>(self);
  machine->voice_.fill(std::span<std::uint8_t>(stream, static_cast<std::size_t>(length)),
                       machine->nowUs());
}

bool SdlMachine::voiceOpen() {
  if (audioDevice_.load() != 0) return true;
  // Audio on its own, so that a missing sound device leaves the window working.
  if (!audioInit_) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    audioInit_ = true;
  }
  SDL_AudioSpec want{};
  want.freq = VoiceScheduler::kRateHz;
  want.format = AUDIO_U8;
  want.channels = 1;
  want.samples = kAudioBufferSamples;
  want.callback = &SdlMachine::AudioCallback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the device really plays.
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) return false;
  voice_.start(have.samples + kAudioMarginSamples);
  audioDevice_.store(device);
  SDL_PauseAudioDevice(device, 0);
  return true;
}

std::int64_t SdlMachine::voiceStampUs() {
  if (timer_.inTick()) {
    return std::chrono::duration_cast<std::chrono::microseconds>(TickTimer::currentTickTime() -
                                                                 epoch_)
        .count();
  }
  // Started by the main flow: at the retrace it is working after, if it is in a frame loop.
  const std::int64_t now = nowUs();
  const std::int64_t retrace = retraceStampUs_.load();
  return now - retrace < 2 * kRetracePeriodUs ? retrace : now;
}

void SdlMachine::voicePlay(std::span<const std::uint8_t> samples) {
  if (audioDevice_.load() == 0) return;
  voice_.play(samples, voiceStampUs(), nowUs());
}

void SdlMachine::voiceStop() {
  if (audioDevice_.load() == 0) return;
  voice_.stop(voiceStampUs());
}

bool SdlMachine::voiceBusy() { return audioDevice_.load() != 0 && voice_.busy(nowUs()); }

void SdlMachine::voiceClose() {
  const SDL_AudioDeviceID device = audioDevice_.exchange(0);
  if (device != 0) SDL_CloseAudioDevice(device);
  voice_.start(0);
  if (audioInit_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioInit_ = false;
  }
}

// ---------------------------------------------------------------- DOS

std::unique_ptr<File> SdlMachine::openFile(std::string_view name) { return OpenDosFile(name); }

TimeOfDay SdlMachine::timeOfDay() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const auto sinceSecond = now - std::chrono::system_clock::from_time_t(seconds);
  const auto hundredths =
      std::chrono::duration_cast<std::chrono::milliseconds>(sinceSecond).count() / 10;
  return {static_cast<std::uint8_t>(local.tm_hour), static_cast<std::uint8_t>(local.tm_min),
          static_cast<std::uint8_t>(std::min<int>(local.tm_sec, 59)),
          static_cast<std::uint8_t>(std::clamp<std::int64_t>(hundredths, 0, 99))};
}

void SdlMachine::delayMs(std::uint32_t ms) {
  const std::int64_t end = nowUs() + static_cast<std::int64_t>(ms) * 1000;
  for (;;) {
    service();
    if (shutdownPending_) return;
    const std::int64_t now = nowUs();
    if (now >= end) return;
    // Wake for every retrace on the way, so the screen goes on being shown.
    sleepUs(std::min({end - now, clock_.next() - now + 50, std::int64_t{5000}}));
  }
}

void SdlMachine::consoleWrite(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  if (windowEverOpened_ && mode_ == kModeText) exitText_.append(text);
}

std::string SdlMachine::exitMessage(int exitCode) const {
  if (!windowEverOpened_ || exitText_.empty()) return "";
  // A normal end prints the closing line and then an empty line; anything else is a report.
  if (exitCode == 0 && exitText_.ends_with("\n\n")) return "";
  std::string text = exitText_;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

void SdlMachine::reportExit(int exitCode) {
  const std::string text = exitMessage(exitCode);
  if (text.empty() || !videoReal_) return;
  // The game is over: only the message stays on the screen.
  if (window_) SDL_HideWindow(window_);
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Gubbos", text.c_str(), nullptr);
}

}  // namespace sdl

// Under the thread sanitizer: the system's OpenGL (looked at to choose a renderer) is not
// built with it, and its own threads would be reported.
#if defined(__SANITIZE_THREAD__)
#define GUBBOS_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define GUBBOS_TSAN 1
#endif
#endif
#ifdef GUBBOS_TSAN
extern "C" const char* __tsan_default_suppressions() {
  return "race:swrast_dri.so\nrace:libLLVM\nrace:libGLX_mesa.so\nrace:libglapi.so\n";
}
#endif

// Under the leak checker: the system's D-Bus library, which SDL uses on X11, keeps a few
// allocations for the life of the process.
#ifdef GUBBOS_ASAN
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif

std::unique_ptr<Machine> MakeSdlMachine() { return std::make_unique<sdl::SdlMachine>(); }

void ReportSdlExit(Machine& machine, int exitCode) {
  if (auto* sdlMachine = dynamic_cast<sdl::SdlMachine*>(&machine)) sdlMachine->reportExit(exitCode);
}

}  // namespace gubbos::platform
