#pragma once
// The wireless sensors' true beats with --beats-out DIR: one file per sensor,
// DIR/sensor-XX-truth.csv (XX its address in hexadecimal), in the pulse mode's format; each
// sensor's times count from its first sample (its index / the sensor's rate, samples per frame
// over the period). One thread.
#include <memory>
#include <string>
#include <vector>

#include "tools/sensor_sim/receiver.h"
#include "tools/sensor_sim/truth_file.h"

namespace orv {

class CWirelessTruth {
  public:
    // Makes dir if missing and a file per sensor in it; false with the reason in error.
    bool Open(const std::string& dir, const std::vector<SensorConfig>& sensors, std::string& error);
    bool IsOpen() const { return !files_.empty(); }
    // Writes the rows the receiver's sensors have reached.
    void Write(CReceiverSim& receiver);
    // False with the first reason when a write or a close failed.
    bool Close(std::string& error);

  private:
    std::vector<std::unique_ptr<CTruthFile>> files_;
    std::vector<TruthRow> rows_;
};

}  // namespace orv
