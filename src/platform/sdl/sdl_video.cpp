// The SDL machine's picture: the window, its renderer and the VGA card's calls.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string_view>

#include "platform/sdl/sanitizer_build.h"
#include "platform/sdl/sdl_machine.h"
#include "platform/sdl/window_icon.h"

namespace gubbos::platform::sdl {
namespace {

// How long opening the window waits for the answer to whether OpenGL has a card under it.
constexpr std::chrono::milliseconds kGlProbeWait{1500};

}  // namespace

// Fits the largest 4:3 rectangle into the output and centres it. An output of 1920 x 1080 is too
// wide (5760 > 4320), so the height stays 1080, the width becomes 4321 / 3 = 1440 and x is 240. A
// size of zero or less gives an empty view.
ViewRect FitAspectView(int width, int height) {
  if (width <= 0 || height <= 0) return {};
  ViewRect view;
  // The ratios are compared by cross-multiplying, in 64 bits so that large sizes cannot overflow.
  if (static_cast<std::int64_t>(width) * 3 > static_cast<std::int64_t>(height) * 4) {
    view.h = height;
    // The added 1 here, and the 2 in the other branch, round the division to the nearest pixel.
    view.w = static_cast<int>((static_cast<std::int64_t>(height) * 4 + 1) / 3);
  } else {
    view.w = width;
    view.h = static_cast<int>((static_cast<std::int64_t>(width) * 3 + 2) / 4);
  }
  view.w = std::min(view.w, width);
  view.h = std::min(view.h, height);
  // When the leftover is odd, the extra pixel of border goes to the right or the bottom.
  view.x = (width - view.w) / 2;
  view.y = (height - view.h) / 2;
  return view;
}

// Rows are packed with no padding, three bytes a pixel. Nothing is checked here: x and y must lie
// inside the picture.
std::array<std::uint8_t, 3> SdlMachine::Picture::at(int x, int y) const {
  const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
  return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

// ---------------------------------------------------------------- window and presentation

bool SdlMachine::openVideo(bool offscreen) {
  // Override priority makes this win over a driver named in the environment; closeVideo() resets
  // the hint.
  if (offscreen) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  // On these drivers nobody sees the window, so the pointer is neither confined nor warped, and
  // the picture takes the software path unless a render driver is named.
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
  // A tenth of the desktop is left free. With 1920 x 1080 usable, 1728 / 320 gives 5 and 972 / 240
  // gives 4, so the window opens at 4 times, 1280 x 960.
  int scale = std::min(usable.w * 9 / 10 / 320, usable.h * 9 / 10 / 240);
  // A desktop too small for one whole multiple still gets a 320 x 240 window.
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
    // SDL keeps its own copy of the icon, so the surface is ours to free.
    SDL_FreeSurface(icon);
  }
  if (!createRenderer()) {
    // The renderer may exist without its texture at this point; closeVideo() releases whatever was
    // made.
    closeVideo();
    return false;
  }
  // The system pointer is hidden because present() draws the game's own cursor into the picture.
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

// Chooses between two ways of drawing: the window's surface, scaled by scaler_, or an SDL renderer
// with a streaming texture. surfacePath_ records the choice for outputSize() and present(). A
// false return can leave a renderer behind for the caller to close.
bool SdlMachine::createRenderer() {
  const char* forced = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  bool software = forced != nullptr && std::string_view(forced) == "software";
  // Only a card makes OpenGL worth its cost; a software rasteriser draws far slower than
  // scaling the picture ourselves.
  if (forced == nullptr || *forced == '\0')
    software = !videoReal_ || (OpenGlFirst() && !glProbe_.hardware(kGlProbeWait));
  if (software) {
    // The window's own memory, not an OpenGL texture behind it.
    if (SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION) == nullptr)
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    // The scaler writes 32-bit pixels only; a surface of another depth falls through to the
    // renderer.
    if (surface != nullptr && surface->format->BytesPerPixel == 4) {
      surfacePath_ = true;
      return true;
    }
  }
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) return false;
  // The format matches the ARGB values makeColours() packs when it is given no format.
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                               kScreenWidth, kScreenHeight);
  if (!texture_) return false;
  // Repeated into the prescaled texture: nearest neighbour.
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  return true;
}

