#include <errno.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/port_map.h"

namespace orv {
namespace fs = std::filesystem;
namespace {

// Majors of the pseudo-terminal slaves (UNIX98 ptys take 136..143).
constexpr unsigned kPtySlaveMajorFirst = 136;
constexpr unsigned kPtySlaveMajorLast = 143;

fs::path LinkPath(int n) { return fs::path(PortMapDir()) / ("COM" + std::to_string(n)); }

// The links of the map by number, each with its target as written ("" for a name that is
// taken by something other than a link).
std::map<int, std::string> ReadLinks() {
    // With an error code, the iterator over a folder that does not exist starts at its end, so a
    // map not yet created reads as no links.
    std::map<int, std::string> links;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(PortMapDir(), ec)) {
        const int n = ParseComName(entry.path().filename().string());
        // Skips foreign names, among them the temporary ".COM7.1234" that RegisterComPort makes,
        // since they parse to 0.
        if (n < 1) continue;
        std::error_code lec;
        links[n] = entry.is_symlink(lec) ? fs::read_symlink(entry.path(), lec).string() : "";
    }
    return links;
}

// Where a link's target lies, with a relative target taken from the map folder.
fs::path TargetOf(const std::string& text) {
    const fs::path target(text);
    return target.is_relative() ? fs::path(PortMapDir()) / target : target;
}

// Empty when the path cannot be resolved, a dangling link included. Callers test for empty before
// comparing, or two missing devices would count as the same one.
std::string RealPath(const fs::path& p) {
    std::error_code ec;
    const fs::path real = fs::canonical(p, ec);
    return ec ? std::string() : real.string();
}

bool LinkLeadsTo(const std::string& text, const UsbSerialDevice& dev) {
    if (text.empty()) return false;
    // Equal text settles it without the disk; the canonical paths below catch a link that uses
    // another name for the same node.
    if (text == dev.stable || text == dev.node) return true;
    const std::string real = RealPath(TargetOf(text));
    return !real.empty() && real == RealPath(dev.node);
}

// A path component such as "usb1": the device hangs below a USB host controller.
bool OnUsbBus(const fs::path& devicePath) {
    for (const auto& part : devicePath) {
        const std::string s = part.string();
        // A digit must follow the prefix: "usb1" passes, "usb" and "usbmisc" do not.
        if (s.size() > 3 && s.compare(0, 3, "usb") == 0 &&
            std::isdigit(static_cast<unsigned char>(s[3])))
            return true;
    }
    return false;
}

// Looks for the by-id link that resolves to the same node. Without such a link, or without the
// folder, the node itself is returned, and the COM link is then tied to that node name.
std::string StablePathOf(const std::string& node, const std::string& devRoot) {
    const std::string real = RealPath(node);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(devRoot + "/serial/by-id", ec)) {
        if (!real.empty() && RealPath(entry.path()) == real) return entry.path().string();
    }
    return node;
}

}  // namespace

std::string PortMapDir() {
    std::string base;
    // Only an absolute XDG_CONFIG_HOME counts; an empty or relative one falls through to HOME.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::string(home) + "/.config";
    } else {
        base = "/tmp";
    }
    return base + "/orv/ports";
}

bool IsPseudoTerminal(const std::string& path) {
    struct stat sb {};
    // stat follows links, so a COM link or another link to a pseudo-terminal is judged by the
    // device it ends at.
    if (::stat(path.c_str(), &sb) != 0 || !S_ISCHR(sb.st_mode)) return false;
    const unsigned m = major(sb.st_rdev);
    return m >= kPtySlaveMajorFirst && m <= kPtySlaveMajorLast;
}

