#include "graphics/draw.h"

namespace gubbos::graphics {

Draw::Draw(Display& d) : display(d) {}
void Draw::GrabBlock(std::int16_t, std::int16_t, std::int16_t, std::int16_t, std::span<std::uint8_t>) {}
void Draw::SetColour(std::uint8_t colour) { display.DrawColour = colour; }
void Draw::PutPixel(std::int16_t, std::int16_t, std::uint8_t) {}
void Draw::HLine(std::int16_t, std::int16_t, std::int16_t) {}
void Draw::FillBox(std::int16_t, std::int16_t, std::int16_t, std::int16_t) {}
void Draw::FrameBox(std::int16_t, std::int16_t, std::int16_t, std::int16_t) {}
void Draw::ClearWindow() {}
void Draw::DrawLine(double, double, double, double) {}
void Draw::DrawText(std::int16_t, std::int16_t, std::string_view) {}
void Draw::DrawTextOpaque(std::int16_t, std::int16_t, std::string_view, std::uint8_t) {}

}  // namespace gubbos::graphics
