#pragma once
#include <cstdint>
#include <string>

// A time as the window shows dates, in the local time zone:
// "2026-12-22 09:48".
std::string LocalDateText(int64_t secondsSince1970);