std::vector<UsbSerialDevice> FindUsbSerialDevices(const std::string& sysRoot,
                                                  const std::string& devRoot) {
    std::vector<UsbSerialDevice> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(sysRoot + "/class/tty", ec)) {
        // Virtual terminals and ptys have no "device" link; hardware ports do.
        std::error_code dec;
        // The canonical path spells out the chain of parent devices, which is where OnUsbBus finds
        // the host controller.
        const fs::path hw = fs::canonical(entry.path() / "device", dec);
        if (dec || !OnUsbBus(hw)) continue;
        const std::string node = devRoot + "/" + entry.path().filename().string();
        found.push_back({node, StablePathOf(node, devRoot)});
    }
    // Directory order is unspecified. Sorting makes new adapters get their numbers in node order,
    // by text: ttyUSB10 comes before ttyUSB2.
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.node < b.node; });
    return found;
}

std::vector<int> AssignUsbComPorts(const std::vector<UsbSerialDevice>& present) {
    std::vector<int> assigned;
    std::map<int, std::string> links = ReadLinks();
    for (const UsbSerialDevice& dev : present) {
        // The map also holds the links made in this loop, so an adapter listed twice still gets
        // one number.
        const bool linked = std::any_of(links.begin(), links.end(),
                                        [&](const auto& l) { return LinkLeadsTo(l.second, dev); });
        if (linked) continue;
        std::error_code ec;
        fs::create_directories(PortMapDir(), ec);
        for (int n = kFirstAutoComNumber; n < 10000; ++n) {
            // Dangling links and other files count as taken too. With COM3 and COM5 in the map,
            // two new adapters get COM4 and COM6.
            if (links.count(n)) continue;
            if (::symlink(dev.stable.c_str(), LinkPath(n).c_str()) == 0) {
                links[n] = dev.stable;
                assigned.push_back(n);
                break;
            }
            // Any other error, such as a folder that may not be written, would likely meet the
            // next numbers as well, so the loop gives up and reports the links made so far.
            if (errno != EEXIST) return assigned;
            links[n] = "";  // another program took it just now
        }
    }
    return assigned;
}

std::vector<ComPort> ListComPorts() {
    return ListComPorts([] { return FindUsbSerialDevices(); });
}

std::vector<ComPort> ListComPorts(const UsbDiscovery& discover) {
    // An empty function stands for no adapters; links to pseudo-terminals are still listed.
    const std::vector<UsbSerialDevice> present =
        discover ? discover() : std::vector<UsbSerialDevice>{};
    AssignUsbComPorts(present);
    std::vector<std::string> presentReal;
    for (const auto& dev : present) presentReal.push_back(RealPath(dev.node));

    std::vector<ComPort> ports;
    // Read again after the numbering, so links just made are included. The map is sorted by
    // number, which gives the ascending order.
    for (const auto& [n, text] : ReadLinks()) {
        if (text.empty()) continue;
        const std::string real = RealPath(TargetOf(text));
        if (real.empty()) continue;
        ComPort port{n, "COM" + std::to_string(n), TargetOf(text).string(),
                     ComPort::Kind::UsbAdapter};
        // A pseudo-terminal is listed whether or not a process holds it. Any other device must be
        // among the adapters present, so a link to /dev/ttyS0 is left out.
        if (IsPseudoTerminal(real)) {
            port.kind = ComPort::Kind::Simulator;
        } else if (std::find(presentReal.begin(), presentReal.end(), real) == presentReal.end()) {
            continue;
        }
        ports.push_back(std::move(port));
    }
    return ports;
}

std::vector<ComPort> ListOtherSerialPorts() {
    return ListOtherSerialPorts([] { return FindUsbSerialDevices(); }, "/sys", "/dev");
}

namespace {

// A board's port with a UART behind it: the kernel makes ttyS nodes for every possible port and
// marks those without one as type 0.
bool HasUart(const std::string& sysRoot, const std::string& tty) {
    std::ifstream in(sysRoot + "/class/tty/" + tty + "/type");
    int type = 0;
    return static_cast<bool>(in >> type) && type != 0;
}

}  // namespace

