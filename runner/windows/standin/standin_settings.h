#pragma once

// The stand-in engine is steered by the environment, so that tests can start the real program
// against it: where it writes what it does, how long its first frame takes, and the DPI it
// reports for every monitor.
namespace velmora::win::standin {

// A file the stand-in appends one UTF-8 line to per event; nothing is written without it.
inline constexpr wchar_t kLogVariable[] = L"VELMORA_STANDIN_LOG";
// Milliseconds from the view's creation to its first frame (30 without it).
inline constexpr wchar_t kFirstFrameDelayVariable[] = L"VELMORA_STANDIN_FIRST_FRAME_MS";
// The DPI reported for every monitor (the system's without it).
inline constexpr wchar_t kMonitorDpiVariable[] = L"VELMORA_STANDIN_DPI";

} // namespace velmora::win::standin
