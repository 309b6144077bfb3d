// Resource numbers of the main dialog's controls and timer that the watch drives.
#pragma once

namespace tarnel::controls {

inline constexpr int kStartStop = 1005;
inline constexpr int kSave = 1008;
inline constexpr int kCycleEdit = 1017;
inline constexpr int kCycleUpDown = 1018;
inline constexpr int kPid = 1016;
inline constexpr int kModulePath = 1015;
inline constexpr int kElapsed = 1026;
inline constexpr int kScaleText = 1054;
inline constexpr int kWatchTimer = 101;

}  // namespace tarnel::controls
