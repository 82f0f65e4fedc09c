/*
 * Turns a stream of samples into beat rows, window rows and the figures of the whole recording.
 * Each sample goes to list_, which reports beats through OnBeat; that writes the rows asked for
 * and passes the beat on to tiles_ and summary_. tiles_ reports its windows through OnWindow.
 * Finish comes after the last Add, because it flushes these stages in the same order. The free
 * functions below format the figures as a CSV row or as text.
 */
#include "tools/kestrow_offline/offline_hrv.h"

#include <cstdio>
#include <ostream>
#include <string>

namespace orv {
namespace {

constexpr const char* kNone = "--";

std::string Fixed(double v, int decimals) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// A measure as shown: "--" when it was not taken.
std::string Measure(bool taken, double v, int decimals) {
    return taken ? Fixed(v, decimals) : kNone;
}

}  // namespace

// The streams in options belong to the caller and must outlive this object; a null one means that
// output is not wanted.
COfflineHrv::COfflineHrv(const OfflineHrvOptions& options, int topSample)
    : options_(options), list_(options.rateHz, topSample, *this), tiles_(options.windowS, *this) {
    if (options_.beats) *options_.beats << "time_s,interval_ms,flag\n";
    if (options_.windows) WriteHrvHeader(*options_.windows);
    // The rate is asked of the list, whose clock the beat times count, and handed on so that
    // readers can turn times back into sample indexes.
    result_.rateHz = list_.RateHz();
}

void COfflineHrv::OnBeat(const HrvBeat& beat) {
    ++result_.beats;
    // The flag's value is the array index, so kFlagKinds must stay above the highest BeatFlag.
    if (beat.HasInterval()) ++result_.flagCounts[static_cast<size_t>(beat.flag)];
    if (options_.keepBeats) result_.kept.push_back(beat);
    // A beat without an interval still gets its row, with the middle field left empty.
    if (options_.beats) {
        *options_.beats << Fixed(beat.timeS, 4) << ','
                        << (beat.HasInterval() ? Fixed(beat.intervalMs, 1) : "") << ','
                        << FlagName(beat.flag) << '\n';
    }
    if (options_.rr && beat.IsNn()) *options_.rr << Fixed(beat.intervalMs, 1) << '\n';
    tiles_.OnBeat(beat);
    summary_.OnBeat(beat);
}

void COfflineHrv::OnWindow(const HrvFigures& w) {
    if (options_.windows) WriteHrvRow(w, *options_.windows);
}

OfflineHrvResult COfflineHrv::Finish() {
    // The list goes first: the beats it still holds arrive through OnBeat and must reach the tiles
    // and the summary before those are closed.
    list_.Finish();
    // The end is that of the samples and not of the last beat: 12000 samples at 200 Hz end at 60
    // s.
    const double endS = static_cast<double>(list_.Samples()) / list_.RateHz();
    tiles_.Finish(endS);
    result_.whole = summary_.Figures(endS);
    return result_;
}

void WriteHrvHeader(std::ostream& out) {
    out << "start_s,end_s,intervals,nn,successive,flagged_pct,covered_pct,trusted,mean_nn_ms,"
           "mean_hr_bpm,sdnn_ms,rmssd_ms,pnn50_pct,sd1_ms,sd2_ms,lf_ms2,hf_ms2,lf_hf\n";
}

void WriteHrvRow(const HrvFigures& f, std::ostream& out) {
    // Two conditions, since a window can be trusted and yet have no frequency bands.
    const bool t = f.trusted, s = f.spectral;
    out << Fixed(f.startS, 1) << ',' << Fixed(f.endS, 1) << ',' << f.intervals << ',' << f.nn << ','
        << f.successive << ',' << Fixed(100 * f.flaggedShare, 1) << ','
        << Fixed(100 * f.coveredShare, 1) << ',' << (t ? 1 : 0) << ',' << Measure(t, f.meanNnMs, 1)
        << ',' << Measure(t, f.meanHrBpm, 1) << ',' << Measure(t, f.sdnnMs, 1) << ','
        << Measure(t, f.rmssdMs, 1) << ',' << Measure(t, f.pnn50Pct, 1) << ','
        << Measure(t, f.sd1Ms, 1) << ',' << Measure(t, f.sd2Ms, 1) << ',' << Measure(s, f.lfMs2, 0)
        << ',' << Measure(s, f.hfMs2, 0) << ',' << Measure(s, f.lfHf, 2) << '\n';
}

void WriteHrvSummary(const OfflineHrvResult& r, std::ostream& out) {
    const HrvFigures& f = r.whole;
    out << "beats: " << r.beats << ", " << f.intervals << " intervals, " << f.nn << " normal";
    if (f.intervals > f.nn) {
        out << ", " << f.intervals - f.nn << " flagged (" << Fixed(100 * f.flaggedShare, 1)
            << " %:";
        const char* sep = " ";
        // Index 0 is the normal flag, so counting from 1 lists the flagged kinds alone, as in " 3
        // ectopic, 2 missed".
        for (int k = 1; k < kFlagKinds; ++k) {
            if (r.flagCounts[static_cast<size_t>(k)] == 0) continue;
            out << sep << r.flagCounts[static_cast<size_t>(k)] << ' '
                << FlagName(static_cast<BeatFlag>(k));
            sep = ", ";
        }
        out << ")";
    }
    out << "; the normal intervals cover " << Fixed(100 * f.coveredShare, 1) << " % of the time\n";
    const bool t = f.trusted;
    out << "hrv of the whole recording";
    if (!t) out << " (under 80 % of the intervals normal: no figures)";
    out << ": mean NN " << Measure(t, f.meanNnMs, 1) << " ms, mean HR "
        << Measure(t, f.meanHrBpm, 1) << " bpm, SDNN " << Measure(t, f.sdnnMs, 1) << " ms, RMSSD "
        << Measure(t, f.rmssdMs, 1) << " ms, pNN50 " << Measure(t, f.pnn50Pct, 1) << " %, SD1 "
        << Measure(t, f.sd1Ms, 1) << " ms, SD2 " << Measure(t, f.sd2Ms, 1) << " ms\n";
    out << "hrv bands";
    if (f.spectral)
        out << " (mean of " << f.spectralWindows << " trusted five-minute windows)";
    else
        out << " (no trusted five-minute window)";
    out << ": LF " << Measure(f.spectral, f.lfMs2, 0) << " ms2, HF "
        << Measure(f.spectral, f.hfMs2, 0) << " ms2, LF/HF " << Measure(f.spectral, f.lfHf, 2)
        << "\n";
}

}  // namespace orv