std::vector<ComPort> ListOtherSerialPorts(const UsbDiscovery& discover, const std::string& sysRoot,
                                          const std::string& devRoot) {
    std::vector<std::string> usb;
    for (const auto& dev : discover ? discover() : std::vector<UsbSerialDevice>{})
        usb.push_back(RealPath(dev.node));
    const std::map<int, std::string> links = ReadLinks();
    std::map<int, ComPort> ports;
    std::vector<std::string> linked;
    for (const auto& [n, text] : links) {
        const std::string real = text.empty() ? "" : RealPath(TargetOf(text));
        if (real.empty()) continue;
        linked.push_back(real);
        if (IsPseudoTerminal(real) || std::find(usb.begin(), usb.end(), real) != usb.end())
            continue;
        ports[n] = {n, "COM" + std::to_string(n), TargetOf(text).string(), ComPort::Kind::Other};
    }
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(sysRoot + "/class/tty", ec)) {
        const std::string tty = entry.path().filename().string();
        const std::string index = tty.substr(std::min<size_t>(tty.size(), 4));
        if (tty.rfind("ttyS", 0) != 0 || index.empty() || index.size() > 3 ||
            !std::all_of(index.begin(), index.end(), ::isdigit) || !HasUart(sysRoot, tty))
            continue;
        const int n = std::atoi(index.c_str()) + 1;
        const std::string node = devRoot + "/" + tty;
        const std::string real = RealPath(node);
        if (links.count(n) || real.empty() ||
            std::find(linked.begin(), linked.end(), real) != linked.end())
            continue;
        ports[n] = {n, "COM" + std::to_string(n), node, ComPort::Kind::Other};
    }
    std::vector<ComPort> out;
    for (auto& [n, port] : ports) out.push_back(std::move(port));
    return out;
}

std::string ResolveComPort(int n) {
    return ResolveComPort(n, [] { return FindUsbSerialDevices(); });
}

std::string ResolveComPort(int n, const UsbDiscovery& discover) {
    if (n < 1) return {};
    std::error_code ec;
    const fs::path link = LinkPath(n);
    // Discovery runs only when it could create the missing link: numbers below 3 are not handed
    // out automatically. The link is then tested again, as the assignment may have just made it.
    if (!fs::is_symlink(link, ec) && n >= kFirstAutoComNumber && discover)
        AssignUsbComPorts(discover());
    if (fs::is_symlink(link, ec)) {
        auto target = fs::read_symlink(link, ec);
        if (ec) return {};
        if (target.is_relative()) target = link.parent_path() / target;
        // A dangling link gives an empty result and does not fall back to ttyS, which serves only
        // numbers without a link.
        return fs::exists(target, ec) ? target.string() : std::string();
    }
    // Linux counts these ports from 0: COM1 is /dev/ttyS0.
    const std::string tty = "/dev/ttyS" + std::to_string(n - 1);
    struct stat sb {};
    return ::stat(tty.c_str(), &sb) == 0 && S_ISCHR(sb.st_mode) ? tty : std::string();
}

