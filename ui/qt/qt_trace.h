#pragma once
// Sends the programs' debugger output to the logging category "orv.trace", off by default
// (QT_LOGGING_RULES="orv.trace.debug=true" shows it). Call once on the GUI thread at start.
namespace orv {

void InstallQtTraceSink();

}  // namespace orv
