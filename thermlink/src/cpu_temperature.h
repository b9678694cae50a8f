#pragma once
// "cpuTemper": the CPU temperature in whole degrees Celsius.
//
// Source: in a simulated world (POLARUNE_SIM_WORLD set) the world's next reading; otherwise
// the CPU package sensor through libsensors, chosen once (see sensor_choice.h) and read afresh
// on every call. The reply is the reading rounded to the nearest whole number, as a double.
// Without a usable sensor, or when a reading fails, the reply is 0.0 and one diagnostic line
// is printed the first time only. A sensor that was not found is not looked for again until
// the plug-in is torn down and registered anew.
namespace thermlink {

double ReadCpuTemperature();

// Plug-in teardown: releases libsensors if it was started.
void ShutDownCpuTemperature();

}  // namespace thermlink
