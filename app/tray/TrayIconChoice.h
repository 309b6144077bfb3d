// Which tray picture and which tooltip each refresh shows, from the machine figures.
#pragma once

#include <string>

#include "controls/ActivityLamps.h"

namespace tarnel {

// Lit cells for a percentage: 0 below 5, 1 below 30, 2 below 55, 3 below 80, else 4 (a value
// that is not below 80, not a number included).
int level(double percent);

// Icon 250 + 5 x level(cpu) + level(disk), with disk the disk-active percentage.
int processorIconNumber(double cpu, double disk);
// Icon 275 + the four flag bits.
int diskIconNumber(ActivityFlags flags);

// The longest tooltip the notification area takes.
inline constexpr std::size_t kMaxTipLength = 127;

// "CPU=12.3%, Disk=3.0%"; numbers always with ".".
std::string processorTip(double cpu, double disk);
// "Disk W=2.0[MB], R=0.0[MB]\nPage Out=0.0, Page In=3.0": rates in bytes and pages per second.
std::string diskTip(double writeRate, double readRate, double pagesOutRate, double pagesInRate);

}  // namespace tarnel
