// The SDL machine's mouse driver: the system pointer, confined to the picture, in the
// driver's units.
#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/sdl/sdl_machine.h"

namespace gubbos::platform::sdl {
namespace {

// Frames further apart than this are no frame loop: a pause, or a screen that only waits.
constexpr std::int64_t kPlayFrameGapUs = 100'000;

}  // namespace

bool SdlMachine::viewInWindow(float& x, float& y, float& w, float& h) const {
  if (!window_ || !videoReady()) return false;
  int winW = 0, winH = 0, outW = 0, outH = 0;
  SDL_GetWindowSize(window_, &winW, &winH);
  if (!outputSize(outW, outH) || winW <= 0 || winH <= 0) return false;
  const ViewRect view = FitAspectView(outW, outH);
  const float sx = static_cast<float>(winW) / static_cast<float>(outW);
  const float sy = static_cast<float>(winH) / static_cast<float>(outH);
  x = view.x * sx;
  y = view.y * sy;
  w = view.w * sx;
  h = view.h * sy;
  return w > 0 && h > 0;
}

bool SdlMachine::inPlay() const {
  return timer_.installed() && nowUs() - lastFrameUs_ < kPlayFrameGapUs;
}

void SdlMachine::updatePointerConfinement() {
  if (!window_ || !videoReal_) return;
  float x, y, w, h;
  // Only where the picture's edges matter: in play, scrolling the view. The title, the
  // screens between levels and a pause leave the pointer free.
  const bool confine = mode_ == kModeGraphics && hasFocus_ && !shutdownPending_ && inPlay() &&
                       viewInWindow(x, y, w, h);
  if (!confine) {
    if (confined_) {
      SDL_SetWindowMouseRect(window_, nullptr);
      SDL_SetWindowMouseGrab(window_, SDL_FALSE);
    }
    confined_ = false;
    return;
  }
  if (!confined_) {
    // Where the game has its mouse is where the pointer goes, so nothing jumps.
    confined_ = true;
    warpPointer();
  }
  // The pointer stops at the picture's edges, so columns 0 and 319 can be reached for
  // scrolling whether the window is small, large or the whole screen.
  const SDL_Rect rect{static_cast<int>(x + 0.5f), static_cast<int>(y + 0.5f),
                      std::max(1, static_cast<int>(w)), std::max(1, static_cast<int>(h))};
  if (SDL_SetWindowMouseRect(window_, &rect) != 0) SDL_SetWindowMouseGrab(window_, SDL_TRUE);
}

void SdlMachine::warpPointer() {
  float vx, vy, vw, vh;
  if (!window_ || !videoReal_ || !hasFocus_ || !viewInWindow(vx, vy, vw, vh)) return;
  warpX_ = static_cast<int>(vx + (mouse_.x() + 0.5f) * vw / kMouseUnitsX);
  warpY_ = static_cast<int>(vy + (mouse_.y() + 0.5f) * vh / kMouseUnitsY);
  warpPending_ = true;
  // A confined pointer is not moved by the system (X11 skips a warp then): let go of it for
  // the move.
  if (confined_) {
    SDL_SetWindowMouseRect(window_, nullptr);
    SDL_SetWindowMouseGrab(window_, SDL_FALSE);
  }
  SDL_WarpMouseInWindow(window_, warpX_, warpY_);
  if (confined_) {
    float x, y, w, h;
    viewInWindow(x, y, w, h);
    const SDL_Rect rect{static_cast<int>(x + 0.5f), static_cast<int>(y + 0.5f),
                        std::max(1, static_cast<int>(w)), std::max(1, static_cast<int>(h))};
    if (SDL_SetWindowMouseRect(window_, &rect) != 0) SDL_SetWindowMouseGrab(window_, SDL_TRUE);
  }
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

std::uint16_t SdlMachine::mouseReset() {
  mouse_.reset();
  buttonsHeld_ = buttonsPressed_ = 0;
  return 0xFFFF;
}

void SdlMachine::mouseShow() { mouse_.show(); }

void SdlMachine::mouseHide() { mouse_.hide(); }

MouseDriverState SdlMachine::mouseState() {
  service();
  if (confined_ != (hasFocus_ && inPlay())) updatePointerConfinement();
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
  // The game's mouse is the pointer: it goes where the game put it, while the window has
  // the focus.
  warpPointer();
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

}  // namespace gubbos::platform::sdl