// The size is in pixels, which need not equal the window's own units; viewInWindow() converts
// between the two for the mouse.
bool SdlMachine::outputSize(int& width, int& height) const {
  width = height = 0;
  if (surfacePath_ && window_) {
    SDL_GetWindowSizeInPixels(window_, &width, &height);
  } else if (renderer_) {
    SDL_GetRendererOutputSize(renderer_, &width, &height);
  }
  return width > 0 && height > 0;
}

// Releases in order of dependence: textures before their renderer, the renderer before its window.
// Each handle is tested, so a half-finished openVideo() can be undone here too.
void SdlMachine::closeVideo() {
  if (prescaled_) SDL_DestroyTexture(prescaled_);
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  prescaled_ = nullptr;
  // Zero matches no real factor, so the next renderer builds its prescaled texture afresh.
  prescaleX_ = prescaleY_ = 0;
  renderer_ = nullptr;
  surfacePath_ = false;
  colourFormat_ = 0;
  // The surface belongs to the window and goes with it; only the note of it is dropped.
  shownSurface_ = nullptr;
  window_ = nullptr;
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  // Without this the offscreen override would still govern a later openVideo(false).
  SDL_ResetHint(SDL_HINT_VIDEODRIVER);
}

// The real display is tried on the first call only. Later calls just report whether a window
// exists, and that includes the offscreen one setVideoMode() may have opened since.
bool SdlMachine::openDisplay() {
  if (!videoTried_) {
    videoTried_ = true;
    if (!openVideo(false)) {
      // openVideo() can fail after it has found a real driver, so the flag is cleared here.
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
  if (surfacePath_) return "software";
  SDL_RendererInfo info{};
  if (!renderer_ || SDL_GetRendererInfo(renderer_, &info) != 0 || !info.name) return "";
  return info.name;
}

// The view is in output pixels, not window units, and empty while there is no output.
ViewRect SdlMachine::viewRect() const {
  int w = 0, h = 0;
  if (!outputSize(w, h)) return {};
  return FitAspectView(w, h);
}

void SdlMachine::setWindowSize(int width, int height) {
  if (!window_) return;
  SDL_SetWindowSize(window_, width, height);
  redraw_ = true;
  // The picture's edges have moved, so the rectangle that holds the pointer must be worked out
  // again.
  updatePointerConfinement();
}

bool SdlMachine::fullscreen() const {
  return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SdlMachine::toggleFullscreen() {
  if (!window_) return;
  // The desktop kind of full screen keeps the display's resolution; the view is fitted to it.
  SDL_SetWindowFullscreen(window_, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  redraw_ = true;
  updatePointerConfinement();
}

// Turns the 256 palette entries, three bytes each in dac_, into ready 32-bit pixels. The surface
// path passes its surface's format; null means the texture's ARGB layout.
void SdlMachine::makeColours(const SDL_PixelFormat* format) {
  for (int i = 0; i < 256; ++i) {
    const std::uint8_t r = WidenDac(dac_[i * 3]), g = WidenDac(dac_[i * 3 + 1]),
                       b = WidenDac(dac_[i * 3 + 2]);
    colours_[i] = format ? SDL_MapRGBA(format, r, g, b, 255)
                         : 0xFF000000u | (r << 16) | (g << 8) | static_cast<std::uint32_t>(b);
  }
}

// Composes the frame, decides whether it needs showing and hands it to one of the two paths. A
// capture is drawn even when nothing changed, so that there is a picture to read back.
void SdlMachine::present(bool capture, Picture* picture) {
  if (!videoReady()) return;
  const bool graphics = mode_ == kModeGraphics;
  if (graphics) {
    // The cursor goes into a copy, so screen_ never holds it and nothing has to be restored
    // beneath it.
    composed_ = screen_;
    if (mouse_.visible()) mouse_.drawCursor(composed_);
  }
  // Shown again only when something a player could see changed.
  const bool full = redraw_ || shownMode_ != mode_ || (graphics && dac_ != shownDac_);
  // Outside graphics mode there is no frame to compare, so only a full redraw or a capture gets
  // past this.
  if (!full && !capture && (!graphics || composed_ == shownFrame_)) return;
  if (!capture) picture = nullptr;
  if (surfacePath_) {
    presentToSurface(full, picture);
  } else {
    // The colours depend on the palette alone, and a palette change in graphics mode makes full
    // true.
    if (full) makeColours(nullptr);
    presentWithRenderer(picture);
  }
  // Recorded only after drawing, because presentToSurface() compares composed_ with the previous
  // shownFrame_ to find the changed rows.
  shownFrame_ = composed_;
  shownDac_ = dac_;
  shownMode_ = mode_;
  redraw_ = false;
  ++framesDrawn_;
}

// Relies on the surface and the scaler still holding the last picture, and rewrites only the rows
// that differ. Whatever breaks that assumption, such as a new surface, view size or pixel format,
// must set full.
void SdlMachine::presentToSurface(bool full, Picture* picture) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr || surface->format->BytesPerPixel != 4) return;
  const ViewRect view = FitAspectView(surface->w, surface->h);
  // A new surface (the window was resized) holds nothing of the old picture.
  if (surface != shownSurface_ || surface->w != shownSurfaceW_ || surface->h != shownSurfaceH_) {
    shownSurface_ = surface;
    shownSurfaceW_ = surface->w;
    shownSurfaceH_ = surface->h;
    full = true;
  }
  if (view.w != scaler_.width() || view.h != scaler_.height() ||
      surface->format->format != colourFormat_) {
    // Resizing empties the scaler's kept rows, so every source row has to be converted again.
    scaler_.resize(view.w, view.h);
    colourFormat_ = surface->format->format;
    full = true;
  }
  const bool graphics = mode_ == kModeGraphics;
  if (full) makeColours(surface->format);
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  // This blackens the borders as well, and outside graphics mode it is all that is drawn.
  if (full) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));

  // Bands of changed rows, each sent to the display on its own.
  std::array<SDL_Rect, 8> rects{};
  int count = 0;
  if (graphics && view.w > 0 && view.h > 0) {
    auto* origin = static_cast<std::uint8_t*>(surface->pixels) +
                   static_cast<std::ptrdiff_t>(view.y) * surface->pitch + view.x * 4;
    // Up to six unchanged rows are bridged: changes in rows 10 and 17 make one band, in rows 10
    // and 18 two.
    constexpr int kJoinGap = 6;
    int y = 0;
    const auto changed = [&](int row) {
      return full || std::memcmp(composed_.data() + row * kScreenWidth,
                                 shownFrame_.data() + row * kScreenWidth, kScreenWidth) != 0;
    };
    while (y < kScreenHeight) {
      if (!changed(y)) {
        ++y;
        continue;
      }
      const int from = y;
      int to = y;
      for (int gap = 0; y < kScreenHeight && gap <= kJoinGap; ++y) {
        if (changed(y)) {
          // Bridged rows are not converted; the scaler still has them from an earlier frame.
          scaler_.convertRow(y,
                             std::span<const std::uint8_t>(composed_).subspan(
                                 static_cast<std::size_t>(y) * kScreenWidth, kScreenWidth),
                             colours_);
          to = y;
          gap = 0;
        } else {
          ++gap;
        }
      }
      // Goes back to just after the last changed row, since the loop above ran on through
      // unchanged ones.
      y = to + 1;
      int first = 0, last = -1;
      scaler_.outputRowsOf(from, to, first, last);
      // In a view lower than the source, some source rows reach no output row at all.
      if (last < first) continue;
      scaler_.writeRows(first, last, origin, surface->pitch);
      const SDL_Rect band{view.x, view.y + first, view.w, last - first + 1};
      if (count < static_cast<int>(rects.size())) {
        rects[count++] = band;
      } else {
        // Once the array is full, further bands widen the last rectangle. The rows between are
        // resent unchanged, which costs time but shows nothing wrong.
        SDL_UnionRect(&rects[count - 1], &band, &rects[count - 1]);
      }
    }
  }
  if (picture) {
    picture->width = surface->w;
    picture->height = surface->h;
    picture->rgb.assign(static_cast<std::size_t>(surface->w) * surface->h * 3, 0);
    // Read while the surface is still locked, and converted to the packed rows Picture::at()
    // expects.
    SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels,
                      surface->pitch, SDL_PIXELFORMAT_RGB24, picture->rgb.data(), surface->w * 3);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (full) {
    // The borders were repainted too, so the bands alone would not cover what changed.
    SDL_UpdateWindowSurface(window_);
  } else if (count > 0) {
    SDL_UpdateWindowSurfaceRects(window_, rects.data(), count);
  }
}

