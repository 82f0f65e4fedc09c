/*
 * Turns each writer call into libedf calls on one handle and their return codes into a Status.
 * Open must succeed before records or annotations are accepted, since both check the handle first.
 * Close, which Open also runs at its start, gives the handle back to libedf and marks the writer
 * closed.
 */
#include "edf/edf_writer.h"

#include <edflib.h>

namespace orv {
namespace {

std::string OpenErrorText(int code) {
    switch (code) {
        case EDFLIB_MALLOC_ERROR:
            return "out of memory";
        case EDFLIB_NO_SUCH_FILE_OR_DIRECTORY:
            return "cannot create the file";
        case EDFLIB_MAXFILES_REACHED:
            return "too many EDF files open at once";
        case EDFLIB_FILE_ALREADY_OPENED:
            return "the file is already open";
        default:
            return "libedf error " + std::to_string(code);
    }
}

}  // namespace

// Uses path_ as it stands, so Open stores the new path before any step that can end here.
Status CEdfWriter::Fail(const std::string& what) { return Status::BadArgument(what + " " + path_); }

Status CEdfWriter::Open(const std::string& path, const EdfHeader& header) {
    Close();
    path_ = path;
    const int n = static_cast<int>(header.signals.size());
    const int handle = edfopen_file_writeonly(path.c_str(), EDFLIB_FILETYPE_EDFPLUS, n);
    if (handle < 0) return Status::BadArgument("EDF+ " + path + ": " + OpenErrorText(handle));
    // Stored only once libedf has accepted the file; after a failed open the writer stays closed.
    handle_ = handle;
    signals_ = n;
    records_ = 0;
    // libedf counts the duration in units of 10 microseconds, so the default 1000000 becomes
    // 100000, one second. The chain stops at the first refused setting, and ok then skips the
    // signal loop and the start time.
    bool ok = edf_set_datarecord_duration(handle, header.recordMicroseconds / 10) == 0 &&
              edf_set_number_of_annotation_signals(handle, header.annotationSignals) == 0 &&
              edf_set_equipment(handle, header.equipment.c_str()) == 0 &&
              edf_set_recording_additional(handle, header.recordingNote.c_str()) == 0;
    for (int i = 0; ok && i < n; ++i) {
        const EdfSignal& s = header.signals[static_cast<size_t>(i)];
        // libedf takes samples per data record here, not per second: 50 samples in a 250 ms record
        // means 200 Hz.
        ok = edf_set_samplefrequency(handle, i, s.samplesPerRecord) == 0 &&
             edf_set_digital_minimum(handle, i, s.digitalMin) == 0 &&
             edf_set_digital_maximum(handle, i, s.digitalMax) == 0 &&
             edf_set_physical_minimum(handle, i, s.physicalMin) == 0 &&
             edf_set_physical_maximum(handle, i, s.physicalMax) == 0 &&
             edf_set_label(handle, i, s.label.c_str()) == 0 &&
             edf_set_physical_dimension(handle, i, s.dimension.c_str()) == 0 &&
             edf_set_transducer(handle, i, s.transducer.c_str()) == 0;
    }
    if (ok && header.start) {
        // std::tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
        const std::tm& t = *header.start;
        ok = edf_set_startdatetime(handle, t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                                   t.tm_min, t.tm_sec) == 0;
    }
    if (ok) return Status::Ok();
    edfclose_file(handle_);
    handle_ = -1;
    return Fail("cannot set up the EDF+ header of");
}

Status CEdfWriter::WriteRecord(const std::vector<const int*>& signals) {
    if (handle_ < 0) return Fail("not open:");
    if (static_cast<int>(signals.size()) != signals_) return Fail("wrong signal count for");
    // libedf expects the signals of a record in header order, one call each. A failure partway
    // returns before records_ is raised, so Records() counts complete records only.
    for (const int* s : signals) {
        // libedf reads the buffer only; its interface is not const-correct.
        if (edfwrite_digital_samples(handle_, const_cast<int*>(s)) != 0)
            return Fail("cannot write");
    }
    ++records_;
    return Status::Ok();
}

Status CEdfWriter::Annotate(long long onsetMicroseconds, const std::string& text) {
    if (handle_ < 0) return Fail("not open:");
#if ORV_EDF_ANNOTATION_HR
    // The newer call takes the onset in microseconds; the one in 100 microseconds is deprecated.
    if (edfwrite_annotation_utf8_hr(handle_, onsetMicroseconds, -1, text.c_str()) != 0)
#else
    if (edfwrite_annotation_utf8(handle_, onsetMicroseconds / 100, -1, text.c_str()) != 0)
#endif
        return Fail("cannot annotate");
    return Status::Ok();
}

Status CEdfWriter::Close() {
    if (handle_ < 0) return Status::Ok();
    const int rc = edfclose_file(handle_);
    // Cleared even when closing failed, so a second Close, such as the destructor's, does nothing
    // and returns Ok.
    handle_ = -1;
    return rc == 0 ? Status::Ok() : Fail("cannot finish");
}

}  // namespace orv
