// The PC's clocks and colours as every machine keeps them: one integer schedule for the
// retraces and the ticks, one widening of the DAC's six bits.
#include "platform/common/pc_clocks.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/common/dac_port.h"
#include "platform/common/retrace_clock.h"
#include "platform/headless/headless_machine.h"

namespace gubbos::platform {
namespace {

TEST(PcClocks, EventsFallOnTheFirstMicrosecondAtOrAfterTheirExactTime) {
  struct Case {
    EventSchedule schedule;
    std::int64_t n;
    std::int64_t us;
  };
  const Case cases[] = {
      {kRetraceSchedule, 0, 0},          {kRetraceSchedule, 1, 14'286},
      {kRetraceSchedule, 2, 28'572},     {kRetraceSchedule, 7, 100'000},
      {kRetraceSchedule, 70, 1'000'000}, {kRetraceSchedule, 70 * 3600, 3'600'000'000},
      {kTickSchedule, 1, 54'926},        {kTickSchedule, 2, 109'851},
      {kTickSchedule, 3, 164'777},       {kTickSchedule, 1'193'182, 65'536'000'000},
      {kRetraceSchedule, -1, -14'285},   {kTickSchedule, -1, -54'925},
  };
  for (const Case& c : cases) EXPECT_EQ(c.schedule.timeUs(c.n), c.us) << c.n;
}

TEST(PcClocks, CountingEventsByATimeIsTheInverseOfTheirTimes) {
  for (const EventSchedule schedule : {kRetraceSchedule, kTickSchedule}) {
    for (std::int64_t n = -50; n <= 5000; ++n) {
      const std::int64_t t = schedule.timeUs(n);
      EXPECT_EQ(schedule.eventsBy(t), n) << n;
      EXPECT_EQ(schedule.eventsBy(t - 1), n - 1) << n;
    }
  }
}

// The desktop and browser machines keep the retrace clock, the headless machine its virtual
// time: the same deadlines.
TEST(PcClocks, EveryMachinesRetracesAndTicksAreOnTheOneSchedule) {
  RetraceClock clock(0);
  for (std::int64_t n = 0; n <= 70 * 60; ++n) {
    ASSERT_EQ(clock.timeOf(n), HeadlessMachine::retraceStartUs(n)) << n;
    ASSERT_EQ(HeadlessMachine::tickTimeUs(n), kTickSchedule.timeUs(n)) << n;
  }
}

TEST(DacWidening, SixBitsBecomeEightWithBlackAndFullKept) {
  struct Case {
    std::uint8_t six, eight;
  };
  for (const Case c :
       {Case{0, 0}, Case{1, 4}, Case{16, 65}, Case{32, 130}, Case{62, 251}, Case{63, 255}})
    EXPECT_EQ(WidenDac(c.six), c.eight) << int{c.six};
}

}  // namespace
}  // namespace gubbos::platform