namespace {

// A process that has the pseudo-terminal open (a simulator holds its own end open), found
// through /proc; "" when none is.
std::string HolderOf(const fs::path& pty) {
    std::error_code ec;
    const fs::path real = fs::canonical(pty, ec);
    if (ec) return {};
    for (const auto& proc : fs::directory_iterator("/proc", ec)) {
        const std::string pid = proc.path().filename().string();
        if (pid.empty() || !std::all_of(pid.begin(), pid.end(), ::isdigit)) continue;
        std::error_code fec;
        // A process that has ended, or whose fd folder may not be read, yields no entries and is
        // passed over.
        for (const auto& fd : fs::directory_iterator(proc.path() / "fd", fec)) {
            std::error_code lec;
            if (fs::read_symlink(fd.path(), lec) != real) continue;
            std::string comm;
            if (FILE* f = std::fopen((proc.path() / "comm").c_str(), "r")) {
                char buf[64] = {};
                if (std::fgets(buf, sizeof buf, f)) comm = buf;
                std::fclose(f);
            }
            while (!comm.empty() && comm.back() == '\n') comm.pop_back();
            return (comm.empty() ? "a process" : comm) + " (pid " + pid + ")";
        }
    }
    return {};
}

// Whether COM n's link may be made to lead to device: no link, a dangling one, one that leads
// to device already, or one to a pseudo-terminal no live process holds (a stale simulator's).
Status MayTakeLink(int n, const std::string& device) {
    std::error_code ec;
    const fs::path link = LinkPath(n);
    const std::string name = "COM" + std::to_string(n);
    // symlink_status looks at the link itself, so a dangling link is not "not found" here; it is
    // accepted further down, when its target proves missing.
    if (fs::symlink_status(link, ec).type() == fs::file_type::not_found) return Status::Ok();
    if (!fs::is_symlink(link, ec)) return Status::BadArgument(link.string() + " is not a link");
    const fs::path old = TargetOf(fs::read_symlink(link, ec).string());
    // FreeComNumber passes an empty device, for which the "leads there already" case must not
    // apply.
    if (!fs::exists(old, ec) || (!device.empty() && old == fs::path(device))) return Status::Ok();
    if (!IsPseudoTerminal(old.string()))
        return Status::BadArgument(name + " already leads to " + old.string());
    if (const std::string holder = HolderOf(old); !holder.empty())
        return Status::BadArgument(name + " already leads to " + old.string() + ", held by " +
                                   holder);
    return Status::Ok();
}

}  // namespace

int FreeComNumber(int from) {
    constexpr int kLastSuggested = 255;
    // A start below 1 is raised to 1; one above 255 skips the loop and gives 0.
    for (int n = std::max(from, 1); n <= kLastSuggested; ++n)
        if (MayTakeLink(n, "")) return n;
    return 0;
}

Status RegisterComPort(int n, const std::string& device) {
    // A relative path is refused because the system would resolve it from the map folder, not from
    // the caller's current folder.
    if (n < 1 || device.empty() || device[0] != '/')
        return Status::BadArgument("COM" + std::to_string(n) + " -> '" + device +
                                   "': bad port or path");
    std::error_code ec;
    fs::create_directories(PortMapDir(), ec);
    if (ec) return Status::FromErrno("create " + PortMapDir(), ec.value());
    const fs::path link = LinkPath(n);
    const std::string name = "COM" + std::to_string(n);
    if (Status st = MayTakeLink(n, device); !st) return st;
    // A new link under a temporary name renamed over the old one: COM n never goes missing.
    const fs::path temp = fs::path(PortMapDir()) / ("." + name + "." + std::to_string(::getpid()));
    ::unlink(temp.c_str());
    // The process id in the temporary name keeps two programs apart. The unlink before this clears
    // a leftover under the same id, which would make symlink fail with EEXIST.
    if (::symlink(device.c_str(), temp.c_str()) != 0)
        return Status::FromErrno("link " + temp.string(), errno);
    if (::rename(temp.c_str(), link.c_str()) != 0) {
        // Saved first, since the unlink may overwrite errno.
        const int err = errno;
        ::unlink(temp.c_str());
        return Status::FromErrno("rename to " + link.string(), err);
    }
    return Status::Ok();
}

Status UnregisterComPort(int n, const std::string& device) {
    std::error_code ec;
    const fs::path link = LinkPath(n);
    // No link means nothing to remove, so a second call succeeds too.
    if (!fs::is_symlink(link, ec)) return Status::Ok();
    const std::string text = fs::read_symlink(link, ec).string();
    // The text is compared as written, so device must be spelled just as it was given to
    // RegisterComPort; another path to the same node is refused.
    if (text != device)
        return Status::BadArgument("COM" + std::to_string(n) + " now leads to " + text +
                                   "; left in place");
    // ENOENT means the link vanished after the test above, which is the wanted outcome.
    if (::unlink(link.c_str()) != 0 && errno != ENOENT)
        return Status::FromErrno("remove " + link.string(), errno);
    return Status::Ok();
}

}  // namespace orv