// Draws the whole frame each time, because a renderer's back buffer is not sure to keep its
// contents after a present.
void SdlMachine::presentWithRenderer(Picture* picture) {
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (mode_ == kModeGraphics) {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
      for (int y = 0; y < kScreenHeight; ++y) {
        // The pitch is in bytes and may exceed the row's width, so each row's start is computed
        // from it.
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) +
                                                     static_cast<std::ptrdiff_t>(y) * pitch);
        const std::uint8_t* src = composed_.data() + y * kScreenWidth;
        for (int x = 0; x < kScreenWidth; ++x) row[x] = colours_[src[x]];
      }
      SDL_UnlockTexture(texture_);
    }
    const ViewRect view = FitAspectView(outW, outH);
    // A 1440 x 1080 view gives factors 4 and 5, hence a 1280 x 1000 target that the last step
    // stretches a little.
    const int px = SharpPrescale(kScreenWidth, view.w), py = SharpPrescale(kScreenHeight, view.h);
    if ((px != prescaleX_ || py != prescaleY_) && SDL_RenderTargetSupported(renderer_)) {
      if (prescaled_) SDL_DestroyTexture(prescaled_);
      prescaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                     kScreenWidth * px, kScreenHeight * py);
      if (prescaled_) SDL_SetTextureScaleMode(prescaled_, SDL_ScaleModeLinear);
      // Stored even if the texture could not be made, so creation is not retried every frame; the
      // plain texture is shown instead.
      prescaleX_ = px;
      prescaleY_ = py;
    }
    SDL_Texture* shown = texture_;
    if (prescaled_ && SDL_SetRenderTarget(renderer_, prescaled_) == 0) {
      // Nearest-neighbour repetition happens here; the linear filter of prescaled_ acts only in
      // the final copy to the window.
      SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
      SDL_SetRenderTarget(renderer_, nullptr);
      shown = prescaled_;
    }
    const SDL_Rect dst{view.x, view.y, view.w, view.h};
    SDL_RenderCopy(renderer_, shown, nullptr, &dst);
  }
  if (picture) {
    picture->width = outW;
    picture->height = outH;
    picture->rgb.assign(static_cast<std::size_t>(outW) * outH * 3, 0);
    // Must come before the present, after which the back buffer's contents are undefined.
    SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, picture->rgb.data(), outW * 3);
  }
  SDL_RenderPresent(renderer_);
}

