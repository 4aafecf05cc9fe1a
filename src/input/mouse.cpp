#include "input/mouse.h"

namespace gubbos::input {

Mouse::Mouse(platform::Machine& m) : machine(m) {}
void Mouse::InitMouse() { MousePresent = ResetMouse() == 0xFFFF; }
std::uint16_t Mouse::ResetMouse() { return machine.mouseReset(); }
void Mouse::PollMouse() {}
bool Mouse::MouseIn(std::int16_t, std::int16_t, std::int16_t, std::int16_t) const { return false; }
void Mouse::ShowMouse() {}
void Mouse::HideMouse() {}
void Mouse::SetMousePos(std::int16_t, std::int16_t) {}
void Mouse::SetMouseRange() {}
void Mouse::SetTextCursor(std::uint16_t, std::uint16_t) {}
void Mouse::SetGraphicsCursor(const CursorMasks&, std::int16_t, std::int16_t) {}
void BuildCursorMasks(CursorMasks&, std::span<const std::string_view, 16>) {}

}  // namespace gubbos::input
