/*
 * Splits the true beats into one CSV per sensor; files_ keeps the order of the sensors given to
 * Open, and Write uses that position as the receiver's index.
 */
#include "tools/sensor_sim/wireless_truth.h"

#include <cstdio>
#include <filesystem>

namespace orv {

bool CWirelessTruth::Open(const std::string& dir, const std::vector<SensorConfig>& sensors,
                          std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        error = "cannot create " + dir + ": " + ec.message();
        return false;
    }
    for (const SensorConfig& s : sensors) {
        char name[32];
        // Address 0x0A gives sensor-0A-truth.csv.
        std::snprintf(name, sizeof name, "/sensor-%02X-truth.csv", s.addr);
        files_.push_back(std::make_unique<CTruthFile>());
        if (!files_.back()->Open(dir + name, error)) return false;
    }
    return true;
}

void CWirelessTruth::Write(CReceiverSim& receiver) {
    for (size_t i = 0; i < files_.size(); ++i) {
        receiver.TakeTruth(i, rows_);
        // Leaves rows_ empty, ready for the next sensor.
        files_[i]->Write(rows_);
    }
}

bool CWirelessTruth::Close(std::string& error) {
    bool ok = true;
    for (const auto& f : files_) {
        std::string why;
        // Close stands before ok so that every file is closed after a failure; the first reason is
        // kept.
        if (!f->Close(why) && ok) {
            ok = false;
            error = why;
        }
    }
    return ok;
}

}  // namespace orv