// Also shows the frame and counts it as drawn. With no video ready, the picture comes back as
// constructed.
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
    // Setting graphics mode clears the screen even when that mode is already on.
    screen_.fill(0);
  } else {
    exitText_.clear();
  }
  mode_ = mode;
  redraw_ = true;
  // Comes after mode_ is set, because confinement depends on it.
  updatePointerConfinement();
  present(false, nullptr);
}

// Asking has a side effect: the first call opens the window.
DisplayCombination SdlMachine::readDisplayCombination() {
  // 08h: VGA with an analogue colour display; 04h: an EGA, which the game does not take.
  return {0x1A, static_cast<std::uint8_t>(openDisplay() ? 0x08 : 0x04)};
}

void SdlMachine::dacWriteIndex(std::uint8_t index) { dacPort_.setIndex(index); }

// Only dac_ changes here; the next present() sees that it differs from shownDac_ and rebuilds the
// colours.
void SdlMachine::dacWriteData(std::uint8_t value) { dacPort_.write(dac_, value); }

// Gives back the values as stored, before the widening that makeColours() applies.
void SdlMachine::dacReadAll(std::span<std::uint8_t, kDacBytes> out) {
  std::copy(dac_.begin(), dac_.end(), out.begin());
}

}  // namespace gubbos::platform::sdl
