// Process figures the speed probes report: seconds since the process started and peak resident memory.
#pragma once

#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

// Seconds from the kernel's start of this process to now (resolution: one clock tick, 10 ms).
inline double seconds_since_process_start()
{
    std::ifstream stat_file("/proc/self/stat");
    std::string line;
    std::getline(stat_file, line);
    std::istringstream fields(line.substr(line.rfind(')') + 2));  // past the command name
    std::string field;
    for (int i = 3; i < 22; i++)
        fields >> field;
    unsigned long long start_ticks = 0;
    fields >> start_ticks;
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9 - double(start_ticks) / double(sysconf(_SC_CLK_TCK));
}

// Peak resident memory (VmHWM) in KB.
inline long peak_resident_kb()
{
    std::ifstream status("/proc/self/status");
    std::string name;
    long value = 0;
    while (status >> name) {
        if (name == "VmHWM:") {
            status >> value;
            return value;
        }
        status.ignore(4096, '\n');
    }
    return 0;
}

// Monotonic seconds.
inline double monotonic_seconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}
