/*
 * Loads a whole EDF+ file into plain vectors that tests can compare directly. ReadEdf copies the
 * header figures, then each signal's label, unit and samples, then the annotations, and closes the
 * file before trimming the texts. The vectors for labels, dimensions, perRecord and samples share
 * one index, the signal number.
 */
#pragma once
// Reads an EDF+ file back with libedf for the tests: each signal's digital samples, the
// annotations, the header's figures.
#include <edflib.h>

#include <algorithm>
#include <string>
#include <vector>

namespace orv::test {

struct EdfAnnotation {
    double seconds = 0;
    std::string text;
};

// ok is set last, so a file that could not be opened comes back with ok false and the defaults
// here.
struct EdfContents {
    bool ok = false;
    int fileType = -1;
    std::vector<std::string> labels, dimensions;
    std::vector<int> perRecord;
    std::vector<std::vector<int>> samples;
    std::vector<EdfAnnotation> annotations;
    double recordSeconds = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

inline EdfContents ReadEdf(const std::string& path) {
    EdfContents c;
    static edf_hdr_struct hdr;  // large; the tests read one file at a time
    if (edfopen_file_readonly(path.c_str(), &hdr, EDFLIB_READ_ALL_ANNOTATIONS) != 0) return c;
    c.fileType = hdr.filetype;
    // libedf counts time in units of 100 ns: a duration of 10000000 becomes 1.0 second.
    c.recordSeconds = static_cast<double>(hdr.datarecord_duration) / EDFLIB_TIME_DIMENSION;
    c.year = hdr.startdate_year;
    c.month = hdr.startdate_month;
    c.day = hdr.startdate_day;
    c.hour = hdr.starttime_hour;
    c.minute = hdr.starttime_minute;
    c.second = hdr.starttime_second;
    for (int s = 0; s < hdr.edfsignals; ++s) {
        const edf_param_struct& p = hdr.signalparam[s];
        c.labels.emplace_back(p.label);
        c.dimensions.emplace_back(p.physdimension);
        c.perRecord.push_back(p.smp_in_datarecord);
        std::vector<int> v(static_cast<size_t>(p.smp_in_file));
        const int n = edfread_digital_samples(hdr.handle, s, static_cast<int>(v.size()), v.data());
        // The read returns the number of samples it got, or -1 on failure; a short read shortens
        // the vector and a failed one empties it, so no zero filler passes for samples.
        v.resize(static_cast<size_t>(std::max(n, 0)));
        c.samples.push_back(std::move(v));
    }
    for (long long i = 0; i < hdr.annotations_in_file; ++i) {
        edf_annotation_struct a{};
        if (edf_get_annotation(hdr.handle, static_cast<int>(i), &a) != 0) break;
        c.annotations.push_back(
            {static_cast<double>(a.onset) / EDFLIB_TIME_DIMENSION, std::string(a.annotation)});
    }
    edfclose_file(hdr.handle);
    // libedf pads labels and units with blanks.
    for (auto* list : {&c.labels, &c.dimensions})
        for (std::string& s : *list) s.erase(s.find_last_not_of(' ') + 1);
    c.ok = true;
    return c;
}

}  // namespace orv::test
