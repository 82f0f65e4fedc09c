#pragma once
// The wall-clock date and time, for file names the user sees. Thread-safe.
namespace orv {

struct LocalTime {
    int year = 0;
    int month = 0;  // 1..12
    int day = 0;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// The local date and time now, to the millisecond.
LocalTime GetLocalTime();

}  // namespace orv
